// The voltage drop page without its widgets: the state with its initial choices and texts, the
// cross-section choices, the limits by standard and circuit type, the evaluation of one edit
// into every text the page shows, and the geometry of the voltage profile drawing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculators/calc_page.h"
#include "calculators/pages/circuit_drawings.h"

namespace korvane {

struct VoltageDropState {
  static constexpr const char* kStandards[] = {"iec", "bs", "nec", "cec"};
  static constexpr const char* kStandardLabels[] = {"IEC 60364", "BS 7671", "NEC", "CEC"};
  static constexpr const char* kSystems[] = {"dc", "1ph", "3ph"};
  static constexpr const char* kSystemLabels[] = {"DC", "1-Phase AC", "3-Phase AC"};
  static constexpr const char* kMaterials[] = {"Cu", "Al"};
  static constexpr const char* kMaterialLabels[] = {"Copper", "Aluminium"};
  static constexpr const char* kCables[] = {"multi", "uni"};
  static constexpr const char* kCableLabels[] = {"Multipolar", "Unipolar"};
  static constexpr double kFeet = 0.3048;
  static constexpr int kMaxParallel = 8;
  static constexpr int kFrequencies[] = {50, 60};

  int standard = 0;  // index into kStandards
  bool lowerTier = false;
  int system = 1;               // index into kSystems
  int material = 0;             // index into kMaterials
  int cable = 0;                // index into kCables
  std::string csaUnit = "mm2";  // "mm2" or "awg"
  double csaMm2 = 16;
  std::string awg = "14";
  int parallel = 1;
  std::string loadUnit = "A";  // "A" or "kW"
  double lengthFactor = 1;     // metres per unit of the length text
  int freqHz = 50;

  bool dc() const { return system == 0; }
};

// The fields' keys and initial texts.
inline constexpr FieldText kVdLoad{"I", "40"};
inline constexpr FieldText kVdLength{"L", "40"};
inline constexpr FieldText kVdTemp{"T", "70"};
inline constexpr FieldText kVdSource{"V", "400"};
inline constexpr FieldText kVdPf{"PF", "0.85"};
// The choices whose state the view gives: the circuit-type toggle and the AC-only frequency.
inline constexpr const char* kVdTier = "tier";
inline constexpr const char* kVdFreq = "freq";

struct VdTexts {
  std::string load = kVdLoad.initial;
  std::string length = kVdLength.initial;
  std::string temp = kVdTemp.initial;
  std::string source = kVdSource.initial;
  std::string pf = kVdPf.initial;
};

// An AWG size as the cross-section field offers it: the NEC table's name without " AWG".
struct AwgSize {
  std::string_view key;
  double areaMm2;
};
std::vector<AwgSize> awgSizes();

// The label of an IEC size: the number with at least one decimal and " mm²" ("4.0 mm²").
std::string iecSizeLabel(double mm2);

// The cross-section the calculation takes: the AWG size's area in the AWG unit, else the
// chosen IEC size.
double vdGetA(const VoltageDropState& state);
// The limit in force, per cent.
double vdLim(const VoltageDropState& state);
// The circuit-type labels of a standard, the lower limit first.
std::array<std::string, 2> vdTierLabels(int standard);

// What the profile drawing is given.
struct VdDrawing {
  double sourceV = 0;
  double loadV = 0;
  double dropPct = 0;
  double limitPct = 0;
  bool pass = false;
};

struct VoltageDropView : CalcView {
  std::optional<VdDrawing> drawing;
};

VoltageDropView voltageDropView(const VoltageDropState& state, const VdTexts& texts);

// The voltage profile in its 540 × 200 box: the line runs from (64, 58) to (496, 58 + d), the
// limit line lies at yLim; a drop within the limit scales by drop ÷ limit, a larger one takes
// the drop as the full scale.
struct RunGeometry {
  static constexpr DesignPoint kStart{64, 58};
  static constexpr double kEndX = 496;

  double d;
  double yLim;
  DesignPoint end;
};
RunGeometry runGeometry(double dropPct, double limitPct);

}  // namespace korvane
