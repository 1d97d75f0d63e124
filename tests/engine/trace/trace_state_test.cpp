// The numbered keys and wire graph of the trace's working state agree with the
// text-keyed graph and component look-up on awkward circuits.
#include <gtest/gtest.h>

#include "trace_fixture.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::TraceRun;
using trace::KeyId;
using trace::kNoKey;

CircuitBuilder awkwardCircuit() {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("bulb", "B");
  b.add("bulb", "B");     // repeated id: the later one is the indexed one
  b.add("tb2x2", "T:1");  // an id with ':' names keys of the component "T" (missing)
  b.add("mcb1p", "M").terminals = nullptr;  // no terminal list at all
  b.wire("S:L", "B:L");
  b.wire("S:L", "B:L");  // parallel
  b.wire("B:N", "B:N");  // both ends on one terminal
  b.wire("B:N", "ghost:X");
  b.wire("ghost:X", "S:nowhere");
  b.wire("T:1:3", "M:T");
  b.wire("S:N", "T:1:1");
  return b;
}

TEST(TraceState, NumberedGraphMatchesTheTextGraph) {
  CircuitBuilder b = awkwardCircuit();
  TraceRun t(b, 1);
  trace::TraceState& s = t.s;
  const WireGraph& graph = s.wireGraph();
  for (const auto& [text, entries] : graph) {
    const KeyId k = s.key(text);
    ASSERT_NE(k, kNoKey) << text;
    EXPECT_EQ(s.text(k), text);
    EXPECT_EQ(s.compOf(k), s.compOf(std::string_view(text))) << text;
    std::vector<AdjEntry> numbered;
    for (const trace::KeyAdj& e : s.adj(k)) {
      numbered.push_back({s.text(e.other), b.wires[e.wire].id});
    }
    EXPECT_EQ(numbered, entries) << text;
  }
  // Every numbered key with wires is in the text graph, and no key is numbered twice.
  for (KeyId k = 0; k < static_cast<KeyId>(s.keyCount()); ++k) {
    EXPECT_EQ(s.wired(k), graph.contains(s.text(k))) << s.text(k);
    EXPECT_EQ(s.key(s.text(k)), k) << s.text(k);
  }
  EXPECT_EQ(s.compOf(s.key("B:L")), &b.comps[2]);
  EXPECT_EQ(s.termKey(b.comps[1], "L"), s.key("B:L"));  // the repeated id shares keys
  EXPECT_EQ(s.compOf(s.key("T:1:3")), nullptr);
  EXPECT_EQ(s.tidOf(s.key("T:1:3")), "1:3");
  EXPECT_EQ(s.compIdOf(s.key("ghost:X")), "ghost");
  EXPECT_EQ(s.key("S:absent"), kNoKey);
  EXPECT_TRUE(s.adj(kNoKey).empty());
  EXPECT_EQ(s.wireEnergy.size(), b.wires.size());
}

TEST(TraceState, RecordsWrittenByTextAreSeenByNumber) {
  CircuitBuilder b = awkwardCircuit();
  TraceRun t(b, 1);
  trace::TraceState& s = t.s;
  const KeyId l = s.key("B:L");
  s.nodeV.set("B:L", NodeV{.v = 5});
  s.nodeV.set("new:key", NodeV{.v = 7});  // a key nothing numbered yet
  ASSERT_NE(s.node(l), nullptr);
  EXPECT_EQ(s.node(l)->v, 5);
  s.setNode(l, NodeV{.v = 6});
  EXPECT_EQ(s.nodeV.at("B:L").v, 6);
  const KeyId fresh = s.key("new:key");
  ASSERT_NE(fresh, kNoKey);
  EXPECT_EQ(s.volt(fresh), 7);
  s.setNode(s.internKey("S:PE"), NodeV{.v = 1});
  EXPECT_EQ(s.nodeV.keys(), (std::vector<std::string>{"B:L", "new:key", "S:PE"}));
  EXPECT_TRUE(s.adj(fresh).empty());
  s.setLiveHop("B:L", 3);
  s.setNeutralHop("another:key", 1);
  EXPECT_EQ(s.liveHopOr("B:L", 999), 3);
  EXPECT_EQ(s.liveHopOr("B:N", 999), 999);
  EXPECT_EQ(s.neutralHopOr(s.key("another:key"), 999), 1);
  EXPECT_EQ(s.liveHops.size(), s.keyCount());
  EXPECT_EQ(s.neutralHops.size(), s.keyCount());
}

}  // namespace
}  // namespace korvane
