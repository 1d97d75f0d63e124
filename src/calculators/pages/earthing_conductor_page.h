// The earthing conductor page's evaluation, adiabatic or by device rating: its inputs in, what
// the page shows out.
#pragma once

#include <optional>
#include <string>

#include "calculators/calc_page.h"
#include "calculators/pages/circuit_page_states.h"

namespace korvane {

// The conductor drawn with the results.
struct EarthingDrawing {
  double mm2 = 0;
  std::string material;
};

struct EarthingConductorView : CalcView {
  std::optional<EarthingDrawing> drawing;
};

// Input keys, also the inputs' object names. The two groups are shown by method.
inline constexpr char kEarthingMethod[] = "method";
inline constexpr char kEarthingIecInputs[] = "iec_inputs";
inline constexpr char kEarthingNecInputs[] = "nec_inputs";
inline constexpr char kEarthingFaultCurrent[] = "fault_current";
inline constexpr char kEarthingTime[] = "disconnection_time";
inline constexpr char kEarthingPhaseCsa[] = "phase_csa";
inline constexpr char kEarthingIecMaterial[] = "iec_material";
inline constexpr char kEarthingInsulation[] = "insulation";
inline constexpr char kEarthingLocation[] = "location";
inline constexpr char kEarthingRating[] = "ocpd_rating";
inline constexpr char kEarthingNecMaterial[] = "nec_material";

EarthingConductorView evaluateEarthingConductor(const EarthingConductorState& state);

}  // namespace korvane
