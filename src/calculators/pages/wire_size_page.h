// The wire size page without its widgets: the state with its initial choices and texts, the
// installation methods, the evaluation of one edit into every text the page shows, and the
// geometry of the cable cross-section drawing.
#pragma once

#include <optional>
#include <string>

#include "calculators/calc_page.h"
#include "calculators/pages/circuit_drawings.h"

namespace korvane {

struct WireSizeState {
  static constexpr const char* kStandards[] = {"iec", "nec"};
  static constexpr const char* kStandardLabels[] = {"IEC 60364", "NEC 310.16"};
  static constexpr const char* kSystems[] = {"dc", "1", "3"};
  static constexpr const char* kSystemLabels[] = {"DC", "1-Phase", "3-Phase"};
  static constexpr const char* kMaterials[] = {"Cu", "Al"};
  static constexpr const char* kMaterialLabels[] = {"Copper", "Aluminium"};
  static constexpr const char* kInsulations[] = {"pvc", "xlpe"};
  static constexpr const char* kInsulationLabels[] = {"PVC 70°C", "XLPE 90°C"};
  static constexpr const char* kMethods[] = {"A1 — conduit, insulated wall",
                                             "A2 — multicore in conduit, insulated wall",
                                             "B1 — conduit on wall",
                                             "B2 — multicore in conduit on wall",
                                             "C — clipped direct / tray",
                                             "D1 — multicore in buried duct",
                                             "D2 — buried direct"};
  static constexpr const char* kMethodCodes[] = {"A1", "A2", "B1", "B2", "C", "D1", "D2"};
  static constexpr int kMaxGrouped = 10;

  int standard = 0;            // 0 IEC, 1 NEC
  int system = 2;              // 0 DC, 1 single-phase, 2 three-phase
  int material = 0;            // index into kMaterials
  int insulation = 0;          // index into kInsulations
  std::string loadUnit = "A";  // "A" or "kW"
  int method = 4;              // C
  int grouped = 1;

  bool dc() const { return system == 0; }
  bool iec() const { return standard == 0; }
};

// The fields' keys and initial texts.
inline constexpr FieldText kWsLoad{"load", "64"};
inline constexpr FieldText kWsVolts{"V", "400"};
inline constexpr FieldText kWsPf{"pf", "0.85"};
inline constexpr FieldText kWsLength{"L", "40"};
inline constexpr FieldText kWsAmbient{"Ta", "35"};
inline constexpr FieldText kWsDropLimit{"vdLim", "5"};
// The IEC-only installation method select.
inline constexpr const char* kWsMethod = "method";

struct WsTexts {
  std::string load = kWsLoad.initial;
  std::string volts = kWsVolts.initial;
  std::string pf = kWsPf.initial;
  std::string length = kWsLength.initial;
  std::string ambient = kWsAmbient.initial;
  std::string dropLimit = kWsDropLimit.initial;
};

// What the cross-section drawing is given.
struct WsDrawing {
  std::string sizeName;
  double areaMm2 = 0;
  std::string material;  // "Cu" or "Al"
};

struct WireSizeView : CalcView {
  std::optional<WsDrawing> drawing;
};

WireSizeView wireSizeView(const WireSizeState& state, const WsTexts& texts);

// The cable cross-section in its 440 × 206 box: conductor radius r = min(5·√area, 58) about
// (110, 90), the conductor drawn at r + 10 and the jacket at r + 20, the caption's baseline
// 22 under the jacket.
struct XsecGeometry {
  static constexpr DesignPoint kCentre{110, 90};
  static constexpr double kMaxRadius = 58;

  double r;
  double conductor;
  double jacket;
  double captionY;
};
XsecGeometry xsecGeometry(double areaMm2);

}  // namespace korvane
