// The whole application over test doubles, as ShellAppOptions assembles it: the simulator page
// solves with the test's driver on the test's clock and timers, the window close asks about an
// edited circuit, and the update check that the simulator's Open leads to asks the test's
// checker and hands the download link to the test's launcher.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "app/project_store_selection.h"
#include "app/shell_app.h"
#include "core/off_thread.h"
#include "data/catalog/catalog.h"
#include "data/project_serializer.h"
#include "data/storage/local_save_storage.h"
#include "engine/tick_orchestrator.h"
#include "guest_shell_fixture.h"
#include "screens/settings/settings_screen.h"
#include "state/pending_placement.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/fake_clock.h"
#include "support/qt/fake_app_version_reader.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/fake_url_launcher.h"
#include "support/qt/run_sync.h"
#include "support/save_text.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/widget_testing.h"
#include "support/ui/window_sizes.h"
#include "ui/kit/app_lifecycle.h"
#include "ui/navigation/router.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/keyboard_tap.h"
#include "workspace/canvas_stack.h"
#include "workspace/dialogs/modal_kit.h"
#include "workspace/simulator_canvas_body.h"
#include "workspace/tb_btn.h"
#include "workspace/toolbar.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using testing::runSync;

// Records the time step and the clock of every solve it is asked for.
struct Solve {
  double dt;
  const Clock* clock;
};
class RecordingDriver final : public SolveDriver {
 public:
  explicit RecordingDriver(std::vector<Solve>& solves) : solves_(solves) {}
  TickResult solve(const Snapshot&, const Clock& clock, TransientStore&, double dt) override {
    solves_.push_back({dt, &clock});
    return TickResult{SolveResult(SolveResultFields{})};
  }

 private:
  std::vector<Solve>& solves_;
};

// The smallest window under every zoom the settings offer; the default one and 1920 x 1080,
// each also at 125 %.
std::vector<testing::WindowSize> toolbarSizes() {
  std::vector<testing::WindowSize> sizes;
  for (const double zoom : kZoomSteps) sizes.push_back({{956, 748}, zoom});
  for (const QSize window : {QSize(1280, 748), QSize(1920, 1080)}) {
    sizes.push_back({window, 1.0});
    sizes.push_back({window, 1.25});
  }
  return sizes;
}

// A guest on a local store in a temporary folder; every other service is the test's.
class WholeAppTest : public testing::GuestSessionTest<> {
 protected:
  void SetUp() override {
    // Folder scans (the Open list, the projects page) run in place: a tap's flush of events then
    // sees their result however busy the machine is.
    offThreadWorkInPlaceForTests() = true;
    GuestSessionTest::SetUp();
    if (HasFatalFailure()) return;
    reader.version = {"1.4.0", "12"};
    app = std::make_unique<ShellApp>(
        ShellAppOptions{.prefsStore = &prefs,
                        .stores = &stores,
                        .auth = &auth,
                        .lifecycle = &lifecycle,
                        .timers = &timers,
                        .clock = &clock,
                        .solveDriver = [this] { return std::make_unique<RecordingDriver>(solves); },
                        .version = &reader,
                        .updateChecker = [this](QString current) -> QCoro::Task<UpdateResult> {
                          askedFor << current;
                          co_return verdict;
                        },
                        .launcher = &launcher});
    app->resize(1280, 800);
    app->show();
    flushEvents();
    // The page is built a frame after the window's blank frame.
    timers.advance(TimerSource::kFrameIntervalMs);
    flushEvents();
    ASSERT_TRUE(app->isLoaded());
    timers.advance(0);
    flushEvents();
  }

  void TearDown() override {
    for (ModalRoute* route : app->overlays()->modals()) route->pop();
    app.reset();
    flushEvents();
    timers.runOut();  // the closed shell's detached steps end
    flushEvents();
    GuestSessionTest::TearDown();
    offThreadWorkInPlaceForTests() = false;
  }

  // The new-circuit simulator page, past its first frame.
  SimulatorCanvasBody& openSimulator() {
    app->router()->go("/simulator");
    flushEvents();
    timers.advance(0);
    flushEvents();
    auto* body = dynamic_cast<SimulatorCanvasBody*>(
        findByKey(app->router()->currentPage(), "simulator_body"));
    EXPECT_NE(body, nullptr);
    return *body;
  }
  SimController& sim(SimulatorCanvasBody& page) { return page.state().controller(); }

  // A bulb armed in the library and placed by a tap in the middle of the canvas.
  void placeBulb(SimulatorCanvasBody& page) {
    page.state().pendingPlacement().setValue("bulb");
    flushEvents();
    CanvasStack* area = page.canvasStack();
    testing::tapAt(app.get(), area->mapTo(app.get(), area->rect().center()));
    flushEvents();
  }

  void press(QWidget* root, const char* key) {
    QWidget* button = findByKey(root, key);
    ASSERT_TRUE(button) << key;
    testing::tap(button);
    flushEvents();
  }
  void tapButton(QWidget* root, const QString& label) {
    for (MBtn* button : root->findChildren<MBtn*>()) {
      if (button->text() != label) continue;
      testing::tap(button);
      flushEvents();
      return;
    }
    ADD_FAILURE() << "no button " << label.toStdString();
  }
  QWidget* card(const char* key) { return findByKey(app.get(), key); }
  QString text(QWidget* root, const char* key) {
    auto* label = findByKey<QLabel>(root, key);
    return label ? label->text() : QString();
  }

  testing::FakeKeyValueStore prefs;
  testing::FakeClock clock;
  testing::FakeTimerSource timers{&clock};
  AppLifecycle lifecycle;
  DeviceProjectStores stores{{.local = LocalStoreOptions{.root = dir.path()}}};
  std::vector<Solve> solves;
  testing::FakeAppVersionReader reader;
  QStringList askedFor;
  UpdateResult verdict = UpdateUpToDate{};
  testing::FakeUrlLauncher launcher;
  std::unique_ptr<ShellApp> app;
};

TEST_F(WholeAppTest, TheSimulatorRunsOnTheGivenDriverClockAndTimers) {
  SimulatorCanvasBody& page = openSimulator();
  placeBulb(page);
  ASSERT_EQ(sim(page).circuit().components().size(), 1u);

  solves.clear();
  press(&page, "btn_run");
  ASSERT_TRUE(sim(page).running());
  ASSERT_EQ(solves.size(), 1u) << "the run starts with a solve of no time";
  timers.advance(3 * SimController::kTickIntervalMs);
  flushEvents();
  ASSERT_EQ(solves.size(), 4u) << "then one solve per tick of the test's timers";
  for (const Solve& solve : solves) EXPECT_EQ(solve.clock, &clock);
  EXPECT_DOUBLE_EQ(solves.back().dt, SimController::kTickIntervalMs / 1000.0);
  press(&page, "btn_stop");
  EXPECT_FALSE(sim(page).running());
  timers.advance(SimController::kTickIntervalMs);
  EXPECT_EQ(solves.size(), 4u);
}

TEST_F(WholeAppTest, ClosingTheWindowOverAnEditedCircuitAsksCancelKeepsItDiscardCloses) {
  SimulatorCanvasBody& page = openSimulator();
  placeBulb(page);
  ASSERT_EQ(sim(page).circuit().components().size(), 1u);
  ASSERT_TRUE(simIsDirty().value());

  app->close();
  flushEvents();
  QWidget* question = card("unsaved_changes_dialog");
  ASSERT_TRUE(question);
  EXPECT_TRUE(app->isVisible());
  testing::grabToPng(app.get(), "whole_app_close_question");
  press(question, "unsaved_cancel");
  EXPECT_FALSE(card("unsaved_changes_dialog"));
  EXPECT_TRUE(app->isVisible());
  EXPECT_EQ(app->router()->location(), "/simulator");
  EXPECT_EQ(sim(page).circuit().components().size(), 1u) << "the circuit is kept as it was";
  EXPECT_TRUE(simIsDirty().value());

  app->close();
  flushEvents();
  question = card("unsaved_changes_dialog");
  ASSERT_TRUE(question) << "the question comes again on the next close";
  press(question, "unsaved_discard");
  EXPECT_FALSE(app->isVisible());
}

// At the smallest window under every zoom the settings offer, the default one and 1920 x 1080,
// and at those two under a UI zoom of 125 %, with a short and a 60-character name and unsaved
// changes: every toolbar button and the name's chip lie whole inside the visible toolbar, or a
// vertical wheel turn over the strip brings them there; the chip reads the name (cut at 200 wide)
// and its unsaved mark.
TEST_F(WholeAppTest, EveryToolbarButtonCanBeReachedAtEveryWindowSize) {
  SimulatorCanvasBody& page = openSimulator();
  const QString longName =
      QStringLiteral("Distribution board 3, ground floor, east wing, lighting 1-12");
  ASSERT_EQ(longName.size(), 60);
  for (const testing::WindowSize c : toolbarSizes()) {
    runSync(app->prefs()->setZoomLevel(c.zoom));
    for (const QString& name : {QStringLiteral("Latch lamp"), longName}) {
      SCOPED_TRACE(c.trace());
      SCOPED_TRACE(name.toStdString());
      app->resize(c.window);
      runSync(sim(page).saveProject(name));
      sim(page).placeComponent("bulb", 40, 40);
      flushEvents();
      QWidget* bar = findByKey(&page, "toolbar");
      ASSERT_TRUE(bar);
      ASSERT_EQ(app->width(), c.window.width());
      const QRect barInWindow(bar->mapTo(app.get(), QPoint(0, 0)), bar->size());
      ASSERT_TRUE(app->rect().contains(barInWindow));
      const auto wholeInView = [&](QWidget* w) {
        const QRect inBar(w->mapTo(bar, QPoint(0, 0)), w->size());
        return w->isVisible() && bar->rect().contains(inBar) &&
               w->visibleRegion() == QRegion(w->rect());
      };
      auto* chip = static_cast<ProjectNameChip*>(findByKey(bar, "project_name_chip"));
      const QString shown = chip->shownText();
      EXPECT_TRUE(shown == name + " *" ||
                  (shown.endsWith(QStringLiteral("… *")) && shown.startsWith("Distribution")))
          << shown.toStdString();

      auto* strip = static_cast<Toolbar*>(bar)->scrollingStrip();
      // Run shows first whenever the strip is at its start.
      strip->horizontalScrollBar()->setValue(0);
      flushEvents();
      EXPECT_TRUE(wholeInView(findByKey(bar, "btn_run")));
      for (const char* key : {"btn_run", "btn_stop", "btn_undo", "btn_del", "btn_clear",
                              "project_name_chip", "btn_save", "btn_save_as", "btn_open"}) {
        QWidget* button = findByKey(bar, key);
        ASSERT_TRUE(button) << key;
        strip->horizontalScrollBar()->setValue(0);
        flushEvents();
        for (int turns = 0; turns < 40 && !wholeInView(button); ++turns) {
          // A notch down of an ordinary mouse, over the strip's middle.
          const QPoint at = strip->mapTo(app.get(), strip->rect().center());
          ASSERT_TRUE(app->childAt(at));
          testing::wheelAt(app.get(), at, QPoint(0, -120));
          flushEvents();
        }
        EXPECT_TRUE(wholeInView(button))
            << key << " strip " << strip->viewport()->width() << " at "
            << strip->horizontalScrollBar()->value() << "/"
            << strip->horizontalScrollBar()->maximum() << " button "
            << button->mapTo(strip->widget(), QPoint(0, 0)).x() << "+" << button->width();
      }
      // A cue marks each end beyond which more lies.
      QScrollBar* scroll = strip->horizontalScrollBar();
      QWidget* cueEnd = strip->findChild<QWidget*>("strip_cue_end");
      QWidget* cueStart = strip->findChild<QWidget*>("strip_cue_start");
      ASSERT_TRUE(cueEnd && cueStart);
      EXPECT_EQ(cueEnd->isVisible(), scroll->value() < scroll->maximum());
      EXPECT_EQ(cueStart->isVisible(), scroll->value() > 0);
      strip->horizontalScrollBar()->setValue(0);
      if (c.window.width() == 1280 && c.zoom == 1.0 && name == "Latch lamp") {
        testing::grabToPng(app.get(), "whole_app_toolbar_1280");
      }
    }
  }
  testing::grabToPng(app.get(), "whole_app_toolbar_1280_long_name_zoom_125");
  runSync(app->prefs()->setZoomLevel(1.0));
}

// At the same sizes: the strip keeps room for its widest button between its cues, which never
// overlap and move it; short of room, Save, Save As... and Open show their glyphs alone (their
// texts as tooltips), and only then; and Tab from the back arrow shows Run whole with its ring.
TEST_F(WholeAppTest, TheToolbarStripKeepsRoomForItsWidestButtonAtEveryZoom) {
  SimulatorCanvasBody& page = openSimulator();
  QApplication::setActiveWindow(app.get());
  runSync(sim(page).saveProject(
      QStringLiteral("Distribution board 3, ground floor, east wing, lighting 1-12")));
  for (const testing::WindowSize c : toolbarSizes()) {
    SCOPED_TRACE(c.trace());
    runSync(app->prefs()->setZoomLevel(c.zoom));
    app->resize(c.window);
    flushEvents();
    auto* bar = static_cast<Toolbar*>(findByKey(&page, "toolbar"));
    ASSERT_TRUE(bar);
    QScrollArea* strip = bar->scrollingStrip();
    int widest = 0;
    for (const TbBtn* button : strip->widget()->findChildren<TbBtn*>()) {
      widest = std::max(widest, button->width());
    }
    const int cues = 2 * strip->findChild<QWidget*>("strip_cue_start")->width();
    EXPECT_GE(strip->width() - cues, widest);

    // Labelled wherever the labels leave that room: always from 1280 up.
    const bool folded = bar->filesFolded();
    if (c.window.width() >= 1280) {
      EXPECT_FALSE(folded);
    }
    for (const char* key : {"btn_save", "btn_save_as", "btn_open"}) {
      auto* button = findByKey<TbBtn>(bar, key);
      EXPECT_EQ(button->isFolded(), folded) << key;
      EXPECT_EQ(button->toolTip(), folded ? button->text() : QString()) << key;
      EXPECT_EQ(button->width(), button->widthFor(folded)) << key;
      EXPECT_LT(button->widthFor(true), button->widthFor(false)) << key;
    }

    // The cues stand apart, and a click on the end one moves the strip.
    QScrollBar* scroll = strip->horizontalScrollBar();
    scroll->setValue(0);
    flushEvents();
    QWidget* cueStart = strip->findChild<QWidget*>("strip_cue_start");
    QWidget* cueEnd = strip->findChild<QWidget*>("strip_cue_end");
    ASSERT_TRUE(cueStart && cueEnd);
    const auto left = [bar](QWidget* w) { return w->mapTo(bar, QPoint(0, 0)).x(); };
    EXPECT_LE(left(cueStart) + cueStart->width(), left(cueEnd));
    if (scroll->maximum() > 0) {
      testing::tap(cueEnd);
      flushEvents();
      EXPECT_GT(scroll->value(), 0);
      EXPECT_TRUE(cueStart->isVisible());
      EXPECT_LE(left(cueStart) + cueStart->width(), left(cueEnd));
    }

    // Tab from the back arrow: Run, whole in view, with its ring.
    findByKey(bar, "sim_back")->setFocus(Qt::TabFocusReason);
    testing::pressKey(Qt::Key_Tab);
    QWidget* run = findByKey(bar, "btn_run");
    ASSERT_EQ(QApplication::focusWidget(), run);
    EXPECT_TRUE(KeyboardTap::of(run)->ringShown());
    const QRect inBar(run->mapTo(bar, QPoint(0, 0)), run->size());
    EXPECT_TRUE(bar->rect().contains(inBar));
    EXPECT_EQ(run->visibleRegion(), QRegion(run->rect()));
    if (c.window.width() == 956 && c.zoom == 1.25) {
      testing::grabToPng(app.get(), "whole_app_toolbar_956_zoom_125");
    }
    run->clearFocus();
  }
  runSync(app->prefs()->setZoomLevel(1.0));
}

// Run and Stop both show whole at rest, before and after Run, at every width from the smallest
// window up and at every zoom: where the file buttons' texts would push Stop past the strip's
// end, those buttons fold to their glyphs.
TEST_F(WholeAppTest, RunAndStopShowAtRestAtEveryWidthAndZoom) {
  SimulatorCanvasBody& page = openSimulator();
  for (const double zoom : kZoomSteps) {
    runSync(app->prefs()->setZoomLevel(zoom));
    for (const int width : {956, 1024, 1100, 1180, 1280, 1366, 1440, 1600, 1920}) {
      SCOPED_TRACE((testing::WindowSize{{width, 748}, zoom}.trace()));
      app->resize(width, 748);
      flushEvents();
      auto* bar = static_cast<Toolbar*>(findByKey(&page, "toolbar"));
      ASSERT_TRUE(bar);
      for (const bool running : {false, true}) {
        if (running) sim(page).run();
        flushEvents();
        EXPECT_EQ(bar->scrollingStrip()->horizontalScrollBar()->value(), 0);
        for (const char* key : {"btn_run", "btn_stop"}) {
          QWidget* button = findByKey(bar, key);
          EXPECT_EQ(button->visibleRegion(), QRegion(button->rect()))
              << key << (running ? " running" : " at rest") << ", files folded "
              << bar->filesFolded();
        }
      }
      sim(page).stop();
    }
  }
  runSync(app->prefs()->setZoomLevel(1.0));
}

// A project saved by a newer version: Open leads to the version gate and on to the update check.
TEST_F(WholeAppTest, OpenOfANewerProjectChecksForUpdatesWithTheGivenServices) {
  SimulatorCanvasBody& page = openSimulator();
  std::string document = ProjectSerializer::encode({createComponent("bulb", 10, 20)}, {}, "Future",
                                                   "p-future", std::chrono::microseconds(0));
  const std::string current = "\"schemaVersion\":1";
  ASSERT_NE(document.find(current), std::string::npos);
  document.replace(document.find(current), current.size(), "\"schemaVersion\":99");
  runSync(testing::saveText(*activeStorageNotifier().value(), QString::fromStdString(document)));
  verdict = UpdateAvailable{"2.0.0", "https://example.com/korvane-2.0.0.exe"};

  press(&page, "btn_open");
  QWidget* list = card("open_modal");
  ASSERT_TRUE(list);
  press(list, "proj_item");
  QWidget* gate = card("version_gate_modal");
  ASSERT_TRUE(gate);
  EXPECT_EQ(text(gate, "update_flow_title"), "Update Required");
  tapButton(gate, "Check for updates");

  EXPECT_EQ(askedFor, QStringList({"1.4.0"}));
  QWidget* outcome = card("update_flow_modal");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(text(outcome, "update_flow_title"), "Update available");
  EXPECT_EQ(text(outcome, "update_flow_message"),
            "Version 2.0.0 is available. You're on 1.4.0 (build 12).\n\nTip: update your other "
            "devices too to keep them in sync.");
  testing::grabToPng(app.get(), "whole_app_update_available");
  press(outcome, "update_flow_update");
  EXPECT_EQ(launcher.requested, QList<QUrl>({QUrl("https://example.com/korvane-2.0.0.exe")}));
  EXPECT_FALSE(card("update_flow_modal"));
  EXPECT_EQ(sim(page).projectName(), std::nullopt) << "the newer project was not opened";
}

}  // namespace
}  // namespace korvane
