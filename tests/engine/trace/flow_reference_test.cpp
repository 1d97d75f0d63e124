// The flowing flags and the direction at loads, as their rules read (one depth-first
// search per wire over key texts; every wire in wire order for each load), against the
// product's phases on random circuits.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/conduction.h"
#include "engine/trace/trace_flow.h"
#include "engine/trace/trace_types.h"
#include "random_circuit.h"
#include "trace_fixture.h"

namespace korvane::testing {
namespace {

using trace::TraceState;

// Only these two terminals count as the ends of a coil; a coil component's other terminals, such
// as contacts, follow the ordinary pair and wire rules.
bool isCoilEnd(std::string_view tid) { return tid == "A1" || tid == "A2"; }

// Either sign is enough: a load at exactly 0.05 V is off unless energizedLoads names it.
bool loadOn(const TraceState& s, const std::string& id) {
  return trace::loadVoltageOr(s, id, 0) > 0.05 || s.energizedLoads.contains(id);
}

// Null when the other end has no nodeV entry. Anything but A1 maps to A1, so callers test
// isCoilEnd first.
const NodeV* otherCoilEnd(const TraceState& s, const CompInstance& c, std::string_view tid) {
  return s.nodeV.find(trace::nk(c.id, tid == "A1" ? "A2" : "A1"));
}

// Wires that repeat an id share one record, so the order matters: once an earlier wire has cleared
// it, the live or neutral test skips the later ones.
void literalFlowingFlags(TraceState& s) {
  for (const WireData& w : s.snapshot.wires) {
    WireEnergy* rec = s.wireEnergy.find(w.id);
    if (!rec || !(rec->live || rec->neutral)) continue;
    const std::string from = trace::nk(w.from.id, w.from.tid);
    const std::string to = trace::nk(w.to.id, w.to.tid);
    bool cleared = false;
    // One switched-off load at either end is enough to clear the record, and no search is then
    // made for this wire.
    for (const std::string* end : {&to, &from}) {
      const CompInstance* c = s.compOf(*end);
      if (!cleared && c && isLoadType(c->defId) && !loadOn(s, c->id)) {
        rec->live = rec->neutral = rec->flowing = false;
        cleared = true;
      }
    }
    if (cleared) continue;
    // Starting from both ends lets the search spread to either side of the wire; the visited set
    // belongs to this wire alone.
    std::vector<std::string> stack{from, to};
    std::set<std::string> visited;
    bool flows = false;
    while (!stack.empty() && !flows) {
      const std::string key = stack.back();
      stack.pop_back();
      if (!visited.insert(key).second) continue;
      const CompInstance* c = s.compOf(key);
      const std::string tid(trace::tidOf(key));
      if (c && isLoadType(c->defId)) {
        // A load ends its branch either way. One that is on stops the whole search, while one that
        // is off stays in visited for the check after the loop.
        flows = loadOn(s, c->id);
        continue;
      }
      // A coil end whose opposite end is live or neutral counts as flow. Otherwise the search goes
      // on through the coil's pairs and wires, unlike at a source, where the branch stops.
      if (c && isCoilType(c->defId) && isCoilEnd(tid)) {
        const NodeV* other = otherCoilEnd(s, *c, tid);
        if (other && (other->v > 0 || other->neutral)) {
          flows = true;
          continue;
        }
      } else if (c && isSourceType(c->defId)) {
        continue;
      }
      if (c) {
        for (const TermPair& p : getInternalPairs(*c)) {
          // A pair is listed once but may be entered from either end, so both ends are tested and
          // conduction is asked in the direction of travel.
          if (p.first == tid && isConductive(*c, p.first, p.second)) {
            stack.push_back(trace::nk(c->id, p.second));
          }
          if (p.second == tid && isConductive(*c, p.second, p.first)) {
            stack.push_back(trace::nk(c->id, p.first));
          }
        }
      }
      for (const AdjEntry& e : s.adjacency(key)) stack.push_back(e.otherKey);
    }
    if (flows) {
      rec->flowing = true;
      continue;
    }
    // Without flow, what was visited decides whether the record stays live or neutral. Each load
    // in visited was found off, so reaching one is enough; a coil counts only while it is not
    // energized.
    bool deadLoad = false;
    bool deadCoil = false;
    for (const std::string& key : visited) {
      const CompInstance* c = s.compOf(key);
      if (!c) continue;
      if (isLoadType(c->defId) && !(trace::loadVoltageOr(s, c->id, 0) > 0.05)) deadLoad = true;
      const std::string_view tid = trace::tidOf(key);
      if (isCoilType(c->defId) && isCoilEnd(tid) && !c->energized) {
        const NodeV* other = otherCoilEnd(s, *c, tid);
        if (!other || (!(other->v > 0) && !other->neutral)) deadCoil = true;
      }
    }
    // A wire that reached no dead load or coil, such as one leading to an open contact, keeps live
    // and neutral and loses only flowing.
    if (deadLoad || deadCoil) rec->live = rec->neutral = false;
    rec->flowing = false;
  }
}

// Loads are taken in component order, so for a wire joining two loads the later load that gives it
// a direction overwrites the earlier one. Ids go into a set, so wires sharing a record count once.
void literalDirectionAtLoads(TraceState& s, std::set<std::string>& directed) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (!isLoadType(c.defId) || c.terms().empty()) continue;
    std::map<std::string, double> tv;
    for (const TermDef& t : c.terms()) tv[t.id] = s.volt(trace::nk(c.id, t.id));
    double hi = tv.begin()->second;
    double lo = hi;
    for (const auto& [tid, v] : tv) {
      hi = std::max(hi, v);
      lo = std::min(lo, v);
    }
    if (!(hi - lo >= 0.5)) continue;
    for (const WireData& w : s.snapshot.wires) {
      WireEnergy* rec = s.wireEnergy.find(w.id);
      if (!rec || !rec->flowing) continue;
      bool atFrom;
      double l;
      // The from end is tried first, so a wire with both ends on this load is judged by its from
      // terminal.
      if (w.from.id == c.id && tv.contains(w.from.tid)) {
        atFrom = true;
        l = tv[w.from.tid];
      } else if (w.to.id == c.id && tv.contains(w.to.tid)) {
        atFrom = false;
        l = tv[w.to.tid];
      } else {
        continue;
      }
      // With hi 220 and lo 0, a terminal at 219.95 is high, one at 0.05 is low and one at 110
      // gives no direction. The 0.5 V minimum spread keeps the two bands apart.
      const bool isHigh = l >= hi - 0.1;
      if (!isHigh && l > lo + 0.1) continue;
      // The high terminal is fed through its wire, so the far end is the high one: 220 V at the to
      // end gives true, at the from end false. A low terminal gives the reverse.
      rec->fromIsHigh = isHigh != atFrom;
      directed.insert(w.id);
    }
  }
}

std::vector<std::pair<std::string, WireEnergy>> records(const TraceState& s) {
  return {s.wireEnergy.begin(), s.wireEnergy.end()};
}

// A circuit after the nodal solve, with some wire ids repeated (wires that share one
// record) now and then.
class SolvedRun {
 public:
  // The array order is the call order. It stops before the flow and direction phases, which the
  // tests run themselves on two equal states.
  explicit SolvedRun(CircuitBuilder& b) : run_(b, 9) {
    using Phase = void (*)(TraceState&);
    static constexpr Phase kPhases[] = {trace::firstDirection, trace::completePaths,
                                        trace::nets,           trace::driveLineVoltage,
                                        trace::nodalLoads,     trace::motorRotation,
                                        trace::nodalSolve,     trace::liveBetweenEnergized};
    for (Phase p : kPhases) p(run_.s);
  }
  TraceState& s() { return run_.s; }

 private:
  TraceRun run_;
};

CircuitBuilder randomSolvable(std::mt19937& rng) {
  CircuitBuilder b;
  randomCircuit(b, rng);
  // Starting at 1 keeps the modulus above zero, and a wire copies only from wires before it, whose
  // ids are already settled.
  for (std::size_t i = 1; i < b.wires.size(); ++i) {
    if (chance(rng, 0.08)) b.wires[i].id = b.wires[rng() % i].id;
  }
  return b;
}

TEST(FlowReference, FlowingFlagsMatchTheSearchAsItsRulesRead) {
  std::mt19937 rng(1123);
  int flowing = 0;
  int cleared = 0;
  for (int round = 0; round < 600; ++round) {
    CircuitBuilder b = randomSolvable(rng);
    SolvedRun product(b);
    SolvedRun literal(b);
    // Both runs must agree before the phase under test, or a later difference would prove nothing
    // about it.
    ASSERT_EQ(records(product.s()), records(literal.s()));
    int before = 0;
    for (const auto& [id, w] : product.s().wireEnergy) before += w.live || w.neutral;
    trace::flowingFlags(product.s());
    literalFlowingFlags(literal.s());
    ASSERT_EQ(records(product.s()), records(literal.s())) << "round " << round;
    for (const auto& [id, w] : product.s().wireEnergy) {
      flowing += w.flowing;
      // What remains of before is the number of records that lost both flags: 5 before and 3 after
      // adds 2 to cleared.
      before -= w.live || w.neutral;
    }
    cleared += before;
  }
  // The circuits exercise both outcomes.
  EXPECT_GT(flowing, 200);
  EXPECT_GT(cleared, 100);
}

TEST(FlowReference, DirectionAtLoadsFollowsWireOrder) {
  std::mt19937 rng(1124);
  int directed = 0;
  for (int round = 0; round < 600; ++round) {
    CircuitBuilder b = randomSolvable(rng);
    SolvedRun product(b);
    SolvedRun literal(b);
    // Both states get the product's earlier phases, so only the direction step can make them
    // differ.
    for (SolvedRun* r : {&product, &literal}) {
      trace::flowingFlags(r->s());
      trace::voltmeterLeads(r->s());
    }
    trace::directionAtLoads(product.s());
    std::set<std::string> literalDirected;
    literalDirectionAtLoads(literal.s(), literalDirected);
    ASSERT_EQ(records(product.s()), records(literal.s())) << "round " << round;
    for (const std::string& id : literalDirected) {
      EXPECT_TRUE(product.s().directedAtLoads.contains(product.s().wireEnergy.find(id)));
    }
    // directedAtLoads is looked up by record pointer, not by id. Every literal id being found,
    // equal sizes then rule out extra records.
    EXPECT_EQ(product.s().directedAtLoads.size(), literalDirected.size());
    directed += static_cast<int>(literalDirected.size());
  }
  EXPECT_GT(directed, 100);
}

}  // namespace
}  // namespace korvane::testing
