/*
 * Checks how a screen position is resolved to a terminal and how a drag between two terminals
 * becomes a wire. The first tests call the hit test directly on bare components with hand-placed
 * terminals. The drawing tests then run the gesture of startWire, updateWire and completeWire,
 * reading the unfinished wire from the pending state and the finished one from the circuit.
 * Positions passed to the controller are screen pixels, so the viewport's pan and zoom take part
 * in every lookup. Refused or abandoned gestures must leave the circuit as it was.
 */
#include "interaction/wiring_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "interaction/interaction_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;
using WiringControllerTest = InteractionTest;

// The tests vary only the id and the position; the remaining fields get fixed values.
TermDef term(const char* id, double x, double y) { return TermDef{id, x, y, "r", std::nullopt}; }

// ---- terminal hit test ----------------------------------------------------------------------

TEST_F(WiringControllerTest, TheNearestTerminalWithinTheRadiusIsTaken) {
  // Both components sit at the origin, so from x = 100 terminal "a" is 12 away and "b" is 10. The
  // farther one is added first, so the order of adding cannot produce the expected answer.
  const std::string far = addWithTerminals(0, 0, {term("a", 112, 0)});
  const std::string near = addWithTerminals(0, 0, {term("b", 90, 0)});

  EXPECT_EQ(wiring->hitTestTerminal({100, 0}, 20), (WireEnd{near, "b"}));
  // With "b" excluded the search goes on to "a", whose 12 is still below 20.
  EXPECT_EQ(wiring->hitTestTerminal({100, 0}, 20, WireEnd{near, "b"}), (WireEnd{far, "a"}));
  EXPECT_EQ(wiring->hitTestTerminal({100, 0}, 11), (WireEnd{near, "b"}));
  EXPECT_EQ(wiring->hitTestTerminal({100, 0}, 10), std::nullopt);  // exactly at the radius
  EXPECT_EQ(wiring->hitTestTerminal({100, 50}, 20), std::nullopt);
}

TEST_F(WiringControllerTest, OfTerminalsAtTheSameDistanceTheFirstMetIsTaken) {
  // "p", "q" and "r" all lie exactly 10 from the origin, so only the order decides: the component
  // added first, then the order of its terminal list.
  const std::string first = addWithTerminals(0, 0, {term("p", 0, 10), term("q", 10, 0)});
  const std::string second = addWithTerminals(0, 0, {term("r", -10, 0)});

  EXPECT_EQ(wiring->hitTestTerminal({0, 0}, 20), (WireEnd{first, "p"}));
  EXPECT_EQ(wiring->hitTestTerminal({0, 0}, 20, WireEnd{first, "p"}), (WireEnd{first, "q"}));
  // Only the excluded terminal itself is skipped, not its component.
  EXPECT_EQ(wiring->hitTestTerminal({-9, 0}, 20, WireEnd{first, "p"}), (WireEnd{second, "r"}));
  // An exclusion must match component and terminal together. The second component has no "p", so
  // nothing is skipped and the first component's "p" wins again.
  EXPECT_EQ(wiring->hitTestTerminal({0, 0}, 20, WireEnd{second, "p"}), (WireEnd{first, "p"}));
}

TEST_F(WiringControllerTest, TheRadiusIsInScreenPixelsWhateverTheZoom) {
  const std::string id = addWithTerminals(0, 0, {term("t", 15, 0)});
  viewport.set({100, 50, 2});  // the terminal shows 30 pixels right of the world origin
  // On screen the terminal is 30 pixels away, but in world units only 15. A radius of 20 taken in
  // world units would wrongly find it here.
  EXPECT_EQ(wiring->hitTestTerminal({100, 50}, 20), std::nullopt);
  EXPECT_EQ(wiring->hitTestTerminal({115, 50}, 20), (WireEnd{id, "t"}));

  // The list is const behind a shared pointer, so the whole list is replaced. The terminal is now
  // 30 world units away, beyond a radius of 20 in world units, yet 30 * 0.5 = 15 pixels on screen.
  comp(id).terminals = std::make_shared<const std::vector<TermDef>>(std::vector{term("t", 30, 0)});
  viewport.set({100, 50, 0.5});  // 15 pixels away
  EXPECT_EQ(wiring->hitTestTerminal({100, 50}, 20), (WireEnd{id, "t"}));
}

TEST_F(WiringControllerTest, TerminalsAreFoundWhereTheRotatedComponentDrawsThem) {
  // The box's centre is (130, 120). Unrotated, the terminal would be at (100, 120), which is 30
  // left of the centre; a quarter turn puts it 30 above, at (130, 90).
  const std::string id = addBox("bulb", 100, 100, 60, 40, 90);
  comp(id).terminals = std::make_shared<const std::vector<TermDef>>(std::vector{term("t", 0, 20)});
  EXPECT_EQ(wiring->hitTestTerminal({130, 91}, 2), (WireEnd{id, "t"}));
  // This is the unrotated position, where a lookup that ignored the rotation would find the
  // terminal.
  EXPECT_EQ(wiring->hitTestTerminal({100, 120}, 2), std::nullopt);
}

// ---- drawing a wire -------------------------------------------------------------------------

class DrawWireTest : public WiringControllerTest {
 protected:
  // A contactor with one normally open auxiliary contact at the origin: "13" (109, 30), "14"
  // (109, 80), coil "A1" (0, 90), "A2" (78, 90); a second one far to the right.
  void SetUp() override {
    WiringControllerTest::SetUp();
    k = add("cont_1no", 0, 0);
    other = add("cont_std", 400, 0);
    // Adding the contactors must not count as a change, so that isDirty() later tells only what
    // the gesture did.
    markClean();
  }
  Point at(const std::string& id, const char* tid) {
    const CompInstance& c = comp(id);
    // Uses the viewport as it is now, so a test has to set pan and zoom before asking for a
    // position. The terminal must exist, since the lookup's result is dereferenced unchecked.
    return viewport.state().worldToScreen(CanvasController::termWorldPos(c, *c.terminal(tid)));
  }
  // Draws from one terminal to another and gives the wires added.
  std::size_t draw(const std::string& from, const char* fromTid, const std::string& to,
                   const char* toTid) {
    const std::size_t before = sim->circuit().wires().size();
    wiring->startWire({from, fromTid});
    wiring->updateWire(at(to, toTid));
    wiring->completeWire(at(to, toTid));
    // Holds for accepted and refused wires alike: completing ends the gesture either way.
    EXPECT_FALSE(pending->pending());
    return sim->circuit().wires().size() - before;
  }
  std::string k, other;
};

TEST_F(DrawWireTest, AWireGetsTheChosenColourAndTheNextIdAndIsOneUndoStep) {
  // A shifted and zoomed view makes the gesture depend on the conversion between screen and world.
  viewport.set({30, -20, 1.5});
  wiring->setCurrentColor("red");
  // Read before drawing, because adding the wire uses up the next number.
  const std::string expectedId = "w" + std::to_string(wireIdCounter() + 1);

  ASSERT_EQ(draw(k, "L1", other, "L1"), 1u);

  const WireData& w = sim->circuit().wires().back();
  EXPECT_EQ(w, (WireData{expectedId, {k, "L1"}, {other, "L1"}, "red", "bezier"}));
  EXPECT_TRUE(sim->isDirty());
  EXPECT_EQ(Access::undoDepth(*sim), 1u);
  sim->undo();
  EXPECT_TRUE(sim->circuit().wires().empty());
}

TEST_F(WiringControllerTest, TheColourStartsAsDefault) {
  EXPECT_EQ(wiring->currentColor(), "default");
}

TEST_F(DrawWireTest, TheColourIsTakenWhenTheWireIsCompleted) {
  wiring->startWire({k, "T1"});
  // The pending wire shows the colour valid at its start, while the finished wire gets the one
  // chosen in between.
  EXPECT_EQ(pending->state()->colorName, "default");
  wiring->setCurrentColor("blue");
  wiring->completeWire(at(other, "T1"));
  EXPECT_EQ(sim->circuit().wires().back().color, "blue");
}

TEST_F(DrawWireTest, OneComponentTakesOnlyItsSealInLinks) {
  const struct {
    const char* from;
    const char* to;
    std::size_t added;
  } cases[] = {
      {"14", "A1", 1}, {"A2", "13", 1}, {"13", "A2", 1}, {"13", "14", 0},
      {"A1", "A2", 0}, {"L1", "T1", 0}, {"14", "L3", 0},
  };
  for (const auto& c : cases) {
    // Each case draws on a newly added contactor. {"A2", "13"} and {"13", "A2"} join the same
    // pair, so on a shared one the second would be refused as a duplicate.
    SetUp();
    EXPECT_EQ(draw(k, c.from, k, c.to), c.added) << c.from << "-" << c.to;
  }
  EXPECT_EQ(draw(other, "A1", other, "A2"), 0u);
  EXPECT_EQ(draw(other, "L1", other, "T1"), 0u);

  const std::string nc = add("cont_1nc", 0, 300);
  // Contacts 21 and 22 follow the same rule as 13 and 14: contact to coil is allowed, bridging the
  // contact itself is not.
  EXPECT_EQ(draw(nc, "22", nc, "A1"), 1u);
  EXPECT_EQ(draw(nc, "21", nc, "22"), 0u);
}

TEST_F(DrawWireTest, ASecondWireBetweenTheSameTerminalsIsRefusedEitherWay) {
  ASSERT_EQ(draw(k, "T1", other, "L2"), 1u);
  EXPECT_EQ(draw(k, "T1", other, "L2"), 0u);
  EXPECT_EQ(draw(other, "L2", k, "T1"), 0u);
  EXPECT_FALSE(wiring->canConnect({k, "T1"}, {k, "T1"}));
  // "L2" already carries a wire from "T1". Only a repeated pair is refused, not a second wire on a
  // terminal.
  EXPECT_TRUE(wiring->canConnect({k, "T2"}, {other, "L2"}));
}

TEST_F(DrawWireTest, AReleaseOnTheStartOrAwayFromTerminalsAddsNothing) {
  wiring->startWire({other, "L1"});
  wiring->completeWire(at(other, "L1"));
  wiring->startWire({other, "L1"});
  wiring->completeWire({5000, 5000});

  // A gesture that adds nothing must also leave no undo step and no unsaved change, or the user
  // could undo something that never happened.
  EXPECT_TRUE(sim->circuit().wires().empty());
  EXPECT_FALSE(pending->pending());
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(Access::undoDepth(*sim), 0u);
}

TEST_F(DrawWireTest, AReleaseNearTheStartSnapsToAnotherTerminalNearby) {
  // Released 2 pixels from the start "L1" (410, 0) and 16 from a probe terminal (428, 0).
  const std::string probe = addWithTerminals(400, 0, {term("p", 28, 0)});
  wiring->startWire({other, "L1"});
  // The start is left out of the search on release too, so the probe wins although it is farther
  // away.
  wiring->completeWire({412, 0});
  ASSERT_EQ(sim->circuit().wires().size(), 1u);
  EXPECT_EQ(sim->circuit().wires().back().to, (WireEnd{probe, "p"}));
}

TEST_F(DrawWireTest, ThePendingWireFollowsThePointerAndMarksItsSnapTarget) {
  viewport.set({10, 10, 2});
  wiring->startWire({k, "A1"});
  ASSERT_TRUE(pending->pending());
  EXPECT_EQ(pending->state()->from, (WireEnd{k, "A1"}));
  EXPECT_EQ(pending->state()->cursor, (Point{0, 90}));  // the start terminal, in world units

  wiring->updateWire({410, 410});
  // (410 - 10) / 2 = 200 on both axes.
  EXPECT_EQ(pending->state()->cursor, (Point{200, 200}));
  EXPECT_EQ(pending->state()->snapTarget, std::nullopt);

  const Point a2 = at(k, "A2");
  // Five screen pixels beside the terminal is within the snap distance, so the target is set
  // although the pointer does not touch it.
  wiring->updateWire({a2.x + 5, a2.y});
  EXPECT_EQ(pending->state()->snapTarget, (WireEnd{k, "A2"}));
  // Its own start is never a target.
  wiring->updateWire(at(k, "A1"));
  EXPECT_NE(pending->state()->snapTarget, (WireEnd{k, "A1"}));

  wiring->cancel();
  EXPECT_FALSE(pending->pending());
  EXPECT_TRUE(sim->circuit().wires().empty());
}

TEST_F(DrawWireTest, NothingIsDrawnFromAMissingTerminal) {
  wiring->startWire({k, "Z9"});
  wiring->startWire({"ghost", "L1"});
  EXPECT_FALSE(pending->pending());
  // With nothing pending, moving and releasing must do nothing, even when the release is on a
  // valid terminal.
  wiring->updateWire({0, 0});
  wiring->completeWire(at(other, "L1"));
  EXPECT_TRUE(sim->circuit().wires().empty());
}

TEST_F(DrawWireTest, AStartThatDisappearedWhileDrawingEndsTheWireWithoutAddingIt) {
  wiring->startWire({k, "L1"});
  // The pending wire names its start by id, and that id no longer resolves when the wire is
  // completed.
  sim->removeComponent(k);
  wiring->completeWire(at(other, "L1"));
  EXPECT_TRUE(sim->circuit().wires().empty());
  EXPECT_FALSE(pending->pending());
}

TEST_F(DrawWireTest, ASecondStartReplacesThePendingWire) {
  wiring->startWire({k, "L1"});
  // No cancel is needed in between; the later start wins.
  wiring->startWire({other, "T3"});
  EXPECT_EQ(pending->state()->from, (WireEnd{other, "T3"}));
}

}  // namespace
}  // namespace korvane
