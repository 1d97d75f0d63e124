#include "calculators/calculations/residential_load.h"

#include <algorithm>
#include <cmath>

#include "calculators/calculations/sizing_math.h"
#include "engine/number_text.h"

namespace korvane {

namespace {

// Collects the demand values of a method: every value adds to the total, while its row is
// shown only as the method says, so the total always equals the sum of the rows.
class Demand {
 public:
  void always(std::string label, double va) {
    total_ += va;
    rows_.push_back({std::move(label), va});
  }
  // A value that is not a number counts as not zero and shows.
  void unlessZero(std::string label, double va) {
    if (va != 0) {
      always(std::move(label), va);
    } else {
      total_ += va;
    }
  }
  double total() const { return total_; }
  std::vector<ResRow> takeRows() { return std::move(rows_); }

 private:
  double total_ = 0;
  std::vector<ResRow> rows_;
};

// NEC Table 220.42: the first 3000 VA at 100 %, up to 120 000 VA at 35 %, the rest at 25 %.
double generalDemand(double g) {
  if (g <= 3000) return g;
  const double rest = g - 3000;
  if (rest <= 117000) return 3000 + 0.35 * rest;
  return 3000 + 40950 + 0.25 * (rest - 117000);
}

// Table 220.55 column C: 8 kVA up to 12 kW, 5 % more per started kW above. The ceiling stays
// a double, so an infinite rating gives an infinite demand (and no service) rather than an
// undefined conversion.
double rangeDemand(double kw) {
  if (kw <= 0) return 0;
  if (kw <= 12) return 8000;
  return 8000 * (1 + 0.05 * std::ceil(kw - 12));
}

void standardMethod(const ResInput& in, double generalVa, Demand& d) {
  d.always("General lighting + SA + laundry (demand)", generalDemand(generalVa));
  d.unlessZero("Range (Table 220.55 Col C)", rangeDemand(in.rangeKw));
  d.unlessZero("Dryer (220.54)", in.dryerKw > 0 ? std::max(5000.0, in.dryerKw * 1000) : 0);
  // The water heater counts among the fastened-in-place appliances.
  const double fixedVa = in.waterHeaterKw * 1000 + in.fixedKw * 1000;
  const bool fourOrMore = in.fastenedCount >= 4;
  d.unlessZero(std::string("Fixed appliances ") + (fourOrMore ? "(75% — 220.53)" : "(100%)"),
               (fourOrMore ? 0.75 : 1.0) * fixedVa);
  d.unlessZero("HVAC — larger of heat/cool (220.60)", std::max(in.heatKw * 1000, in.coolKw * 1000));
  d.unlessZero("EV charging (100%)", in.evKw * 1000);
}

double heatFactor(std::string_view heatSystem) {
  if (heatSystem == "hp") return 1.0;
  if (heatSystem == "multi") return 0.4;
  return 0.65;
}

void optionalMethod(const ResInput& in, double generalVa, Demand& d) {
  const double base = in.rangeKw * 1000 + in.dryerKw * 1000 + in.waterHeaterKw * 1000 +
                      in.fixedKw * 1000 + in.evKw * 1000 + generalVa;
  d.always("220.82(B): 100%·10kVA + 40%·remainder",
           base > 10000 ? 10000 + 0.4 * (base - 10000) : base);
  const double f = heatFactor(in.heatSystem);
  d.always("220.82(C): HVAC larger of AC 100% / heat " + jsNum(std::round(f * 100)) + "%",
           std::max(in.coolKw * 1000, in.heatKw * 1000 * f));
}

// 16 A × 230 V per socket circuit; 10 A × 230 V of cooking at 100 %.
constexpr double kSocketCircuitVa = 3680;
constexpr double kCookingFullVa = 2300;

void iecMethod(const ResInput& in, double lightingVa, Demand& d) {
  d.unlessZero("Lighting (66% diversity)", 0.66 * lightingVa);
  const double circuits = in.saCircuits + in.laundryCircuits;
  // The count in the label drops its fraction as a double: no integer conversion to overflow.
  d.unlessZero("Socket circuits ×" + jsNum(std::trunc(circuits)) + " (largest 100% + 40% rest)",
               circuits > 0 ? ((circuits - 1) * 0.4 + 1) * kSocketCircuitVa : 0);
  const double cooking = in.rangeKw * 1000;
  double cookingVa = 0;
  if (cooking > 0) {
    cookingVa =
        cooking <= kCookingFullVa ? cooking : kCookingFullVa + 0.3 * (cooking - kCookingFullVa);
  }
  d.unlessZero("Cooking (10 A + 30% remainder)", cookingVa);
  d.unlessZero("Water heater (100%)", in.waterHeaterKw * 1000);
  // The largest appliance is taken as an equal share at 100 %, the others at 40 %.
  const double count = std::max(in.fastenedCount, 1.0);
  const double fixedVa = in.fixedKw * 1000;
  d.unlessZero("Fixed appliances (largest 100% + 40% rest)",
               fixedVa > 0 ? fixedVa / count + 0.4 * fixedVa * (count - 1) / count : 0);
  d.unlessZero("Dryer (100%)", in.dryerKw * 1000);
  d.unlessZero("HVAC — larger of heat/cool (100%)", std::max(in.heatKw, in.coolKw) * 1000);
  d.unlessZero("EV charging (100%)", in.evKw * 1000);
}

}  // namespace

ResResult residentialCalc(std::string_view method, const ResInput& input, double divisorVolts) {
  ResResult r;
  r.lightingVa = input.areaFt2 * input.vaPerArea;
  r.smallApplianceVa = input.saCircuits * 1500;
  r.laundryVa = 1500 * input.laundryCircuits;
  r.generalVa = r.lightingVa + r.smallApplianceVa + r.laundryVa;

  Demand demand;
  if (method == "std") {
    standardMethod(input, r.generalVa, demand);
  } else if (method == "opt") {
    optionalMethod(input, r.generalVa, demand);
  } else {
    iecMethod(input, r.lightingVa, demand);
  }
  r.totalVa = demand.total();
  r.rows = demand.takeRows();
  r.amps = r.totalVa / divisorVolts;
  r.serviceA = nextService(r.amps);
  return r;
}

std::optional<int> nextService(double amps) { return firstSizeAtLeast(kServiceSizes, amps); }

}  // namespace korvane
