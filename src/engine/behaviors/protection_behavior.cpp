// Breakers, fuses, motor-protection breakers and residual-current devices: trips, the
// current estimate from the loads downstream, and the faults that tripped devices report
// on every pass until the user resets them.
#include "engine/behaviors/protection_behavior.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviors/behavior_reading.h"
#include "engine/behaviors/downstream_search.h"
#include "engine/behaviors/phase_monitor.h"
#include "engine/mna_solver.h"
#include "engine/number_text.h"
#include "engine/trace/trace_types.h"

namespace korvane {

namespace {

struct BreakerSides {
  std::string_view type;
  std::span<const std::string_view> line;
  std::span<const std::string_view> load;
  std::span<const std::string_view> all;  // line then load: kept out of each pole's search
};

constexpr std::string_view kLine1[] = {"T"};
constexpr std::string_view kLoad1[] = {"B"};
constexpr std::string_view kAll1[] = {"T", "B"};
constexpr std::string_view kLine2[] = {"L", "N"};
constexpr std::string_view kLoad2[] = {"L2", "N2"};
constexpr std::string_view kAll2[] = {"L", "N", "L2", "N2"};
constexpr std::string_view kLine3[] = {"L1", "L2", "L3"};
constexpr std::string_view kLoad3[] = {"T1", "T2", "T3"};
constexpr std::string_view kAll3[] = {"L1", "L2", "L3", "T1", "T2", "T3"};
constexpr std::string_view kLine4[] = {"L1", "L2", "L3", "N"};
constexpr std::string_view kLoad4[] = {"T1", "T2", "T3", "T4"};
constexpr std::string_view kAll4[] = {"L1", "L2", "L3", "N", "T1", "T2", "T3", "T4"};

// Every breaker and fuse type with its line and load terminals, in search order; a pole's
// load terminal stands at the same place as its line terminal.
constexpr BreakerSides kBreakerSides[] = {
    {"mcb1p", kLine1, kLoad1, kAll1},  {"fuse1p", kLine1, kLoad1, kAll1},
    {"mcb2p", kLine2, kLoad2, kAll2},  {"fuse2p", kLine2, kLoad2, kAll2},
    {"mcb3p", kLine3, kLoad3, kAll3},  {"fuse3p", kLine3, kLoad3, kAll3},
    {"mccb3p", kLine3, kLoad3, kAll3}, {"mpcb", kLine3, kLoad3, kAll3},
    {"mcb4p", kLine4, kLoad4, kAll4},  {"fuse4p", kLine4, kLoad4, kAll4},
    {"mccb4p", kLine4, kLoad4, kAll4},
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

// What the breakers' searches read of the circuit and the solve, per component and per
// terminal, found once per pass rather than once per step.
class BreakerSearch {
 public:
  BreakerSearch(CircuitIndex& index, const SolveResult& result)
      : index_(index), walker_(index), result_(result) {
    const std::vector<CompInstance>& comps = index.comps();
    kind_.reserve(comps.size());
    power_.assign(comps.size(), nullptr);
    for (std::size_t i = 0; i < comps.size(); ++i) {
      const CompInstance& c = comps[i];
      const unsigned flags = index.typeFlagsOf(static_cast<int>(i));
      std::uint8_t k = 0;
      if (flags & kLoadFlag) {
        k |= kLoad;
        // Only loads count towards a current, so only theirs are looked up.
        power_[i] = result.compPower().find(c.id);
        if (power_[i]) k |= kPowered;
      }
      if (isBreaker(c.defId)) k |= kBreaker;
      if (flags & kSourceFlag) k |= kSource;
      kind_.push_back(k);
    }
    foundIn_.assign(comps.size(), 0);
    fedByLine_.assign(comps.size(), 0);
  }

  // The current the breaker at `place` in the component list sees. A single pole carries
  // the loads fed through its load side, those with a return first; only when they draw
  // nothing do the others (three-phase loads without a neutral) count. A device of several
  // poles carries the worst of its line poles, each summed so on its own (a load fed from
  // several poles, a three-phase motor, counts in each), not their sum. Its neutral pole adds
  // only the loads no line pole feeds: the return of the others is the phases' vector sum,
  // never above the largest phase. A load is never passed through, and each search ends at a
  // load terminal on a return, at another breaker or fuse and at a source.
  double downstreamAmps(int place, const BreakerSides& sides) {
    if (sides.load.size() == 1) return sumAmps(search(place, sides.line, sides.load));
    ++breakers_;
    double worst = 0;
    std::optional<std::size_t> neutral;
    for (std::size_t pole = 0; pole < sides.load.size(); ++pole) {
      if (sides.line[pole] == "N") {
        neutral = pole;
        continue;
      }
      const std::span<const int> found = search(place, sides.all, sides.load.subspan(pole, 1));
      for (const int l : found) fedByLine_[static_cast<std::size_t>(l)] = breakers_;
      worst = std::max(worst, sumAmps(found));
    }
    if (neutral) {
      search(place, sides.all, sides.load.subspan(*neutral, 1));
      std::erase_if(found_,
                    [&](int l) { return fedByLine_[static_cast<std::size_t>(l)] == breakers_; });
      worst += sumAmps(found_);
    }
    return worst;
  }

 private:
  static constexpr std::uint8_t kLoad = 1, kPowered = 2, kBreaker = 4, kSource = 8;

  // The powered loads fed through `outgoing` with `behind` kept out, in the order found.
  std::span<const int> search(int place, std::span<const std::string_view> behind,
                              std::span<const std::string_view> outgoing) {
    found_.clear();
    ++searches_;
    const int self = index_.compOf(index_.comps()[static_cast<std::size_t>(place)].id);
    walker_.walk(place, behind, outgoing, [&](int comp, int node) {
      const std::uint8_t k = kind_[static_cast<std::size_t>(comp)];
      const bool load = k & kLoad;
      if (load) {
        if ((k & kPowered) && foundIn_[static_cast<std::size_t>(comp)] != searches_) {
          foundIn_[static_cast<std::size_t>(comp)] = searches_;
          found_.push_back(comp);
        }
        if (returnAt(node)) return Reach::kStop;
      }
      if (comp != self && (k & kBreaker)) return Reach::kStop;
      if (k & kSource) return Reach::kStop;
      return load ? Reach::kWiresOnly : Reach::kOnward;
    });
    return found_;
  }

  // The loads' amperes: those with a return, or all of them when those draw nothing.
  double sumAmps(std::span<const int> loads) {
    double withReturn = 0;
    double all = 0;
    for (const int l : loads) {
      const double amps = power_[static_cast<std::size_t>(l)]->amps;
      all += amps;
      if (hasReturn(l)) withReturn += amps;
    }
    return withReturn == 0 ? all : withReturn;
  }

  // A load has a return when one of its terminals sits at exactly 0 V or on the neutral.
  bool hasReturn(int load) {
    for (const int node : index_.terminalNodes(load)) {
      if (returnAt(node)) return true;
    }
    return false;
  }

  bool returnAt(int node) {
    const auto n = static_cast<std::size_t>(node);
    if (returns_.size() <= n) returns_.resize(index_.nodeCount(), -1);
    if (returns_[n] < 0) returns_[n] = isReturn(result_.nodeV().find(index_.key(node)));
    return returns_[n] == 1;
  }

  CircuitIndex& index_;
  DownstreamWalker walker_;
  const SolveResult& result_;
  std::vector<std::uint8_t> kind_;
  std::vector<const CompPower*> power_;  // the solve's entry of each load, where it has one
  std::vector<std::int8_t> returns_;
  std::vector<unsigned> foundIn_;    // the search that last found each load
  std::vector<unsigned> fedByLine_;  // the device whose line poles last found each load
  std::vector<int> found_;
  unsigned searches_ = 0;
  unsigned breakers_ = 0;  // devices of several poles searched
};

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
  std::optional<BreakerSearch> search;
  for (std::size_t place = 0; place < snapshot.comps.size(); ++place) {
    const CompInstance& c = snapshot.comps[place];
    const BreakerSides* sides = breakerSides(c.defId);
    if (!sides) continue;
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
    if (!search) search.emplace(delta.circuitIndex(snapshot), result);
    const double rating = propOr(c, "rating", 16);
    // Finite load currents can still add up past the double range.
    const double sum = finiteFigure(search->downstreamAmps(static_cast<int>(place), *sides));
    delta.breakerCurrents.set(c.id, roundTo(sum, 2));
    // The texts only for a message: most breakers run well below their rating.
    const auto amps = [&] { return toFixed(sum, 1) + "A"; };
    const auto ratingText = [&] { return doubleText(rating) + "A"; };
    if (sum > rating) {
      delta.setState(c.id, "trip");
      delta.faults.push_back(
          {c.id, c.name + " TRIPPED: " + amps() + " > " + ratingText() + kDash + "click Reset",
           "err"});
    } else if (sum > 0.8 * rating) {
      delta.faults.push_back(
          {c.id, c.name + " near limit: " + amps() + " / " + ratingText(), "warn"});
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
