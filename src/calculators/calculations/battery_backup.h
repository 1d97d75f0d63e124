// Battery bank runtime through an inverter: ideal from the usable energy, and corrected by
// Peukert's law for the discharge rate.
#pragma once

#include <array>
#include <string_view>

namespace korvane {

struct Chem {
  std::string_view key;
  double k;  // Peukert exponent
  int dod;   // recommended depth of discharge, %
  int eff;   // inverter efficiency to assume, %
};

// In the order of the page's chemistry choice.
inline constexpr std::array<Chem, 4> chems{{
    {"flooded", 1.25, 50, 85},
    {"agm", 1.12, 50, 90},
    {"gel", 1.15, 50, 88},
    {"lifepo4", 1.05, 90, 95},
}};

struct BackupResult {
  double usableAh = 0;
  double dcAmps = 0;
  double idealH = 0;
  double peukertH = 0;
  double usableWh = 0;
};

// The usable capacity, not the nameplate one, stands in Peukert's law. No checks.
BackupResult backup(double loadW, double capacityAh, double dcV, double strings, double dodPct,
                    double effPct, double k, double ratedH);

}  // namespace korvane
