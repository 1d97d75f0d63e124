/*
 * Tests the question about unsaved changes by opening it through a coroutine task, acting on it by
 * tap, key or resize, and reading the answer from that task. The fixture surrounds it with a
 * window and a two-page router, and ask() has to run before dialog() or button() can find
 * anything. The answer is an optional, so closing without a choice can be told apart from cancel.
 * Tests that ask repeatedly finish one question and flush events before the next.
 */
#include "workspace/dialogs/unsaved_changes_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/widget_testing.h"
#include "ui/navigation/router.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using testing::runSync;
using Result = std::optional<UnsavedChangesResult>;

QWidget* emptyPage(Router&, const RouteState& state) {
  auto* page = new QWidget;
  page->setObjectName(state.path);
  return page;
}

// The question in a window whose router holds two pages, so a system back that got through
// would show.
class UnsavedChangesDialogTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    RouterConfig config;
    config.routes = {{"/first", emptyPage}, {"/second", emptyPage}};
    config.initialLocation = "/first";
    // The router gets a plain pointer, so the timers must outlive it: they are declared before it
    // and TearDown() resets the router first.
    config.timers = &timers;
    router = std::make_unique<Router>(std::move(config));
    window.setPage(router->view());
    router->push("/second");
    window.resize(800, 600);
    window.show();
  }
  void TearDown() override {
    // The router goes while the window and timers still exist; then pending events are delivered,
    // and the leftover timer steps run before the base class tears down.
    router.reset();
    flushEvents();
    timers.runOut();  // the closed pages' detached steps end
    WidgetTest::TearDown();
  }

  // Starts the question and delivers pending events, so the dialog can be looked up as soon as
  // this returns. The task stays unfinished until the question closes; callers then move it into
  // runSync() for the answer.
  QCoro::Task<Result> ask() {
    auto task = showUnsavedChangesDialog(window.page());
    flushEvents();
    return task;
  }
  UnsavedChangesDialog* dialog() {
    return findByKey<UnsavedChangesDialog>(&window, "unsaved_changes_dialog");
  }
  QWidget* button(const char* key) { return findByKey(dialog(), key); }
  // The button's rectangle in window coordinates.
  QRect placeOf(const char* key) {
    QWidget* b = button(key);
    return QRect(b->mapTo(&window, QPoint(0, 0)), b->size());
  }

  testing::FakeTimerSource timers;
  AppWindow window;
  std::unique_ptr<Router> router;
};

TEST_F(UnsavedChangesDialogTest, AsksWithTitleAndMessageAndEachButtonGivesItsAnswer) {
  const std::vector<std::pair<const char*, UnsavedChangesResult>> cases = {
      {"unsaved_cancel", UnsavedChangesResult::cancel},
      {"unsaved_discard", UnsavedChangesResult::discard},
      {"unsaved_save", UnsavedChangesResult::save},
  };
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE(key);
    auto task = ask();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(findByKey<QLabel>(dialog(), "unsaved_title")->text(), "Unsaved changes");
    EXPECT_EQ(findByKey<QLabel>(dialog(), "unsaved_message")->text(),
              "Save changes to this circuit before leaving?");
    testing::tap(button(key));
    EXPECT_EQ(runSync(std::move(task)), Result(expected));
    flushEvents();
    EXPECT_FALSE(dialog());
  }
}

TEST_F(UnsavedChangesDialogTest, TapOutsideGivesNoAnswer) {
  auto task = ask();
  // The card leaves at least 20 logical pixels free at the sides, so x = 10 lies outside it. The
  // empty result expected next differs from cancel.
  testing::tapAt(&window, QPoint(10, 10));
  EXPECT_EQ(runSync(std::move(task)), Result());
}

TEST_F(UnsavedChangesDialogTest, SystemBackAnswersCancelAndPopsNothing) {
  for (auto back : {Qt::Key_Back, Qt::Key_Left}) {
    auto task = ask();
    testing::pressKey(back, back == Qt::Key_Left ? Qt::AltModifier : Qt::NoModifier, &window);
    EXPECT_EQ(runSync(std::move(task)), Result(UnsavedChangesResult::cancel));
    EXPECT_EQ(router->location(), "/second");
    flushEvents();
  }
  // With the question gone, system back pops again.
  testing::pressKey(Qt::Key_Back, Qt::NoModifier, &window);
  EXPECT_EQ(router->location(), "/first");
}

// The window's logical width decides: at 360 the buttons stand in a row at the right (Cancel,
// Discard, Save), below it they are stacked full width (Save, Discard, Cancel). The zoom counts.
TEST_F(UnsavedChangesDialogTest, ButtonsFormARowFrom360LogicalPixelsElseStack) {
  struct Case {
    int windowWidth;
    double zoom;
    bool stacked;
  };
  // 450 / 1.25 is exactly 360 and gives a row, while 448 / 1.25 is 358.4 and stacks, although both
  // windows exceed 360 real pixels.
  for (const Case c : {Case{360, 1.0, false}, Case{359, 1.0, true}, Case{450, 1.25, false},
                       Case{448, 1.25, true}, Case{800, 1.0, false}}) {
    SCOPED_TRACE(::testing::Message() << c.windowWidth << " at " << c.zoom);
    window.setZoom(c.zoom);
    window.resize(c.windowWidth, 600);
    auto task = ask();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->stacked(), c.stacked);
    const QRect cancel = placeOf("unsaved_cancel");
    const QRect discard = placeOf("unsaved_discard");
    const QRect save = placeOf("unsaved_save");
    // The expected card width is 320 in the 360 window, 400 in the 450 one at zoom 1.25 (450 -
    // 50), and 420 in the 800 one, where the card's own limit applies.
    const QRect card(dialog()->mapTo(&window, QPoint(0, 0)), dialog()->size());
    if (c.stacked) {
      // QRect's bottom() and right() name the last pixel inside, so the strict comparisons also
      // accept buttons that touch.
      EXPECT_LT(save.bottom(), discard.top());
      EXPECT_LT(discard.bottom(), cancel.top());
      EXPECT_EQ(save.width(), cancel.width());
      EXPECT_GT(save.width(), card.width() * 0.8);
    } else {
      EXPECT_LT(cancel.right(), discard.left());
      EXPECT_LT(discard.right(), save.left());
      EXPECT_EQ(save.top(), cancel.top());
      EXPECT_GT(save.right(), card.right() - 20 * c.zoom);
    }
    // The card keeps 20 logical pixels free at each side, up to its own 420.
    EXPECT_EQ(card.width(), std::min(int(420 * c.zoom), c.windowWidth - int(40 * c.zoom)));
    testing::tap(button("unsaved_cancel"));
    runSync(std::move(task));
    flushEvents();
  }
}

TEST_F(UnsavedChangesDialogTest, ResizingTheWindowRearrangesAnOpenQuestion) {
  auto task = ask();
  EXPECT_FALSE(dialog()->stacked());
  // The question stays open across both resizes, 340 being below the limit and 700 above it, and
  // the task started first still delivers the answer.
  window.resize(340, 600);
  flushEvents();
  EXPECT_TRUE(dialog()->stacked());
  EXPECT_LT(placeOf("unsaved_save").bottom(), placeOf("unsaved_cancel").top());
  window.resize(700, 600);
  flushEvents();
  EXPECT_FALSE(dialog()->stacked());
  testing::tap(button("unsaved_discard"));
  EXPECT_EQ(runSync(std::move(task)), Result(UnsavedChangesResult::discard));
}

TEST_F(UnsavedChangesDialogTest, PicturesInBothLayoutsAt100And125Percent) {
  for (double zoom : {1.0, 1.25}) {
    const QString suffix = zoom == 1.0 ? "100" : "125";
    window.setZoom(zoom);
    // Scaling the window with the zoom keeps its logical width at 720 or 340, so both zooms give
    // one row and one stacked picture (900 and 425 real pixels at 1.25). Layout and zoom in the
    // name keep the four pictures apart.
    for (int width : {int(720 * zoom), int(340 * zoom)}) {
      window.resize(width, int(420 * zoom));
      auto task = ask();
      const QString layout = dialog()->stacked() ? "stacked" : "row";
      EXPECT_FALSE(
          testing::grabToPng(&window, "unsaved_changes_" + layout + "_" + suffix).isEmpty());
      testing::tap(button("unsaved_cancel"));
      runSync(std::move(task));
      flushEvents();
    }
  }
}

}  // namespace
}  // namespace korvane
