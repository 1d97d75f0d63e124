// Earth-fault loop checks: the IEC/BS disconnection check and the NEC transformer-fed loop,
// with the option lists of the ground-fault page.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvane {

struct LoopIecResult {
  double r1r2Hot = 0;        // Ω, R1+R2 at the operating temperature
  double zs = 0;             // Ω, Ze + r1r2Hot
  double iFault = 0;         // A, U0 / zs
  double zsMax = 0;          // Ω, 0.95 × U0 / Ia
  double zsMaxMeasured = 0;  // Ω, 0.8 × U0 / Ia, for a loop measured cold
  bool zsOk = false;
  bool inTime = false;
};

struct LoopNecResult {
  double zTx = 0;     // Ω, transformer
  double rLine = 0;   // Ω
  double rEgc = 0;    // Ω
  double rConn = 0;   // Ω
  double zs = 0;      // Ω
  double iFault = 0;  // A, faultV / zs
  // The voltage that drives the fault: line to ground, so V/√3 on a three-phase line-to-line
  // choice, else the chosen voltage itself.
  double faultV = 0;
};

// One choice of a page list: the value text kept as the selection, and its label.
struct LoopOption {
  std::string_view value;
  std::string_view label;
};

// A system voltage choice; `lineToLine` marks the three-phase line-to-line voltages, whose
// line-to-ground voltage is V/√3.
struct NecVoltageOption {
  std::string_view value;
  std::string_view label;
  bool lineToLine = false;
};

// DC resistance of an uncoated conductor at 75 °C, Ω per 1000 ft, by AWG size.
struct NecConductorRow {
  std::string_view size;
  double cu;
  double al;
};

inline constexpr std::array<NecConductorRow, 13> necConductorOhms{{
    {"14", 3.14, 5.17},
    {"12", 1.98, 3.25},
    {"10", 1.24, 2.04},
    {"8", 0.778, 1.28},
    {"6", 0.491, 0.808},
    {"4", 0.308, 0.508},
    {"3", 0.245, 0.403},
    {"2", 0.194, 0.319},
    {"1", 0.154, 0.253},
    {"1/0", 0.122, 0.201},
    {"2/0", 0.0967, 0.159},
    {"3/0", 0.0766, 0.126},
    {"4/0", 0.0608, 0.1},
}};

inline constexpr std::array<LoopOption, 4> loopDevices{{
    {"5", "MCB Type B (5×In)"},
    {"10", "MCB Type C (10×In)"},
    {"20", "MCB Type D (20×In)"},
    {"custom", "Fuse / other — enter Iₐ"},
}};

inline constexpr std::array<LoopOption, 4> loopDisconnectTimes{{
    {"0.4", "0.4 s (final ≤32 A)"},
    {"5", "5 s (distribution)"},
    {"0.2", "0.2 s (TT)"},
    {"1", "1 s (TT dist.)"},
}};

inline constexpr std::array<NecVoltageOption, 7> necSystemVoltages{{
    {"120", "120 V", false},
    {"208", "208 V", true},
    {"240", "240 V", false},
    {"277", "277 V", false},
    {"480", "480 V", true},
    {"230", "230 V", false},
    {"400", "400 V", true},
}};

inline constexpr std::array<LoopOption, 10> necTransformerKva{{
    {"25", "25"},
    {"50", "50"},
    {"75", "75"},
    {"100", "100"},
    {"150", "150"},
    {"225", "225"},
    {"300", "300"},
    {"500", "500"},
    {"750", "750"},
    {"1000", "1000"},
}};

inline constexpr std::array<LoopOption, 12> necLineSizes{{
    {"14", "14"},
    {"12", "12"},
    {"10", "10"},
    {"8", "8"},
    {"6", "6"},
    {"4", "4"},
    {"2", "2"},
    {"1", "1"},
    {"1/0", "1/0"},
    {"2/0", "2/0"},
    {"3/0", "3/0"},
    {"4/0", "4/0"},
}};

inline constexpr std::array<LoopOption, 7> necEgcSizes{{
    {"14", "14"},
    {"12", "12"},
    {"10", "10"},
    {"8", "8"},
    {"6", "6"},
    {"4", "4"},
    {"3", "3"},
}};

// Ω per 1000 ft of `size` in the material's column ("Cu" or "Al"); none for any other key.
std::optional<double> necOhmsPer1000Ft(std::string_view material, std::string_view size);

// True when `volts` is one of the marked line-to-line choices of necSystemVoltages.
bool isLineToLineVoltage(double volts);

// material: "Al" is aluminium, anything else copper. u0 V, ze and r1r2 (at 20 °C) Ω, tempC °C,
// ia the disconnect current in A.
LoopIecResult loopIec(std::string_view material, double u0, double ze, double r1r2, double tempC,
                      double ia);

// Sizes and material are keys of necConductorOhms; an unknown key gives NaN for that
// conductor's resistance and so for zs and the fault current.
LoopNecResult loopNec(std::string_view material, std::string_view lineSize,
                      std::string_view egcSize, double volts, double kva, double pctZ,
                      double lengthFt, double connMilliohm);

}  // namespace korvane
