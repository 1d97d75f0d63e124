// The component type lists that the power trace and the downstream searches test, and
// the phase colours. Membership is by type id only, never by catalogue category.
#pragma once

#include <array>
#include <string_view>

namespace korvane {

// Supplies seeded as live or neutral at the start of every solve.
inline constexpr auto kSourceTypes =
    std::to_array<std::string_view>({"pwr1ph", "pwr3ph", "psu", "generator", "battery"});

// Components that carry the neutral through their conducting pairs; every type id that
// begins with one of kPassThroughPrefixes counts as well.
inline constexpr auto kPassThroughTypes = std::to_array<std::string_view>(
    {"socket",   "outlet",     "socket3ph", "rosette",     "wn3",       "wn5",
     "cont_std", "cont_1no",   "cont_1nc",  "cont_aux",    "auxblock",  "olr",
     "mcb1p",    "mcb2p",      "mcb3p",     "mcb4p",       "rcd2p",     "rcd3p",
     "rcd4p",    "mccb3p",     "mccb4p",    "fuse1p",      "fuse2p",    "fuse3p",
     "fuse4p",   "disconnect", "mpcb",      "em1ph",       "em3ph",     "phase_fail",
     "ovuv",     "ats",        "ct",        "tx_stepdown", "tx_stepup", "i_ballast"});
inline constexpr auto kPassThroughPrefixes = std::to_array<std::string_view>({"tb", "trm_"});

// The loads: the live search stops at them, the nodal solve and the power phase count them.
inline constexpr auto kLoadTypes = std::to_array<std::string_view>(
    {"mot3ph",  "mot1ph",  "mot_ind",     "mot_dahl", "mot_vib", "conveyor",
     "fancoil", "heater",  "room_heater", "ac_unit",  "bulb",    "ledtube",
     "fluoro",  "buzzer",  "tower_l",     "tower_dc", "plt_red", "plt_grn",
     "plt_blu", "plt_yel", "starter_m",   "sol_ac",   "sol_dc",  "vfd"});

inline constexpr auto kThreePhaseMotorTypes =
    std::to_array<std::string_view>({"mot3ph", "mot_ind", "mot_dahl", "mot_vib", "conveyor"});

// The three-phase motors plus the single-phase one.
inline constexpr auto kMotorTypes = std::to_array<std::string_view>(
    {"mot3ph", "mot_ind", "mot_dahl", "mot_vib", "conveyor", "mot1ph"});

// Components whose A1/A2 coil makes a wire flow when its other side is live or neutral.
inline constexpr auto kCoilTypes = std::to_array<std::string_view>(
    {"cont_std", "cont_1no", "cont_1nc", "relay_ac", "relay_dc", "timer_on", "timer_off"});

// One lookup answers every list at once.
enum TypeFlag : unsigned {
  kSourceFlag = 1u << 0,
  kPassThroughFlag = 1u << 1,
  kLoadFlag = 1u << 2,
  kThreePhaseMotorFlag = 1u << 3,
  kMotorFlag = 1u << 4,
  kCoilFlag = 1u << 5,
};

// The flags of a type id (the pass-through prefixes included); 0 for any other id.
unsigned typeFlags(std::string_view typeId);

inline bool isSourceType(std::string_view t) { return typeFlags(t) & kSourceFlag; }
inline bool isPassThrough(std::string_view t) { return typeFlags(t) & kPassThroughFlag; }
inline bool isLoadType(std::string_view t) { return typeFlags(t) & kLoadFlag; }
inline bool isThreePhaseMotorType(std::string_view t) {
  return typeFlags(t) & kThreePhaseMotorFlag;
}
inline bool isMotorType(std::string_view t) { return typeFlags(t) & kMotorFlag; }
inline bool isCoilType(std::string_view t) { return typeFlags(t) & kCoilFlag; }

// Phase colours of terminal records; the positive pole of a single-phase supply, the
// power supply unit and the battery take the L1 colour.
inline constexpr std::string_view kColorL1 = "#dc2626";
inline constexpr std::string_view kColorL2 = "#ca8a04";
inline constexpr std::string_view kColorL3 = "#1d4ed8";
inline constexpr std::string_view kColorNeutral = "#111827";
inline constexpr std::string_view kColorPositive = kColorL1;

inline constexpr auto kLineLabels = std::to_array<std::string_view>({"L1", "L2", "L3"});
inline constexpr auto kLineColors = std::to_array<std::string_view>({kColorL1, kColorL2, kColorL3});

}  // namespace korvane
