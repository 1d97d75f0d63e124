// The view's zoom and pan operations, and the gesture layer driven through the recording
// harness with synthetic mouse, touch, wheel and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>

#include "support/interaction/gesture_harness.h"
#include "support/ui/widget_testing.h"

namespace korvane::testing {
namespace {

using Calls = std::vector<std::string>;

// --- ViewportController ----------------------------------------------------------------------

struct StepCase {
  double from;
  double delta;
  double expected;
};

TEST(ViewportControllerTest, ZoomStepsLandOnTenthsWithinRange) {
  // The step is added first and the sum then rounded to a tenth, halves upward: 1.25 + 0.1 = 1.35
  // gives 1.4, and 1.25 - 0.1 = 1.15 gives 1.2. The result is held between 0.2 and 3.0, so a step
  // at either end changes nothing.
  const StepCase cases[] = {{1.25, +0.1, 1.4}, {1.25, -0.1, 1.2}, {1.0, +0.1, 1.1},
                            {0.3, -0.1, 0.2},  {0.2, -0.1, 0.2},  {3.0, +0.1, 3.0},
                            {2.95, +0.1, 3.0}};
  for (const StepCase& c : cases) {
    ViewportNotifier viewport;
    viewport.set({0, 0, c.from});
    // A temporary controller is enough, because the scale and offset live in the notifier.
    ViewportController(viewport).zoomAboutStep({0, 0}, c.delta);
    EXPECT_DOUBLE_EQ(viewport.state().scale, c.expected) << c.from << " + " << c.delta;
  }
}

TEST(ViewportControllerTest, ZoomKeepsTheFocalPointAndPanAndResetMoveTheView) {
  ViewportNotifier viewport;
  ViewportController controller(viewport);
  controller.panBy(30, -10);
  EXPECT_EQ(viewport.state(), (ViewportState{30, -10, 1}));

  // With the view at (30, -10), this screen point shows world (170, 160). To keep it there at
  // scale 1.1, the offset has to become (13, -26), as 170 * 1.1 + 13 = 200 and 160 * 1.1 - 26 =
  // 150.
  const Point focal{200, 150};
  const Point worldBefore = viewport.state().screenToWorld(focal);
  controller.zoomInCenter(focal);
  EXPECT_DOUBLE_EQ(viewport.state().scale, 1.1);
  const Point worldAfter = viewport.state().screenToWorld(focal);
  EXPECT_NEAR(worldAfter.x, worldBefore.x, 1e-9);
  EXPECT_NEAR(worldAfter.y, worldBefore.y, 1e-9);

  // A scale of 9 is out of range and stops at the maximum; the step down from there gives 2.9,
  // which shows that the excess was not remembered.
  controller.zoomTo(focal, 9);
  EXPECT_DOUBLE_EQ(viewport.state().scale, ViewportNotifier::kMaxScale);
  controller.zoomOutCenter(focal);
  EXPECT_DOUBLE_EQ(viewport.state().scale, 2.9);

  controller.reset();
  EXPECT_EQ(viewport.state(), ViewportState{});
}

// --- The gesture layer ---------------------------------------------------------------------

class GestureLayerTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    h = std::make_unique<GestureHarness>();
    script(*h);
  }
  void TearDown() override {
    // The reverse of SetUp(): the harness goes before the base class takes down what it was built
    // on.
    h.reset();
    WidgetTest::TearDown();
  }

  // A component (with a terminal at its top-left corner) and a wire, in world units; the view
  // starts at scale 1 with no offset, so world and screen points agree.
  static void script(GestureHarness& harness) {
    // These boxes fix the points used throughout: (140, 120) is on the component, (210, 205) on
    // the wire and (50, 250) on empty space. The terminal shares the component's corner, so points
    // close to it can hit both.
    harness.components = {{"c1", QRectF(100, 100, 60, 40)}};
    harness.wires = {{"w1", QRectF(200, 200, 60, 10)}};
    harness.terminals = {{WireEnd{"c1", "t1"}, Point{100, 100}}};
  }

  std::unique_ptr<GestureHarness> h;
};

TEST_F(GestureLayerTest, ClickOnEmptySpaceClearsBothSelectionsAndADragPans) {
  h->click({50, 250});
  EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()", "onWireTap(none, none)", "onSelect(none)"}));

  h->clear();
  h->press({50, 250});
  // The pan counts from the press, not from where the move was recognised: 50 to 60 in two moves
  // gives an offset of 10.
  h->move({55, 250});
  h->move({60, 250});
  h->release({60, 250});
  // A pan reports the release and no tap, so looking around leaves the selection as it was.
  EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()"}));
  EXPECT_EQ(h->view(), (ViewportState{10, 0, 1}));
  EXPECT_EQ(h->layer->mode(), GestureMode::none);
}

TEST_F(GestureLayerTest, SecondaryClickOnEmptySpaceStillClearsTheSelections) {
  h->press({50, 250}, Qt::RightButton);
  EXPECT_EQ(h->layer->mode(), GestureMode::none);
  h->move({70, 250});  // no pan for the secondary button
  h->release({70, 250}, Qt::RightButton);
  EXPECT_EQ(h->view(), ViewportState{});
  // Moved, so no tap; a click in place is one.
  h->clear();
  h->click({50, 250}, Qt::RightButton);
  EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()", "onWireTap(none, none)", "onSelect(none)"}));
}

TEST_F(GestureLayerTest, PressOnAComponentSelectsItAndAShortMoveIsATap) {
  // This is what makes the last argument of the component calls true; with nothing selected it is
  // false.
  h->selected = "c1";
  h->press({140, 120});
  EXPECT_EQ(h->texts(), (Calls{"onSelectComponent(c1)", "onComponentPointerDown(c1, true)"}));
  EXPECT_EQ(h->layer->mode(), GestureMode::entity);

  h->clear();
  // The hold time comes from the harness's clock, hence exactly 120ms in the tap. The tap carries
  // the press point (140, 120), although the pointer was released two points further on.
  h->advance(120);
  h->move({142, 120});
  h->release({142, 120});
  EXPECT_EQ(h->texts(),
            (Calls{"onPointerRelease()", "onComponentTap(c1, 120ms, (140, 120), true)"}));
}

TEST_F(GestureLayerTest, MoveOfThreePointsStartsADragThatEndsOnRelease) {
  h->press({140, 120});
  h->clear();
  // Three points are enough. The drag starts at the press point, and the same move then gives the
  // first update at (143, 120), so the distance covered before the threshold is not lost.
  h->move({143, 120});
  h->move({150, 125});
  h->release({150, 125});
  EXPECT_EQ(h->texts(), (Calls{"onDragStart(c1, (140, 120))", "onDragUpdate((143, 120))",
                               "onDragUpdate((150, 125))", "onPointerRelease()", "onDragEnd()"}));
  EXPECT_EQ(h->view(), ViewportState{});
}

TEST_F(GestureLayerTest, WheelStepsZoomAboutThePointer) {
  struct Case {
    double from;
    QPoint angle;
    QPoint pixel;
    double expected;
  };
  // An upward angle steps in and the other angles here step out, including sideways ones of either
  // sign. The pixel delta is used when there is no angle, and 4 pixels make the same tenth as 120
  // units of angle: the size of the movement does not matter.
  const Case cases[] = {
      {1.25, {0, 120}, {}, 1.4}, {1.25, {0, -120}, {}, 1.2}, {3.0, {0, 120}, {}, 3.0},
      {1.0, {120, 0}, {}, 0.9},  {1.0, {-120, 0}, {}, 0.9},  {1.0, {}, {0, 4}, 1.1},
      {1.0, {}, {0, -4}, 0.9},   {1.0, {}, {}, 1.0},  // a scroll phase mark without movement
  };
  for (const Case& c : cases) {
    h->viewport.set({0, 0, c.from});
    h->wheel({100, 50}, c.angle, c.pixel);
    EXPECT_DOUBLE_EQ(h->view().scale, c.expected)
        << c.from << " " << c.angle.x() << "," << c.angle.y();
    // The offset was reset to 0, so the world x under the pointer was 100 / from before the step,
    // for example 80 at 1.25. It must be the same after it.
    const Point world = h->view().screenToWorld({100, 50});
    EXPECT_NEAR(world.x, 100 / c.from, 1e-9);
  }
  // Zooming changes the viewport directly and reports nothing.
  EXPECT_TRUE(h->calls.empty());
}

TEST_F(GestureLayerTest, SpaceWithThePrimaryButtonPansOverAComponent) {
  h->keyPress(Qt::Key_Space);
  // Without Space held, the press below would select the component and the rest of the test would
  // mean nothing.
  ASSERT_TRUE(h->layer->spaceHeld());
  h->press({140, 120});
  EXPECT_EQ(h->layer->mode(), GestureMode::pan);
  h->move({150, 130});
  h->release({150, 130});
  EXPECT_EQ(h->view(), (ViewportState{10, 10, 1}));
  EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()"}));

  h->clear();
  // While Space is held the component is not hit at all, so this click counts as one on empty
  // space and clears both selections.
  h->click({140, 120});
  EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()", "onWireTap(none, none)", "onSelect(none)"}));

  h->keyRelease(Qt::Key_Space);
  EXPECT_FALSE(h->layer->spaceHeld());
}

TEST_F(GestureLayerTest, MiddleButtonPansOverTerminalsAndComponents) {
  // The terminal, the component and the wire in turn: the middle button pans over each and none of
  // them hears of the press.
  for (const Point at : {Point{100, 100}, Point{140, 120}, Point{210, 205}}) {
    h->viewport.set({});
    h->clear();
    h->press(at, Qt::MiddleButton);
    EXPECT_EQ(h->layer->mode(), GestureMode::pan);
    h->move({at.x + 20, at.y});
    h->release({at.x + 20, at.y}, Qt::MiddleButton);
    EXPECT_EQ(h->view(), (ViewportState{20, 0, 1}));
    EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()"}));
  }
}

TEST_F(GestureLayerTest, TerminalPressDrawsAWireEvenOnASelectedComponent) {
  h->selected = "c1";
  // This point is inside the component's box too. The terminal wins, and onSelectComponent is not
  // called.
  h->press({102, 101});
  EXPECT_EQ(h->texts(), (Calls{"onTerminalDown(c1.t1)"}));
  EXPECT_EQ(h->layer->mode(), GestureMode::wire);
  h->move({150, 160});
  // A release back at the starting terminal still completes the wire. The layer passes on the
  // point and leaves it to the receiver to judge the end.
  h->release({101, 100});
  EXPECT_EQ(h->texts(), (Calls{"onTerminalDown(c1.t1)", "onWireUpdate((150, 160))",
                               "onPointerRelease()", "onWireComplete((101, 100))"}));
  // The query names the kind of pointer, so the hit test can treat a finger, a stylus and a mouse
  // differently.
  EXPECT_EQ(h->queries.front().text(), "hitTestTerminal((102, 101), mouse)");
}

TEST_F(GestureLayerTest, WireTapReportsTheWireAndThePressPoint) {
  h->click({210, 205});
  // A tap that finds a wire stops there; onSelect follows only when the wire tap is empty.
  EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()", "onWireTap(w1, (210, 205))"}));
}

TEST_F(GestureLayerTest, SecondFingerCancelsTheWireAndPinchesThenPansThenEndsQuietly) {
  const auto px = [this](Point p) { return h->pixels(p); };
  h->touch().press(0, px({95, 100}), h->layer);
  EXPECT_EQ(h->texts(), (Calls{"onTerminalDown(c1.t1)"}));
  EXPECT_EQ(h->queries.front().text(), "hitTestTerminal((95, 100), touch)");

  // The resting finger is listed in the same event as the new one, so the layer sees two points
  // down. The wire has to be cancelled first, since the first finger now belongs to the pinch.
  h->touch().stationary(0).press(1, px({195, 100}), h->layer);
  EXPECT_EQ(h->names().back(), "onWireCancel");
  EXPECT_EQ(h->layer->mode(), GestureMode::pinch);

  // Doubling the distance doubles the scale about the midpoint.
  h->touch().move(0, px({45, 100}), h->layer).move(1, px({245, 100}), h->layer);
  // The fingers go from 95 and 195 to 45 and 245, so their distance grows from 100 to 200 while
  // the midpoint stays at 145.
  EXPECT_DOUBLE_EQ(h->view().scale, 2.0);
  const Point mid = h->view().screenToWorld({145, 100});
  EXPECT_NEAR(mid.x, 145, 1e-9);  // the world point that was under the midpoint

  h->touch().release(1, px({245, 100}), h->layer).stationary(0);
  EXPECT_EQ(h->layer->mode(), GestureMode::pan);
  // The pinch has left an offset of its own, 145 - 2 * 145 = -145, so the pan is checked as a
  // difference. It starts from where the remaining finger stands; otherwise the view would jump.
  const double x0 = h->view().offsetX;
  h->touch().move(0, px({65, 100}), h->layer);
  EXPECT_DOUBLE_EQ(h->view().offsetX, x0 + 20);

  h->clear();
  h->touch().release(0, px({65, 100}), h->layer);
  // No tap and no wire call, although this finger began on the terminal.
  EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()"}));
  EXPECT_EQ(h->layer->mode(), GestureMode::none);
}

TEST_F(GestureLayerTest, PinchScaleStopsAtTheMaximum) {
  h->viewport.set({0, 0, 2});
  h->touch().press(0, h->pixels({150, 250}), h->layer);
  h->touch().stationary(0).press(1, h->pixels({170, 250}), h->layer);
  // The distance grows from 20 to 120, which would turn scale 2 into 12.
  h->touch().move(0, h->pixels({100, 250}), h->layer).move(1, h->pixels({220, 250}), h->layer);
  EXPECT_DOUBLE_EQ(h->view().scale, 3.0);
}

TEST_F(GestureLayerTest, SecondFingerDuringADragEndsTheDragFirst) {
  h->touch().press(0, h->pixels({140, 120}), h->layer);
  h->touch().move(0, h->pixels({150, 120}), h->layer);
  h->clear();
  h->touch().stationary(0).press(1, h->pixels({250, 120}), h->layer);
  // The drag ends at the second press, not at a release, so the component does not follow a finger
  // that is now pinching.
  EXPECT_EQ(h->texts(), (Calls{"onDragEnd()"}));
  EXPECT_EQ(h->layer->mode(), GestureMode::pinch);
  EXPECT_FALSE(h->layer->autoPanning());
  h->touch()
      .release(0, h->pixels({150, 120}), h->layer)
      .release(1, h->pixels({250, 120}), h->layer);
  // The list was not cleared, so lifting both fingers adds a single release and no second
  // onDragEnd.
  EXPECT_EQ(h->texts(), (Calls{"onDragEnd()", "onPointerRelease()"}));
}

TEST_F(GestureLayerTest, DragAtTheRightEdgeScrollsTheViewAndKeepsTheComponentUnderThePointer) {
  h->press({140, 120});
  h->move({385, 120});  // the layer is 400 wide: inside the 30-point band
  ASSERT_TRUE(h->layer->autoPanning());
  h->clear();
  h->advance(1000);
  // The pointer stands 15 points inside the band, where the view moves about 120 points a second.
  // The tolerance allows for whole frames.
  EXPECT_NEAR(h->view().offsetX, -120, 12);
  EXPECT_EQ(h->view().offsetY, 0);
  // One update per frame after the first, each at the world point under the pointer then.
  ASSERT_GE(h->calls.size(), 55u);
  for (const GestureCall& call : h->calls) EXPECT_EQ(call.name, "onDragUpdate");
  const Point last = h->view().screenToWorld({385, 120});
  // The pointer is still but the world moves under it: at an offset of -120 it is over x = 385 +
  // 120 = 505. Without these updates the component would drift away with the view.
  EXPECT_EQ(h->calls.back().args, pointText({last.x, 120}));

  h->move({300, 120});
  EXPECT_FALSE(h->layer->autoPanning());
  const ViewportState stopped = h->view();
  // Letting time pass shows that the scrolling has really stopped, not just that the flag was
  // cleared.
  h->advance(500);
  EXPECT_EQ(h->view(), stopped);
  h->release({300, 120});
  EXPECT_EQ(h->names().back(), "onDragEnd");
}

TEST_F(GestureLayerTest, WireAtTheLeftEdgeScrollsWithoutDragUpdates) {
  h->press({100, 100});
  h->move({10, 150});
  ASSERT_TRUE(h->layer->autoPanning());
  // Drops the onWireUpdate that the move itself caused, so that what remains would come from the
  // scrolling.
  h->clear();
  h->advance(500);
  // At the left edge the offset grows, the opposite direction to the right edge.
  EXPECT_GT(h->view().offsetX, 50);
  EXPECT_TRUE(h->calls.empty());
  h->release({10, 150});
  EXPECT_FALSE(h->layer->autoPanning());
}

TEST_F(GestureLayerTest, DeleteAndBackspaceDeleteOnKeyDownOnly) {
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    h->clear();
    h->keyPress(key);
    // A held key repeats its key-down event. It must not delete again, so one press gives one
    // onDelete.
    h->keyPress(key, /*autoRepeat=*/true);
    h->keyRelease(key);
    EXPECT_EQ(h->texts(), (Calls{"onDelete()"}));
  }
  // Auto-repeated Space changes nothing.
  h->keyPress(Qt::Key_Space);
  // Auto-repeat can send releases as well as presses. If this one counted, a held Space would lose
  // its pan between repeats; in the same way, the repeated press below must not turn it on.
  h->keyRelease(Qt::Key_Space, true);
  EXPECT_TRUE(h->layer->spaceHeld());
  h->keyRelease(Qt::Key_Space);
  h->keyPress(Qt::Key_Space, true);
  EXPECT_FALSE(h->layer->spaceHeld());
}

TEST_F(GestureLayerTest, DeleteInAFieldElsewhereNeverReachesTheLayer) {
  h->field->setText("abc");
  h->field->setFocus();
  // Keys go to the widget with the focus, so the test is pointless unless the field has it.
  ASSERT_EQ(QApplication::focusWidget(), h->field);
  h->keyPress(Qt::Key_Backspace);
  h->keyPress(Qt::Key_Delete);
  EXPECT_TRUE(h->calls.empty());
  // The cursor is at the end after setText: Backspace takes the c, and Delete then finds nothing
  // to its right.
  EXPECT_EQ(h->field->text(), "ab");

  // A click on the canvas brings the keys back.
  h->click({50, 250});
  EXPECT_EQ(QApplication::focusWidget(), h->layer);
  h->clear();
  h->keyPress(Qt::Key_Delete);
  EXPECT_EQ(h->texts(), (Calls{"onDelete()"}));
}

TEST_F(GestureLayerTest, AFieldAddedToTheStackLaterKeepsItsClickAndTheFocus) {
  // Made after the layer was set up, so controls have to be found when the event arrives, not from
  // a list drawn up earlier. The stack is its parent and deletes it.
  auto* panelField = new QLineEdit(h->stack);
  panelField->setGeometry(0, 0, 100, 30);
  // A child added to a parent that is already visible stays hidden until it is shown.
  panelField->show();
  h->click({50, 15});
  EXPECT_EQ(QApplication::focusWidget(), panelField);
  EXPECT_TRUE(h->calls.empty());
  h->keyPress(Qt::Key_Delete);
  EXPECT_TRUE(h->calls.empty());
}

// A control over a component: its press, drag, wheel and hover are its own, never the canvas's.
TEST_F(GestureLayerTest, WhatLandsOnAControlOverTheCanvasIsTheControlsAlone) {
  h->zoomButton->setGeometry(100, 100, 40, 40);  // over the component and its terminal
  auto* label = new QLabel("panel", h->stack);   // a part of a panel that takes no click
  label->setGeometry(140, 100, 20, 40);
  label->show();

  h->move({150, 130});
  h->click({120, 120});
  EXPECT_EQ(h->buttonClicks, 1);
  // A label does not accept the press itself, yet the canvas must not take it up, nor the moves
  // that leave the label for (190, 160).
  h->press({150, 120});
  h->move({190, 160});
  h->release({190, 160});
  h->wheel({120, 120}, {0, 120});
  EXPECT_EQ(h->texts(), (Calls{"onHoverExit()"}));
  EXPECT_EQ(h->layer->mode(), GestureMode::none);
  // A pointer left in the count would make a later press look like a second finger.
  EXPECT_EQ(h->layer->activePointerCount(), 0);
  EXPECT_EQ(h->view(), ViewportState{});
  EXPECT_EQ(h->layer->cursorShape(), Qt::ArrowCursor);

  // Off the controls the canvas has the pointer again.
  h->clear();
  // Just below the component and both controls, hence the calls for empty space.
  h->move({130, 150});
  h->click({130, 150});
  EXPECT_EQ(h->names(), (Calls{"onHover", "onPointerRelease", "onWireTap", "onSelect"}));
}

// A layer painted over the canvas that lets the pointer through is the canvas all the same, and
// a press decides for the moves and the release that follow it: a drag carried onto a control
// goes on and ends there without clicking it.
TEST_F(GestureLayerTest, PaintedLayersLetInputThroughAndAPressKeepsItsMovesOverControls) {
  auto* painted = new QWidget(h->stack);
  // This attribute is what sets the widget apart from a control: Qt skips it when it looks for the
  // widget under the pointer.
  painted->setAttribute(Qt::WA_TransparentForMouseEvents);
  painted->setGeometry(h->stack->rect());
  painted->show();

  h->move({140, 120});
  EXPECT_EQ(h->layer->cursorShape(), Qt::OpenHandCursor);
  h->wheel({50, 50}, {0, 120});
  EXPECT_DOUBLE_EQ(h->view().scale, 1.1);
  // Back to scale 1 without offset, so that the points below are screen and world points at once.
  h->viewport.set({});

  h->press({140, 120});
  // The bands begin at x = 370 and y = 30, so this point scrolls nothing and exactly one
  // onDragUpdate is expected.
  h->move({365, 35});  // over the zoom button, short of the auto-pan bands
  h->release({365, 35});
  EXPECT_EQ(h->buttonClicks, 0);
  EXPECT_EQ(h->texts(), (Calls{"onHover((140, 120))", "onSelectComponent(c1)",
                               "onComponentPointerDown(c1, false)", "onDragStart(c1, (140, 120))",
                               "onDragUpdate((365, 35))", "onPointerRelease()", "onDragEnd()"}));
}

// A control that scrolls takes the wheel; one that has nothing more to show passes it on, and
// still the view stays.
TEST_F(GestureLayerTest, AWheelOverAScrollingControlScrollsItAndNeverTheView) {
  auto* list = new QScrollArea(h->stack);
  auto* content = new QWidget;
  content->setFixedSize(80, 600);
  // The scroll area takes ownership of the content. At 600 high in an area of 100, it leaves the
  // bar a range to move in.
  list->setWidget(content);
  list->setGeometry(0, 0, 100, 100);
  list->show();
  QScrollBar* bar = list->verticalScrollBar();

  h->wheel({50, 50}, {0, -120});
  EXPECT_GT(bar->value(), 0);
  bar->setValue(bar->maximum());
  h->wheel({50, 50}, {0, -120});
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(h->view(), ViewportState{});
  EXPECT_TRUE(h->calls.empty());
}

// A stylus reaches widgets as mouse events of its own device: decided like the mouse, and on
// the canvas it hit-tests terminals as a stylus.
TEST_F(GestureLayerTest, AStylusIsTheControlsOverAControlAndDrawsOnTheCanvas) {
  const QPointingDevice pen("pen", 7, QInputDevice::DeviceType::Stylus,
                            QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position,
                            1, 2);
  h->mouseDevice = &pen;
  h->click({380, 20});
  EXPECT_EQ(h->buttonClicks, 1);
  EXPECT_TRUE(h->calls.empty());
  // Controls are sorted out before the hit test, so not even a terminal query is made.
  EXPECT_TRUE(h->queries.empty());

  h->click({102, 101});
  EXPECT_EQ(h->texts(),
            (Calls{"onTerminalDown(c1.t1)", "onPointerRelease()", "onWireComplete((102, 101))"}));
  EXPECT_EQ(h->queries.front().text(), "hitTestTerminal((102, 101), stylus)");
}

TEST_F(GestureLayerTest, ATouchOnAButtonOfTheStackIsTheButtonsClick) {
  h->touch().press(0, h->pixels({380, 20}), h->layer);
  h->touch().release(0, h->pixels({380, 20}), h->layer);
  EXPECT_EQ(h->buttonClicks, 1);
  // The mouse events Qt made of the touch are not taken for a mouse.
  EXPECT_EQ(h->texts(), Calls{});
  // The finger must not stay counted, or the next touch would begin a pinch.
  EXPECT_EQ(h->layer->activePointerCount(), 0);
}

TEST_F(GestureLayerTest, CursorFollowsWhatLiesUnderTheMouse) {
  struct Case {
    Point at;
    Qt::CursorShape cursor;
  };
  // The first point is on the component as well, so the terminal's cross has to win over the open
  // hand.
  const Case cases[] = {{{105, 100}, Qt::CrossCursor},
                        {{210, 205}, Qt::PointingHandCursor},
                        {{140, 120}, Qt::OpenHandCursor},
                        {{50, 250}, Qt::ArrowCursor}};
  for (const Case& c : cases) {
    h->move(c.at);
    EXPECT_EQ(h->layer->cursorShape(), c.cursor) << c.at.x;
    // Checks the cursor Qt shows as well as the shape the layer reports, since the two could part.
    EXPECT_EQ(h->layer->cursor().shape(), c.cursor);
  }
  EXPECT_EQ(h->names(), (Calls{"onHover", "onHover", "onHover", "onHover"}));

  h->wiring = true;
  // Over empty space the cursor would be an arrow; while wiring it is a cross there too.
  h->move({50, 251});
  EXPECT_EQ(h->layer->cursorShape(), Qt::CrossCursor);
  h->wiring = false;

  h->press({140, 120});
  h->move({150, 120});
  EXPECT_EQ(h->layer->cursorShape(), Qt::ClosedHandCursor);
  h->release({150, 120});
  // The pointer is still over the component here. The open hand returns with the next hover move,
  // not with the release.
  EXPECT_EQ(h->layer->cursorShape(), Qt::ArrowCursor);

  h->move({140, 120});
  h->clear();
  h->leave();
  EXPECT_EQ(h->texts(), (Calls{"onHoverExit()"}));
  EXPECT_EQ(h->layer->cursorShape(), Qt::ArrowCursor);
}

TEST_F(GestureLayerTest, NoHoverWhileAWireIsDrawn) {
  h->press({100, 100});
  h->clear();
  // A hover move can only come without a button; the mode alone decides.
  h->release({100, 100});
  h->press({100, 100});
  // Outside wire mode this move would report a hover, so the mode has to be certain before it is
  // sent.
  ASSERT_EQ(h->layer->mode(), GestureMode::wire);
  h->clear();
  QMouseEvent hoverMove(QEvent::MouseMove, QPointF(120, 120), QPointF(120, 120), Qt::NoButton,
                        Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(h->layer, &hoverMove);
  EXPECT_TRUE(h->calls.empty());
}

TEST_F(GestureLayerTest, TouchLongPressReportsOnlyWhenStill) {
  h->touch().press(0, h->pixels({60, 250}), h->layer);
  // The limit is 500 ms exactly: nothing at 499, the report one millisecond later, while the
  // finger is still down.
  h->advance(499);
  EXPECT_TRUE(h->calls.empty());
  h->advance(1);
  EXPECT_EQ(h->texts(), (Calls{"onLongPress((60, 250))"}));
  h->touch().release(0, h->pixels({60, 250}), h->layer);

  h->clear();
  h->touch().press(0, h->pixels({60, 250}), h->layer);
  // Four points are a movement, so the long press is dropped for good and the release is no tap
  // either.
  h->touch().move(0, h->pixels({64, 250}), h->layer);
  h->advance(600);
  h->touch().release(0, h->pixels({64, 250}), h->layer);
  EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()"}));

  h->clear();
  h->press({60, 250});
  // A mouse has no long press. Holding it for 600 ms on empty space still ends as a click that
  // clears both selections.
  h->advance(600);
  h->release({60, 250});
  EXPECT_EQ(h->names(), (Calls{"onPointerRelease", "onWireTap", "onSelect"}));
}

TEST_F(GestureLayerTest, TouchCancelWhileWiringCancelsTheWire) {
  h->touch().press(0, h->pixels({100, 100}), h->layer);
  h->clear();
  // The event carries no touch points, so the layer has to drop the fingers it knows of by itself.
  // The wire is cancelled and not completed, as there is no release point to trust.
  QTouchEvent cancel(QEvent::TouchCancel);
  QApplication::sendEvent(h->layer, &cancel);
  EXPECT_EQ(h->texts(), (Calls{"onPointerRelease()", "onWireCancel()"}));
  EXPECT_EQ(h->layer->activePointerCount(), 0);
}

// Kept apart from GestureLayerTest because its test builds a harness of its own for each page
// scale.
class GestureLayerScaleTest : public WidgetTest {};

TEST_F(GestureLayerScaleTest, UnderAnEnlargedPageGesturesReportLogicalPoints) {
  // Both scales must give the same list. At 1.25 the logical point (140, 120) lies at (175, 150)
  // on the enlarged page, and that must not show in the calls.
  for (const double ui : {1.0, 1.25}) {
    GestureHarness h({.logicalSize = {400, 300}, .uiScale = ui});
    h.components = {{"c1", QRectF(100, 100, 60, 40)}};
    h.selected = "c1";
    h.press({140, 120});
    h.move({160, 128});
    h.release({160, 128});
    h.click({40, 200});
    EXPECT_EQ(h.texts(), (Calls{"onSelectComponent(c1)", "onComponentPointerDown(c1, true)",
                                "onDragStart(c1, (140, 120))", "onDragUpdate((160, 128))",
                                "onPointerRelease()", "onDragEnd()", "onPointerRelease()",
                                "onWireTap(none, none)", "onSelect(none)"}))
        << ui;
    // The edge band is in logical points too.
    h.press({140, 120});
    // The band begins at 400 - 30 = 370 logical points. Were it 30 enlarged pixels wide, it would
    // be 24 points at 1.25 and begin at 376, and 375 would fall outside.
    h.move({375, 120});
    EXPECT_TRUE(h.layer->autoPanning()) << ui;
    h.move({365, 120});
    EXPECT_FALSE(h.layer->autoPanning()) << ui;
    h.release({365, 120});
  }
}

}  // namespace
}  // namespace korvane::testing
