#include "workspace/sim_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <array>
#include <memory>

#include "canvas/circuit_canvas.h"
#include "canvas/viewport.h"
#include "interaction/viewport_controller.h"
#include "state/sim_controller_fixture.h"
#include "support/canvas/canvas_probe.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/keyboard_tap.h"
#include "workspace/canvas_backdrop.h"
#include "workspace/sim_row.h"
#include "workspace/sim_rows.h"
#include "workspace/simulator_page_fixture.h"
#include "workspace/terminal_tooltip.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// A panel in a window over a controller on fake timers. Its body is a column of rows whose
// first value counts the scenes shown in it, so a test sees every update; `makes` counts the
// bodies made.
class SimPanelTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    resetSimSessionForTests();
    SimControllerOptions options;
    options.driver = std::make_unique<RecordingDriver>();
    options.clock = &clock;
    options.timers = &timers;
    sim = std::make_unique<SimController>(nullptr, std::move(options));
    window = new QWidget;
    window->resize(400, 400);
    window->show();
  }
  void TearDown() override {
    delete window;
    sim.reset();
    timers.runOut();  // the closed controller's detached steps end
    resetSimSessionForTests();
    WidgetTest::TearDown();
  }

  SimPanel* makePanel() {
    auto make = [this](const Scene&) -> QWidget* {
      ++makes;
      ++shows;
      auto* column = new QWidget;
      auto* layout = new QVBoxLayout(column);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(0);
      layout->addWidget(new SimRow("Scenes", QString::number(shows), SimRowV::ok));
      layout->addWidget(new SimRow("Dead wires", "1", SimRowV::warn));
      layout->addWidget(new SimRow("Motor starter of the borehole pump", "12.5A", SimRowV::err));
      return column;
    };
    auto show = [this](QWidget* column, const Scene&) {
      ++shows;
      column->findChild<SimRow*>()->setValue(QString::number(shows), SimRowV::ok);
    };
    panel = new SimPanel(*sim, SimRowsView(make, show), window);
    panel->move(170, 10);
    return panel;
  }
  QString firstValue() const {
    return panel->rows() ? panel->rows()->findChild<SimRow*>()->value() : QString();
  }
  // Sets a paused animation to `ms` (the end finishes it).
  static void at(QVariantAnimation* animation, int ms) {
    animation->pause();
    animation->setCurrentTime(ms);
  }

  FakeClock clock;
  FakeTimerSource timers{&clock};
  std::unique_ptr<SimController> sim;
  QWidget* window = nullptr;
  SimPanel* panel = nullptr;
  int makes = 0;
  int shows = 0;
};

TEST_F(SimPanelTest, RunFadesAndSlidesInAndStopFadesOutThenTakesNoClicks) {
  makePanel();
  EXPECT_FALSE(panel->collapsed());
  EXPECT_FALSE(panel->shown());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(panel->width(), 220);

  anim::setDurationFactor(1);
  sim->run();
  ASSERT_NE(panel->animation(), nullptr);
  EXPECT_EQ(panel->animation()->duration(), 200);
  EXPECT_TRUE(panel->isVisible());
  at(panel->animation(), 100);
  const double half = anim::kEaseOut.valueAt(0.5);
  EXPECT_DOUBLE_EQ(panel->opacity(), half);
  EXPECT_DOUBLE_EQ(panel->slideOffset(), -0.06 * panel->height() * (1 - half));
  EXPECT_LT(panel->slideOffset(), 0);
  at(panel->animation(), 200);
  EXPECT_EQ(panel->opacity(), 1);
  EXPECT_EQ(panel->slideOffset(), 0);
  EXPECT_EQ(firstValue(), "1");

  sim->stop();
  ASSERT_NE(panel->animation(), nullptr);
  at(panel->animation(), 100);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_DOUBLE_EQ(panel->opacity(), half);
  EXPECT_EQ(firstValue(), "1");  // the last running rows while it fades
  at(panel->animation(), 200);
  flushEvents();
  EXPECT_FALSE(panel->shown());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(window->childAt(panel->geometry().center()), nullptr);
}

TEST_F(SimPanelTest, APanelMadeWhileRunningShowsAtOnce) {
  sim->run();
  anim::setDurationFactor(1);
  makePanel();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->animation(), nullptr);
  EXPECT_EQ(panel->opacity(), 1);
  EXPECT_EQ(panel->bodyHeight(), panel->bodyTarget());
  EXPECT_GT(panel->bodyHeight(), 0);
  EXPECT_FALSE(grabToPng(window, "sim_panel_rows").isEmpty());
  sim->stop();
}

// Run arriving while the panel still fades out after a Stop: it comes back and stays.
TEST_F(SimPanelTest, StopThenRunWithinTheFadeOutLeavesThePanelShown) {
  makePanel();
  anim::setDurationFactor(1);
  sim->run();
  at(panel->animation(), 200);
  sim->stop();
  at(panel->animation(), 100);
  sim->run();
  QVariantAnimation* back = panel->animation();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->duration(), 100);  // from half-way, at the full run's pace
  at(back, 100);
  flushEvents();
  EXPECT_TRUE(panel->shown());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->opacity(), 1);
  timers.advance(1000);
  flushEvents();
  EXPECT_TRUE(panel->isVisible());
  sim->stop();
}

TEST_F(SimPanelTest, TheCanvasKeepsOnlyTheCornersOutsideTheOutlineAndNoPartReachesThem) {
  // With every frame the canvas repaints what the panel does not cover whole: the corners outside
  // its rounded outline. A part of the panel reaching there (the rows' scroll bar) would be
  // painted again with every frame.
  anim::setDurationFactor(0);
  makePanel();
  sim->run();
  for (const double zoom : {1.0, 1.25}) {
    UiScale::setFactor(window, zoom);
    const std::optional<QRegion> solid = panel->solidRegion();
    ASSERT_TRUE(solid) << zoom;
    const QRect all = panel->rect();
    const int r = static_cast<int>(std::ceil(SimPanel::kRadius * zoom));
    for (const QPoint corner :
         {all.topLeft(), all.topRight(), all.bottomLeft(), all.bottomRight()}) {
      EXPECT_FALSE(solid->contains(corner)) << zoom;
    }
    for (const QPoint inside : {QPoint(all.center().x(), 0), QPoint(0, all.center().y()),
                                QPoint(r, r), QPoint(all.right() - r, all.bottom() - r)}) {
      EXPECT_TRUE(solid->contains(inside)) << zoom;
    }
    long uncovered = 0;
    for (const QRect& part : QRegion(all) - *solid) uncovered += long(part.width()) * part.height();
    EXPECT_LT(uncovered, 4L * r * r) << zoom;  // less than the corners' squares
    for (QWidget* part : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (part->isHidden()) continue;
      const QRegion reach =
          part->mask().isEmpty() ? QRegion(part->geometry()) : part->mask().translated(part->pos());
      EXPECT_TRUE((reach - *solid).isEmpty()) << part->metaObject()->className() << " at " << zoom;
    }
  }
  sim->stop();
}

TEST_F(SimPanelTest, TheTitleBarFoldsAndUnfoldsTheRows) {
  makePanel();
  sim->run();
  const int title = panel->titleBar()->height();
  EXPECT_EQ(title, 44);
  const double rowsHeight = panel->bodyHeight();
  ASSERT_GT(rowsHeight, 0);
  EXPECT_EQ(panel->height(), title + int(rowsHeight) + 1);

  anim::setDurationFactor(1);
  tap(panel->titleBar());
  EXPECT_TRUE(panel->collapsed());
  EXPECT_EQ(panel->bodyTarget(), 0);
  ASSERT_NE(panel->bodyAnimation(), nullptr);
  EXPECT_EQ(panel->bodyAnimation()->duration(), 200);
  at(panel->bodyAnimation(), 100);
  EXPECT_DOUBLE_EQ(panel->bodyHeight(), rowsHeight * (1 - anim::kEaseOut.valueAt(0.5)));
  at(panel->bodyAnimation(), 200);
  EXPECT_EQ(panel->height(), title);

  // Collapsed survives Stop and Run; unfolding brings back the current figures.
  anim::setDurationFactor(0);
  sim->stop();
  sim->run();
  EXPECT_TRUE(panel->collapsed());
  EXPECT_EQ(panel->height(), title);
  const int before = shows;
  timers.advance(300);
  EXPECT_EQ(shows, before);  // folded rows are not updated at the ticks
  tap(panel->titleBar());
  EXPECT_FALSE(panel->collapsed());
  EXPECT_GT(shows, before);
  EXPECT_EQ(firstValue(), QString::number(shows));
  EXPECT_EQ(makes, 1);
  EXPECT_EQ(panel->bodyHeight(), rowsHeight);
  sim->stop();
}

TEST_F(SimPanelTest, RowsFollowEveryTickWithoutANewEntrance) {
  makePanel();
  sim->run();
  anim::setDurationFactor(1);
  const QString first = firstValue();
  timers.advance(100);
  EXPECT_NE(firstValue(), first);
  const QString second = firstValue();
  timers.advance(100);
  EXPECT_NE(firstValue(), second);
  EXPECT_EQ(panel->animation(), nullptr);
  EXPECT_EQ(panel->opacity(), 1);
  EXPECT_EQ(panel->bodyAnimation(), nullptr);  // same height, nothing to move
  EXPECT_EQ(makes, 1);                         // updated in place
  sim->stop();
}

// ---- rows -----------------------------------------------------------------------------------

// Whether some pixel of `area` lies within a small distance of `rgb`.
bool hasColor(const QImage& image, const QRect& area, QRgb rgb) {
  const QColor want = QColor::fromRgb(rgb);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
              std::abs(c.blue() - want.blue()) <
          24) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(SimPanelTest, ARowDrawsItsValueInTheColourOfItsSeverity) {
  struct Case {
    SimRowV severity;
    QRgb color;
  };
  const std::array<Case, 3> cases{
      {{SimRowV::ok, 0xFF22C55E}, {SimRowV::warn, 0xFFF59E0B}, {SimRowV::err, 0xFFEF4444}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.severity));
    QWidget ground;
    ground.setAutoFillBackground(true);
    QPalette pal = ground.palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(0xFF0F172A));
    ground.setPalette(pal);
    auto* row = new SimRow("Live wires", "888", c.severity, &ground);
    row->resize(220, row->sizeHint().height());
    ground.resize(row->size());
    const QImage image = ground.grab().toImage();
    const QRect valueSide(150, 0, 70, image.height() - 1);
    const QRect labelSide(0, 0, 100, image.height() - 1);
    EXPECT_TRUE(hasColor(image, valueSide, c.color));
    for (const Case& other : cases) {
      if (other.color != c.color) {
        EXPECT_FALSE(hasColor(image, valueSide, other.color));
      }
    }
    EXPECT_TRUE(hasColor(image, labelSide, SimRow::kLabelColor));
    EXPECT_FALSE(hasColor(image, labelSide, c.color));
  }
}

TEST_F(SimPanelTest, ARowLightsUpUnderThePointerOverAHundredAndFiftyMilliseconds) {
  SimRow row("Live wires", "3", SimRowV::ok, window);
  row.show();
  row.grab();  // painted once: from now on the pointer moves over it
  anim::setDurationFactor(1);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(&row, &enter);
  EXPECT_TRUE(row.hovered());
  auto* fade = row.findChild<QVariantAnimation*>();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->duration(), 150);
  at(fade, 75);
  EXPECT_DOUBLE_EQ(row.hoverAmount(), 0.5);
  at(fade, 150);
  EXPECT_EQ(row.hoverAmount(), 1);

  // A row built under a resting pointer lights up at once.
  SimRow fresh("Live wires", "4", SimRowV::ok, window);
  QApplication::sendEvent(&fresh, &enter);
  EXPECT_EQ(fresh.hoverAmount(), 1);
}

// ---- on the page ----------------------------------------------------------------------------

class LivePanelPageTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
  }
  // The page in a window of that size beside the shell's rail, at that zoom, with sixteen bulbs
  // each drawing its own current once it runs; the canvas's clock stands still.
  CanvasStack& openWithSixteenLoads(QSize size, double zoom) {
    UiScale::setFactor(window, zoom);
    window->resize(size.width() - qRound(64 * zoom), size.height());
    open();
    nextFrame();
    CanvasStack& stack = *page->canvasStack();
    stack.canvas()->freezeClock(0);
    driver->answer = {};
    for (int i = 0; i < 16; ++i) {
      const std::string id = sim().placeComponent("bulb", 40 + 70 * (i % 8), 200 + 90 * (i / 8));
      driver->answer.compPower.set(id, CompPower{.kw = 0.1, .amps = 0.25 + i});
    }
    return stack;
  }
  // Runs the circuit until the panel shows its rows: those rows, or none when the panel or its
  // rows do not show.
  SimRows* runToRows(CanvasStack& stack) {
    sim().run();
    timers.advance(300);
    flushEvents();
    SimPanel* panel = stack.simPanel();
    return panel->isVisible() ? qobject_cast<SimRows*>(panel->rows()) : nullptr;
  }
  // Stops the run, lets the panel fade out and closes the page.
  void stopAndClose() {
    sim().stop();
    timers.advance(300);
    closePage();
  }
};

// The running page with the panel open at the top right of the canvas and a terminal of a
// contactor labelled, as a picture to look at.
TEST_F(LivePanelPageTest, TheRunningPageShowsThePanelAndATerminalLabel) {
  open();
  nextFrame();
  CanvasStack& stack = *page->canvasStack();
  stack.canvas()->freezeClock(0);
  sim().placeComponent("pwr1ph", 80, 60);
  sim().placeComponent("cont_std", 260, 100);
  sim().placeComponent("pb_grn", 520, 40);
  sim().run();
  SimPanel* panel = stack.simPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(panel->collapsed());
  const double ui = UiScale::of(&stack);
  EXPECT_EQ(panel->width(), qRound(220 * ui));
  const QPoint topRight = panel->mapTo(&stack, QPoint(panel->width(), 0));
  EXPECT_EQ(stack.width() - topRight.x(), qRound(10 * ui));
  EXPECT_EQ(topRight.y(), qRound(10 * ui));

  const std::string contactor = sim().circuit().components()[1].id;
  page->state().hover().set(WireEnd{contactor, "A1"});
  timers.advance(500);
  TerminalTooltip* tip = stack.terminalTooltip();
  ASSERT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->text(), "Terminal A1");
  EXPECT_TRUE(tip->testAttribute(Qt::WA_TransparentForMouseEvents));

  // The blurred backdrop is made once per scene, not at every repaint.
  flushEvents();
  window->grab();
  const int renders = panel->backdrop().renders();
  const int composes = panel->frameComposes();
  EXPECT_GT(renders, 0);
  window->grab();
  EXPECT_EQ(panel->backdrop().renders(), renders);
  // So is the rounded frame over it.
  EXPECT_EQ(panel->frameComposes(), composes);
  EXPECT_FALSE(grabToPng(window, "sim_panel_running").isEmpty());

  // A new scene that changes nothing under the panel keeps the picture; a change there makes it
  // again.
  const std::string supply = sim().circuit().components()[0].id;
  sim().setProp(supply, "voltage", "230V");
  window->grab();
  EXPECT_EQ(panel->backdrop().renders(), renders);
  const QPointF world = stack.canvas()->widgetToWorld(
      stack.canvas()->mapFromGlobal(panel->mapToGlobal(panel->rect().center())));
  sim().placeComponent("bulb", world.x(), world.y());
  window->grab();
  EXPECT_EQ(panel->backdrop().renders(), renders + 1);
  EXPECT_EQ(panel->frameComposes(), composes + 1);
  sim().stop();
}

// A running circuit with more loads than the panel shows at once, on the page beside the
// shell's rail in the windows and at the zooms a user has: the panel's figures never stand under
// the zoom column, which keeps its corner as the rows change with the ticks; what the panel has
// no room for scrolls into view within it.
TEST_F(LivePanelPageTest, TheZoomColumnNeverStandsOverThePanelsFigures) {
  struct Case {
    QSize window;
    double zoom;
  };
  const Case cases[] = {{{956, 748}, 1.0},   {{956, 748}, 1.15},  {{956, 748}, 1.25},
                        {{1280, 748}, 1.0},  {{1280, 748}, 1.25}, {{1920, 1080}, 1.0},
                        {{1920, 1080}, 1.25}};
  for (const Case& c : cases) {
    const QString name = QString("live_panel_%1x%2_zoom_%3")
                             .arg(c.window.width())
                             .arg(c.window.height())
                             .arg(qRound(c.zoom * 100));
    SCOPED_TRACE(name.toStdString());
    CanvasStack& stack = openWithSixteenLoads(c.window, c.zoom);
    const QWidget* zoom = findByKey(&stack, "zoom_ctrl");
    const auto inStack = [&stack](const QWidget* w) {
      return QRect(w->mapTo(&stack, QPoint(0, 0)), w->size());
    };
    const QRect column = inStack(zoom);

    SimRows* rows = runToRows(stack);
    ASSERT_NE(rows, nullptr);
    SimPanel* panel = stack.simPanel();
    const QList<SimRow*> loads = rows->findChildren<SimRow*>();
    ASSERT_EQ(loads.size(), 18);  // live and dead wires, then the sixteen loads
    for (const bool withFaults : {false, true}) {
      SCOPED_TRACE(withFaults ? "with faults" : "loads only");
      EXPECT_EQ(inStack(zoom), column);
      EXPECT_FALSE(inStack(panel).intersects(column));
      // Several rows show at once, and the last scrolls into view, whole.
      EXPECT_GE(rows->height(), 5 * loads.first()->height());
      rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
      flushEvents();
      const SimRow* last = loads.last();
      EXPECT_EQ(last->visibleRegion(), QRegion(last->rect()));
      EXPECT_FALSE(inStack(last).intersects(column));
      rows->verticalScrollBar()->setValue(0);
      if (!withFaults) {
        EXPECT_FALSE(grabToPng(window, name).isEmpty());
        // A tick that adds rows changes nothing of where the two stand.
        driver->answer.faults = {SimFault{"c1", "Overload on the lighting circuit", "err"},
                                 SimFault{"c2", "Motor stalled", "warn"}};
        timers.advance(100);
        flushEvents();
      }
    }
    // Where the canvas is tall enough the panel keeps its full 320 of rows.
    if (c.window.height() == 1080) {
      EXPECT_EQ(rows->height(), qRound(320 * UiScale::of(panel)));
    }
    stopAndClose();
  }
  UiScale::setFactor(window, 1);
}

// In the smallest window at the largest zoom the panel shows a few of many rows. Tab from its
// title reaches them, with the ring; from there Up and Down move them by a row, PageUp and
// PageDown by what the panel shows, Home and End to either end, all within the panel, as the
// wheel scrolls them; End shows the last row whole. Keys past an end move nothing, the canvas
// beneath included. A click on the rows takes no focus.
TEST_F(LivePanelPageTest, TheKeyboardScrollsTheRowsFromTheirTabStop) {
  CanvasStack& stack = openWithSixteenLoads({956, 748}, 1.25);
  SimRows* rows = runToRows(stack);
  ASSERT_NE(rows, nullptr);
  SimPanel* panel = stack.simPanel();
  QScrollBar* scroll = rows->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  const QList<SimRow*> all = rows->findChildren<SimRow*>();
  ASSERT_EQ(all.size(), 18);
  const int rowHeight = all.last()->height();
  const int view = rows->viewport()->height();
  const QSize panelSize = panel->size();
  const ViewportState canvasView = page->state().viewport().state();
  const auto whole = [](const QWidget* w) { return w->visibleRegion() == QRegion(w->rect()); };

  // The pointer gives the rows no focus.
  tap(all.first());
  EXPECT_NE(QApplication::focusWidget(), rows);

  panel->titleBar()->setFocus(Qt::TabFocusReason);
  pressKey(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), rows);
  ASSERT_TRUE(KeyboardTap::of(rows));
  EXPECT_TRUE(KeyboardTap::of(rows)->ringShown());

  struct Step {
    Qt::Key key;
    int least;  // the least and the most it moves (negative: up)
    int most;
  };
  const Step steps[] = {
      {Qt::Key_Up, 0, 0},
      {Qt::Key_Down, 1, rowHeight},
      {Qt::Key_Down, 1, rowHeight},
      {Qt::Key_Up, -rowHeight, -1},
      {Qt::Key_PageDown, view - rowHeight, view},
      {Qt::Key_PageUp, -view, -(view - rowHeight)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    const int before = scroll->value();
    pressKey(step.key);
    flushEvents();
    const int moved = scroll->value() - before;
    EXPECT_GE(moved, std::max(step.least, -before));
    EXPECT_LE(moved, step.most);
    EXPECT_EQ(QApplication::focusWidget(), rows);
  }
  pressKey(Qt::Key_End);
  flushEvents();
  EXPECT_EQ(scroll->value(), scroll->maximum());
  EXPECT_TRUE(whole(all.last()));
  EXPECT_TRUE(KeyboardTap::of(rows)->ringShown());
  EXPECT_FALSE(grabToPng(window, "live_panel_rows_end_by_keyboard_956x748_zoom_125").isEmpty());
  for (const Qt::Key past : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End}) {
    pressKey(past);
    EXPECT_EQ(scroll->value(), scroll->maximum());
  }
  // The wheel reaches the same end, and the keys bring the rows back from it.
  scroll->setValue(0);
  for (int i = 0; i < 40; ++i)
    wheelOn(rows->viewport(), rows->viewport()->rect().center(), {0, -120});
  EXPECT_EQ(scroll->value(), scroll->maximum());
  pressKey(Qt::Key_Home);
  EXPECT_EQ(scroll->value(), 0);
  EXPECT_TRUE(whole(all.first()));
  for (const Qt::Key past : {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home}) {
    pressKey(past);
    EXPECT_EQ(scroll->value(), 0);
  }
  // The panel kept its room, and the canvas never moved.
  EXPECT_EQ(panel->size(), panelSize);
  const ViewportState after = page->state().viewport().state();
  EXPECT_EQ(after.offsetX, canvasView.offsetX);
  EXPECT_EQ(after.offsetY, canvasView.offsetY);
  EXPECT_EQ(after.scale, canvasView.scale);

  stopAndClose();
  UiScale::setFactor(window, 1);
}

// A pan of the running page moves what lies under the panel: its backdrop is cut from the
// canvas's kept pictures, not painted from the circuit again, and under the panel's fill it looks
// as the backdrop painted from the circuit does.
TEST_F(LivePanelPageTest, APanTakesTheBackdropFromTheCanvasPicturesAndPaintsNothingAgain) {
  open();
  nextFrame();
  CanvasStack& stack = *page->canvasStack();
  stack.canvas()->freezeClock(0);
  SimPanel* panel = stack.simPanel();
  ASSERT_NE(panel, nullptr);
  // Components across the top of the canvas, under where the panel stands.
  const QPointF right = stack.canvas()->widgetToWorld(
      stack.canvas()->mapFromGlobal(panel->mapToGlobal(panel->rect().center())));
  for (int i = 0; i < 8; ++i) {
    sim().placeComponent(i % 2 ? "bulb" : "cont_std", right.x() - 300 + 60 * i, right.y() - 60);
  }
  sim().run();
  flushEvents();
  window->grab();
  const CanvasBackdrop& backdrop = panel->backdrop();
  // Cuts the canvas drew from the circuit rather than from its kept pictures.
  const CircuitCanvas& canvas = *stack.canvas();
  const int painted = CanvasProbe::cutsDrawn(canvas);
  const int renders = backdrop.renders();
  ASSERT_TRUE(CanvasProbe::stillView(canvas));

  ViewportController& viewport = page->state().viewportController();
  for (int i = 0; i < 5; ++i) {
    viewport.panBy(12, -4);
    window->grab();
  }
  EXPECT_EQ(CanvasProbe::cutsDrawn(canvas), painted);
  EXPECT_EQ(backdrop.renders(), renders + 5);

  // The same view painted from the circuit, by a backdrop that never saw the canvas's pictures
  // of it (asked before the canvas paints the view).
  viewport.panBy(12, -4);
  CanvasBackdrop fresh(6);
  fresh.setCanvas(stack.canvas());
  const QImage fromCircuit = *fresh.picture(panel, panel->rect());
  ASSERT_EQ(CanvasProbe::cutsDrawn(canvas), painted + 1);
  window->grab();
  const QImage& kept = panel->backdrop().lastPicture();
  EXPECT_EQ(CanvasProbe::cutsDrawn(canvas), painted + 1);
  ASSERT_EQ(kept.size(), fromCircuit.size());
  // Under the panel's fill (0xEB0F172A) the two differ by a level or two at most. Along the
  // panel's edges the picture from the circuit fades, as its blur finds nothing beyond them.
  auto underFill = [](int backdrop, int fill) {
    return std::lround((fill * 0xEB + backdrop * (255 - 0xEB)) / 255.0);
  };
  long worst = 0;
  const QRect inner = kept.rect().adjusted(24, 24, -24, -24);
  for (int y = inner.top(); y <= inner.bottom(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(kept.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(fromCircuit.constScanLine(y));
    for (int x = inner.left(); x <= inner.right(); ++x) {
      for (const int shift : {16, 8, 0}) {
        const int fill = (0x0F172A >> shift) & 0xFF;
        worst = std::max(worst, std::abs(underFill((a[x] >> shift) & 0xFF, fill) -
                                         underFill((b[x] >> shift) & 0xFF, fill)));
      }
    }
  }
  EXPECT_LE(worst, 3);
  sim().stop();
}

}  // namespace
}  // namespace korvane
