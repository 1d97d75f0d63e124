// The short-circuit page without its widgets: its choices and texts with the values it opens
// with, and the evaluation of one edit into every text the page shows and the drawing's current
// and label.
#pragma once

#include <optional>
#include <string>

#include "calculators/calc_page.h"

namespace korvane {

// Input keys, also the inputs' object names.
inline constexpr char kScLevel[] = "level";
inline constexpr char kScFault[] = "fault_type";
inline constexpr char kScBasis[] = "basis";
inline constexpr char kScUn[] = "Un";
inline constexpr char kScSn[] = "Sn";
inline constexpr char kScUk[] = "uk";
inline constexpr char kScPcu[] = "Pcu";
inline constexpr char kScGrid[] = "Sk";
inline constexpr char kScZ0Ratio[] = "z0r";
inline constexpr char kScR[] = "Rc";
inline constexpr char kScX[] = "Xc";

struct ShortCircuitState {
  enum Fault { kThreePhase = 0, kLineLine = 1, kLineGround = 2 };

  int level = 0;  // 0 low voltage, 1 medium voltage
  int fault = kThreePhase;
  int basis = 0;  // 0 maximum (equipment), 1 minimum (protection)
  std::string un = "400";
  std::string sn = "1000";
  std::string uk = "6";
  std::string pcu = "11";
  std::string grid = "0";
  std::string z0Ratio = "1";  // read only for a line-to-ground fault; empty reads 1
  std::string r = "0";
  std::string x = "0";
};

struct ShortCircuitDrawing {
  double ka = 0;
  std::string label;
};

struct ShortCircuitView : CalcView {
  std::optional<ShortCircuitDrawing> drawing;
};

ShortCircuitView evaluateShortCircuit(const ShortCircuitState& state);

}  // namespace korvane
