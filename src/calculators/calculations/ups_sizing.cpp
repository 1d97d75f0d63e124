#include "calculators/calculations/ups_sizing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "calculators/calculations/sizing_math.h"

namespace korvane {

double upsToVa(std::string_view unit, double value, double pf) {
  if (unit == "VA") return value;
  if (unit == "kVA") return value * 1000;
  if (unit == "kW") return value * 1000 / pf;
  return value / pf;
}

std::optional<double> upsNextStd(double kva) { return firstSizeAtLeast(upsStdSizes, kva); }

UpsResult ups(std::string_view unit, std::string_view redundancy, double load, double pf,
              double quantity, double growthPct, double targetPct, double outputPf,
              double moduleKva) {
  UpsResult r{};
  r.va = upsToVa(unit, load, pf);
  r.connectedVa = r.va * quantity;
  r.connectedW = pf * r.connectedVa;
  r.designVa = (growthPct / 100 + 1) * r.connectedVa;
  r.requiredVa = r.designVa / (targetPct / 100);
  r.moduleKva = moduleKva > 0 ? moduleKva : upsNextStd(r.requiredVa / 1000).value_or(0);
  const double moduleVa = r.moduleKva * 1000;
  r.deliverableW = moduleVa * outputPf;

  // The count follows the design load; the target only picks the automatic size. Its limit
  // leaves room for the doubled count of "2N".
  const std::optional<int> count =
      r.moduleKva > 0 ? wholeAsInt(std::ceil(r.designVa / moduleVa), INT_MAX / 2 - 1)
                      : std::nullopt;
  if (!count) {
    r.noModule = true;
    return r;
  }
  const int n = std::max(*count, 1);
  if (redundancy == "2N") {
    r.installed = 2 * n;
    r.active = r.installed;  // both halves share the load
  } else if (redundancy == "N1") {
    r.installed = n + 1;
    r.active = n;  // the spare carries none
  } else {
    r.installed = n;
    r.active = n;
  }
  r.systemVa = r.installed * moduleVa;
  r.loadPct = r.designVa / (r.active * moduleVa) * 100;
  return r;
}

}  // namespace korvane
