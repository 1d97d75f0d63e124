// The workspace's text for a measured value: at most three decimals, without trailing zeros.
#pragma once

#include <QString>

namespace korvane {

// "--" for NaN and infinities. Otherwise the exact value rounded to three decimals (halves away
// from zero), then trailing zeros and a bare point dropped; a negative value keeps its sign
// even when it rounds to zero (-0.0004 gives "-0").
QString fmtNum(double x);

}  // namespace korvane
