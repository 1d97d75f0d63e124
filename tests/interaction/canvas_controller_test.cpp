/*
 * Tests how the canvas turns pointer positions into hits, drags, drops and selections. The tests
 * place components and wires through the fixture, call the canvas controller and then compare
 * positions, undo depth, the dirty flag, the number of publications and the solves asked of the
 * driver. A drag runs from startDrag through dragTo to endDrag: the moves publish free positions,
 * while the end snaps them, settles whether anything is unsaved and solves again if the simulation
 * is running. Wire hit tests take world coordinates, whereas a drop takes a screen point and
 * converts it through the viewport.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "interaction/interaction_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;
using CanvasControllerTest = InteractionTest;

// ---- component hit test ---------------------------------------------------------------------

TEST_F(CanvasControllerTest, WhatLiesOnAPanelOrBusbarTakesThePressWhateverTheOrder) {
  const std::string bulb = addBox("bulb", 100, 100, 40, 40);
  const std::string bar = addBox("rosette", 300, 100, 160, 34);
  const std::string onBar = addBox("bulb", 320, 100, 20, 20);
  const std::string panel = add("panel_empty", 0, 0);  // added last, 600 x 440

  // The panel covers the other three and was added last, so by order alone it would win the first
  // three checks. (325, 105) lies in the small bulb, the busbar and the panel at once and goes to
  // the bulb.
  EXPECT_EQ(canvas->hitTest({110, 110}), bulb);
  EXPECT_EQ(canvas->hitTest({325, 105}), onBar);
  EXPECT_EQ(canvas->hitTest({400, 120}), bar);
  EXPECT_EQ(canvas->hitTest({10, 10}), panel);
  EXPECT_EQ(canvas->hitTest({-5, 10}), std::nullopt);
}

TEST_F(CanvasControllerTest, OfTwoOverlappingComponentsTheLastAddedIsHit) {
  add("bulb", 0, 0);
  const std::string top = add("bulb", 10, 10);
  EXPECT_EQ(canvas->hitTest({20, 20}), top);
}

TEST_F(CanvasControllerTest, ARotatedComponentIsHitInsideItsDrawnOutlineOnly) {
  // 100 x 20 about the centre (50, 10): drawn from (40, -40) to (60, 60).
  const std::string wide = addBox("bulb", 0, 0, 100, 20, 90);

  EXPECT_EQ(canvas->hitTest({50, 30}), wide);  // below the unrotated box, inside the body
  EXPECT_EQ(canvas->hitTest({50, -35}), wide);
  EXPECT_EQ(canvas->hitTest({95, 10}), std::nullopt);  // inside the unrotated box only
  EXPECT_EQ(canvas->hitTest({5, 10}), std::nullopt);
}

TEST_F(CanvasControllerTest, LeftAndTopEdgesAreInsideRightAndBottomOutside) {
  // The box spans x from 10 up to but not including 40, and y from 20 up to but not including 60.
  // With half-open ranges, a point on the edge shared by two neighbours belongs to one of them
  // only.
  const std::string id = addBox("bulb", 10, 20, 30, 40);
  const struct {
    Point p;
    bool hit;
  } cases[] = {
      {{10, 30}, true},  {{20, 20}, true},  {{10, 20}, true},     {{39.999, 59.999}, true},
      {{40, 30}, false}, {{20, 60}, false}, {{9.999, 30}, false}, {{20, 19.999}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canvas->hitTest(c.p).has_value(), c.hit) << c.p.x << ", " << c.p.y;
  }
}

// ---- wire hit test --------------------------------------------------------------------------

class WireHitTest : public CanvasControllerTest {
 protected:
  // Two auxiliary blocks whose "13" terminals (10, 0 on the block) lie on the line y = 0, so a
  // wire between them runs straight along it from (10, 0) to (210, 0).
  void SetUp() override {
    CanvasControllerTest::SetUp();
    a = add("cont_aux", 0, 0);
    b = add("cont_aux", 200, 0);
  }
  std::string a, b;
};

TEST_F(WireHitTest, AWireIsHitUpToEightUnitsAwayInclusive) {
  const std::string w = wire(a, "13", b, "13");

  EXPECT_EQ(canvas->hitTestWire({100, 8}), w);
  EXPECT_EQ(canvas->hitTestWire({100, -8}), w);
  EXPECT_EQ(canvas->hitTestWire({2, 0}), w);  // 8 before the start
  EXPECT_EQ(canvas->hitTestWire({100, 8.01}), std::nullopt);
  // The wire ends at x = 210, so this point is 8.01 beyond it. The distance is measured to the end
  // of the wire and not to an endless line.
  EXPECT_EQ(canvas->hitTestWire({218.01, 0}), std::nullopt);
}

TEST_F(WireHitTest, TheToleranceIsInWorldUnitsWhateverTheZoom) {
  const std::string w = wire(a, "13", b, "13");
  // At zoom 3 a tolerance of 8 screen units would shrink to about 2.7 world units and miss (100,
  // 8).
  viewport.set({40, 40, 3});
  EXPECT_EQ(canvas->hitTestWire({100, 8}), w);
  EXPECT_EQ(canvas->hitTestWire({100, 9}), std::nullopt);
}

TEST_F(WireHitTest, ACurvedWireIsHitAlongItsDrawnCurve) {
  // From (10, 0) to (210, 190): it leaves horizontally, through (110, 0) and (110, 190).
  const std::string c = add("cont_aux", 200, 190);
  const std::string w = wire(a, "13", c, "13");
  EXPECT_EQ(canvas->hitTestWire({110, 95}), w);              // the curve's midpoint
  // An eighth of the way through its parameter the curve is near (43.2, 8.2), while the straight
  // line between the ends is already at y = 31.35 for x = 43. The two points therefore tell the
  // curve from the chord.
  EXPECT_EQ(canvas->hitTestWire({43, 8}), w);                // near its start, still low
  EXPECT_EQ(canvas->hitTestWire({43, 31.5}), std::nullopt);  // on the straight chord only
}

TEST_F(WireHitTest, TheLastAddedWireWinsAndBrokenWiresAreSkipped) {
  wire(a, "13", b, "13");
  const std::string second = wire(b, "13", a, "13");
  // The broken wires are added last, so they would win or end the search if they were not passed
  // over.
  wire(a, "13", b, "nope");      // no such terminal
  wire(a, "13", "ghost", "13");  // no such component

  EXPECT_EQ(canvas->hitTestWire({100, 0}), second);
}

TEST_F(WireHitTest, OfTwoComponentsSharingAnIdTheLaterPlacesTheWireEnd) {
  const std::string w = wire(a, "13", b, "13");
  // Only y changes in the copy, so the circuit then holds two components with one id and the wire
  // has two candidates for its end.
  CompInstance twin = comp(b);
  twin.y = 100;  // the same id, drawn later, at (210, 100)
  sim->addComponent(std::move(twin));

  // (110, 50) is the middle of a wire from (10, 0) to (210, 100). (150, 0) lies on the straight
  // wire that the first component would give, and must now miss.
  EXPECT_EQ(canvas->hitTestWire({110, 50}), w);
  EXPECT_EQ(canvas->hitTestWire({150, 0}), std::nullopt);
}

TEST_F(CanvasControllerTest, TerminalPositionsTurnWithTheComponent) {
  const std::string id = addBox("bulb", 100, 100, 60, 40, 90);
  const TermDef t{"X", 0, 20, "r", std::nullopt};
  // The centre of the box is (130, 120) and the unturned terminal is at (100, 120), 30 to its
  // left. A quarter turn carries it to 30 above the centre, which is (130, 90).
  const Point p = CanvasController::termWorldPos(comp(id), t);
  EXPECT_NEAR(p.x, 130, 1e-9);
  EXPECT_NEAR(p.y, 90, 1e-9);
}

// ---- dragging -------------------------------------------------------------------------------

TEST_F(CanvasControllerTest, ADragEndsOnTheGridHalvesAwayFromZero) {
  const struct {
    Point release;
    Point corner;
  } cases[] = {
      {{13, 25}, {10, 30}}, {{-15, 5}, {-20, 10}}, {{-14.9, -25}, {-10, -30}}, {{4.99, 0}, {0, 0}}};
  for (const auto& c : cases) {
    SetUp();
    const std::string id = add("bulb", 0, 0);
    canvas->startDrag(id, {5, 5});  // grabbed 5 units inside its corner
    // The drag keeps the distance between pointer and corner, so the pointer goes 5 units past the
    // wanted corner: (18, 30) puts the corner at (13, 25). It stays off the grid until endDrag.
    canvas->dragTo({c.release.x + 5, c.release.y + 5});
    EXPECT_EQ(corner(id), c.release);

    canvas->endDrag();

    EXPECT_EQ(corner(id), c.corner) << c.release.x << ", " << c.release.y;
    EXPECT_FALSE(canvas->dragging());
  }
}

TEST_F(CanvasControllerTest, MovingPublishesWithoutSolvingOrMarking) {
  const std::string id = add("bulb", 0, 0);
  markClean();
  const std::size_t solves = driver->calls.size();
  const int before = published;

  canvas->startDrag(id, {0, 0});
  canvas->dragTo({33, 44});
  canvas->dragTo({55, 66});

  // The two publications come from the two moves; startDrag adds none.
  EXPECT_EQ(published, before + 2);
  EXPECT_EQ(driver->calls.size(), solves);
  EXPECT_FALSE(sim->isDirty());
  // The undo step is already there before the drag has ended.
  EXPECT_EQ(Access::undoDepth(*sim), 1u);
}

TEST_F(CanvasControllerTest, ADragIsOneUndoStepAndMarksDirtyOnlyWhenItMoved) {
  const std::string id = add("bulb", 20, 40);
  markClean();

  canvas->startDrag(id, {25, 45});
  canvas->dragTo({80, 95});
  canvas->dragTo({125, 145});
  canvas->endDrag();

  EXPECT_EQ(corner(id), (Point{120, 140}));
  EXPECT_TRUE(sim->isDirty());
  EXPECT_TRUE(simIsDirty().value());
  EXPECT_EQ(Access::undoDepth(*sim), 1u);
  sim->undo();
  EXPECT_EQ(corner(id), (Point{20, 40}));
  EXPECT_EQ(Access::undoDepth(*sim), 0u);

  // Away and back again: the layout is as it was, so nothing is unsaved.
  markClean();
  canvas->startDrag(id, {25, 45});
  canvas->dragTo({300, 300});
  // This puts the corner at (23, 38), which snaps to the starting point (20, 40). The dirty flag
  // depends on where the drag ends, not on the way there.
  canvas->dragTo({28, 43});
  canvas->endDrag();

  EXPECT_EQ(corner(id), (Point{20, 40}));
  EXPECT_FALSE(sim->isDirty());
  // The undo above had brought the depth to 0, so this drag added a step even though it ended
  // where it began.
  EXPECT_EQ(Access::undoDepth(*sim), 1u);
}

TEST_F(CanvasControllerTest, AContactorTakesAlongTheBlockMountedWithinSixUnits) {
  // cont_std is 88 wide: a block at x 94 stands 6 units off its right side, at 95 seven.
  for (const double gap : {6.0, 7.0}) {
    SetUp();
    const std::string k = add("cont_std", 0, 0);
    const std::string block = add("cont_aux", 88 + gap, 10);

    canvas->startDrag(k, {10, 10});
    canvas->dragTo({110, 210});

    EXPECT_EQ(corner(k), (Point{100, 200}));
    if (gap == 6) {
      // The block moves by the same (100, 200) as the contactor, from (94, 10), so the gap of 6
      // stays until the drag ends.
      EXPECT_EQ(corner(block), (Point{194, 210}));
    } else {
      EXPECT_EQ(corner(block), (Point{95, 10}));
    }
    canvas->endDrag();
    // After the snap, x is 100 + 88. The contactor is 120 high and the block 88, so centring adds
    // half of the 32 left over to 200 and gives 216.
    if (gap == 6) {
      // Snapped back against the contactor's right side, centred on its height.
      EXPECT_EQ(corner(block), (Point{188, 216}));
      // One undo takes back both the block's move and its snap.
      sim->undo();
      EXPECT_EQ(corner(block), (Point{94, 10}));
    }
  }
}

TEST_F(CanvasControllerTest, ABlockOnlyBesideOrOutsideTheContactorsHeightStaysBehind) {
  const std::string k = add("cont_std", 0, 0);         // 88 x 120
  // This block and the next have the x of a mounted one, but their heights run from 120 to 208 and
  // from -88 to 0. They meet the contactor's range of 0 to 120 only at an edge, which does not
  // count.
  const std::string below = add("cont_aux", 88, 120);  // touches the bottom edge only
  const std::string above = add("cont_aux", 88, -88);  // touches the top edge only
  // Its height lies fully within the contactor's, so the side alone keeps it from being taken
  // along.
  const std::string left = add("cont_aux", -44, 0);    // on the left side

  canvas->startDrag(k, {0, 0});
  canvas->dragTo({200, 0});

  EXPECT_EQ(corner(below), (Point{88, 120}));
  EXPECT_EQ(corner(above), (Point{88, -88}));
  EXPECT_EQ(corner(left), (Point{-44, 0}));
}

TEST_F(CanvasControllerTest, ADraggedBlockSnapsToTheNearestContactor) {
  const std::string k = add("cont_std", 0, 0);
  const std::string block = add("cont_aux", 300, 300);
  markClean();

  canvas->startDrag(block, {300, 300});
  // Releases the block 7 units off the contactor's side, a gap at which a dragged contactor would
  // leave it behind, yet it still snaps. The result (88, 16) is not on the grid of 10, so the
  // mounting position takes precedence over the grid.
  canvas->dragTo({95, 20});
  canvas->endDrag();

  EXPECT_EQ(corner(block), (Point{88, 16}));
  EXPECT_TRUE(sim->isDirty());
  EXPECT_EQ(corner(k), (Point{0, 0}));
}

TEST_F(CanvasControllerTest, DragsOfMissingComponentsDoNothing) {
  const std::string id = add("bulb", 0, 0);
  markClean();
  const int before = published;

  // An unknown id starts no drag, so the calls after it have nothing to move and leave neither an
  // undo step nor a publication.
  canvas->startDrag("ghost", {0, 0});
  canvas->dragTo({50, 50});
  canvas->endDrag();
  EXPECT_EQ(Access::undoDepth(*sim), 0u);
  EXPECT_EQ(published, before);

  // Removed in the middle of its drag.
  canvas->startDrag(id, {0, 0});
  sim->removeComponent(id);
  // Marked clean after the removal, so that the flag checked below reflects only the rest of the
  // drag.
  markClean();
  canvas->dragTo({50, 50});
  canvas->endDrag();
  EXPECT_FALSE(sim->isDirty());
  EXPECT_FALSE(canvas->dragging());
}

TEST_F(CanvasControllerTest, EndingADragReSolvesWhileRunning) {
  const std::string id = add("bulb", 0, 0);
  sim->run();
  const std::size_t solves = driver->calls.size();

  canvas->startDrag(id, {0, 0});
  canvas->dragTo({40, 40});
  EXPECT_EQ(driver->calls.size(), solves);
  canvas->endDrag();

  // The moves ask for no solve; the end of the drag asks for exactly one, with a dt of 0.
  ASSERT_EQ(driver->calls.size(), solves + 1);
  EXPECT_EQ(driver->calls.back().dt, 0);
}

// ---- dropping and selecting -----------------------------------------------------------------

TEST_F(CanvasControllerTest, ADropPutsTheTopLeftCornerOnTheNearestGridPoint) {
  // An offset and a zoom other than 1 make a missing conversion show: the screen point is (79.8,
  // 50), far from the world point it stands for.
  viewport.set({10, 20, 2});
  markClean();
  // The screen point of world (34.9, 15).
  const std::string id = canvas->dropComponent("bulb", {10 + 34.9 * 2, 20 + 15 * 2});

  EXPECT_EQ(comp(id).defId, "bulb");
  // 34.9 is nearer to 30 than to 40, and the half 15 goes to 20, the same rounding as at the end
  // of a drag.
  EXPECT_EQ(corner(id), (Point{30, 20}));
  EXPECT_TRUE(sim->isDirty());
  EXPECT_EQ(Access::undoDepth(*sim), 1u);
}

TEST_F(CanvasControllerTest, ADropOfAnUnknownTypeRaisesTheCatalogueError) {
  const std::size_t count = sim->circuit().components().size();
  // Caught by hand because the message is checked as well as the type; FAIL reports the case where
  // nothing is thrown.
  try {
    canvas->dropComponent("warp_core", {0, 0});
    FAIL() << "no error";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "unknown component type: warp_core");
  }
  // A refused drop leaves no trace, neither a component nor an undo step.
  EXPECT_EQ(sim->circuit().components().size(), count);
  EXPECT_EQ(Access::undoDepth(*sim), 0u);
}

TEST_F(CanvasControllerTest, SelectingAComponentClearsTheWireSelectionAndRepaints) {
  const std::string a = add("cont_aux", 0, 0);
  const std::string b = add("cont_aux", 200, 0);
  const std::string w = wire(a, "13", b, "13");
  sim->selectWire(w);
  // Counted after the wire was selected, so the one publication expected below belongs to
  // selectComponent.
  const int before = published;

  canvas->selectComponent(a);
  EXPECT_EQ(sim->circuit().selectedId(), a);
  EXPECT_EQ(sim->circuit().selectedWireId(), std::nullopt);
  EXPECT_EQ(published, before + 1);

  canvas->selectComponent(std::nullopt);
  EXPECT_EQ(sim->circuit().selectedId(), std::nullopt);
}

}  // namespace
}  // namespace korvane
