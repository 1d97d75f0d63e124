/*
 * Checks when coils pull in, when input relays switch and when an auxiliary block follows a
 * contactor, by running behaviours on hand-built terminal voltages and reading the requests they
 * return. Each table row gets a fresh circuit, and coilResult or a direct field list supplies the
 * voltages. The runner writes nothing back, so a component keeps the flags the test gave it until
 * the test itself changes them. A missing request therefore means that the present value stands.
 * The auxiliary block tests also hand a delta in, because the block looks at pending requests
 * before a contactor's own flag.
 */
#include "engine/behaviors/coil_behavior.h"

#include <gtest/gtest.h>

#include <optional>

#include "behavior_test_util.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::liveAt;
using testing::neutralReturn;
using testing::runBehavior;

// Compared as a whole value, so it has to differ from every terminal a table really sets up; those
// use zero or positive volts.
const NodeV kNoEntry{-1};  // marks a terminal left out of the result

// A terminal given as kNoEntry gets no entry at all, which is a different input from deadZero(),
// an entry present at 0 V. The terminal names are parameters so that the input relay test can use
// the same helper.
SolveResult coilResult(const std::string& id, const NodeV& a1, const NodeV& a2,
                       const char* plus = "A1", const char* minus = "A2") {
  SolveResultFields f;
  if (a1 != kNoEntry) f.nodeV.set(terminalKey(id, plus), a1);
  if (a2 != kNoEntry) f.nodeV.set(terminalKey(id, minus), a2);
  return SolveResult(std::move(f));
}

NodeV deadZero() { return liveAt(0, ""); }  // 0 V without the neutral flag

struct CoilCase {
  const char* name;
  const char* type;
  NodeV a1;
  NodeV a2;
  Json coilV;  // null leaves the catalogue's value
  bool pulledIn;
  std::optional<std::string> warning;
};

// Pull-in needs one terminal live and the other flagged neutral, either way round; 400 V across
// two phases does not count. A warning needs a deviation of more than 15 % of the rated voltage:
// for 220 V that is 33 V, so 253 V and 187 V pass silently and 254 V warns. The rounding shows
// only in the message, where 229.5 V reads 230V and a rated 24.5 V reads 25V.
TEST(CoilBehavior, PullInAndCoilVoltageWarnings) {
  const CoilCase cases[] = {
      {"rated 230", "cont_std", liveAt(230), neutralReturn(), 230, true, std::nullopt},
      {"rated 24", "cont_std", liveAt(230), neutralReturn(), 24, true,
       "Contactor coil: 230V applied, rated 24V"},
      {"A2 live, A1 return", "cont_1no", neutralReturn(), liveAt(110), 230, true,
       "Contactor 1NO coil: 110V applied, rated 230V"},
      {"exactly 15 % over", "cont_1nc", liveAt(253), neutralReturn(), 220, true, std::nullopt},
      {"just past 15 %", "cont_std", liveAt(254), neutralReturn(), 220, true,
       "Contactor coil: 254V applied, rated 220V"},
      {"exactly 15 % under", "cont_std", liveAt(187), neutralReturn(), 220, true, std::nullopt},
      {"halves round away from zero", "cont_std", liveAt(229.5), neutralReturn(), 24.5, true,
       "Contactor coil: 230V applied, rated 25V"},
      {"coilV as text", "cont_std", liveAt(230), neutralReturn(), "24V AC", true,
       "Contactor coil: 230V applied, rated 24V"},
      {"coilV 0 reads 220", "cont_std", liveAt(230), neutralReturn(), 0, true, std::nullopt},
      {"relays are never warned", "relay_ac", liveAt(24), neutralReturn(), nullptr, true,
       std::nullopt},
      {"floatless relay", "floatless", liveAt(230), neutralReturn(), nullptr, true, std::nullopt},
      {"across two phases", "cont_std", liveAt(400), liveAt(400, "L2"), 24, false, std::nullopt},
      {"return without neutral flag", "cont_std", liveAt(230), deadZero(), 24, false, std::nullopt},
      {"A2 unconnected", "cont_std", liveAt(230), kNoEntry, 24, false, std::nullopt},
      {"no supply", "relay_dc", kNoEntry, neutralReturn(), nullptr, false, std::nullopt},
  };
  for (const CoilCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    CircuitBuilder b;
    CompInstance& c = b.add(tc.type, "7");
    if (!tc.coilV.is_null()) c.props["coilV"] = tc.coilV;
    const StateDelta d = runBehavior(CoilBehavior(), b, coilResult("7", tc.a1, tc.a2));
    if (tc.pulledIn) {
      EXPECT_EQ(d.energized.at("7"), true);
      EXPECT_EQ(d.states.at("7"), "on");
    } else {
      EXPECT_FALSE(d.changedAny()) << "a coil that stays dropped out requests nothing";
    }
    if (tc.warning) {
      ASSERT_EQ(d.faults.size(), 1u);
      EXPECT_EQ(d.faults[0], (SimFault{"7", *tc.warning, "warn"}));
    } else {
      EXPECT_TRUE(d.faults.empty());
    }
  }
}

// Component 1 is already on, so it yields only the warning; component 2 has no entries in the
// result and must drop out.
TEST(CoilBehavior, RequestsOnlyChangesButWarnsOnEveryPass) {
  CircuitBuilder b;
  CompInstance& held = b.add("cont_std", "1");
  held.energized = true;
  held.state = "on";
  held.props["coilV"] = 24;
  b.add("cont_std", "2").energized = true;  // loses its supply

  SolveResultFields f;
  f.nodeV.set("1:A1", liveAt(230));
  f.nodeV.set("1:A2", neutralReturn());
  const SolveResult r(std::move(f));
  // Both passes start from the same flags and an empty store, so the drop-out of "2" is requested
  // again and the warning for "1" cannot depend on an earlier pass.
  for (int pass = 0; pass < 2; ++pass) {
    const StateDelta d = runBehavior(CoilBehavior(), b, r);
    EXPECT_EQ(d.changed.keys(), std::vector<std::string>{"2"});
    EXPECT_EQ(d.energized.at("2"), false);
    EXPECT_EQ(d.states.at("2"), "off");
    ASSERT_EQ(d.faults.size(), 1u);
    EXPECT_EQ(d.faults[0].compId, "1");
  }
}

struct InputCase {
  const char* name;
  const char* type;
  NodeV plus;
  NodeV minus;
  bool on;
};

// The plus input must be live and the minus input present, and minus must be either lower in
// voltage or flagged neutral. Unlike a coil, these relays accept a 0 V return without the flag.
TEST(ControlInputRelays, SolidStateAndAutomotiveRelaysShareOneRule) {
  // At 30 V this lies above the 24 V plus input, so a plain voltage comparison would say off; the
  // row shows that the neutral flag decides first.
  NodeV higherNeutral = liveAt(30, "N");
  higherNeutral.neutral = true;
  const InputCase cases[] = {
      {"24 over 12", "ssr_dc", liveAt(24), liveAt(12), true},
      {"12 over 24", "ssr_dc", liveAt(12), liveAt(24), false},
      {"minus unconnected", "ssr_ac", liveAt(24), kNoEntry, false},
      {"minus at 0 V without neutral", "ssr_ac", liveAt(24), deadZero(), true},
      {"minus on a neutral above plus", "ssr_ac", liveAt(24), higherNeutral, true},
      {"equal volts", "ssr_ac", liveAt(24), liveAt(24), false},
      {"plus dead", "ssr_dc", deadZero(), deadZero(), false},
      {"automotive 12 V", "auto_rel", liveAt(12), deadZero(), true},
      {"automotive reversed", "auto_rel", liveAt(6), liveAt(12), false},
  };
  for (const InputCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    CircuitBuilder b;
    CompInstance& c = b.add(tc.type, "4");
    const bool autoRel = std::string_view(tc.type) == "auto_rel";
    const SolveResult r =
        coilResult("4", tc.plus, tc.minus, autoRel ? "86" : "IN+", autoRel ? "85" : "IN-");
    const StateDelta d =
        autoRel ? runBehavior(AutoRelayBehavior(), b, r) : runBehavior(SsrBehavior(), b, r);
    EXPECT_EQ(d.changedAny(), tc.on) << "off was already the present value";
    if (tc.on) EXPECT_EQ(d.states.at("4"), "on");

    // The same inputs on a relay that is already in the outcome request nothing.
    c.energized = tc.on;
    // Only the energized flag was changed since the first run, so for the rows that switch on it
    // is this flag, not the state text, that silences the request.
    const StateDelta again =
        autoRel ? runBehavior(AutoRelayBehavior(), b, r) : runBehavior(SsrBehavior(), b, r);
    EXPECT_FALSE(again.changedAny());
  }
}

// A contactor at (100, 100), 88 x 120, pulled in by CoilBehavior in the same pass, and one
// auxiliary block (44 x 88) placed relative to its right edge.
struct AuxCase {
  const char* name;
  double x;
  double y;
  bool operated;
};

// The contactor's right edge is at 100 + 88 = 188 and it spans 100 to 220 vertically. A block
// whose left edge is 6 units to either side of 188 still follows, while 6.5 to the right does not.
// The vertical spans must truly overlap: at y = 12 the block ends at 12 + 88 = 100 and merely
// touches, but at y = 219 one shared unit is enough.
TEST(ContAuxBehavior, FollowsAContactorBesideItInTheSamePass) {
  const AuxCase cases[] = {
      {"6 units right", 194, 110, true},
      {"flush", 188, 100, true},
      {"6 units overlapping to the left", 182, 100, true},
      {"6.5 units right", 194.5, 110, false},
      {"touching the bottom edge", 188, 220, false},
      {"touching the top edge", 188, 12, false},
      {"one unit of vertical overlap", 188, 219, true},
  };
  for (const AuxCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    CircuitBuilder b;
    b.add("cont_std", "1", 100, 100);
    b.add("cont_aux", "2", tc.x, tc.y);
    SolveResultFields f;
    f.nodeV.set("1:A1", liveAt(230));
    f.nodeV.set("1:A2", neutralReturn());
    const SolveResult r(std::move(f));
    // The coil has to run first and its delta be passed on: the contactor's own flag is still off
    // in the circuit, so the block can learn of the pull-in only from the pending request.
    StateDelta d = runBehavior(CoilBehavior(), b, r);
    d = runBehavior(ContAuxBehavior(), b, r, std::move(d));
    EXPECT_EQ(d.energized.contains("2"), tc.operated);
    if (tc.operated) EXPECT_EQ(d.states.at("2"), "on");
  }
}

// The block starts energized so that dropping out shows up as a request. The distant contactor and
// the relay are energized too, so if either counted, the block would stay on and request nothing.
TEST(ContAuxBehavior, PendingRequestsComeBeforeTheContactorsOwnFlags) {
  CircuitBuilder b;
  b.add("cont_aux", "aux", 130, 0).energized = true;
  b.add("cont_1nc", "c", 0, 0).energized = true;      // 130 wide: the block is beside it
  b.add("cont_std", "far", 0, 400).energized = true;  // beside nothing
  b.add("relay_ac", "r", 10, 0).energized = true;     // beside it too, but no contactor

  StateDelta d;
  // The contactor's own flag still says on, so the block drops out only if this pending request
  // wins.
  d.setEnergized("c", false);  // dropping out in this pass
  d = runBehavior(ContAuxBehavior(), b, SolveResult(), std::move(d));
  EXPECT_EQ(d.energized.at("aux"), false);
  EXPECT_EQ(d.states.at("aux"), "off");

  // Energized by hand while stopped: the contactor's own flag counts.
  b.comp("aux").energized = false;
  // With a fresh delta nothing is pending for the contactor, and its flag is still on because the
  // earlier request was never written back. The empty result shows that the block needs no
  // voltages of its own.
  const StateDelta byHand = runBehavior(ContAuxBehavior(), b, SolveResult());
  EXPECT_EQ(byHand.energized.at("aux"), true);
}

}  // namespace
}  // namespace korvane
