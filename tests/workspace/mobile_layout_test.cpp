/*
 * Drives the simulator page in its phone layout and checks what its sheets, bottom bars, floating
 * buttons, wire bar, hint and live panel do. The tests act through taps, drags and the page's
 * shared state, such as the two sheet-open flags, the pending placement and the selection, then
 * read the widgets that follow that state. The phone layout is forced by a switch that must be set
 * before the page is opened, so the window size, system inset and switch come first and
 * `openPhone` after them. Tests that need another size or inset close the page and open it again.
 * Animations are stepped by hand where a moment within them matters.
 */
#include "workspace/phone/mobile_layout.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVariantAnimation>

#include "interaction/canvas_controller.h"
#include "interaction/wiring_controller.h"
#include "state/pending_placement.h"
#include "ui/kit/animation.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "workspace/phone/fab_bar.h"
#include "workspace/phone/float_buttons.h"
#include "workspace/phone/lib_sheet.h"
#include "workspace/phone/mob_lib_card.h"
#include "workspace/phone/mob_wire_bar.h"
#include "workspace/phone/mob_wire_swatch.h"
#include "workspace/phone/mobile_bottom_chrome.h"
#include "workspace/phone/phone_sheets.h"
#include "workspace/phone/props_sheet_header.h"
#include "workspace/phone/sim_panel_mobile.h"
#include "workspace/simulator_page_fixture.h"
#include "workspace/tap_to_place_layer.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// The simulator page in a 390 x 844 phone window, with the phone layout forced on.
class MobileLayoutTest : public SimulatorPageTest {
 protected:
  // The base class has to come first, since it provides the window resized here. No page is open
  // yet, so the switch and the size are in place when `openPhone` builds one.
  void SetUp() override {
    SimulatorPageTest::SetUp();
    setForcePhoneLayoutForTesting(true);
    window->resize(390, 844);
  }
  // The inset and the phone switch are set through free functions and are not part of the fixture,
  // so they must be put back or they would carry over into later tests. The switch goes last,
  // after the base class has taken its things down.
  void TearDown() override {
    setBottomSystemInsetForTesting(0);
    SimulatorPageTest::TearDown();
    setForcePhoneLayoutForTesting(false);
  }

  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. The reference
  // is good until the page is closed.
  MobileLayout& openPhone() {
    open();
    nextFrame();
    EXPECT_NE(page->mobileLayout(), nullptr);
    return *page->mobileLayout();
  }
  // The widget's bottom edge, in logical pixels above the page's bottom.
  double liftOf(const QWidget* w) {
    // The distance is measured in device pixels and divided by the scale: at a factor of 1.25, a
    // gap of 15 pixels counts as 12.
    const double ui = UiScale::of(page);
    return (page->height() - w->mapTo(page, QPoint(0, w->height())).y()) / ui;
  }
  void select(const std::string& id) { page->state().canvasController().selectComponent(id); }
  // Places two new bulbs and joins them without selecting the wire. The id is built from the
  // colour, so "blue" gives "w-blue"; two wires of one colour in the same circuit would share an
  // id.
  std::string wire(const std::string& color) {
    const std::string a = sim().placeComponent("bulb", 40, 40);
    const std::string b = sim().placeComponent("bulb", 240, 40);
    WireData w;
    w.id = "w-" + color;
    w.from = {a, "N"};
    w.to = {b, "L"};
    w.color = color;
    sim().addWire(w);
    return w.id;
  }
};

TEST_F(MobileLayoutTest, StartsWithBothSheetsClosedAndNothingPressed) {
  MobileLayout& phone = openPhone();
  LibDrawerSheet& lib = *phone.librarySheet();
  PropsSheet& props = *phone.propertiesSheet();
  // A closed sheet still exists below the page's edge, so it must also let the mouse through and
  // not take input meant for the page.
  for (PhoneSheet* sheet : std::initializer_list<PhoneSheet*>{&lib, &props}) {
    EXPECT_EQ(sheet->dragOffset(), 0);
    EXPECT_EQ(sheet->slide(), 1);  // one height below its place: off the page
    EXPECT_GE(sheet->y(), page->height());
    EXPECT_TRUE(sheet->testAttribute(Qt::WA_TransparentForMouseEvents));
  }
  EXPECT_EQ(lib.category(), 0u);
  EXPECT_EQ(lib.header()->title(), "Library");
  EXPECT_EQ(props.header()->title(), "Properties");
  EXPECT_FALSE(phone.libraryScrim()->isVisible());
  EXPECT_FALSE(phone.propertiesScrim()->isVisible());
  EXPECT_FALSE(phone.fabBar()->runButton()->isPressed());
  EXPECT_FALSE(phone.propsButton()->isPressed());
  EXPECT_EQ(phone.rotateButton()->pressValue(), 0);
  // With no wire selected, the bar shows the colour the next wire will get.
  EXPECT_EQ(phone.wireBar()->state().selectedColor(), "default");
  EXPECT_FALSE(phone.floatButtonsShown());
  EXPECT_FALSE(phone.hint()->isVisible());
}

TEST_F(MobileLayoutTest, AddOpensTheLibrarySheetAndItsScrimClosesIt) {
  MobileLayout& phone = openPhone();
  tap(findByKey(page, "fab_add"));
  ASSERT_TRUE(page->state().librarySheetOpen().value());
  LibDrawerSheet& lib = *phone.librarySheet();
  EXPECT_TRUE(phone.libraryScrim()->isVisible());
  EXPECT_FALSE(lib.testAttribute(Qt::WA_TransparentForMouseEvents));
  const double ui = UiScale::of(page);
  // The height is a fraction of the 844 logical pixels of the window, with one pixel allowed for
  // rounding.
  EXPECT_NEAR(lib.height() / ui, 844 * PhoneSheet::kHeightFraction, 1);
  // `QRect::bottom()` is the last row inside the rectangle, so one is added to get the edge that
  // must meet the page's height.
  EXPECT_EQ(lib.geometry().bottom() + 1, page->height());
  // A tap on the canvas part of the scrim closes the sheet and places nothing there.
  const std::size_t before = componentCount();
  tapAt(window, QPoint(195, 200));
  EXPECT_FALSE(page->state().librarySheetOpen().value());
  EXPECT_FALSE(phone.libraryScrim()->isVisible());
  // Without the scrim taking the tap, the same point would have reached the canvas below it.
  EXPECT_EQ(componentCount(), before);
}

TEST_F(MobileLayoutTest, LibraryCardArmsTapToPlaceClosesTheSheetAndTheHintNamesIt) {
  MobileLayout& phone = openPhone();
  // Opens the sheet through the flag itself; the route by the button has its own test.
  page->state().librarySheetOpen().setValue(true);
  flushEvents();
  MobLibCard* card = phone.librarySheet()->grid()->cards().front();
  const std::string type = card->entry().id;
  tap(card);
  // The card hands over the catalogue id, while the hint shows the entry's name, so both are
  // compared separately.
  EXPECT_EQ(page->state().pendingPlacement().value(), std::optional<std::string>(type));
  EXPECT_FALSE(page->state().librarySheetOpen().value());
  EXPECT_TRUE(phone.hint()->isVisible());
  EXPECT_EQ(phone.hintText(),
            QStringLiteral("Tap canvas to place ") + QString::fromStdString(card->entry().name));
  // A type the catalogue lacks is named by its id; a tap on the banner disarms.
  page->state().pendingPlacement().setValue("no_such_type");
  EXPECT_EQ(phone.hintText(), "Tap canvas to place no_such_type");
  tap(phone.hint());
  EXPECT_FALSE(page->state().pendingPlacement().value().has_value());
  EXPECT_FALSE(phone.hint()->isVisible());
}

// Slow drags (velocity 0) and flicks on either sheet, by its header's handlers.
TEST_F(MobileLayoutTest, HeaderDragClosesPastEightyOrOnAFlickElseSpringsBack) {
  MobileLayout& phone = openPhone();
  // The moves are fed one after the other and add up, then the drag ends at the given velocity in
  // pixels per second, downwards being positive.
  struct Case {
    std::vector<double> moves;
    double velocity;
    bool closes;
  };
  // In the last case -50 is held at 0 and the 30 then counts in full, giving 30 and not -20. In
  // the third, 10 is far short of the limit, so the velocity of 250 alone closes the sheet.
  const std::vector<Case> cases = {
      {{40, 41}, 0, true},    // 81: past the limit
      {{40, 40}, 0, false},   // 80: springs back
      {{10}, 250, true},      // short flick downwards
      {{10}, -900, false},    // flick upwards
      {{-50, 30}, 0, false},  // an upward start never lifts the sheet: only 30 counts
  };
  for (PhoneSheet* sheet :
       std::initializer_list<PhoneSheet*>{phone.librarySheet(), phone.propertiesSheet()}) {
    // Each sheet is opened and closed by its own flag on the page state, and the drag handlers are
    // expected to change that same flag.
    ValueNotifier<bool>& flag = sheet == phone.librarySheet() ? page->state().librarySheetOpen()
                                                              : page->state().propertiesSheetOpen();
    for (const Case& c : cases) {
      SCOPED_TRACE(sheet->objectName().toStdString() + " moves " + std::to_string(c.moves[0]));
      flag.setValue(true);
      flushEvents();
      // Taken while the sheet is fully open, as the resting place that the drag must not rise
      // above and that a spring back must return to.
      const int placeY = sheet->y();
      for (double dy : c.moves) {
        sheet->onDragUpdate(dy);
        EXPECT_GE(sheet->dragOffset(), 0);
        EXPECT_GE(sheet->y(), placeY);
      }
      sheet->onDragEnd(c.velocity);
      EXPECT_EQ(flag.value(), !c.closes);
      // The flag is lowered here because it is still true after a spring back; setting it to true
      // again below would be no change and would reopen nothing.
      if (!c.closes) {
        EXPECT_EQ(sheet->dragOffset(), 0);
        EXPECT_EQ(sheet->y(), placeY);
        flag.setValue(false);
      }
      // Reopening shows the sheet at its place, whatever the drag left.
      flag.setValue(true);
      EXPECT_EQ(sheet->dragOffset(), 0);
      EXPECT_EQ(sheet->y(), placeY);
      flag.setValue(false);
    }
  }
}

TEST_F(MobileLayoutTest, ATapNoControlOfThePropertiesSheetTakesClearsTheFocus) {
  MobileLayout& phone = openPhone();
  const std::string bulb = sim().placeComponent("bulb", 60, 300);
  // The properties sheet shows fields for the selected component, so a bulb is selected before the
  // sheet opens and the first text field is looked up.
  select(bulb);
  page->state().propertiesSheetOpen().setValue(true);
  flushEvents();
  auto* field = phone.propertiesSheet()->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  // The panel's empty foot, under its last button.
  PhoneSheet& sheet = *phone.propertiesSheet();
  // Aims 20 pixels above the sheet's foot, halfway across, and maps the point to the window so
  // that the tap takes the normal route through whatever lies there.
  tapAt(window, sheet.mapTo(window, QPoint(sheet.width() / 2, sheet.height() - 20)));
  EXPECT_FALSE(field->hasFocus());
  // The tap ends the editing but stays within the sheet, so it must not count as a tap on the
  // scrim.
  EXPECT_TRUE(page->state().propertiesSheetOpen().value());
}

TEST_F(MobileLayoutTest, BottomBarsKeepClearOfTheSystemInset) {
  for (double inset : {0.0, 34.0}) {
    SCOPED_TRACE(inset);
    // Set before the page is opened, and the page is closed after each round, so every layout is
    // built with its own inset.
    setBottomSystemInsetForTesting(inset);
    MobileLayout& phone = openPhone();
    // With an inset of 34 the lower bar sits at 46 and the wire bar at 110; the whole inset is
    // added below both.
    EXPECT_NEAR(liftOf(phone.fabBar()), 12 + inset, 1);
    EXPECT_NEAR(liftOf(phone.wireBar()), 76 + inset, 1);
    EXPECT_NEAR(phone.fabBar()->geometry().center().x(), page->width() / 2, 1);
    closePage();
  }
}

TEST_F(MobileLayoutTest, LandscapeDrawsTheBottomBarsAtNinetyPercentAboutTheirCentres) {
  MobileLayout& portrait = openPhone();
  // The rectangles are copied because closing the page ends the portrait layout, and the reference
  // to it must not be used afterwards.
  const QRect fab = portrait.fabBar()->geometry();
  const QRect wires = portrait.wireBar()->geometry();
  closePage();
  window->resize(844, 390);
  MobileLayout& landscape = openPhone();
  const QRect fabL = landscape.fabBar()->geometry();
  const QRect wiresL = landscape.wireBar()->geometry();
  EXPECT_NEAR(fabL.height(), fab.height() * 0.9, 1.5);
  EXPECT_NEAR(wiresL.width(), wires.width() * 0.9, 3);  // its text rounds to whole pixels
  EXPECT_LE(wires.width(), MobWireBar::kMaxWidth);
  // The laid-out bottom edge stays 12 above the page; the drawn bar shrinks about its centre.
  EXPECT_NEAR(page->height() - fabL.center().y(), 12 + fab.height() / 2.0, 1.5);
  EXPECT_NEAR(page->height() - wiresL.center().y(), 76 + wires.height() / 2.0, 1.5);
}

TEST_F(MobileLayoutTest, FloatingButtonsOnlyForASelectedComponentAndRotateTurnsTheOneAtRelease) {
  MobileLayout& phone = openPhone();
  const std::string a = sim().placeComponent("bulb", 40, 300);
  const std::string b = sim().placeComponent("bulb", 200, 300);
  // This adds two more bulbs along with the wire, but neither `a` nor `b` is an end of it.
  const std::string w = wire("green");
  select(a);
  EXPECT_TRUE(phone.floatButtonsShown());
  EXPECT_FALSE(phone.rotateButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
  sim().selectWire(w);
  EXPECT_FALSE(phone.floatButtonsShown());
  // Hidden buttons keep their place over the canvas, so they must let taps through to it.
  EXPECT_TRUE(phone.rotateButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(phone.propsButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
  select(a);
  ASSERT_TRUE(phone.floatButtonsShown());

  // Pressed while `a` is selected, released while `b` is: `b` turns, once.
  FloatRotateBtn* rotate = phone.rotateButton();
  // Worked out once before the press, so that press and release hit the same point whatever the
  // change of selection does in between.
  const QPoint centre = rotate->mapTo(window, rotate->rect().center());
  pressAt(window, centre);
  EXPECT_EQ(rotate->pressValue(), 1);
  select(b);
  releaseAt(window, centre);
  EXPECT_EQ(rotate->pressValue(), 0);
  // The button reads the selection at the release, so `a` must still stand at 0 while `b` has gone
  // one step, to 90.
  EXPECT_EQ(sim().circuit().byId(a)->rot, 0);
  EXPECT_EQ(sim().circuit().byId(b)->rot, 90);

  tap(phone.propsButton());
  EXPECT_TRUE(page->state().propertiesSheetOpen().value());
  EXPECT_TRUE(phone.propertiesScrim()->isVisible());
}

TEST_F(MobileLayoutTest, WireBarFollowsASelectedWireAndRecoloursIt) {
  MobileLayout& phone = openPhone();
  MobWireBar& bar = *phone.wireBar();
  const std::string blue = wire("blue");
  // No wire selected: red is for the next wire only.
  tap(findByKey(page, "mob_swatch_red"));
  EXPECT_EQ(page->state().wiringController().currentColor(), "red");
  // The swatches are reached by position here: 2 is blue, 4 is red and 5 is yellow, so a new order
  // in the bar needs new indexes.
  EXPECT_TRUE(bar.swatches()[4]->isSelected());
  sim().selectWire(blue);
  EXPECT_EQ(bar.state().selectedColor(), "blue");
  EXPECT_TRUE(bar.swatches()[2]->isSelected());
  EXPECT_FALSE(bar.swatches()[4]->isSelected());
  // Selecting a wire also carries its colour over to the next wire, replacing the red picked
  // before.
  EXPECT_EQ(page->state().wiringController().currentColor(), "blue");
  // With the wire selected a swatch recolours it.
  tap(findByKey(page, "mob_swatch_yellow"));
  // The circuit holds one wire, so the last is the selected one; the swatch changes its colour in
  // place and adds no other.
  EXPECT_EQ(sim().circuit().wires().back().color, "yellow");
  EXPECT_TRUE(bar.swatches()[5]->isSelected());
}

// Sets a paused animation to `ms` (the end finishes it).
void at(QVariantAnimation* animation, int ms) {
  // Paused first so that passing real time cannot move the animation on from the moment the test
  // sets.
  animation->pause();
  animation->setCurrentTime(ms);
}

TEST_F(MobileLayoutTest, LivePanelShowsWhileRunningAndFoldsAndFadesOnStop) {
  MobileLayout& phone = openPhone();
  SimPanelMobile& live = *phone.livePanel();
  EXPECT_FALSE(live.expanded());
  EXPECT_FALSE(live.shown());
  EXPECT_FALSE(live.isVisible());
  sim().placeComponent("bulb", 40, 300);
  // Full durations are needed here, since the entrance must exist as an animation before its
  // length can be read and its end be set.
  anim::setDurationFactor(1);
  sim().run();
  ASSERT_NE(live.animation(), nullptr);
  EXPECT_EQ(live.animation()->duration(), SimPanelMobile::kEnterMs);
  at(live.animation(), SimPanelMobile::kEnterMs);
  EXPECT_TRUE(live.isVisible());
  EXPECT_EQ(live.width(), UiScale::px(&live, SimPanelMobile::kWidth));
  // The panel keeps 8 logical pixels from the page's right edge; the 1 makes up for `right()`
  // naming the last column inside.
  EXPECT_EQ(live.geometry().right() + 1, page->width() - UiScale::px(page, 8));
  // Its header unfolds the rows; a stop folds them first, then fades the panel out.
  anim::setDurationFactor(0);
  tap(live.titleBar());
  EXPECT_TRUE(live.expanded());
  EXPECT_NE(live.rows(), nullptr);
  sim().stop();
  flushEvents();
  EXPECT_FALSE(live.expanded());
  EXPECT_FALSE(live.isVisible());
}

// A live panel made over a running simulation (a layout built while it runs) shows at once,
// without its entrance.
TEST_F(MobileLayoutTest, ALivePanelMadeWhileRunningShowsAtOnce) {
  openPhone();
  // Runs before the durations are turned on, so that if the second panel did play its entrance, it
  // would show up as an animation below.
  sim().run();
  anim::setDurationFactor(1);
  // A child of the page held on the stack, so it is gone at the end of the test body, while the
  // page still exists.
  SimPanelMobile second(sim(), page);
  EXPECT_EQ(second.animation(), nullptr);
  EXPECT_TRUE(second.shown());
  EXPECT_EQ(second.opacity(), 1);
  EXPECT_FALSE(second.expanded());
  sim().stop();
}

// A run arriving while the stop's fade-out runs brings the panel back for good.
TEST_F(MobileLayoutTest, StopThenRunWithinTheFadeOutEndsVisible) {
  MobileLayout& phone = openPhone();
  SimPanelMobile& live = *phone.livePanel();
  anim::setDurationFactor(1);
  sim().run();
  at(live.animation(), SimPanelMobile::kEnterMs);
  sim().stop();
  // Stops partway through the fade-out, with the panel still on its way to being hidden when the
  // next run arrives.
  at(live.animation(), 100);
  sim().run();
  ASSERT_NE(live.animation(), nullptr);
  at(live.animation(), live.animation()->duration());
  // Lets a whole second pass on the fake timers, so that anything left over from the interrupted
  // fade-out would act now and hide the panel again.
  timers.advance(1000);
  flushEvents();
  EXPECT_TRUE(live.shown());
  EXPECT_TRUE(live.isVisible());
  EXPECT_EQ(live.opacity(), 1);
  sim().stop();
}

TEST_F(MobileLayoutTest, DesktopBuildWithoutTheSwitchNeverTakesThePhoneLayout) {
  // Undoes the switch from `SetUp` before any page is opened. The sizes include both phone shapes,
  // so size alone must not bring the phone layout on.
  setForcePhoneLayoutForTesting(false);
  for (QSize size : {QSize(390, 844), QSize(844, 390), QSize(700, 500), QSize(1280, 720)}) {
    SCOPED_TRACE(size.width());
    window->resize(size);
    open();
    nextFrame();
    EXPECT_EQ(page->mobileLayout(), nullptr);
    EXPECT_NE(findByKey(page, "desktop_layout"), nullptr);
    closePage();
  }
}

TEST_F(MobileLayoutTest, ScreenshotsWithEachSheetOpen) {
  openPhone();
  sim().placeComponent("bulb", 60, 80);
  sim().run();
  // Unfolds the live panel's rows so that the first picture shows them together with the bars.
  tap(page->mobileLayout()->livePanel()->titleBar());
  EXPECT_FALSE(grabToPng(window, "mobile_layout_bars").isEmpty());
  sim().stop();
  page->state().librarySheetOpen().setValue(true);
  flushEvents();
  EXPECT_FALSE(grabToPng(window, "mobile_layout_library_sheet").isEmpty());
  // The library sheet has to be closed first, or it would still be open in the picture of the
  // properties sheet.
  page->state().librarySheetOpen().setValue(false);
  select(sim().circuit().components().front().id);
  page->state().propertiesSheetOpen().setValue(true);
  flushEvents();
  EXPECT_FALSE(grabToPng(window, "mobile_layout_properties_sheet").isEmpty());
}

}  // namespace
}  // namespace korvane
