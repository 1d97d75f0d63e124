// The Ohm's law page's view of its texts: the DC or AC section's invalid fields, message or
// results, and what the circuit drawing shows.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "calculators/calc_page.h"
#include "calculators/pages/circuit_page_states.h"

namespace korvane {

struct OhmsLawView : CalcView {
  struct Drawing {
    double volts, amps, ohms, watts;
    std::string mode;  // "DC" or "AC"
  };
  std::optional<Drawing> drawing;  // with the results only
};

// The input ids: the mode toggle, each section's hint, and the fields of both modes. A field's
// invalid key is its name without the mode ("V", "PF").
inline constexpr char kOhmsModeId[] = "mode";
inline constexpr std::array<const char*, 4> kOhmsDcIds{"dc_V", "dc_I", "dc_R", "dc_P"};
inline constexpr std::array<const char*, 4> kOhmsAcIds{"ac_V", "ac_I", "ac_S", "ac_PF"};
inline constexpr std::array<const char*, 2> kOhmsHintIds{"dc_hint", "ac_hint"};

OhmsLawView evaluateOhmsLaw(const OhmsLawState& state);

// The sections' hint spans.
SpanList ohmsDcHint();
SpanList ohmsAcHint();

}  // namespace korvane
