// UPS sizing: from the connected load, growth, target load and redundancy to a module size,
// a module count and the load the UPS then carries.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvane {

// Standard module sizes in kVA, ascending.
inline constexpr std::array<double, 24> upsStdSizes{1,   1.5, 2,   3,   5,   6,   8,   10,
                                                    15,  20,  30,  40,  60,  80,  100, 120,
                                                    160, 200, 250, 300, 400, 500, 600, 800};

struct UpsResult {
  double va;            // one load, VA
  double connectedVa;   // va × quantity
  double connectedW;    // power factor × connectedVa
  double designVa;      // connected load with growth
  double requiredVa;    // capacity that carries the design load at the target load
  double moduleKva;     // given or standard size; 0 when no standard size is large enough
  double systemVa;      // rating of all installed modules
  double loadPct;       // design load over the active modules' rating, %
  double deliverableW;  // real power of one module at the output power factor
  int installed;
  int active;
  // No module size can carry the load: no standard size is large enough, or the count of the
  // given size is not a finite whole number in range. Counts, system rating and load are 0.
  bool noModule;
};

// "VA", "kVA", "kW", and anything else taken as W. The power factor only divides the watts.
double upsToVa(std::string_view unit, double value, double pf);

// The first standard size at or above kva; none above 800 kVA or for a value that is not a
// number.
std::optional<double> upsNextStd(double kva);

// redundancy: "N", "N1" (one spare module) or "2N". A moduleKva of 0 or less, or not a
// number, asks for a standard size.
UpsResult ups(std::string_view unit, std::string_view redundancy, double load, double pf,
              double quantity, double growthPct, double targetPct, double outputPf,
              double moduleKva);

}  // namespace korvane
