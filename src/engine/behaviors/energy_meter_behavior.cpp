#include "engine/behaviors/energy_meter_behavior.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "engine/behaviors/behavior_reading.h"
#include "engine/behaviors/downstream_search.h"
#include "engine/number_text.h"
#include "engine/trace/trace_types.h"

namespace korvane {

namespace {

constexpr std::string_view kInputs1[] = {"L", "N", "PE"};
constexpr std::string_view kOutputs1[] = {"Lo", "No"};
constexpr std::string_view kInputs3[] = {"L1", "L2", "L3", "N"};
constexpr std::string_view kOutputs3[] = {"L1o", "L2o", "L3o"};

// One pass of W watts is W / kWattPassesPerKwh kilowatt-hours. Divided rather than multiplied
// by the reciprocal: the two differ in the last bit for many powers (1000 W among them).
constexpr double kWattPassesPerKwh = 3.6e7;

// The powered loads the meter feeds; the search passes through breakers, fuses and other
// meters, stops at sources and at loads.
// `meter` is the meter's place in the component list.
std::vector<int> loadsDownstream(int meter, DownstreamWalker& walker, const SolveResult& result) {
  CircuitIndex& index = walker.index();
  const bool three = index.comps()[static_cast<std::size_t>(meter)].defId == "em3ph";
  using Terms = std::span<const std::string_view>;
  const Terms inputs = three ? Terms(kInputs3) : Terms(kInputs1);
  const Terms outputs = three ? Terms(kOutputs3) : Terms(kOutputs1);
  std::vector<int> found;
  walker.walk(meter, inputs, outputs, [&](int c, int) {
    const unsigned flags = index.typeFlagsOf(c);
    const bool load = flags & kLoadFlag;
    if (load && result.compPower().contains(index.comps()[static_cast<std::size_t>(c)].id)) {
      if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
      return Reach::kStop;
    }
    if (flags & kSourceFlag) return Reach::kStop;
    return load ? Reach::kWiresOnly : Reach::kOnward;
  });
  return found;
}

}  // namespace

void EnergyMeterBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                                StateDelta& delta, const Clock&, TransientStore& store,
                                double) const {
  const std::vector<CompInstance*> meters = componentsOfType(snapshot, delta, {"em1ph", "em3ph"});
  if (meters.empty()) return;
  DownstreamWalker walker(delta.circuitIndex(snapshot));

  for (CompInstance* m : meters) {
    CompInstance& meter = *m;
    const auto place = static_cast<int>(m - snapshot.comps.data());
    double watts = 0;
    for (const int load : loadsDownstream(place, walker, result)) {
      watts += result.compPower().at(snapshot.comps[static_cast<std::size_t>(load)].id).kw * 1000;
    }
    // Kilowatts near the double range overflow as watts: infinity shows as the largest
    // figure, an overflow both ways (NaN) as 0.
    watts = finiteFigure(watts);
    const double shown = roundTo(watts, 2);
    store.set(meter.id, "_W", shown);
    if (!meter.props.is_object()) meter.props = Json::object();
    meter.props["_W"] = shown;
    // Each pass is one 100 ms tick, whatever the time step: the count is per pass.
    if (watts > 0) {
      const auto it = meter.props.find("_kWh");
      const double before = it != meter.props.end() && it->is_number() ? it->get<double>() : 0.0;
      const double after = before + watts / kWattPassesPerKwh;
      meter.props["_kWh"] = after;
      store.set(meter.id, "_kWh", after);
    }
  }
}

}  // namespace korvane
