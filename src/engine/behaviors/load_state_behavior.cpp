// Running states of motors and single-phase loads, and which lamps of a signal tower light.
#include "engine/behaviors/load_state_behavior.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "engine/behaviors/device_readings.h"
#include "engine/circuit_index.h"
#include "engine/trace/trace_types.h"
#include "engine/winding_terminal.h"

namespace korvane {

namespace {

constexpr std::string_view kSinglePhaseLoads[] = {
    "mot1ph",  "fancoil", "heater",  "room_heater", "ac_unit",   "bulb",   "ledtube", "plt_red",
    "plt_grn", "plt_blu", "plt_yel", "buzzer",      "starter_m", "sol_ac", "sol_dc"};
constexpr double kMinRunningVolts = 0.5;
constexpr const char* kTowerLamps[] = {"R", "Y", "G"};

// Every single-phase load and three-phase motor is a load type, so the load flag sorts
// out the other components before any text is compared.
static_assert(std::ranges::all_of(kSinglePhaseLoads, [](std::string_view t) {
  return std::ranges::find(kLoadTypes, t) != kLoadTypes.end();
}));
static_assert(std::ranges::all_of(kThreePhaseMotorTypes, [](std::string_view t) {
  return std::ranges::find(kLoadTypes, t) != kLoadTypes.end();
}));

// What the wires that end on a load's terminal say of it.
struct WireEnds {
  bool wired = false;
  bool live = false;  // one of them carries energy
};

// A terminal's wires on the numbered circuit. The index's terminal is the key text, which
// two (id, terminal) pairs may share when an id holds a colon: only the wires that end on
// exactly this component id and terminal id count.
class LoadWiring {
 public:
  LoadWiring(CircuitIndex& index, const std::vector<WireData>& wires, const SolveResult& result)
      : index_(index), wires_(wires), result_(result) {}

  CircuitIndex& index() { return index_; }

  WireEnds at(const CompInstance& c, std::string_view tid, int node, bool wantLive) const {
    WireEnds ends;
    for (const int w : index_.wiresAt(node)) {
      const WireData& wire = wires_[static_cast<std::size_t>(w)];
      const auto endsHere = [&](const WireEnd& e) { return e.id == c.id && e.tid == tid; };
      if (!endsHere(wire.from) && !endsHere(wire.to)) continue;
      ends.wired = true;
      if (!wantLive) return ends;
      const WireEnergy* energy = result_.wireEnergy().find(wire.id);
      if (energy && energy->live) {
        ends.live = true;
        return ends;
      }
    }
    return ends;
  }

  // The solve's entry of a terminal; none when it is dead.
  const NodeV* nodeV(int node) const { return result_.nodeV().find(index_.key(node)); }

 private:
  CircuitIndex& index_;
  const std::vector<WireData>& wires_;
  const SolveResult& result_;
};

// Runs only with every phase terminal wired, at a voltage, on a live wire, and with at
// least three distinct phase labels among them. `place` is the motor's place in the list.
bool threePhaseRunning(const CompInstance& c, int place, LoadWiring& wiring) {
  const auto& terms = c.terms();
  const auto phaseCount =
      std::ranges::count_if(terms, [](const TermDef& t) { return isWindingTerminal(t.id); });
  if (phaseCount < 3) return false;
  const std::span<const int> nodes = wiring.index().terminalNodes(place);
  std::vector<std::string_view> labels;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (!isWindingTerminal(terms[i].id)) continue;
    const NodeV* node = wiring.nodeV(nodes[i]);
    // Live implies wired.
    if (!wiring.at(c, terms[i].id, nodes[i], true).live || !isLive(node)) return false;
    if (!node->label.empty() && std::ranges::find(labels, node->label) == labels.end()) {
      labels.push_back(node->label);
    }
  }
  return labels.size() >= 3;
}

bool singlePhaseRunning(const CompInstance& c, int place, const SolveResult& result,
                        LoadWiring& wiring) {
  const auto& terms = c.terms();
  bool wired = true;
  if (terms.size() >= 2) {
    const std::span<const int> nodes = wiring.index().terminalNodes(place);
    wired = wiring.at(c, terms[0].id, nodes[0], false).wired &&
            wiring.at(c, terms[1].id, nodes[1], false).wired;
  }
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
  LoadWiring wiring(delta.circuitIndex(snapshot), snapshot.wires, result);
  for (std::size_t i = 0; i < snapshot.comps.size(); ++i) {
    const CompInstance& c = snapshot.comps[i];
    const unsigned flags = wiring.index().typeFlagsOf(static_cast<int>(i));
    if (!(flags & kLoadFlag)) continue;
    const bool three = flags & kThreePhaseMotorFlag;
    if (!three && !isOneOf(c.defId, kSinglePhaseLoads)) continue;
    const int place = static_cast<int>(i);
    const bool running =
        three ? threePhaseRunning(c, place, wiring) : singlePhaseRunning(c, place, result, wiring);
    requestState(delta, c, running ? "on" : "off");
  }
}

void TowerLightBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                               StateDelta& delta, const Clock&, TransientStore&, double) const {
  for (CompInstance* tower : componentsOfType(snapshot, delta, {"tower_l", "tower_dc"})) {
    CompInstance& c = *tower;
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
