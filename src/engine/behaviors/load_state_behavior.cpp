// Running states of motors and single-phase loads, and which lamps of a signal tower light.
#include "engine/behaviors/load_state_behavior.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/behaviors/device_readings.h"
#include "engine/trace/trace_types.h"
#include "engine/winding_terminal.h"

namespace korvane {

namespace {

constexpr std::string_view kSinglePhaseLoads[] = {
    "mot1ph",  "fancoil", "heater",  "room_heater", "ac_unit",   "bulb",   "ledtube", "plt_red",
    "plt_grn", "plt_blu", "plt_yel", "buzzer",      "starter_m", "sol_ac", "sol_dc"};
constexpr double kMinRunningVolts = 0.5;
constexpr const char* kTowerLamps[] = {"R", "Y", "G"};

// The wired terminals of the loads, each with whether any wire that ends there is live.
// Only the loads are indexed, so a pass costs one look-up per wire end and no allocation
// per wire.
class LoadWiring {
 public:
  LoadWiring(const std::vector<const CompInstance*>& loads, const std::vector<WireData>& wires,
             const SolveResult& result) {
    ends_.reserve(loads.size());
    for (const CompInstance* c : loads) ends_.try_emplace(c->id);
    for (const WireData& w : wires) {
      std::optional<bool> live;
      for (const WireEnd* end : {&w.from, &w.to}) {
        auto it = ends_.find(end->id);
        if (it == ends_.end()) continue;
        if (!live) {
          const WireEnergy* energy = result.wireEnergy().find(w.id);
          live = energy && energy->live;
        }
        mark(it->second, end->tid, *live);
      }
    }
  }

  bool wired(const CompInstance& c, std::string_view tid) const { return find(c, tid); }
  bool liveWire(const CompInstance& c, std::string_view tid) const {
    const End* e = find(c, tid);
    return e && e->live;
  }

 private:
  struct End {
    std::string_view tid;
    bool live;
  };

  static void mark(std::vector<End>& ends, std::string_view tid, bool live) {
    for (End& e : ends) {
      if (e.tid == tid) {
        e.live = e.live || live;
        return;
      }
    }
    ends.push_back({tid, live});
  }

  const End* find(const CompInstance& c, std::string_view tid) const {
    auto it = ends_.find(c.id);
    if (it == ends_.end()) return nullptr;
    for (const End& e : it->second) {
      if (e.tid == tid) return &e;
    }
    return nullptr;
  }

  std::unordered_map<std::string_view, std::vector<End>> ends_;
};

// Runs only with every phase terminal wired, at a voltage, on a live wire, and with at
// least three distinct phase labels among them.
bool threePhaseRunning(const CompInstance& c, const SolveResult& result, const LoadWiring& wiring) {
  const auto& terms = c.terms();
  const auto phaseCount =
      std::ranges::count_if(terms, [](const TermDef& t) { return isWindingTerminal(t.id); });
  if (phaseCount < 3) return false;
  std::vector<std::string_view> labels;
  for (const TermDef& t : terms) {
    if (!isWindingTerminal(t.id)) continue;
    const NodeV* node = nodeAt(result, c, t.id);
    if (!wiring.liveWire(c, t.id) || !isLive(node)) return false;  // live implies wired
    if (!node->label.empty() && std::ranges::find(labels, node->label) == labels.end()) {
      labels.push_back(node->label);
    }
  }
  return labels.size() >= 3;
}

bool singlePhaseRunning(const CompInstance& c, const SolveResult& result,
                        const LoadWiring& wiring) {
  const auto& terms = c.terms();
  const bool wired =
      terms.size() < 2 || (wiring.wired(c, terms[0].id) && wiring.wired(c, terms[1].id));
  const CompPower* power = result.compPower().find(c.id);
  return wired && (power ? power->volts : 0) > kMinRunningVolts;
}

bool sameLamps(const Json& previous, const Json& lamps) {
  if (!previous.is_object()) return false;
  for (const char* lamp : kTowerLamps) {
    auto it = previous.find(lamp);
    if (it == previous.end() || *it != lamps[lamp]) return false;
  }
  return true;
}

}  // namespace

void LoadStateBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                              StateDelta& delta, const Clock&, TransientStore&, double) const {
  std::vector<const CompInstance*> loads;
  for (const CompInstance& c : snapshot.comps) {
    if (isThreePhaseMotorType(c.defId) || isOneOf(c.defId, kSinglePhaseLoads)) {
      loads.push_back(&c);
    }
  }
  if (loads.empty()) return;
  const LoadWiring wiring(loads, snapshot.wires, result);
  for (const CompInstance* c : loads) {
    const bool running = isThreePhaseMotorType(c->defId) ? threePhaseRunning(*c, result, wiring)
                                                         : singlePhaseRunning(*c, result, wiring);
    requestState(delta, *c, running ? "on" : "off");
  }
}

void TowerLightBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                               StateDelta& delta, const Clock&, TransientStore&, double) const {
  for (CompInstance& c : snapshot.comps) {
    if (c.defId != "tower_l" && c.defId != "tower_dc") continue;
    const NodeV* common = nodeAt(result, c, c.defId == "tower_l" ? "N" : "COM");
    Json lamps = Json::object();
    bool anyLit = false;
    for (const char* lamp : kTowerLamps) {
      const NodeV* node = nodeAt(result, c, lamp);
      const bool lit = common && isLive(node) && !(common->v > node->v);
      lamps[lamp] = lit;
      anyLit = anyLit || lit;
    }
    const Json* previous = member(c.props, "_lamps");
    const bool lampsChanged = !previous || !sameLamps(*previous, lamps);
    putProp(c, "_lamps", std::move(lamps));
    const std::string_view wanted = anyLit ? "on" : "off";
    if (wanted != c.state) {
      delta.setState(c.id, std::string(wanted));
    } else if (lampsChanged) {
      // The canvas draws the lamps from the re-solved tick, so a new pattern needs one.
      delta.markChanged(c.id);
    }
  }
}

}  // namespace korvane
