/*
 * Drives an OverlayTooltip with synthetic Qt events and checks the label it shows: its text,
 * place, size and lifetime. The fixture builds a window with an overlay host and two buttons;
 * rest() sends a help event to a widget, and the tests read the outcome through bubble() and
 * target(). The tooltip object is created without the window, so a hover is what points it at a
 * widget. Removal is checked in two stages: bubble() is null at once, and the label has left the
 * widget tree after pending events run. The last test skips the fixture and expects AppWindow to
 * supply tooltips itself.
 */
#include "ui/overlay/overlay_tooltip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/shell_theme.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using testing::grabToPng;
using testing::tapAt;

// A 956 × 748 themed window with an overlay host and two buttons carrying tooltips.
class OverlayTooltipTest : public testing::WidgetTest {
 public:
  void SetUp() override {
    WidgetTest::SetUp();
    tips = std::make_unique<OverlayTooltip>();
    window = new QWidget;
    window->resize(956, 748);
    ShellTheme::apply(window);
    window->setAutoFillBackground(true);
    first = button("first", "Small-appliance circuits", {40, 40});
    second = button("second", "Cable ampacity", {40, 120});
    host = new OverlayHost(window);
    window->show();
    QApplication::setActiveWindow(window);
  }
  // The tooltip object goes first, while the widgets it may still point at exist. Deleting the
  // window then deletes the buttons, which are its children.
  void TearDown() override {
    tips.reset();
    delete window;
    WidgetTest::TearDown();
  }

  QPushButton* button(const QString& key, const QString& tip, QPoint at) {
    auto* b = new QPushButton(key, window);
    b->setObjectName(key);
    b->setToolTip(tip);
    b->setGeometry(QRect(at, QSize(160, 40)));
    return b;
  }

  // The pointer rests at `pos` of `widget`: the help event Qt sends after its delay.
  static bool rest(QWidget* widget, QPoint pos) {
    // A help event carries the position twice, in the widget's own coordinates and in global ones,
    // and both must name the same point.
    QHelpEvent e(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    return QApplication::sendEvent(widget, &e);
  }

  // Bubble geometry in window coordinates, comparable with pointer positions there. Without a
  // bubble it is a null QRect, which callers catch with isValid().
  QRect bubbleRect() const {
    QLabel* b = tips->bubble();
    return b ? QRect(b->mapTo(window, QPoint(0, 0)), b->size()) : QRect();
  }

  std::unique_ptr<OverlayTooltip> tips;
  QWidget* window = nullptr;
  QPushButton* first = nullptr;
  QPushButton* second = nullptr;
  OverlayHost* host = nullptr;
};

TEST_F(OverlayTooltipTest, ShowsThePlainTextInTheOverlayLayerBelowThePointer) {
  // Tags and an entity in the text tell plain from rich display: as rich text the tags would
  // vanish and &amp; would shrink to one character.
  first->setToolTip("Module size (kVA, 0=auto) <b>not bold</b> &amp;");
  EXPECT_TRUE(rest(first, {30, 20}));

  QLabel* bubble = tips->bubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->parentWidget(), host->overlayLayer());
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(bubble->textFormat(), Qt::PlainText);
  EXPECT_EQ(bubble->text(), "Module size (kVA, 0=auto) <b>not bold</b> &amp;");
  EXPECT_TRUE(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_EQ(tips->target(), first);
  // The whole text fits on one line: the tags were measured as characters.
  EXPECT_GT(bubble->width(), bubble->fontMetrics().horizontalAdvance(bubble->text()));
  const QRect r = bubbleRect();
  const QPoint pointer = first->mapTo(window, QPoint(30, 20));
  EXPECT_NEAR(r.left(), pointer.x(), 4);  // the shadow's reach at most
  EXPECT_GT(r.top(), pointer.y());
  EXPECT_LT(r.top(), pointer.y() + 30);
  grabToPng(window, "overlay_tooltip");
}

// The help event goes to the inner widget, which has no tooltip text, yet target() must name the
// button that owns the text.
TEST_F(OverlayTooltipTest, AChildWithoutATooltipShowsItsParents) {
  auto* inner = new QWidget(first);
  inner->setGeometry(10, 10, 20, 20);
  inner->show();
  rest(inner, {5, 5});
  ASSERT_NE(tips->bubble(), nullptr);
  EXPECT_EQ(tips->target(), first);
  EXPECT_EQ(tips->bubble()->text(), "Small-appliance circuits");
}

TEST_F(OverlayTooltipTest, StaysInsideTheWindowNearItsEdges) {
  first->setToolTip("A tooltip long enough to cross the right edge of the window");
  struct Case {
    const char* name;
    QPoint at;  // in window coordinates
    bool above;
  };
  // The window is 956 × 748, so the first pointer has 16 pixels to its right and the second 8
  // below it. Too little height flips the bubble above the pointer; too little width only shifts
  // it sideways.
  const Case cases[] = {
      {"right edge", {940, 300}, false},
      {"bottom edge", {300, 740}, true},
      {"bottom-right corner", {950, 745}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the button's point (5, 5) exactly at c.at, so the hover below happens there: for the
    // right edge the button moves to (935, 295).
    first->move(c.at - QPoint(5, 5));
    rest(first, {5, 5});
    const QRect r = bubbleRect();
    ASSERT_TRUE(r.isValid());
    EXPECT_TRUE(window->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width();
    if (c.above) {
      EXPECT_LT(r.bottom(), c.at.y());
    } else {
      EXPECT_GT(r.top(), c.at.y());
    }
  }
}

TEST_F(OverlayTooltipTest, GoesAwayOnLeavePressKeyWheelAndWhenItsWidgetGoes) {
  struct Case {
    const char* name;
    std::function<void(OverlayTooltipTest&)> act;
  };
  // Each action must dismiss the tooltip of `first`, even where the event goes elsewhere: the key
  // goes to `second`, the wheel to the window, and the press lands at (600, 600), outside both
  // buttons. The delete case nulls `first` through std::exchange, so no dangling pointer stays in
  // the fixture.
  const Case cases[] = {
      {"leave",
       [](OverlayTooltipTest& t) {
         QEvent e(QEvent::Leave);
         QApplication::sendEvent(t.first, &e);
       }},
      {"press",
       [](OverlayTooltipTest& t) {
         tapAt(t.window, {600, 600});
       }},
      {"key",
       [](OverlayTooltipTest& t) {
         QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
         QApplication::sendEvent(t.second, &e);
       }},
      {"wheel",
       [](OverlayTooltipTest& t) {
         QWheelEvent e({50, 50}, t.window->mapToGlobal(QPoint(50, 50)), {}, {0, -120}, Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(t.window, &e);
       }},
      {"hidden", [](OverlayTooltipTest& t) { t.first->hide(); }},
      {"moved", [](OverlayTooltipTest& t) { t.first->move(300, 300); }},
      {"window resized", [](OverlayTooltipTest& t) { t.window->resize(1280, 748); }},
      {"deleted", [](OverlayTooltipTest& t) { delete std::exchange(t.first, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) first = button("first", "Small-appliance circuits", {40, 40});
    // The "hidden" case leaves the button invisible, so it is shown again before the next hover. A
    // changed position does no harm, because rest() takes widget coordinates.
    first->show();
    rest(first, {10, 10});
    ASSERT_NE(tips->bubble(), nullptr);
    c.act(*this);
    EXPECT_EQ(tips->bubble(), nullptr);
    // bubble() is already null here; running the pending events gives a deferred deletion its
    // chance before the tree is searched for the label.
    flushEvents();
    EXPECT_EQ(findByKey(window, "overlay_tooltip"), nullptr);
  }
}

TEST_F(OverlayTooltipTest, AnotherWidgetsTooltipReplacesIt) {
  rest(first, {10, 10});
  rest(second, {10, 10});
  // Lets the replaced label disappear before counting; one that was still waiting for deletion
  // would make the count 2.
  flushEvents();
  EXPECT_EQ(window->findChildren<QLabel*>("overlay_tooltip").size(), 1);
  EXPECT_EQ(tips->bubble()->text(), "Cable ampacity");
  // Leaving the first widget no longer concerns the shown tooltip.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(first, &leave);
  EXPECT_NE(tips->bubble(), nullptr);
}

TEST_F(OverlayTooltipTest, FollowsTheInterfaceZoom) {
  rest(first, {10, 10});
  const QSize plain = tips->bubble()->size();
  const int plainFont = tips->bubble()->font().pixelSize();
  UiScale::setFactor(window, 1.25);
  // Hovers again after the zoom change and fetches bubble() anew, since the earlier label may be
  // gone. At factor 1.25 a bubble 200 pixels wide should measure 250, give or take 4 for rounding.
  rest(first, {10, 10});
  EXPECT_EQ(tips->bubble()->font().pixelSize(), qRound(plainFont * 1.25));
  EXPECT_NEAR(tips->bubble()->width(), plain.width() * 1.25, 4);
  EXPECT_NEAR(tips->bubble()->height(), plain.height() * 1.25, 4);
}

TEST(OverlayTooltipApp, TheAppWindowShowsTooltipsInItsOverlay) {
  AppWindow window;
  window.resize(956, 748);
  auto* page = new QWidget;
  auto* b = new QPushButton("Dismiss", page);
  b->setToolTip("Dismiss");
  b->setGeometry(10, 10, 100, 30);
  window.setPage(page);
  window.show();
  QHelpEvent e(QEvent::ToolTip, {5, 5}, b->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(b, &e);
  // No OverlayTooltip is created in this test, so the label is looked up by its object name under
  // the window's zoom root.
  auto* bubble = findByKey<QLabel>(window.zoomRoot(), "overlay_tooltip");
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->text(), "Dismiss");
  EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
}  // namespace korvane
