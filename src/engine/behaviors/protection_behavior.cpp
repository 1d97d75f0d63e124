// Breakers, fuses, motor-protection breakers and residual-current devices: trips, the
// current estimate from the loads downstream, and the faults that tripped devices report
// on every pass until the user resets them.
#include "engine/behaviors/protection_behavior.h"

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/behaviors/behavior_reading.h"
#include "engine/behaviors/downstream_search.h"
#include "engine/behaviors/phase_monitor.h"
#include "engine/graph.h"
#include "engine/mna_solver.h"
#include "engine/number_text.h"
#include "engine/trace/trace_types.h"

namespace korvane {

namespace {

struct BreakerSides {
  std::string_view type;
  std::span<const std::string_view> line;
  std::span<const std::string_view> load;
};

constexpr std::string_view kLine1[] = {"T"};
constexpr std::string_view kLoad1[] = {"B"};
constexpr std::string_view kLine2[] = {"L", "N"};
constexpr std::string_view kLoad2[] = {"L2", "N2"};
constexpr std::string_view kLine3[] = {"L1", "L2", "L3"};
constexpr std::string_view kLoad3[] = {"T1", "T2", "T3"};
constexpr std::string_view kLine4[] = {"L1", "L2", "L3", "N"};
constexpr std::string_view kLoad4[] = {"T1", "T2", "T3", "T4"};

// Every breaker and fuse type with its line and load terminals, in search order.
constexpr BreakerSides kBreakerSides[] = {
    {"mcb1p", kLine1, kLoad1},  {"fuse1p", kLine1, kLoad1}, {"mcb2p", kLine2, kLoad2},
    {"fuse2p", kLine2, kLoad2}, {"mcb3p", kLine3, kLoad3},  {"fuse3p", kLine3, kLoad3},
    {"mccb3p", kLine3, kLoad3}, {"mpcb", kLine3, kLoad3},   {"mcb4p", kLine4, kLoad4},
    {"fuse4p", kLine4, kLoad4}, {"mccb4p", kLine4, kLoad4},
};

const BreakerSides* breakerSides(std::string_view type) {
  for (const BreakerSides& s : kBreakerSides) {
    if (s.type == type) return &s;
  }
  return nullptr;
}

bool isBreaker(std::string_view type) { return breakerSides(type) != nullptr; }

constexpr const char* kDash = " \u2014 ";

// Where the downstream search and the current sum see a return: exactly 0 V or the neutral.

// The loads fed through the breaker's load side, in the order found. A load is never
// passed through, and the search ends at a load terminal on a return, at another breaker
// or fuse and at a source.
std::vector<std::string> downstreamLoads(const CompInstance& breaker, const WireGraph& graph,
                                         const CompIndex& byId, const SolveResult& result) {
  const BreakerSides* sides = breakerSides(breaker.defId);
  if (!sides) return {};
  std::vector<std::string> found;
  std::unordered_set<std::string_view> foundSet;
  walkDownstream(breaker, sides->line, sides->load, graph, byId,
                 [&](const CompInstance& comp, const std::string& key) {
                   const bool load = isLoadType(comp.defId);
                   if (load) {
                     if (result.compPower().contains(comp.id) && foundSet.insert(comp.id).second)
                       found.push_back(comp.id);
                     if (isReturn(result.nodeV().find(key))) return Reach::kStop;
                   }
                   if (comp.id != breaker.id && isBreaker(comp.defId)) return Reach::kStop;
                   if (isSourceType(comp.defId)) return Reach::kStop;
                   return load ? Reach::kWiresOnly : Reach::kOnward;
                 });
  return found;
}

// A load has a return when one of its terminals sits at exactly 0 V or on the neutral.
bool hasReturn(const CompInstance& load, const OrderedMap<NodeV>& nodeV) {
  for (const TermDef& t : load.terms()) {
    if (isReturn(nodeV.find(terminalKey(load.id, t.id)))) return true;
  }
  return false;
}

// Loads with a return count first; only when they draw nothing do the others (three-phase
// loads without a neutral) count.
double downstreamAmps(const std::vector<std::string>& loads, const CompIndex& byId,
                      const SolveResult& result) {
  double withReturn = 0;
  double all = 0;
  for (const std::string& id : loads) {
    const CompPower* cp = result.compPower().find(id);
    const auto it = byId.find(id);
    if (!cp || it == byId.end()) continue;
    all += cp->amps;
    if (hasReturn(*it->second, result.nodeV())) withReturn += cp->amps;
  }
  return withReturn == 0 ? all : withReturn;
}

// A residual-current value: whole numbers without a point, others with one decimal.
std::string milliampText(double v) { return v == roundTo(v, 0) ? jsNum(v) : toFixed(v, 1); }

}  // namespace

void FaultSweepBehavior::apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta,
                               const Clock&, TransientStore&, double) const {
  for (const CompInstance& c : snapshot.comps) {
    if (c.state != "trip" || isBreaker(c.defId)) continue;
    delta.faults.push_back({c.id, c.name + " is TRIPPED" + kDash + "reset to continue", "err"});
    if (c.defId == "olr")
      delta.faults.push_back({c.id, c.name + kDash + "overload relay triggered", "err"});
  }
}

void BreakerOvercurrentBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                                       StateDelta& delta, const Clock&, TransientStore& store,
                                       double) const {
  // Built on first need: most ticks of a circuit without breakers never pay for them.
  CompIndex byId;
  WireGraph graph;
  bool prepared = false;
  for (const CompInstance& c : snapshot.comps) {
    if (!isBreaker(c.defId)) continue;
    if (c.state == "trip") {
      delta.faults.push_back({c.id, c.name + " TRIPPED" + kDash + "click Reset to restore", "err"});
      delta.breakerCurrents.set(c.id, 0);
      continue;
    }
    if (c.defId == "mpcb" && c.state == "on") {
      Json& liveness = store.get(c.id)["_phLive"];
      if (const auto dropped = detectPhaseDrop(c, snapshot.wires, result.nodeV(), liveness)) {
        liveness = Json::object();
        delta.setState(c.id, "trip");
        delta.faults.push_back(
            {c.id,
             c.name + " TRIPPED: Phase failure on " + *dropped + kDash + "click Reset to restore",
             "err"});
        delta.breakerCurrents.set(c.id, 0);
        continue;
      }
    }
    if (!prepared) {
      byId = indexById(snapshot.comps);
      graph = buildGraph(snapshot.wires);
      prepared = true;
    }
    const double rating = propOr(c, "rating", 16);
    // Finite load currents can still add up past the double range.
    const double sum =
        finiteFigure(downstreamAmps(downstreamLoads(c, graph, byId, result), byId, result));
    delta.breakerCurrents.set(c.id, roundTo(sum, 2));
    const std::string amps = toFixed(sum, 1) + "A";
    const std::string ratingText = doubleText(rating) + "A";
    if (sum > rating) {
      delta.setState(c.id, "trip");
      delta.faults.push_back(
          {c.id, c.name + " TRIPPED: " + amps + " > " + ratingText + kDash + "click Reset", "err"});
    } else if (sum > 0.8 * rating) {
      delta.faults.push_back({c.id, c.name + " near limit: " + amps + " / " + ratingText, "warn"});
    }
  }
}

void RcdBehavior::apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta,
                        const Clock&, TransientStore&, double) const {
  for (const CompInstance& c : snapshot.comps) {
    if (!c.defId.starts_with("rcd")) continue;
    if (c.state == "trip") {
      delta.faults.push_back({c.id, c.name + " TRIPPED" + kDash + "residual current", "err"});
      continue;
    }
    if (c.state != "on") continue;
    const double sens = propOr(c, "sens", 30);
    const double leakage = propOr(c, "leakage", 0);
    const std::string leak = milliampText(leakage) + "mA";
    const std::string setpoint = milliampText(sens) + "mA";
    if (leakage >= sens) {
      delta.setState(c.id, "trip");
      delta.faults.push_back(
          {c.id, c.name + " TRIPPED: " + leak + " \u2265 " + setpoint + " setpoint", "err"});
    } else if (leakage > 0.8 * sens) {
      delta.faults.push_back({c.id, c.name + " near trip: " + leak + " / " + setpoint, "warn"});
    }
  }
}

}  // namespace korvane
