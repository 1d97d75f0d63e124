// The product's behaviour list in the tick pipeline, on a solve that a test scripts and on
// the real one: what the behaviours request is solved within the tick and acted on in the
// next one.
#include <gtest/gtest.h>

#include "behaviors/behavior_test_util.h"
#include "engine/tick_orchestrator.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::FakeClock;
using testing::liveAt;
using testing::neutralReturn;

// A contactor "k" whose coil is always supplied, with an auxiliary block "aux" at a chosen
// gap from its right edge, and a lamp "lamp" that the contactor's main contacts feed.
class ContactorRig {
 public:
  explicit ContactorRig(double auxGap) {
    const CompInstance& k = b.add("cont_std", "k", 100, 100);
    b.add("cont_aux", "aux", k.x + k.w + auxGap, 110);
    b.add("bulb", "lamp", 100, 300);
    b.wire("k:T1", "lamp:L");
    b.wire("lamp:N", "n:N");
  }

  // The coil sees 230 V; the lamp draws power once the contactor's contacts are closed.
  SolveResult solve(const Snapshot& s) {
    SolveResultFields f;
    f.nodeV.set("k:A1", liveAt(230));
    f.nodeV.set("k:A2", neutralReturn());
    if (s.comps[0].energized) f.compPower.set("lamp", CompPower{0.06, 0.26, 230});
    return SolveResult(std::move(f));
  }

  TickResult tick() { return orchestrator.tick(b.snapshot(), clock, store, 0.1); }

  CircuitBuilder b;
  FakeClock clock;
  TransientStore store;
  TickOrchestrator orchestrator{[this](const Snapshot& s) { return solve(s); }};
};

TEST(TickPipeline, ContactorPullsInOnOneTickAndLightsItsLampOnTheNext) {
  ContactorRig rig(6);

  const TickResult first = rig.tick();
  EXPECT_EQ(rig.orchestrator.solveCount(), 2);
  EXPECT_TRUE(rig.b.comp("k").energized);
  EXPECT_EQ(rig.b.comp("k").state, "on");
  EXPECT_TRUE(rig.b.comp("aux").energized) << "the block follows within the same tick";
  EXPECT_EQ(rig.b.comp("lamp").state, "off") << "the behaviours saw the first solve only";
  EXPECT_TRUE(first.result.compPower().contains("lamp")) << "the second solve has the power";

  rig.tick();
  EXPECT_EQ(rig.orchestrator.solveCount(), 4);
  EXPECT_EQ(rig.b.comp("lamp").state, "on");

  rig.tick();
  EXPECT_EQ(rig.orchestrator.solveCount(), 5) << "a settled circuit solves once";
}

TEST(TickPipeline, AuxiliaryBlockHalfAUnitTooFarStaysOff) {
  ContactorRig rig(6.5);
  rig.tick();
  EXPECT_TRUE(rig.b.comp("k").energized);
  EXPECT_FALSE(rig.b.comp("aux").energized);
  EXPECT_EQ(rig.b.comp("aux").state, "off");
}

// The same on a real solve: a 220 V supply feeds the coil directly and the lamp through the
// contactor's first main contact.
class SuppliedContactor {
 public:
  explicit SuppliedContactor(double auxGap) {
    b.add("pwr1ph", "S", 0, 0);
    const CompInstance& k = b.add("cont_std", "K", 100, 100);
    b.add("cont_aux", "X", k.x + k.w + auxGap, 110);
    b.add("bulb", "H", 100, 300);
    b.wire("S:L", "K:A1");
    b.wire("K:A2", "S:N");
    b.wire("S:L", "K:L1");
    b.wire("K:T1", "H:L");
    b.wire("H:N", "S:N");
  }
  TickResult tick() { return orchestrator.tick(b.snapshot(), clock, store, 0.1); }

  CircuitBuilder b;
  FakeClock clock;
  TransientStore store;
  TickOrchestrator orchestrator;
};

TEST(TickPipeline, RealSolveContactorPullsInThenLightsItsLamp) {
  SuppliedContactor rig(6);

  const TickResult first = rig.tick();
  EXPECT_EQ(rig.orchestrator.solveCount(), 2);
  EXPECT_TRUE(rig.b.comp("K").energized);
  EXPECT_TRUE(rig.b.comp("X").energized) << "the block follows within the same tick";
  EXPECT_EQ(rig.b.comp("X").state, "on");
  EXPECT_EQ(rig.b.comp("H").state, "off");
  const CompPower* lamp = first.result.compPower().find("H");
  ASSERT_NE(lamp, nullptr) << "the second solve sees the closed contact";
  EXPECT_GT(lamp->volts, 200);
  EXPECT_TRUE(first.result.faults().empty()) << "a 220 V coil on 220 V is within its rating";

  rig.tick();
  EXPECT_EQ(rig.orchestrator.solveCount(), 4);
  EXPECT_EQ(rig.b.comp("H").state, "on");

  rig.tick();
  EXPECT_EQ(rig.orchestrator.solveCount(), 5) << "a settled circuit solves once";
}

TEST(TickPipeline, RealSolveAuxiliaryBlockHalfAUnitTooFarStaysOff) {
  SuppliedContactor rig(6.5);
  rig.tick();
  EXPECT_TRUE(rig.b.comp("K").energized);
  EXPECT_FALSE(rig.b.comp("X").energized);
}

TEST(TickPipeline, RealSolveCoilOffItsRatingWarnsEveryTick) {
  SuppliedContactor rig(6);
  rig.b.comp("K").props["coilV"] = 24;
  for (int i = 0; i < 3; ++i) {
    const TickResult r = rig.tick();
    ASSERT_EQ(r.result.faults().size(), 1u);
    EXPECT_EQ(r.result.faults()[0],
              (SimFault{"K", "Contactor coil: 220V applied, rated 24V", "warn"}));
  }
}

TEST(TickPipeline, RealSolveMotorNeedsThreeDistinctPhases) {
  struct Case {
    const char* name;
    const char* feeds[3];  // supply terminals for U, V and W
    const char* state;
  };
  const Case cases[] = {
      {"L1 L2 L3", {"L1", "L2", "L3"}, "on"},
      {"two on L1", {"L1", "L1", "L3"}, "off"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    CircuitBuilder b;
    b.add("pwr3ph", "S");
    b.add("mot3ph", "M", 0, 200);
    const char* windings[] = {"U", "V", "W"};
    for (int i = 0; i < 3; ++i) {
      b.wire(std::string("S:") + tc.feeds[i], std::string("M:") + windings[i]);
    }
    FakeClock clock;
    TransientStore store;
    TickOrchestrator orchestrator;
    orchestrator.tick(b.snapshot(), clock, store, 0.1);
    EXPECT_EQ(b.comp("M").state, tc.state);
  }
}

TEST(TickPipeline, RealSolveTowerLightShowsTheFedLamp) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("tower_l", "T", 0, 200);
  b.wire("S:L", "T:Y");
  b.wire("T:N", "S:N");
  FakeClock clock;
  TransientStore store;
  TickOrchestrator orchestrator;
  orchestrator.tick(b.snapshot(), clock, store, 0.1);
  EXPECT_EQ(b.comp("T").state, "on");
  EXPECT_EQ(b.comp("T").props["_lamps"], (Json{{"R", false}, {"Y", true}, {"G", false}}));
  orchestrator.tick(b.snapshot(), clock, store, 0.1);
  EXPECT_EQ(orchestrator.solveCount(), 3) << "same lamps, same state: one solve";
}

}  // namespace
}  // namespace korvane
