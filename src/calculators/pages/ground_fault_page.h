// The ground-fault loop page without its widgets: the IEC check of a known loop and the NEC loop
// built from its parts, each side keeping its own choices and texts, evaluated into every text
// the page shows and the loop drawing's values.
#pragma once

#include <optional>
#include <string>

#include "calculators/calc_page.h"

namespace korvane {

// Input keys, also the inputs' object names.
inline constexpr char kGfStandard[] = "standard";
inline constexpr char kGfSystem[] = "system";
inline constexpr char kGfConductor[] = "conductor";
inline constexpr char kGfDisconnectTime[] = "disconnect_time";
inline constexpr char kGfIecInputs[] = "iec_inputs";
inline constexpr char kGfNecInputs[] = "nec_inputs";
inline constexpr char kGfDevice[] = "device";
inline constexpr char kGfU0[] = "Uo";
inline constexpr char kGfZe[] = "Ze";
inline constexpr char kGfR1R2[] = "r1r2";
inline constexpr char kGfTemp[] = "temp";
inline constexpr char kGfIn[] = "In";
inline constexpr char kGfIa[] = "Ia";
inline constexpr char kGfSystemVoltage[] = "system_voltage";
inline constexpr char kGfTransformerKva[] = "transformer_kva";
inline constexpr char kGfMaterial[] = "material";
inline constexpr char kGfLineSize[] = "line_size";
inline constexpr char kGfEgcSize[] = "egc_size";
inline constexpr char kGfPctZ[] = "z";
inline constexpr char kGfLength[] = "L";
inline constexpr char kGfConn[] = "conn";
inline constexpr char kGfBreaker[] = "breaker";

struct GroundFaultState {
  enum Standard { kIec = 0, kNec = 1 };
  enum System { kTn = 0, kTt = 1 };

  int standard = kIec;
  // IEC side.
  int system = kTn;
  int conductor = 0;  // 0 copper, 1 aluminium
  std::string disconnectTime = "0.4";
  std::string device = "10";  // a multiple of In, or "custom" for an entered Ia
  std::string u0 = "230";
  std::string ze = "0.35";
  std::string r1r2 = "0.5";
  std::string temp = "70";
  std::string in = "32";
  std::string ia = "160";
  // NEC side.
  std::string systemVoltage = "120";
  std::string transformerKva = "50";
  std::string material = "Cu";
  std::string lineSize = "12";
  std::string egcSize = "12";
  std::string pctZ = "2";
  std::string length = "100";
  std::string conn = "50";
  std::string breaker = "20";  // optional
};

// A system pick, also of the present system: the typical Ze and disconnection time replace
// whatever was typed.
void pickGroundFaultSystem(GroundFaultState& state, int system);

enum class GfLoopColor { ok, bad, neutral };

struct GroundFaultDrawing {
  double zs = 0;
  double iFault = 0;
  GfLoopColor tone = GfLoopColor::neutral;
  std::string lineLabel;
  std::string returnLabel;
};

struct GroundFaultView : CalcView {
  std::optional<GroundFaultDrawing> drawing;
};

GroundFaultView evaluateGroundFault(const GroundFaultState& state);

// The drawing's box text: "Zs 0.948Ω · 243 A".
std::string groundFaultBoxText(double zs, double iFault);

}  // namespace korvane
