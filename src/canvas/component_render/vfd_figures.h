// A drive's shown frequencies: the limits and the output frequency held between them, as both
// the drive's picture and the properties panel's readout show them, so the two never disagree.
#pragma once

#include "engine/models/component.h"

namespace korvane::render {

struct VfdFigures {
  double fMax;  // "freqMax", at least 1; 50 when absent or null
  double fMin;  // "freqMin", at least 0; 0 when absent or null
  double f;     // "freqOut" (50 when unreadable) raised to fMin, then lowered to fMax
  // The output as a share of the maximum, in per cent (not rounded).
  double speedPercent() const { return f / fMax * 100; }
};

VfdFigures vfdFigures(const CompInstance& c);

}  // namespace korvane::render
