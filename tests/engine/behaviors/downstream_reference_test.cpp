// The breakers' and energy meters' searches on the numbered circuit against the plain walk
// over text keys that they replaced, on random circuits with repeated ids, ids holding a
// colon and wires to missing components.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/behaviors/behavior_reading.h"
#include "engine/behaviors/behavior_test_util.h"
#include "engine/behaviors/energy_meter_behavior.h"
#include "engine/behaviors/protection_behavior.h"
#include "engine/conduction.h"
#include "engine/graph.h"
#include "engine/number_text.h"
#include "engine/trace/random_circuit.h"
#include "engine/trace/trace_types.h"
#include "engine/trace_power.h"

namespace korvane {
namespace {

// Says how the walk goes on after reaching a terminal: kStop follows nothing, kWiresOnly follows
// the wires on that terminal without crossing the component, and kOnward does both.
enum class Go { kStop, kWiresOnly, kOnward };
using ReachFn = std::function<Go(const CompInstance&, const std::string&)>;

// The walk as first written: text keys, a hash set and a callback per step.
void textWalk(const CompInstance& device, const std::vector<std::string>& behind,
              const std::vector<std::string>& outgoing, const WireGraph& graph,
              const std::vector<CompInstance>& comps, const ReachFn& reach) {
  // When an id repeats, the later component overwrites the earlier one, so a key with that id
  // leads to the last such component in the list.
  std::unordered_map<std::string, const CompInstance*> byId;
  for (const CompInstance& c : comps) byId[c.id] = &c;
  std::unordered_set<std::string> visited;
  std::vector<std::string> stack;
  // Marking these terminals as visited keeps the walk downstream. Its first steps go through the
  // device itself, and a conducting pair such as B to T would otherwise lead back towards the
  // supply.
  for (const std::string& tid : behind) visited.insert(terminalKey(device.id, tid));
  for (const std::string& tid : outgoing) {
    visited.insert(terminalKey(device.id, tid));
    // The push does not depend on what the insert returned, so a start terminal that also stands
    // in `behind` is still searched. The three-pole case relies on this.
    stack.push_back(terminalKey(device.id, tid));
  }
  const auto visit = [&](const std::string& key) {
    if (visited.insert(key).second) stack.push_back(key);
  };
  while (!stack.empty()) {
    const std::string key = stack.back();
    stack.pop_back();
    // The cut is at the first colon. Terminal T of a component "c1:L" has the key "c1:L:T", which
    // is looked up as component "c1" with terminal "L:T"; if no "c1" exists, this branch ends.
    const std::size_t colon = key.find(':');
    const auto it = byId.find(key.substr(0, colon));
    if (it == byId.end()) continue;
    const CompInstance& comp = *it->second;
    const std::string tid = colon == std::string::npos ? "" : key.substr(colon + 1);
    const Go how = reach(comp, key);
    if (how == Go::kStop) continue;
    if (const auto* adjacent = graph.find(key)) {
      for (const AdjEntry& a : *adjacent) visit(a.otherKey);
    }
    if (how == Go::kWiresOnly) continue;
    for (const TermPair& pair : getInternalPairs(comp)) {
      // A pair is listed one way round but can be entered from either end, so arriving at its
      // second terminal leads to its first.
      const bool atFirst = pair.first == tid, atSecond = pair.second == tid;
      if ((!atFirst && !atSecond) || !isConductive(comp, pair.first, pair.second)) continue;
      if (atFirst) visit(terminalKey(comp.id, pair.second));
      if (atSecond) visit(terminalKey(comp.id, pair.first));
    }
  }
}

const std::unordered_set<std::string> kBreakers = {"mcb1p", "fuse1p", "mcb3p", "mpcb"};

// The loads' current by the text walk from `outgoing`: loads with a return first, else all.
double referencePoleAmps(const CompInstance& breaker, const std::vector<std::string>& behind,
                         const std::vector<std::string>& outgoing,
                         const std::vector<CompInstance>& comps, const std::vector<WireData>& wires,
                         const SolveResult& result) {
  std::vector<const CompInstance*> found;
  textWalk(breaker, behind, outgoing, buildGraph(wires), comps,
           [&](const CompInstance& comp, const std::string& key) {
             const bool isLoad = isLoadType(comp.defId);
             if (isLoad) {
               // A load may be reached at several terminals, so it is kept once, by address. One
               // without a power entry is not collected, which is why `at` can be used on the
               // collected loads further down.
               if (result.compPower().contains(comp.id) &&
                   std::find(found.begin(), found.end(), &comp) == found.end())
                 found.push_back(&comp);
               // Without this stop the walk could go on along the return wiring and collect loads
               // that hang on other branches.
               if (isReturn(result.nodeV().find(key))) return Go::kStop;
             }
             // The id test lets the walk leave through the breaker it started from, while any
             // other breaker ends the branch, so loads below that one are not added here.
             if (comp.id != breaker.id && kBreakers.contains(comp.defId)) return Go::kStop;
             if (isSourceType(comp.defId)) return Go::kStop;
             return isLoad ? Go::kWiresOnly : Go::kOnward;
           });
  double withReturn = 0, all = 0;
  for (const CompInstance* l : found) {
    const double amps = result.compPower().at(l->id).amps;
    all += amps;
    for (const TermDef& t : l->terms()) {
      if (isReturn(result.nodeV().find(terminalKey(l->id, t.id)))) {
        withReturn += amps;
        break;
      }
    }
  }
  // With one load of 2 A that has a return and one of 3 A that has none, `all` is 5 and
  // `withReturn` is 2, so the result is 2. If neither had a return, `withReturn` would stay 0 and
  // the result would be 5.
  return withReturn == 0 ? all : withReturn;
}

// The breaker's current: a single pole's loads, or the worst of three poles searched each on
// its own with the other terminals kept out.
double referenceAmps(const CompInstance& breaker, const std::vector<CompInstance>& comps,
                     const std::vector<WireData>& wires, const SolveResult& result) {
  if (breaker.defId == "mcb1p" || breaker.defId == "fuse1p")
    return roundTo(referencePoleAmps(breaker, {"T"}, {"B"}, comps, wires, result), 2);
  // The full list goes into `behind`, so a walk from T1 that meets T2 through outside wiring does
  // not enter it. Poles carrying 4, 7 and 5 A give 7, not 16.
  const std::vector<std::string> all = {"L1", "L2", "L3", "T1", "T2", "T3"};
  double worst = 0;
  for (const char* pole : {"T1", "T2", "T3"})
    worst = std::max(worst, referencePoleAmps(breaker, all, {pole}, comps, wires, result));
  return roundTo(worst, 2);
}

// Sums the power below a meter with simpler rules than the breaker's: a load with a power entry
// ends its branch at once, no load is preferred for having a return, and another breaker blocks
// the way only where it does not conduct.
double referenceWatts(const CompInstance& meter, const std::vector<CompInstance>& comps,
                      const std::vector<WireData>& wires, const SolveResult& result) {
  std::vector<const CompInstance*> found;
  textWalk(meter, {"L", "N", "PE"}, {"Lo", "No"}, buildGraph(wires), comps,
           [&](const CompInstance& comp, const std::string&) {
             const bool isLoad = isLoadType(comp.defId);
             if (isLoad && result.compPower().contains(comp.id)) {
               if (std::find(found.begin(), found.end(), &comp) == found.end())
                 found.push_back(&comp);
               return Go::kStop;
             }
             if (isSourceType(comp.defId)) return Go::kStop;
             return isLoad ? Go::kWiresOnly : Go::kOnward;
           });
  double watts = 0;
  for (const CompInstance* l : found) watts += result.compPower().at(l->id).kw * 1000;
  return roundTo(watts, 2);
}

TEST(DownstreamSearch, MatchesTheTextWalkOnRandomCircuits) {
  // The fixed seed repeats the same sequence of numbers on each run, so the trial number in a
  // failure message can be used to find the circuit again.
  std::mt19937 rng(4242);
  int compared = 0;
  int carrying = 0;  // comparisons where loads were found
  for (int trial = 0; trial < 600; ++trial) {
    testing::CircuitBuilder b;
    testing::randomCircuit(b, rng);
    // Protective devices and meters, each feeding a lamp from the first supply and wired
    // into the rest at random; one may have a colon in its id.
    const struct {
      const char* defId;
      const char* line;
      const char* load;
    } extras[] = {{"mcb1p", "T", "B"},   {"fuse1p", "T", "B"}, {"mpcb", "L1", "T1"},
                  {"mcb3p", "L1", "T1"}, {"em1ph", "L", "Lo"}, {"em1ph", "L", "Lo"}};
    // Collected before the extra devices are added, so the random wires drawn from this list end
    // on terminals of the original circuit.
    std::vector<std::string> keys;
    for (const CompInstance& c : b.comps) {
      for (const TermDef& t : c.terms()) keys.push_back(c.id + ":" + t.id);
    }
    // A copy, because the `add` calls below can move the elements of `comps` and would leave a
    // reference dangling.
    const CompInstance supply = b.comps.front();
    const auto supplyKey = [&] {
      return supply.id + ":" + supply.terms()[rng() % supply.terms().size()].id;
    };
    for (int i = 0; i < 3; ++i) {
      const auto& extra = extras[rng() % std::size(extras)];
      const std::string id = i == 2 && testing::chance(rng, 0.3) ? "c1:L" : "x" + std::to_string(i);
      const std::string lamp = "y" + std::to_string(i);
      b.add(extra.defId, id).state = testing::chance(rng, 0.8) ? "on" : "off";
      b.add("bulb", lamp);
      b.wire(supplyKey(), id + ":" + extra.line);
      b.wire(id + ":" + extra.load, lamp + ":L");
      b.wire(lamp + ":N", testing::chance(rng, 0.7) ? supplyKey() : keys[rng() % keys.size()]);
      // The lamp was added last, so the element before it is the device. Only `wires` grows inside
      // the loop, which keeps this reference into `comps` valid.
      for (const TermDef& t : b.comps[b.comps.size() - 2].terms()) {
        if (testing::chance(rng, 0.3)) b.wire(id + ":" + t.id, keys[rng() % keys.size()]);
      }
    }
    const Snapshot snapshot = b.snapshot();
    const SolveResult result = tracePower(snapshot);

    const StateDelta delta = testing::runBehavior(BreakerOvercurrentBehavior(), b, result);
    for (const CompInstance& c : b.comps) {
      if (!kBreakers.contains(c.defId) || c.state == "trip") continue;
      // An "mpcb" without an entry is passed over; for the other breaker types a missing entry
      // fails the assertion below.
      if (c.defId == "mpcb" && !delta.breakerCurrents.contains(c.id)) continue;
      const double* amps = delta.breakerCurrents.find(c.id);
      ASSERT_NE(amps, nullptr) << "trial " << trial << " " << c.id;
      // Where two breakers share an id the later one's entry stands.
      if (&c != &*std::find_if(b.comps.rbegin(), b.comps.rend(),
                               [&](const CompInstance& o) { return o.id == c.id; }))
        continue;
      EXPECT_EQ(*amps, referenceAmps(c, b.comps, b.wires, result)) << "trial " << trial;
      ++compared;
      if (*amps > 0) ++carrying;
    }
    testing::runBehavior(EnergyMeterBehavior(), b, result);
    for (const CompInstance& c : b.comps) {
      if (c.defId != "em1ph") continue;
      // A meter that was never written reads as -1, so it cannot pass for one that found no load
      // and reports 0.
      EXPECT_EQ(c.props.value("_W", -1.0), referenceWatts(c, b.comps, b.wires, result))
          << "trial " << trial;
      ++compared;
      if (c.props.value("_W", 0.0) > 0) ++carrying;
    }
  }
  // These floors keep the test from passing on nothing: the loop adds 1800 devices over its 600
  // trials, and enough comparisons must have found a load, since two searches that both return 0
  // would agree as well.
  EXPECT_GT(compared, 1500);
  EXPECT_GT(carrying, 150);
}

}  // namespace
}  // namespace korvane
