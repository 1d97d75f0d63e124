#include "engine/behaviors/energy_meter_behavior.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "engine/conduction.h"
#include "engine/graph.h"
#include "engine/number_text.h"
#include "engine/trace/trace_types.h"

namespace korvane {

namespace {

constexpr const char* kInputs1[] = {"L", "N", "PE"};
constexpr const char* kOutputs1[] = {"Lo", "No"};
constexpr const char* kInputs3[] = {"L1", "L2", "L3", "N"};
constexpr const char* kOutputs3[] = {"L1o", "L2o", "L3o"};

// One 100 ms pass of W watts, in kilowatt-hours.
constexpr double kKwhPerWattPass = 1.0 / 3.6e7;

// Depth-first from the meter's outgoing terminals to the powered loads it feeds; passes
// through breakers, fuses and other meters, stops at sources and at loads.
std::vector<std::string> loadsDownstream(const CompInstance& meter,
                                         const OrderedMap<const CompInstance*>& byId,
                                         const WireGraph& graph, const SolveResult& result) {
  const bool three = meter.defId == "em3ph";
  std::span<const char* const> inputs =
      three ? std::span<const char* const>(kInputs3) : std::span<const char* const>(kInputs1);
  std::span<const char* const> outputs =
      three ? std::span<const char* const>(kOutputs3) : std::span<const char* const>(kOutputs1);
  OrderedMap<bool> visited;
  std::vector<std::string> stack;
  for (const char* t : inputs) visited.set(terminalKey(meter.id, t), true);
  for (const char* t : outputs) {
    std::string key = terminalKey(meter.id, t);
    visited.set(key, true);
    stack.push_back(std::move(key));
  }
  auto push = [&](std::string key) {
    if (visited.contains(key)) return;
    visited.set(key, true);
    stack.push_back(std::move(key));
  };

  std::vector<std::string> found;
  while (!stack.empty()) {
    const std::string key = std::move(stack.back());
    stack.pop_back();
    const std::size_t colon = key.find(':');
    const std::string_view compId = std::string_view(key).substr(0, colon);
    const std::string_view tid =
        colon == std::string::npos ? std::string_view{} : std::string_view(key).substr(colon + 1);
    const CompInstance* const* found_c = byId.find(compId);
    if (!found_c) continue;
    const CompInstance& comp = **found_c;
    const bool load = isLoadType(comp.defId);
    if (load && result.compPower().contains(comp.id)) {
      if (std::find(found.begin(), found.end(), comp.id) == found.end()) found.push_back(comp.id);
      continue;
    }
    if (isSourceType(comp.defId)) continue;
    if (const auto* adj = graph.find(key)) {
      for (const AdjEntry& e : *adj) push(e.otherKey);
    }
    if (load) continue;
    for (const TermPair& p : getInternalPairs(comp)) {
      if (p.first != tid && p.second != tid) continue;
      if (!isConductive(comp, p.first, p.second)) continue;
      push(terminalKey(comp.id, p.first == tid ? p.second : p.first));
    }
  }
  return found;
}

}  // namespace

void EnergyMeterBehavior::apply(const Snapshot& snapshot, const SolveResult& result, StateDelta&,
                                const Clock&, TransientStore& store, double) const {
  OrderedMap<const CompInstance*> byId;
  bool anyMeter = false;
  for (const CompInstance& c : snapshot.comps) {
    byId.set(c.id, &c);
    anyMeter = anyMeter || c.defId == "em1ph" || c.defId == "em3ph";
  }
  if (!anyMeter) return;
  const WireGraph graph = buildGraph(snapshot.wires);

  for (CompInstance& meter : snapshot.comps) {
    if (meter.defId != "em1ph" && meter.defId != "em3ph") continue;
    double watts = 0;
    for (const std::string& id : loadsDownstream(meter, byId, graph, result)) {
      watts += result.compPower().at(id).kw * 1000;
    }
    const double shown = roundTo(watts, 2);
    store.set(meter.id, "_W", shown);
    if (!meter.props.is_object()) meter.props = Json::object();
    meter.props["_W"] = shown;
    // Each pass is one 100 ms tick, whatever the time step: the count is per pass.
    if (watts > 0) {
      const auto it = meter.props.find("_kWh");
      const double before = it != meter.props.end() && it->is_number() ? it->get<double>() : 0.0;
      const double after = before + watts * kKwhPerWattPass;
      meter.props["_kWh"] = after;
      store.set(meter.id, "_kWh", after);
    }
  }
}

}  // namespace korvane
