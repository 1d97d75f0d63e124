/*
 * Drives the simulator's desktop page inside a test window and checks its layout, overlays, drops,
 * wire editing, tap-to-place and idle behaviour. A test opens the page, acts on it through window
 * input or directly through the page's state and controllers, then reads the circuit, that state
 * and the widgets' geometry. Three kinds of coordinates meet here: world units of the circuit,
 * logical canvas-area points given by the current view, and window pixels, which are logical
 * points times the UI scale plus the canvas offset. Time moves only where a test advances the
 * fixture's virtual timers, so settling and ticking are explicit steps. The icon test at the end
 * needs no page and paints straight into an image.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <cmath>

#include "canvas/circuit_canvas.h"
#include "canvas/hover_notifier.h"
#include "canvas/pending_wire.h"
#include "canvas/viewport.h"
#include "data/catalog/catalog.h"
#include "interaction/canvas_controller.h"
#include "interaction/hit_geometry.h"
#include "interaction/viewport_controller.h"
#include "interaction/wiring_controller.h"
#include "state/pending_placement.h"
#include "support/qt/fake_key_value_store.h"
#include "support/ui/paint_spy.h"
#include "ui/kit/ui_scale.h"
#include "ui/prefs/prefs.h"
#include "workspace/canvas_gesture_bindings.h"
#include "workspace/dot_grid_painter.h"
#include "workspace/library_drawer.h"
#include "workspace/sim_panel.h"
#include "workspace/sim_rows.h"
#include "workspace/simulator_page_fixture.h"
#include "workspace/tap_to_place_layer.h"
#include "workspace/toolbar.h"
#include "workspace/wire_subbar.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// The desktop page in a 1280 x 720 window, with helpers that turn world and canvas-area points
// into the window's pixels, where real input lands.
class SimulatorCanvasBodyTest : public SimulatorPageTest {
 protected:
  // The size is fixed because many expectations are plain pixel numbers worked out from it, such
  // as 1280 - 244 for the canvas's right edge, 640 for the banner's centre and 720 - 175 for the
  // fault log.
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
  }

  // Lets a frame pass after opening, so that callers can read the geometry straight away. The
  // pointer returned is the fixture's own page, the one that closePage() ends.
  SimulatorCanvasBody* openDesktop() {
    open();
    nextFrame();
    return page;
  }

  SimulatorPageState& state() { return page->state(); }
  CanvasStack& stack() { return *page->canvasStack(); }
  // Gives a reference to the current view. A test that needs the view from before an action has to
  // copy it first, as the control press test does with its "before".
  const ViewportState& view() { return state().viewport().state(); }

  // A canvas-area point (logical) in the window's pixels.
  QPoint windowPointOfArea(Point q) {
    // Logical points grow by the UI scale before Qt maps them: at 1.25 the area point (5, 5) is
    // (6.25, 6.25) in the canvas's pixels. Rounding comes last, after the move into the window, so
    // the error stays within half a pixel on each axis.
    const double ui = UiScale::of(&stack());
    return stack().mapTo(window, QPointF(q.x * ui, q.y * ui)).toPoint();
  }
  // The result holds for the view at the time of the call. After a pan or a zoom the same world
  // point lies on another pixel and has to be converted again.
  QPoint windowPointOfWorld(Point w) { return windowPointOfArea(view().worldToScreen(w)); }

  // Two bulbs far apart joined by one wire of the given colour; gives the wire's id.
  std::string wiredPair(const std::string& color = "green") {
    // The wire runs from the first bulb's "N" to the second one's "L". Its id is fixed, so a
    // circuit should get this pair once. Adding the wire is an undo step of its own, which the
    // recolouring test relies on.
    const std::string a = sim().placeComponent("bulb", 40, 40);
    const std::string b = sim().placeComponent("bulb", 240, 40);
    WireData wire;
    wire.id = "w-test";
    wire.from = {a, "N"};
    wire.to = {b, "L"};
    wire.color = color;
    sim().addWire(wire);
    return wire.id;
  }
  // The middle of a wire's curve, in world units.
  Point wireMiddle(const std::string& id) {
    // Takes the mean of the two end terminals. That point lies on the curve only because the curve
    // is symmetric about it; a wire shape that bends more at one end would need the true curve
    // point here. Both ends must exist in the circuit, as the components and terminals are
    // dereferenced unchecked.
    const CircuitState& c = sim().circuit();
    for (const WireData& w : c.wires()) {
      if (w.id != id) continue;
      const CompInstance* a = c.byId(w.from.id);
      const CompInstance* b = c.byId(w.to.id);
      const Point p0 = CanvasController::termWorldPos(*a, *a->terminal(w.from.tid));
      const Point p3 = CanvasController::termWorldPos(*b, *b->terminal(w.to.tid));
      return {(p0.x + p3.x) / 2, (p0.y + p3.y) / 2};
    }
    // An id no wire carries gives a default point and no failure, so callers pass the id of a wire
    // they have just added.
    return {};
  }

  // Sends the enter and then the drop straight to the canvas stack. The drop follows even when the
  // enter was refused, so a refusal test also reaches the drop handling itself, which a real drag
  // would not do. sendEvent() delivers before it returns, so the events and the mime data can live
  // on the stack.
  void dropOnCanvas(const QString& format, const QByteArray& data, Point areaPoint) {
    QMimeData mime;
    mime.setData(format, data);
    const double ui = UiScale::of(&stack());
    const QPointF at(areaPoint.x * ui, areaPoint.y * ui);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&stack(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&stack(), &drop);
  }
};

// ---- layout ---------------------------------------------------------------------------------

TEST_F(SimulatorCanvasBodyTest, TheDesktopPageIsLaidOutAtOneAndAQuarterWithItsRegions) {
  // Halves round up in the sizes below: 210 * 1.25 = 262.5 gives 263, 50 * 1.25 = 62.5 gives 63
  // and 26 * 1.25 = 32.5 gives 33.
  openDesktop();
  EXPECT_DOUBLE_EQ(UiScale::of(page), 1.25);
  // Keyboard focus has to lie inside the page, or keys sent to the focus widget, such as Escape in
  // the bubble test, would not reach it.
  EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
  for (const char* key : {"library_drawer", "toolbar", "wire_subbar", "canvas_area", "props_panel",
                          "status_bar", "zoom_ctrl", "circuit_canvas"}) {
    SCOPED_TRACE(key);
    ASSERT_NE(findByKey(page, key), nullptr);
    EXPECT_TRUE(findByKey(page, key)->isVisible());
  }
  EXPECT_EQ(findByKey(page, "library_column")->width(), 263);  // 210 at 125 %, rounded
  EXPECT_EQ(findByKey(page, "props_panel")->width(), 244);     // 195
  EXPECT_EQ(findByKey(page, "toolbar")->height(), 63);         // 50
  EXPECT_EQ(findByKey(page, "wire_subbar")->height(), 50);     // 40
  EXPECT_EQ(findByKey(page, "status_bar")->height(), 33);      // 26
  const QWidget* status = findByKey(page, "status_bar");
  EXPECT_EQ(status->mapTo(page, QPoint(0, status->height())).y(), page->height());

  // The canvas area beside the properties column, under the two bars.
  const QRect area(stack().mapTo(page, QPoint(0, 0)), stack().size());
  EXPECT_EQ(area.left(), 263);
  EXPECT_EQ(area.top(), 63 + 50);
  // QRect::right() is the last pixel inside the rectangle, hence the + 1. The canvas spans 263 to
  // 1036, which makes it 773 pixels wide.
  EXPECT_EQ(area.right() + 1, 1280 - 244);
  ASSERT_TRUE(state().canvasSize());
  // The state holds the canvas size in logical units, not pixels: 773 / 1.25 = 618.4.
  EXPECT_NEAR(state().canvasSize()->width(), area.width() / 1.25, 1e-9);

  // The zoom column 12 from the right and the bottom of the area; the live panel only runs.
  const QWidget* zoom = findByKey(page, "zoom_ctrl");
  // 12 * 1.25 = 15 pixels, on the right and at the bottom alike.
  EXPECT_EQ(stack().width() - (zoom->x() + zoom->width()), 15);
  EXPECT_EQ(stack().height() - (zoom->y() + zoom->height()), 15);
  EXPECT_FALSE(findByKey(page, "sim_panel")->isVisible());
  sim().run();
  EXPECT_TRUE(findByKey(page, "sim_panel")->isVisible());
  sim().stop();
}

// The page beside the shell's rail (64 pixels at 100 %, grown with the zoom) in the smallest
// window at the zooms past 100 %, and in wider windows: the canvas is never narrower than the
// smallest window gives it at 100 %, the running live panel fits it whole 10 logical pixels
// from its right edge, and the properties column keeps its hint. Only the library and the
// properties column narrow for it, and only where they must.
TEST_F(SimulatorCanvasBodyTest, TheCanvasKeepsItsRoomAndTheLivePanelFitsItAtEveryZoom) {
  struct Case {
    QSize window;
    double zoom;
    bool narrowed;
  };
  // Full columns stay where they leave the canvas its 385 pixels. At 1280 and zoom 1.25 the page
  // is 1200 wide and the columns take 328 + 305, leaving 567. At 956 and 1.15 the page is 882 wide
  // and full columns of 302 + 280 would leave only 300, so they must narrow.
  const Case cases[] = {{{956, 748}, 1.0, false},   {{956, 748}, 1.15, true},
                        {{956, 748}, 1.25, true},   {{1280, 748}, 1.0, false},
                        {{1280, 748}, 1.25, false}, {{1920, 1080}, 1.0, false},
                        {{1920, 1080}, 1.25, false}};
  // Filled by the first case, 956 at zoom 1.0, so that case has to stay first. While this is 0,
  // the comparison with it holds for any width.
  int smallestAt100 = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.width()) + " at " + std::to_string(c.zoom));
    UiScale::setFactor(window, c.zoom);
    window->resize(c.window.width() - qRound(64 * c.zoom), c.window.height());
    openDesktop();
    // The page's own 1.25 multiplied by the zoom, so a zoom of 1.25 gives 1.5625 here. The
    // expected sizes below start from the logical ones and use this product.
    const double s = UiScale::of(page);
    const int library = findByKey(page, "library_column")->width();
    const int props = findByKey(page, "props_panel")->width();
    // A narrowed column is checked by its share and not by a fixed width. If the canvas takes
    // exactly 385 of the 876-pixel page at zoom 1.25, the columns share 491 and the library gets
    // about 255 of it.
    if (c.narrowed) {
      EXPECT_LT(library, qRound(210 * s));
      EXPECT_LT(props, qRound(195 * s));
      // Each keeps its part of the two.
      EXPECT_NEAR(double(library) / (library + props), 210.0 / 405, 0.01);
    } else {
      EXPECT_EQ(library, qRound(210 * s));
      EXPECT_EQ(props, qRound(195 * s));
    }
    const QRect area(stack().mapTo(page, QPoint(0, 0)), stack().size());
    EXPECT_EQ(area.left(), library);
    EXPECT_EQ(area.right() + 1, page->width() - props);
    if (c.window.width() == 956 && c.zoom == 1.0) smallestAt100 = area.width();
    EXPECT_GE(area.width(), smallestAt100);
    // 385 is what the smallest window leaves at zoom 1.0: 956 - 64 = 892 for the page, less 263
    // and 244 for the columns.
    EXPECT_GE(area.width(), 385);
    ASSERT_TRUE(state().canvasSize());
    EXPECT_NEAR(state().canvasSize()->width(), area.width() / s, 1e-9);
    EXPECT_TRUE(findByKey(page, "props_hint")->isVisible());

    sim().run();
    // The panel is measured after 300 ms of virtual time and a flush of events, not at the moment
    // run() returns.
    timers.advance(300);
    flushEvents();
    const QWidget* panel = findByKey(page, "sim_panel");
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->width(), qRound(220 * s));
    EXPECT_GE(panel->x(), 0);
    EXPECT_EQ(stack().width() - (panel->x() + panel->width()), qRound(10 * s));
    // Catches a panel that has the right geometry but is cut off: where a parent clips it, the
    // visible region is smaller than its rectangle.
    EXPECT_EQ(panel->visibleRegion(), QRegion(panel->rect()));
    if (c.window.width() == 956 && c.zoom == 1.25) {
      grabToPng(window, "simulator_page_956_zoom_125_running");
    }
    sim().stop();
    timers.advance(300);
    // Each case opens a page of its own, so no widths or panel state carry over from the zoom
    // before.
    closePage();
  }
  UiScale::setFactor(window, 1);
}

// The narrowed properties column in the smallest window at 125 %: whatever is selected, its
// rows fit its width (a long label is cut with an ellipsis), nothing runs past its right edge.
TEST_F(SimulatorCanvasBodyTest, TheNarrowedPropertiesColumnFitsEveryComponentsRows) {
  UiScale::setFactor(window, 1.25);
  // The 80 taken off is the 64-pixel rail at 125 %, which leaves a page 876 wide.
  window->resize(956 - 80, 748);
  openDesktop();
  auto* body = findByKey(page, "props_panel")->findChild<QScrollArea*>();
  ASSERT_NE(body, nullptr);
  for (const CompDef* entry : catalogEntries()) {
    SCOPED_TRACE(entry->id);
    const std::string id = sim().placeComponent(entry->id, 40, 40);
    // The selection is set on the circuit itself, so repaint() and the flush come before the
    // measuring. The component is removed again at the end of the pass, so the next type stands
    // alone at the same spot.
    sim().circuit().select(id);
    sim().repaint();
    flushEvents();
    // The scroll area's content may not be wider than its viewport. Wider content would be cut at
    // the right edge or need sideways scrolling.
    EXPECT_LE(body->widget()->width(), body->viewport()->width());
    sim().removeComponent(id);
  }
  timers.advance(1000);
  UiScale::setFactor(window, 1);
}

// A change of zoom or of the page's width fits the columns again at once.
TEST_F(SimulatorCanvasBodyTest, TheColumnsFollowTheZoomAndTheWidth) {
  // 892 is the width at which full columns just fit: 892 - 263 - 244 = 385. Any growth in zoom at
  // this width has to come out of the columns.
  window->resize(892, 748);
  openDesktop();
  const auto columns = [this] {
    return std::pair(findByKey(page, "library_column")->width(),
                     findByKey(page, "props_panel")->width());
  };
  EXPECT_EQ(columns(), std::pair(263, 244));
  UiScale::setFactor(window, 1.25);
  flushEvents();
  // Full columns at this zoom would take 328 + 305 = 633 and leave the canvas 259. The exact split
  // is left open here; what counts is that the three widths fill the page and the canvas keeps its
  // 385.
  EXPECT_EQ(stack().width(), page->width() - columns().first - columns().second);
  EXPECT_GE(stack().width(), 385);
  EXPECT_LT(columns().first, 263 * 1.25);
  // Widens the page itself, not the window. 1199 - 633 = 566 is more than the canvas needs, so
  // both columns return to full size: 210 * 1.5625 = 328.1 and 195 * 1.5625 = 304.7.
  page->resize(1199, 748);
  flushEvents();
  EXPECT_EQ(columns(), std::pair(328, 305));
  UiScale::setFactor(window, 1);
  flushEvents();
  EXPECT_EQ(columns(), std::pair(263, 244));
  timers.advance(0);
}

// Both overlays exist only while their state asks for them, and each is there as soon as
// setValue() returns. Removal of the banner is checked after a flush of events.
TEST_F(SimulatorCanvasBodyTest, TheFlashedNameAndTheFaultLogStandOverThePage) {
  openDesktop();
  EXPECT_EQ(page->banner(), nullptr);
  sim().nameFlashNotifier().setValue(QStringLiteral("Circuit A"));
  ASSERT_NE(page->banner(), nullptr);
  QLabel* banner = page->banner();
  EXPECT_EQ(banner->text(), "Circuit A");
  EXPECT_EQ(banner->y(), 69);  // 55 at 125 %
  // The banner is centred on the page, not on the canvas. The canvas runs from 263 to 1036 with
  // its middle near 650, so the tolerance of 1 tells the two apart.
  EXPECT_NEAR(banner->x() + banner->width() / 2.0, 640, 1);
  // The banner lies over the page, so mouse events have to pass through it to what is beneath.
  EXPECT_TRUE(banner->testAttribute(Qt::WA_TransparentForMouseEvents));
  sim().nameFlashNotifier().setValue(std::nullopt);
  flushEvents();
  EXPECT_EQ(page->banner(), nullptr);
  // Also searched for by key, which shows that the widget has left the page and not only that
  // banner() has stopped returning it.
  EXPECT_EQ(findByKey<QLabel>(page, "proj_name_banner"), nullptr);

  EXPECT_EQ(findByKey(page, "fault_log"), nullptr);
  state().showFaultLog().setValue(true);
  QWidget* log = findByKey(page, "fault_log");
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->isVisible());
  EXPECT_EQ(log->width(), 1280);
  QWidget* box = log->findChild<QWidget*>("fault_log_box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->mapTo(page, QPoint(0, box->height())).y(), 720 - 175);  // 140 at 125 %
}

// The page beside the shell's 65-pixel rail in 956 and 1280 wide windows: the banner keeps off
// the library and the properties column, a name too long for the canvas cut with an ellipsis.
TEST_F(SimulatorCanvasBodyTest, TheFlashedNameStaysWithinTheCanvasWidth) {
  const QString longName = QString("Distribution board 3, ground floor, east wing, lighting 1-12");
  // Pins the length of the test's own input, so that an edit to the text can't quietly turn it
  // into a name short enough to fit.
  ASSERT_EQ(longName.size(), 60);
  // The narrow page is the tight case. Its centre is 445.5, only about 182 pixels right of the
  // canvas's left edge, so a centred banner wider than about 365 would reach over the library.
  for (const int pageWidth : {891, 1215}) {
    window->resize(pageWidth, 748);
    openDesktop();
    for (const QString& name : {QString("Latch lamp"), longName}) {
      SCOPED_TRACE(pageWidth);
      SCOPED_TRACE(name.toStdString());
      sim().nameFlashNotifier().setValue(name);
      flushEvents();
      ProjNameBanner* banner = page->banner();
      ASSERT_NE(banner, nullptr);
      const int canvasLeft = stack().mapTo(page, QPoint(0, 0)).x();
      const int canvasRight = canvasLeft + stack().width();
      EXPECT_GE(banner->x(), canvasLeft);
      EXPECT_LE(banner->x() + banner->width(), canvasRight);
      EXPECT_EQ(banner->y(), 69);
      // The text fits its pill.
      EXPECT_LE(banner->fontMetrics().horizontalAdvance(banner->shownText()),
                banner->contentsRect().width());
      // A short name is shown whole and centred on the page. The long one must lose its end, not
      // its start, in the narrow page; in the wide page only the limits above are checked for it.
      if (name == "Latch lamp") {
        EXPECT_EQ(banner->shownText(), name);
        EXPECT_NEAR(banner->x() + banner->width() / 2.0, pageWidth / 2.0, 1);
      } else if (pageWidth == 891) {
        EXPECT_TRUE(banner->shownText().startsWith("Distribution board"));
        EXPECT_TRUE(banner->shownText().endsWith(QStringLiteral("…")));
      }
    }
    closePage();
  }
}

// Without a preferences scope above it, the page shows labels. With one, it takes the stored value
// when it is built and follows later changes without being rebuilt.
TEST_F(SimulatorCanvasBodyTest, LabelsFollowThePreferencesInScopeAndShowWithoutThem) {
  openDesktop();
  EXPECT_TRUE(stack().canvas()->showLabels());

  FakeKeyValueStore store;
  // Written before load(), so the preferences start out with labels off and the first check
  // differs from the default.
  runSync(store.writeBool(prefkeys::kShowComponentLabels, false));
  auto prefs = runSync(AppPrefsNotifier::load(store));
  QWidget scoped;
  AppPrefsScope scope(&scoped, *prefs);
  scoped.resize(1280, 720);
  // Owned by its parent, the scoped widget. The store and the preferences are declared before that
  // widget, so they are destroyed after the body that depends on them.
  auto* body = new SimulatorCanvasBody(std::nullopt, nullptr, {}, &scoped);
  body->resize(scoped.size());
  scoped.show();
  EXPECT_FALSE(body->canvasStack()->canvas()->showLabels());
  runSync(prefs->setShowComponentLabels(true));
  EXPECT_TRUE(body->canvasStack()->canvas()->showLabels());
}

// ---- drops ----------------------------------------------------------------------------------

TEST_F(SimulatorCanvasBodyTest, ALibraryDropPutsTheTopLeftCornerAtThePointerOnTheGrid) {
  openDesktop();
  struct Case {
    ViewportState view;
  };
  // The second view is panned and zoomed, so a drop that forgot to turn the pointer's position
  // back into world units would pass only the first case. The corner goes to the nearest ten: 123
  // gives 120 and 47 gives 50.
  for (const Case& c : {Case{{0, 0, 1}}, Case{{-40, 25, 2}}}) {
    SCOPED_TRACE(c.view.toString());
    state().viewport().set(c.view);
    // The bulb of the first case stays in the circuit, so the count is compared with the one
    // before the drop.
    const std::size_t before = componentCount();
    dropOnCanvas(kLibraryMimeType, "bulb", view().worldToScreen({123, 47}));
    ASSERT_EQ(componentCount(), before + 1);
    const CompInstance& placed = sim().circuit().components().back();
    EXPECT_EQ(placed.defId, "bulb");
    EXPECT_EQ(placed.x, 120);
    EXPECT_EQ(placed.y, 50);
  }
}

TEST_F(SimulatorCanvasBodyTest, OnlyALibraryDragOfAKnownTypeIsTaken) {
  openDesktop();
  // One condition fails in each drop: a valid type in the wrong format, then an unknown type and
  // an empty one in the right format.
  dropOnCanvas("text/plain", "bulb", {100, 100});
  dropOnCanvas(kLibraryMimeType, "no_such_type", {100, 100});
  dropOnCanvas(kLibraryMimeType, "", {100, 100});
  EXPECT_EQ(componentCount(), 0u);
  // A refused drop may not mark the circuit as changed either.
  EXPECT_FALSE(sim().isDirty());

  // The drag is refused as it enters: the pointer shows no place to drop.
  QMimeData text, unknown, known;
  text.setText("bulb");
  unknown.setData(kLibraryMimeType, "no_such_type");
  known.setData(kLibraryMimeType, "bulb");
  for (QMimeData* mime : {&text, &unknown, &known}) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&stack(), &enter);
    EXPECT_EQ(enter.isAccepted(), mime == &known) << mime->formats().join(",").toStdString();
  }
}

// ---- wires and the delete bubble ------------------------------------------------------------

TEST_F(SimulatorCanvasBodyTest, AWireTapAnchorsTheBubbleThatFollowsTheViewAndDeletesTheWire) {
  openDesktop();
  const std::string wire = wiredPair();
  const Point middle = wireMiddle(wire);
  tapAt(window, windowPointOfWorld(middle));

  EXPECT_EQ(sim().circuit().selectedWireId(), wire);
  ASSERT_TRUE(state().wireBubbleAnchor().value());
  // The tap lands on a whole pixel, which can be off by half a pixel, or 0.4 world units at view
  // scale 1. The tolerance of 1 allows for that.
  EXPECT_NEAR(state().wireBubbleAnchor().value()->x, middle.x, 1);
  EXPECT_NEAR(state().wireBubbleAnchor().value()->y, middle.y, 1);
  QWidget* bubble = stack().wireDeleteBubble();
  ASSERT_TRUE(bubble->isVisible());
  const QPoint centreBefore = bubble->geometry().center();

  // The anchor stays put in world units and the bubble's place is worked out from it through the
  // view. A pan of (30, -10) logical units therefore moves the widget by (37.5, -12.5) pixels,
  // with 1.5 allowed for whole-pixel geometry.
  state().viewportController().panBy(30, -10);
  ASSERT_TRUE(state().wireBubblePoint());
  const Point expected = view().worldToScreen(*state().wireBubbleAnchor().value());
  EXPECT_DOUBLE_EQ(state().wireBubblePoint()->x, expected.x);
  EXPECT_NEAR(bubble->geometry().center().x() - centreBefore.x(), 30 * 1.25, 1.5);
  EXPECT_NEAR(bubble->geometry().center().y() - centreBefore.y(), -10 * 1.25, 1.5);

  tap(bubble);
  EXPECT_TRUE(sim().circuit().wires().empty());
  EXPECT_FALSE(bubble->isVisible());
  // Deleting through the bubble is a single undo step, and undo brings the wire back under its old
  // id.
  sim().undo();
  ASSERT_EQ(sim().circuit().wires().size(), 1u);
  EXPECT_EQ(sim().circuit().wires().front().id, wire);
}

TEST_F(SimulatorCanvasBodyTest, AnEmptyCanvasTapClearsTheWireSelectionAndTheAnchor) {
  openDesktop();
  const std::string wire = wiredPair();
  tapAt(window, windowPointOfWorld(wireMiddle(wire)));
  ASSERT_TRUE(state().wireBubbleAnchor().value());

  // Well below the bulbs and the wire, which sit near the top of the circuit, so the tap hits
  // nothing.
  tapAt(window, windowPointOfWorld({150, 300}));
  EXPECT_EQ(sim().circuit().selectedWireId(), std::nullopt);
  EXPECT_EQ(state().wireBubbleAnchor().value(), std::nullopt);
  EXPECT_FALSE(stack().wireDeleteBubble()->isVisible());
}

// A breaker laid across the middle of a wire: a click on its face where the wire crosses
// selects the wire. The bubble stands on the wire clear of the breaker, Escape puts it away,
// and a click where it stood deletes nothing.
TEST_F(SimulatorCanvasBodyTest, TheBubbleClearsTheComponentBeneathAndEscapePutsItAway) {
  openDesktop();
  const std::string wire = wiredPair();
  const Point middle = wireMiddle(wire);
  // Made outside the circuit only to learn the breaker's size, which is needed to centre it on the
  // wire. Everything after this uses the placed component, whose position may differ from the one
  // asked for.
  const CompInstance shape = createComponent("mcb1p", 0, 0);
  const std::string breaker =
      sim().placeComponent("mcb1p", middle.x - shape.w / 2, middle.y - shape.h / 2);
  const CompInstance* placed = sim().circuit().byId(breaker);
  ASSERT_TRUE(placed);
  const Point across{middle.x + placed->w / 4, wireMiddle(wire).y};
  // Shows that the component test alone would pick the breaker at this point. Only then does the
  // wire's selection after the tap prove that the wire wins where the two overlap.
  ASSERT_EQ(state().canvasController().hitTest(across), breaker);
  tapAt(window, windowPointOfWorld(across));
  ASSERT_EQ(sim().circuit().selectedWireId(), wire);

  QWidget* bubble = stack().wireDeleteBubble();
  ASSERT_TRUE(bubble->isVisible());
  const double ui = UiScale::of(&stack());
  const Point topLeft = view().worldToScreen({placed->x, placed->y});
  const Point bottomRight = view().worldToScreen({placed->x + placed->w, placed->y + placed->h});
  const QRectF breakerBox(QPointF(topLeft.x * ui, topLeft.y * ui),
                          QPointF(bottomRight.x * ui, bottomRight.y * ui));
  // Built from the bubble's centre and a logical diameter of 43, which is 53.75 pixels at 1.25.
  // The square around the circle is tested, which is stricter than the circle itself.
  const QRectF circle(QPointF(bubble->geometry().center()) - QPointF(21.5 * ui, 21.5 * ui),
                      QSizeF(43 * ui, 43 * ui));
  EXPECT_FALSE(circle.intersects(breakerBox));
  // Still on the wire, so it reads as the wire's.
  const Point spot = view().screenToWorld(*state().wireBubblePoint());
  const CompInstance* a = sim().circuit().byId(sim().circuit().wires().front().from.id);
  const CompInstance* b = sim().circuit().byId(sim().circuit().wires().front().to.id);
  // Moving clear of the breaker must not take the bubble off its wire: its centre may be at most 2
  // world units from the curve between the two terminals.
  EXPECT_LT(wireDistance(spot, CanvasController::termWorldPos(*a, *a->terminal("N")),
                         CanvasController::termWorldPos(*b, *b->terminal("L"))),
            2);

  // Read while the bubble is still shown, because Escape hides it and the later click needs the
  // old spot.
  const QPoint bubbleAt = bubble->mapTo(window, bubble->rect().center());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(sim().circuit().selectedWireId(), std::nullopt);
  EXPECT_EQ(state().wireBubbleAnchor().value(), std::nullopt);
  EXPECT_FALSE(bubble->isVisible());
  // A click where the bubble stood deletes nothing.
  tapAt(window, bubbleAt);
  EXPECT_EQ(sim().circuit().wires().size(), 1u);
}

// The zoom column's reset and the live panel's header over a bulb: the press is the control's,
// and neither selects nor drags the bulb beneath.
TEST_F(SimulatorCanvasBodyTest, APressOnAControlOverAComponentLeavesTheComponentAlone) {
  openDesktop();
  sim().run();
  flushEvents();
  ViewportGestureCallbacks cb = canvasGestureBindings(state());
  for (const char* key : {"btn_zoom_reset", "sim_panel_title"}) {
    SCOPED_TRACE(key);
    // Moves the view off its default, so that the zoom reset has something to undo. The second
    // pass needs this too, as the first one ends with the view reset.
    state().viewportController().panBy(20, 10);
    QWidget* control = findByKey(page, key);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible());
    const double ui = UiScale::of(&stack());
    // Goes the opposite way to the window helpers: pixels are divided by the UI scale, then turned
    // into world units, so that a bulb can be put right under the control.
    const QPointF centre = QPointF(control->mapTo(&stack(), control->rect().center())) / ui;
    const Point world = view().screenToWorld({centre.x(), centre.y()});
    const std::string bulb = sim().placeComponent("bulb", world.x - 10, world.y - 10);
    // Makes sure the bulb really lies under the control's centre; otherwise leaving it alone would
    // prove nothing.
    ASSERT_EQ(cb.hitTestComponent(world), bulb);
    const Point placed{sim().circuit().byId(bulb)->x, sim().circuit().byId(bulb)->y};
    tapAt(window, windowPointOfArea({5, 5}));  // empty canvas: nothing selected
    ASSERT_EQ(sim().circuit().selectedId(), std::nullopt);
    const ViewportState before = view();

    // Pressed, then released a drag's length further on, still on the control.
    const QPoint at = control->mapTo(window, control->rect().center());
    pressAt(window, at);
    releaseAt(window, at + QPoint(8, 0));
    EXPECT_EQ(sim().circuit().selectedId(), std::nullopt);
    EXPECT_EQ((Point{sim().circuit().byId(bulb)->x, sim().circuit().byId(bulb)->y}), placed);
    // The control has to work as well as shield the bulb. The reset returns the view to its
    // default, while the header folds the panel and leaves the view as it was.
    if (std::string(key) == "btn_zoom_reset") {
      EXPECT_EQ(view(), ViewportState{});
    } else {
      EXPECT_TRUE(static_cast<SimPanel*>(findByKey(page, "sim_panel"))->collapsed());
      EXPECT_EQ(view(), before);
    }
  }
  sim().stop();
}

TEST_F(SimulatorCanvasBodyTest, TheGestureBindingsReachTheControllersWithTheirRadii) {
  openDesktop();
  const std::string bulb = sim().placeComponent("bulb", 100, 100);
  ViewportGestureCallbacks cb = canvasGestureBindings(state());
  const Point terminal = view().worldToScreen({100 + 10, 100 + 56});  // the bulb's "L"
  // 17 logical units from "L" lies inside the touch radius but outside the mouse's and the
  // stylus's. The distance of 29 to "N" keeps "L" the nearer of the two.
  const Point near17{terminal.x, terminal.y + 17};                    // 29 from "N"

  EXPECT_TRUE(cb.hitTestTerminal(near17, PointerKind::touch));
  EXPECT_FALSE(cb.hitTestTerminal(near17, PointerKind::mouse));
  EXPECT_FALSE(cb.hitTestTerminal(near17, PointerKind::stylus));

  // A long press finds the terminal from 17 away, so it works with the wider touch radius.
  // Selecting a component then clears the tip.
  cb.onLongPress(near17);
  ASSERT_TRUE(state().longPressTip().value());
  EXPECT_EQ(state().longPressTip().value()->tid, "L");
  cb.onSelect(bulb);
  EXPECT_EQ(state().longPressTip().value(), std::nullopt);
  EXPECT_EQ(cb.selectedId(), bulb);

  cb.onHover(terminal);
  EXPECT_TRUE(state().hover().value().terminal);
  cb.onHover(near17);  // the hover radius is the mouse's
  EXPECT_FALSE(state().hover().value().terminal);
  cb.onHover(terminal);
  EXPECT_FALSE(cb.isWiring());
  // Starting a wire at a terminal also ends the hover there, and cancelling leaves wiring mode.
  cb.onTerminalDown(*cb.hitTestTerminal(terminal, PointerKind::mouse));
  EXPECT_FALSE(state().hover().value().terminal);
  EXPECT_TRUE(cb.isWiring());
  cb.onWireCancel();
  EXPECT_FALSE(cb.isWiring());

  // The component test takes world units, while the terminal test above takes a canvas-area point,
  // so only this one is converted first.
  EXPECT_EQ(cb.hitTestComponent(view().screenToWorld({120, 120})), bulb);
  cb.onDelete();
  EXPECT_EQ(componentCount(), 0u);
}

// ---- dot grid and the canvas centre ---------------------------------------------------------

TEST_F(SimulatorCanvasBodyTest, DotsStandEveryTwentyFromZeroAndFromSeventeenUpToTheEdge) {
  // One pixel larger than the painted size each way, so the dots on the far edges, x = 40 and y =
  // 37, have a pixel to land on.
  QImage image(41, 38, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  DotGridPainter::paint(p, QSizeF(40, 37));
  p.end();
  auto dot = [&](int x, int y) { return image.pixel(x, y) == DotGridPainter::kDotColor; };
  // Dots on x = 0, 20, 40 and y = 17, 37 (both edges included); nothing at y = 0 or 20.
  for (int x : {0, 20, 40}) {
    for (int y : {17, 37}) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      EXPECT_TRUE(dot(x, y));
    }
  }
  // (20, 20) and (20, 0) would be dots if the rows were counted from 0 like the columns. The other
  // points lie between dots.
  for (QPoint empty : {QPoint(10, 17), QPoint(20, 0), QPoint(20, 20), QPoint(30, 27)}) {
    EXPECT_FALSE(dot(empty.x(), empty.y())) << empty.x() << "," << empty.y();
  }
  // No anti-aliasing: only the dot colour and the ground.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      ASSERT_TRUE(c == DotGridPainter::kDotColor || c == 0xFFFFFFFF) << x << "," << y;
    }
  }
}

TEST_F(SimulatorCanvasBodyTest, TheDotGridStaysPutUnderPanAndZoom) {
  openDesktop();
  // The grid belongs to the canvas area and not to the world, so its picture must match pixel for
  // pixel after the view has moved and grown.
  QWidget* grid = stack().dotGrid();
  const QImage before = grid->grab().toImage();
  state().viewportController().panBy(37, 11);
  state().viewportController().zoomTo({50, 50}, 2.3);
  EXPECT_EQ(grid->grab().toImage(), before);
}

TEST_F(SimulatorCanvasBodyTest, TheCanvasCentreIsHalfTheAreaAndZoomKeepsItsWorldPoint) {
  open();
  page->hide();
  closePage();
  // Built without a parent and never shown, so its canvas has no size yet and the centre falls
  // back to (0, 0). It goes into the fixture's pointer so that closePage() can end it.
  page = new SimulatorCanvasBody(std::nullopt, nullptr, {}, nullptr);
  EXPECT_EQ(page->state().canvasCenter(), (Point{0, 0}));
  closePage();

  openDesktop();
  const QSizeF area = *state().canvasSize();
  EXPECT_EQ(state().canvasCenter(), (Point{area.width() / 2, area.height() / 2}));
  state().viewport().set({13, -7, 1.3});
  const Point centre = state().canvasCenter();
  const Point worldBefore = view().screenToWorld(centre);
  state().viewportController().zoomInCenter(centre);
  // One step adds 0.1 to the scale, from 1.3 to 1.4. The offset has to change with it, or the
  // world point under the centre would slide away.
  EXPECT_DOUBLE_EQ(view().scale, 1.4);
  EXPECT_NEAR(view().screenToWorld(centre).x, worldBefore.x, 1e-9);
  EXPECT_NEAR(view().screenToWorld(centre).y, worldBefore.y, 1e-9);
}

// ---- tap-to-place ---------------------------------------------------------------------------

TEST_F(SimulatorCanvasBodyTest, AnArmedTypeIsPlacedCentredOnTheTapOnceAndDisarms) {
  openDesktop();
  state().pendingPlacement().setValue("pwr3ph");  // 140 x 90
  TapToPlaceLayer* layer = stack().tapLayer();
  ASSERT_TRUE(layer->isVisible());
  EXPECT_EQ(layer->hintText(), "Tap canvas to place 3-Phase Supply");

  // With an unmoved view at scale 1, world 100 is exactly 125 pixels, so the tap loses nothing to
  // rounding. That matters as 55 sits right on the border between 50 and 60.
  tapAt(window, windowPointOfWorld({100, 100}));
  ASSERT_EQ(componentCount(), 1u);
  const CompInstance& placed = sim().circuit().components().front();
  EXPECT_EQ(placed.defId, "pwr3ph");
  EXPECT_EQ(placed.x, 30);  // 100 - 70
  EXPECT_EQ(placed.y, 60);  // 100 - 45 = 55, half away from zero
  EXPECT_EQ(state().pendingPlacement().value(), std::nullopt);
  EXPECT_FALSE(layer->isVisible());

  // Placing used up the armed type, so a second tap adds nothing.
  tapAt(window, windowPointOfWorld({300, 100}));
  EXPECT_EQ(componentCount(), 1u);
}

TEST_F(SimulatorCanvasBodyTest, ATapOffTheCanvasOrOnTheHintDisarmsWithoutPlacing) {
  openDesktop();
  QWidget* library = findByKey(page, "library_drawer");
  state().pendingPlacement().setValue("bulb");
  // The tap lands outside the canvas, yet it has to disarm the type just as the hint's cancel
  // control does.
  tap(library);
  EXPECT_EQ(state().pendingPlacement().value(), std::nullopt);

  state().pendingPlacement().setValue("bulb");
  tap(findByKey(page, "place_cancel"));
  EXPECT_EQ(state().pendingPlacement().value(), std::nullopt);
  EXPECT_EQ(componentCount(), 0u);

  // An unknown type is disarmed by a canvas tap, placing nothing.
  state().pendingPlacement().setValue("no_such_type");
  // With no catalogue entry to name it, the hint falls back to the id itself.
  EXPECT_EQ(stack().tapLayer()->hintText(), "Tap canvas to place no_such_type");
  tapAt(window, windowPointOfWorld({100, 100}));
  EXPECT_EQ(state().pendingPlacement().value(), std::nullopt);
  EXPECT_EQ(componentCount(), 0u);
}

TEST_F(SimulatorCanvasBodyTest, WhileArmedAPressOnAComponentNeitherSelectsNorDragsIt) {
  openDesktop();
  const std::string bulb = sim().placeComponent("bulb", 100, 100);
  state().pendingPlacement().setValue("bulb");
  const QPoint from = windowPointOfWorld({120, 120});
  const QPoint to = windowPointOfWorld({200, 160});
  pressAt(window, from);
  // The move goes to the widget under the press, with the target in that widget's own coordinates.
  // Qt does the same for a real mouse: the pressed widget keeps receiving the moves until release.
  QTest::mouseMove(window->childAt(from), window->childAt(from)->mapFrom(window, to));
  ASSERT_TRUE(state().ghostPosition().value());  // the ghost follows the pressed pointer
  releaseAt(window, to);

  EXPECT_EQ(sim().circuit().selectedId(), std::nullopt);
  EXPECT_EQ(sim().circuit().byId(bulb)->x, 100);
  EXPECT_EQ(sim().circuit().byId(bulb)->y, 100);
  // The release places the second bulb, so the whole press belonged to the placement and the first
  // bulb kept its position.
  ASSERT_EQ(componentCount(), 2u);
  EXPECT_EQ(state().ghostPosition().value(), std::nullopt);
}

// ---- wire-colour bar state ------------------------------------------------------------------

TEST_F(SimulatorCanvasBodyTest, ASwatchRecolorsTheSelectedWireOnceAndColoursNewWires) {
  openDesktop();
  WireSubBarState& bar = page->wireBar();
  EXPECT_EQ(bar.selectedColor(), "default");
  const std::string wire = wiredPair("green");
  sim().selectWire(wire);
  EXPECT_EQ(bar.selectedColor(), "green");

  // With a wire selected, a swatch does three things at once: it recolours that wire, sets the
  // colour for new wires and moves the mark.
  bar.select("blue");
  EXPECT_EQ(sim().circuit().wires().front().color, "blue");
  EXPECT_EQ(state().wiringController().currentColor(), "blue");
  EXPECT_EQ(bar.selectedColor(), "blue");
  sim().undo();
  EXPECT_EQ(sim().circuit().wires().front().color, "green");
  sim().undo();  // the wire's own entry: one step was the recolouring
  EXPECT_TRUE(sim().circuit().wires().empty());
}

TEST_F(SimulatorCanvasBodyTest, ASelectedWireOnlyMarksItsColour) {
  openDesktop();
  WireSubBarState& bar = page->wireBar();
  bar.select("yellow");
  int redraws = 0;
  // Counts how often the mark is published. The subscription is kept in a variable for the length
  // of the test.
  auto sub = bar.selectedNotifier().addListener([&] { ++redraws; });
  const std::string wire = wiredPair("red");
  sim().selectWire(wire);
  EXPECT_EQ(bar.selectedColor(), "red");
  // The mark and the drawing colour part ways here: the bar shows the selected wire's red while
  // new wires would still be yellow.
  EXPECT_EQ(state().wiringController().currentColor(), "yellow");
  EXPECT_EQ(redraws, 1);
  sim().repaint();  // the same wire again: nothing to redraw
  EXPECT_EQ(redraws, 1);

  // With a component selected a swatch changes only the colour of new wires.
  sim().selectWire(wire);
  // Selecting a component takes the selection away from the wire, so the swatch no longer has a
  // wire to recolour.
  state().canvasController().selectComponent(sim().circuit().components().front().id);
  bar.select("black");
  EXPECT_EQ(sim().circuit().wires().front().color, "red");
  EXPECT_EQ(state().wiringController().currentColor(), "black");
}

// ---- icons ----------------------------------------------------------------------------------

TEST(ToolbarIconsTest, TheRunTriangleAndTheStopSquareFillTheirPointsOnA24Grid) {
  // One pixel stands for one unit of the 24-unit grid, so pixel (x, y) covers x to x + 1 and y to
  // y + 1.
  auto render = [](const auto& painter) {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.paint(p, QSizeF(24, 24));
    return image;
  };
  auto filled = [](const QImage& image, int x, int y) {
    // Needs the exact colour, so a pixel only partly covered by an anti-aliased edge doesn't count
    // as filled.
    return image.pixel(x, y) == 0xFF16A34A;  // pixel centres well inside or outside
  };
  const QImage run = render(TrianglePainter(QColor(0xFF16A34A)));
  // Rows 5 and 18 are mirror images about the middle, with centres at 5.5 and 18.5, each 6.5 from
  // 12.
  for (QPoint in : {QPoint(6, 12), QPoint(15, 12), QPoint(6, 5), QPoint(6, 18)}) {
    EXPECT_TRUE(filled(run, in.x(), in.y())) << in.x() << "," << in.y();
  }
  for (QPoint out : {QPoint(3, 12), QPoint(20, 12), QPoint(12, 5), QPoint(12, 18), QPoint(6, 1)}) {
    EXPECT_EQ(run.pixel(out), 0xFFFFFFFF) << out.x() << "," << out.y();
  }

  const QImage stop = render(StopSquarePainter(QColor(0xFF16A34A)));
  // Pixels 4 and 19 are full while 3 and 20 are untouched, which puts the square's edges at 4 and
  // 20 on both axes.
  for (QPoint in : {QPoint(4, 12), QPoint(19, 12), QPoint(12, 4), QPoint(12, 19), QPoint(5, 5)}) {
    EXPECT_TRUE(filled(stop, in.x(), in.y())) << in.x() << "," << in.y();
  }
  for (QPoint out : {QPoint(3, 12), QPoint(20, 12), QPoint(12, 3), QPoint(12, 20)}) {
    EXPECT_EQ(stop.pixel(out), 0xFFFFFFFF) << out.x() << "," << out.y();
  }
  // The rounded corner leaves the corner pixel partly uncovered.
  EXPECT_NE(stop.pixel(4, 4), 0xFF16A34Au);

  EXPECT_TRUE(TrianglePainter(Qt::red).shouldRepaint(TrianglePainter(Qt::blue)));
  EXPECT_FALSE(StopSquarePainter(Qt::red).shouldRepaint(StopSquarePainter(Qt::red)));
}

// ---- screenshot -----------------------------------------------------------------------------

// Once settled, the page leaves the processor alone while nothing on it changes: a second of
// virtual time paints nothing and starts no timer.
TEST_F(SimulatorCanvasBodyTest, AStoppedPageNeitherPaintsNorStartsATimer) {
  openDesktop();
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "one component selected" : "empty");
    if (selected) state().canvasController().selectComponent(sim().placeComponent("bulb", 80, 60));
    // Lets what opening or selecting has set going run out first. The spy and the timer count
    // start after that, so they see only what the settled page does by itself.
    timers.advance(1000);
    flushEvents();
    PaintSpy spy(window);
    const int started = timers.startedCount();
    timers.advance(1000);
    flushEvents();
    EXPECT_EQ(spy.paints, 0) << spy.widgets.values().join(", ").toStdString();
    // A timer that starts without painting would still wake the processor, so starts are counted
    // apart from paints.
    EXPECT_EQ(timers.startedCount(), started);
    EXPECT_FALSE(stack().canvas()->ticking());
  }
}

// While it runs, ticks whose readings stay the same rebuild and repaint nothing in the panel.
TEST_F(SimulatorCanvasBodyTest, TicksWithTheSameReadingsLeaveTheLivePanelAlone) {
  openDesktop();
  sim().setLabel(sim().placeComponent("pwr1ph", 40, 40), "Mains");
  sim().run();
  timers.advance(1000);
  flushEvents();
  SimPanel& panel = *stack().simPanel();
  auto* rows = dynamic_cast<SimRows*>(panel.rows());
  ASSERT_NE(rows, nullptr);
  // The count of rows made and the row pointers are taken after a settled second. A row thrown
  // away and rebuilt with the same text would look the same, but it would change one of these.
  const int made = rows->column()->made();
  const QList<SimRow*> shown = rows->findChildren<SimRow*>();
  ASSERT_FALSE(shown.isEmpty());
  PaintSpy spy(&panel);

  timers.advance(1000);  // ten ticks, each publishing a scene with the same readings
  flushEvents();
  EXPECT_EQ(panel.rows(), rows);
  EXPECT_EQ(rows->column()->made(), made);
  EXPECT_EQ(rows->findChildren<SimRow*>(), shown);
  EXPECT_EQ(spy.paints, 0) << spy.widgets.values().join(", ").toStdString();
  sim().stop();
}

TEST_F(SimulatorCanvasBodyTest, Screenshot) {
  openDesktop();
  // Stops the canvas clock at 0, so that anything drawn from it comes out the same on each run.
  stack().canvas()->freezeClock(0);
  sim().placeComponent("pwr1ph", 40, 180);
  sim().placeComponent("mcb1p", 240, 180);
  sim().placeComponent("cont_std", 400, 40);
  const std::string wire = wiredPair("brown");
  sim().selectWire(wire);
  // Set by hand, since the wire is selected here without the tap that would anchor the bubble. The
  // armed type and the ghost below are also set directly, with no pointer involved.
  state().wireBubbleAnchor().setValue(wireMiddle(wire));
  sim().nameFlashNotifier().setValue(QStringLiteral("Kitchen circuit"));
  state().pendingPlacement().setValue("pwr3ph");
  state().ghostPosition().setValue(Point{420, 260});
  flushEvents();
  // Passes as long as an image comes out. It is not compared with a stored picture, so judging the
  // look is left to the reader.
  EXPECT_FALSE(grabToPng(window, "simulator_desktop_1280x720").isEmpty());
}

}  // namespace
}  // namespace korvane
