// Running states of motors and single-phase loads, and which lamps of a signal tower light.
#include "engine/behaviors/load_state_behavior.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/behaviors/behavior_reading.h"

namespace korvane {

namespace {

constexpr std::string_view kThreePhaseLoads[] = {"mot3ph", "mot_ind", "mot_dahl", "mot_vib",
                                                 "conveyor"};
constexpr std::string_view kSinglePhaseLoads[] = {
    "mot1ph",  "fancoil", "heater",  "room_heater", "ac_unit",   "bulb",   "ledtube", "plt_red",
    "plt_grn", "plt_blu", "plt_yel", "buzzer",      "starter_m", "sol_ac", "sol_dc"};
constexpr double kMinRunningVolts = 0.5;
constexpr const char* kTowerLamps[] = {"R", "Y", "G"};

// The phase terminals of a three-phase load: ids of the form ^[UVW]\d*$ ("U", "V1", "W12").
bool isPhaseTerminalId(std::string_view id) {
  if (id.empty() || (id[0] != 'U' && id[0] != 'V' && id[0] != 'W')) return false;
  return std::all_of(id.begin() + 1, id.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Every terminal that a wire ends at, with whether any of those wires is live.
class TerminalWiring {
 public:
  TerminalWiring(const std::vector<WireData>& wires, const SolveResult& result) {
    liveAt_.reserve(wires.size() * 2);
    for (const WireData& w : wires) {
      const WireEnergy* energy = result.wireEnergy().find(w.id);
      const bool live = energy && energy->live;
      for (const WireEnd* end : {&w.from, &w.to}) {
        bool& any = liveAt_[terminalKey(end->id, end->tid)];
        any = any || live;
      }
    }
  }
  bool wired(std::string_view key) const { return liveAt_.find(key) != liveAt_.end(); }
  bool liveWire(std::string_view key) const {
    auto it = liveAt_.find(key);
    return it != liveAt_.end() && it->second;
  }

 private:
  std::unordered_map<std::string, bool, TextHash, std::equal_to<>> liveAt_;
};

// Runs only with every phase terminal wired, at a voltage, on a live wire, and with at
// least three distinct phase labels among them.
bool threePhaseRunning(const CompInstance& c, const SolveResult& result,
                       const TerminalWiring& wiring) {
  const auto& terms = c.terms();
  const auto phaseCount =
      std::ranges::count_if(terms, [](const TermDef& t) { return isPhaseTerminalId(t.id); });
  if (phaseCount < 3) return false;
  std::vector<std::string_view> labels;
  for (const TermDef& t : terms) {
    if (!isPhaseTerminalId(t.id)) continue;
    const std::string key = terminalKey(c.id, t.id);
    const NodeV* node = result.nodeV().find(key);
    if (!wiring.wired(key) || !isLive(node) || !wiring.liveWire(key)) return false;
    if (!node->label.empty() && std::ranges::find(labels, node->label) == labels.end()) {
      labels.push_back(node->label);
    }
  }
  return labels.size() >= 3;
}

bool singlePhaseRunning(const CompInstance& c, const SolveResult& result,
                        const TerminalWiring& wiring) {
  const auto& terms = c.terms();
  const bool wired = terms.size() < 2 || (wiring.wired(terminalKey(c.id, terms[0].id)) &&
                                          wiring.wired(terminalKey(c.id, terms[1].id)));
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
  std::optional<TerminalWiring> wiring;  // built once, only when there is a load
  for (const CompInstance& c : snapshot.comps) {
    const bool threePhase = isOneOf(c.defId, kThreePhaseLoads);
    if (!threePhase && !isOneOf(c.defId, kSinglePhaseLoads)) continue;
    if (!wiring) wiring.emplace(snapshot.wires, result);
    const bool running =
        threePhase ? threePhaseRunning(c, result, *wiring) : singlePhaseRunning(c, result, *wiring);
    requestState(delta, c, running ? "on" : "off");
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
    if (!c.props.is_object()) c.props = Json::object();
    const bool lampsChanged = !sameLamps(c.props.value("_lamps", Json()), lamps);
    c.props["_lamps"] = std::move(lamps);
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
