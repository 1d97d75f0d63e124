// The product's behaviour list in the tick pipeline, on a solve that a test scripts: what
// the behaviours request is solved within the tick and acted on in the next one.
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

}  // namespace
}  // namespace korvane
