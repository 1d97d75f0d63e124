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

// A 220 V supply feeds a contactor's coil directly and a lamp through the contactor's first
// main contact; an auxiliary block sits at a chosen gap from the contactor's right edge.
// The solve is the real one, or a scripted one that stands for it, so that the pipeline's
// timing is checked apart from the trace as well.
class SuppliedContactor {
 public:
  SuppliedContactor(double auxGap, bool realSolve)
      : orchestrator(realSolve ? TickOrchestrator()
                               : TickOrchestrator([](const Snapshot& s) { return scripted(s); })) {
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

  // The coil sees 220 V; the lamp draws power once the contactor's contacts are closed.
  static SolveResult scripted(const Snapshot& s) {
    SolveResultFields f;
    f.nodeV.set("K:A1", liveAt(220));
    f.nodeV.set("K:A2", neutralReturn());
    if (s.comps[1].energized) f.compPower.set("H", CompPower{0.06, 0.27, 220});
    return SolveResult(std::move(f));
  }

  CircuitBuilder b;
  FakeClock clock;
  TransientStore store;
  TickOrchestrator orchestrator;
};

class SolveKinds : public ::testing::TestWithParam<bool> {};

TEST_P(SolveKinds, ContactorPullsInOnOneTickAndLightsItsLampOnTheNext) {
  SuppliedContactor rig(6, GetParam());

  const TickResult first = rig.tick();
  EXPECT_EQ(rig.orchestrator.solveCount(), 2);
  EXPECT_TRUE(rig.b.comp("K").energized);
  EXPECT_EQ(rig.b.comp("K").state, "on");
  EXPECT_TRUE(rig.b.comp("X").energized) << "the block follows within the same tick";
  EXPECT_EQ(rig.b.comp("X").state, "on");
  EXPECT_EQ(rig.b.comp("H").state, "off") << "the behaviours saw the first solve only";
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

TEST_P(SolveKinds, AuxiliaryBlockHalfAUnitTooFarStaysOff) {
  SuppliedContactor rig(6.5, GetParam());
  rig.tick();
  EXPECT_TRUE(rig.b.comp("K").energized);
  EXPECT_FALSE(rig.b.comp("X").energized);
  EXPECT_EQ(rig.b.comp("X").state, "off");
}

INSTANTIATE_TEST_SUITE_P(TickPipeline, SolveKinds, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "RealSolve" : "ScriptedSolve";
                         });

TEST(TickPipeline, RealSolveCoilOffItsRatingWarnsEveryTick) {
  SuppliedContactor rig(6, true);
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
