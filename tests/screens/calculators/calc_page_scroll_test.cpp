// Where a calculator page stands in its scroll while the user works in it: typing a value that
// passes through an invalid state leaves the page still under the pointer, and opening
// "Equations & Method" by key or tap brings what opens into view, following its animation.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>
#include <string>

#include "calc_page_fixture.h"
#include "calculators/pages/motor_flc_page.h"
#include "calculators/pages/pf_correction_page.h"
#include "screens/calculators/widgets/calc_text.h"
#include "screens/calculators/widgets/method_panel.h"
#include "ui/kit/animation.h"

namespace korvane {
namespace {

using testing::flushEvents;

class CalcPageScroll : public testing::CalcPageTest<CalcScreen> {
 protected:
  void openAt(const char* id, QSize size, double zoom) {
    open(id);
    window->setZoom(zoom);
    window->resize(size);
    flushEvents();
  }
  QScrollBar* bar() const {
    return page->findChild<QScrollArea*>("calc_scroll")->verticalScrollBar();
  }
  int viewHeight() const {
    return page->findChild<QScrollArea*>("calc_scroll")->viewport()->height();
  }
  // Where `w` stands in the scrolling column, and on the screen.
  int contentTop(const QWidget* w) const {
    return w->mapTo(page->findChild<QScrollArea*>("calc_scroll")->widget(), QPoint(0, 0)).y();
  }
  QPoint onScreen(const QWidget* w) const { return w->mapTo(window.get(), QPoint(0, 0)); }
  // A page grows through a chain of layouts, each posted by the one below: all of them run, as
  // they do between two frames of an animation.
  static void settle() {
    for (int i = 0; i < 4; ++i) flushEvents();
  }
  bool showsMessage() const {
    return page->findChild<QWidget*>("calc_results")->findChild<MsgLine*>() != nullptr;
  }
};

// The user scrolled until the field stands near the top of the window, clicked it and types a
// value whose first keys the page refuses (a zero): the results give way to the message, yet the
// page keeps its height, so neither the scroll nor the next field moves.
TEST_F(CalcPageScroll, TypingThroughAnInvalidValueMovesNothing) {
  const struct {
    const char* page;
    const char* field;
    const char* typed;
    const char* next;
  } cases[] = {
      {"pf_correction", kPfB, "0.72", kPfTarget},
      {"pf_correction", kPfTarget, "0.97", kPfVoltage},
      {"motor_flc", kMotorEfficiency, "0.91", kMotorPowerFactor},
      {"motor_flc", kMotorRatedPower, "0.75", kMotorVoltage},
  };
  for (const auto& c : cases) {
    for (double zoom : {1.0, 1.15, 1.25}) {
      SCOPED_TRACE(std::string(c.page) + " " + c.field + " at " + std::to_string(zoom));
      openAt(c.page, {956, 748}, zoom);
      QLineEdit* typed = edit(c.field);
      QLineEdit* next = edit(c.next);
      ASSERT_TRUE(typed && next);
      bar()->setValue(contentTop(typed) - 40);
      flushEvents();
      typed->setFocus(Qt::MouseFocusReason);
      typed->selectAll();
      const int scroll = bar()->value();
      const QPoint nextAt = onScreen(next);

      bool refused = false;
      for (const QChar ch : QString(c.typed)) {
        QTest::keyClicks(typed, QString(ch));
        flushEvents();
        refused = refused || showsMessage();
        EXPECT_EQ(bar()->value(), scroll) << "after " << typed->text().toStdString();
        EXPECT_EQ(onScreen(next), nextAt) << "after " << typed->text().toStdString();
      }
      EXPECT_TRUE(refused) << "the value passed through a state the page refuses";
      EXPECT_FALSE(showsMessage());
      EXPECT_TRUE(typed->hasFocus());
    }
  }
}

// The user reached the end of the page, where the closed panel is the last thing on it, and
// opens it: the page scrolls by the least amount that shows the panel whole, or puts its header
// at the top when it is taller than the window.
TEST_F(CalcPageScroll, OpeningTheMethodBringsItIntoView) {
  const struct {
    QSize window;
    double zoom;
  } sizes[] = {{{956, 748}, 1.25}, {{1280, 748}, 1.0}, {{1920, 1080}, 1.15}};
  int opened = 0;
  for (const CalcMeta& meta : kCalcRegistry) {
    const std::string id(meta.id);
    open(id.c_str());
    auto* panel = page->findChild<MethodPanel*>();
    if (!panel) continue;  // a page without a method
    for (const auto& at : sizes) {
      window->setZoom(at.zoom);
      window->resize(at.window);
      for (const bool byKey : {true, false}) {
        SCOPED_TRACE(id + " " + std::to_string(at.window.width()) + " at " +
                     std::to_string(at.zoom) + (byKey ? " by key" : " by tap"));
        if (panel->open()) testing::tap(panel->header());
        settle();
        ASSERT_FALSE(panel->open());
        bar()->setValue(bar()->maximum());
        settle();
        const int before = bar()->value();
        if (byKey) {
          panel->header()->setFocus(Qt::TabFocusReason);
          testing::pressKey(Qt::Key_Return);
        } else {
          testing::tap(panel->header());
        }
        settle();
        ASSERT_TRUE(panel->open());
        ASSERT_GT(panel->area()->height(), 0);
        ++opened;

        const int top = contentTop(panel);
        const int bottom = top + panel->height();
        const int view = viewHeight();
        if (bottom - top > view) {
          EXPECT_EQ(bar()->value(), top) << "the header at the top";
        } else {
          EXPECT_EQ(bar()->value(), std::max(before, bottom - view)) << "the panel's end in view";
        }
      }
    }
  }
  EXPECT_EQ(opened, 19 * 3 * 2) << "every page but the colour code's has a method";
}

// The scroll keeps up with the opening step by step, not only once it is over: the part of the
// panel that has opened so far is always in view, and the page never scrolls back.
TEST_F(CalcPageScroll, TheScrollFollowsTheOpening) {
  anim::setDurationFactor(1);
  for (const char* id : {"pf_correction", "ohms_law", "motor_flc"}) {
    SCOPED_TRACE(id);
    openAt(id, {956, 748}, 1.25);
    auto* panel = page->findChild<MethodPanel*>();
    ASSERT_NE(panel, nullptr);
    bar()->setValue(bar()->maximum());
    flushEvents();
    const int before = bar()->value();
    testing::tap(panel->header());
    auto* opening = panel->findChild<QVariantAnimation*>();
    ASSERT_NE(opening, nullptr);
    ASSERT_EQ(opening->duration(), MethodPanel::kDurationMs);
    opening->pause();  // the test moves its clock
    int last = before;
    bool movedEarly = false;
    for (int ms = 40; ms <= MethodPanel::kDurationMs; ms += 40) {
      SCOPED_TRACE(ms);
      opening->setCurrentTime(ms);
      settle();
      const int top = contentTop(panel);
      const int bottom = top + panel->height();
      EXPECT_TRUE(bottom <= bar()->value() + viewHeight() || bar()->value() == top);
      EXPECT_GE(bar()->value(), last);
      if (ms < MethodPanel::kDurationMs && bar()->value() > before) movedEarly = true;
      last = bar()->value();
    }
    EXPECT_TRUE(movedEarly) << "under way before the end";
    EXPECT_EQ(panel->findChild<QVariantAnimation*>(), nullptr);
  }
}

// The page takes the opened panel through a chain of layouts that can still be running when the
// animation ends, and its height can then settle in more than one step (a busy machine draws its
// frames between the layouts): the scroll keeps following until the page has taken the whole
// panel. On a page opened afresh at the size, and on one whose zoom changed since.
TEST_F(CalcPageScroll, TheScrollHoldsWhenThePageSettlesAfterTheOpening) {
  anim::setDurationFactor(1);
  for (const char* id : {"pf_correction", "motor_flc"}) {
    for (const double zoom : {1.0, 1.25}) {
      for (const bool zoomChanged : {false, true}) {
        SCOPED_TRACE(std::string(id) + " at " + std::to_string(zoom) +
                     (zoomChanged ? " after a zoom change" : " fresh"));
        window = std::make_unique<AppWindow>();
        window->setZoom(zoomChanged ? 1.15 : zoom);
        window->resize(956, 748);
        page = dynamic_cast<CalcScreen*>(buildCalcScreen(id).release());
        ASSERT_NE(page, nullptr);
        window->setPage(page);
        window->show();
        QApplication::setActiveWindow(window.get());
        flushEvents();
        if (zoomChanged) window->setZoom(zoom);
        settle();
        auto* panel = page->findChild<MethodPanel*>();
        QWidget* column = page->findChild<QScrollArea*>("calc_scroll")->widget();
        bar()->setValue(bar()->maximum());
        settle();
        testing::tap(panel->header());
        auto* opening = panel->findChild<QVariantAnimation*>();
        ASSERT_NE(opening, nullptr);
        opening->pause();  // the test moves its clock
        opening->setCurrentTime(MethodPanel::kDurationMs / 2);
        settle();
        // The last frame, then the page grows in two steps.
        column->setMaximumHeight(column->height() + 20);
        opening->setCurrentTime(MethodPanel::kDurationMs);
        settle();
        ASSERT_EQ(panel->findChild<QVariantAnimation*>(), nullptr) << "the opening is over";
        column->setMaximumHeight(QWIDGETSIZE_MAX);
        settle();

        const int top = contentTop(panel);
        const int bottom = top + panel->height();
        if (bottom - top > viewHeight()) {
          EXPECT_EQ(bar()->value(), top) << "the header at the top";
        } else {
          EXPECT_EQ(bar()->value(), bottom - viewHeight()) << "the panel's end at the bottom";
        }
        // Nothing later moves it: a change of the results keeps the scroll where it is.
        const int settled = bar()->value();
        bar()->setValue(settled - 30);
        settle();
        EXPECT_EQ(bar()->value(), settled - 30);
      }
    }
  }
}

}  // namespace
}  // namespace korvane
