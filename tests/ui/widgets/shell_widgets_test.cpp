// The shell's shared widgets: toasts on fake timers, the edge swipe, the zoom wrapper and the
// ad slot, plus screenshots of the toasts and the logo at two interface zooms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "support/qt/fake_timer_source.h"
#include "support/ui/widget_testing.h"
#include "support/ui/window_fixture.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/widgets/ad_banner.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/edge_swipe_back.h"
#include "ui/widgets/shell_logo.h"
#include "ui/widgets/zoom_scale_wrapper.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using namespace std::chrono_literals;

class ShellWindow : public testing::WindowTest {
 protected:
  ShellWindow() : WindowTest({1280, 720}) {}

  // Asked afresh on each call, so a test sees the toast that is up now and not one it showed
  // earlier; null means none is up.
  QWidget* toast() const { return window->overlays()->toast(); }
  // Empty when the toast holds no message label, so a comparison with the wanted text fails
  // instead of dereferencing null.
  QString toastText() const {
    auto* label = findByKey<QLabel>(toast(), "k_toast_message");
    return label ? label->text() : QString();
  }
};

// The two lifetimes overlap here. The second toast appears at 1000 ms and is checked at 3000, 3499
// and 3500 ms, so it lives 2500 ms counted from its own start, whatever is left of the first one's
// time.
TEST_F(ShellWindow, ASecondToastReplacesTheFirstAndStaysForItsOwnDuration) {
  KToast::show(page, "Project saved", KToastType::success);
  // A QPointer, because showing the second toast may delete this one. It then reads as null, where
  // a raw pointer would dangle, and the check below accepts either a deleted or a hidden toast.
  QPointer<QWidget> first = toast();
  ASSERT_TRUE(first);
  EXPECT_EQ(toastText(), "Project saved");

  timers.advance(1000);
  KToast::show(page, "Could not save", KToastType::error);
  EXPECT_TRUE(first.isNull() || first->isHidden());  // leaves at once
  EXPECT_EQ(toastText(), "Could not save");

  timers.advance(2000);  // past the first one's end: the second stays
  EXPECT_EQ(toastText(), "Could not save");
  // 2000 + 499 = 2499 ms into the second toast it must still be up; the next millisecond ends it.
  timers.advance(499);
  EXPECT_NE(toast(), nullptr);
  timers.advance(1);
  EXPECT_EQ(toast(), nullptr);
  // No timer may be left behind by the replaced toast, or it could fire later and hit a toast it
  // does not belong to.
  EXPECT_EQ(timers.pendingCount(), 0);

  // This entry point takes the overlay host itself instead of a widget inside it, and a duration
  // of its own: 4 s here, where the error toast above left after 2.5 s.
  KToast::showOnMessenger(window->overlays(), "Session expired", KToastType::error, 4s);
  timers.advance(3999);
  EXPECT_NE(toast(), nullptr);
  timers.advance(1);
  EXPECT_EQ(toast(), nullptr);
}

// Toast positions are taken in window pixels, so the expected numbers at 125 % are the 100 % ones
// times 1.25.
TEST_F(ShellWindow, ToastCardSits16PixelsFromThePageEdgesWithPlainText) {
  // The markup is there to show that a message is never read as rich text: the tags and the
  // ampersand must appear as typed.
  KToast::show(page, "<b>Saved</b> & done", KToastType::info);
  auto* label = findByKey<QLabel>(toast(), "k_toast_message");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  // contentsRect() is in the toast's own coordinates and leaves out its contents margins; moving
  // it by pos() gives the card's place in the parent.
  const QRect card = toast()->contentsRect().translated(toast()->pos());
  EXPECT_EQ(card.left(), 16);
  // QRect::right() and bottom() name the last pixel inside, one less than left + width, hence the
  // extra 1: 1280 - 16 - 1 = 1263.
  EXPECT_EQ(card.right(), 1280 - 16 - 1);
  EXPECT_EQ(card.bottom(), 720 - 16 - 1);
  auto* icon = findByKey<QLabel>(toast(), "k_toast_icon");
  EXPECT_EQ(icon->text(), icons::text(0xF36E));
  EXPECT_EQ(icon->size(), QSize(16, 16));

  // At 125 % the margins, the icon and the text grow with the page.
  window->setZoom(1.25);
  // Shown after the zoom changed, so it is built at the new factor: margin 16 × 1.25 = 20, icon 16
  // × 1.25 = 20, text 14 × 1.25 = 17.5 px.
  KToast::show(page, "Zoomed", KToastType::success);
  const QRect zoomed = toast()->contentsRect().translated(toast()->pos());
  EXPECT_EQ(zoomed.left(), 20);
  EXPECT_EQ(zoomed.bottom(), 720 - 20 - 1);
  EXPECT_EQ(findByKey<QLabel>(toast(), "k_toast_icon")->size(), QSize(20, 20));
  EXPECT_NEAR(fonts::pixelSizeF(findByKey<QLabel>(toast(), "k_toast_message")->font()), 17.5, 0.01);
}

// The loose widget is in no window with an overlay host. The call must come back without a crash,
// and the toast must not turn up in the fixture's window instead.
TEST_F(ShellWindow, ToastWithoutAHostIsOnlyLogged) {
  QWidget loose;
  KToast::show(&loose, "Nobody sees this", KToastType::info);
  EXPECT_EQ(toast(), nullptr);
}

// A zoom that is NaN, zero or negative ends at 1.0, and 2.0 is held to the 1.25 maximum. The
// logical size is the window divided by the scale: 1280 / 1.25 = 1024 and 720 / 1.25 = 576, while
// 1280 / 0.8 = 1600.
TEST_F(ShellWindow, ZoomLaysThePageOutInTheLogicalWindow) {
  struct Case {
    double zoom;
    double scale;
    QSizeF logical;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c :
       {Case{1.25, 1.25, {1024, 576}}, Case{nan, 1.0, {1280, 720}}, Case{0, 1.0, {1280, 720}},
        Case{-1, 1.0, {1280, 720}}, Case{2.0, 1.25, {1024, 576}}, Case{0.8, 0.8, {1600, 900}}}) {
    // Back to 1.0 first, so that no case inherits the scale of the one before it.
    window->setZoom(1.0);
    window->setZoom(c.zoom);
    EXPECT_EQ(window->zoomRoot()->scale(), c.scale) << "zoom " << c.zoom;
    EXPECT_EQ(UiScale::logicalSize(page), c.logical) << "zoom " << c.zoom;
    // The page keeps its real pixels at every zoom; only the logical size computed from them
    // changes.
    EXPECT_EQ(page->size(), QSize(1280, 720));
  }
}

// The wrapper owns its child and keeps it at its own full size, both when the child is set and on
// each later resize.
TEST(ZoomScaleWrapper, ReplacingTheChildDeletesTheOldOne) {
  ZoomScaleWrapper wrapper;
  wrapper.resize(300, 200);
  wrapper.show();
  QPointer<QWidget> first = new QWidget;
  wrapper.setChild(first);
  EXPECT_EQ(first->geometry(), QRect(0, 0, 300, 200));
  wrapper.setChild(new QWidget);
  // No events are processed in between, so the old child must be deleted within setChild() itself,
  // not by a deferred delete.
  EXPECT_TRUE(first.isNull());
  wrapper.resize(400, 250);
  EXPECT_EQ(wrapper.child()->size(), QSize(400, 250));
  EXPECT_EQ(wrapper.palette().color(QPalette::Window), QColor(Qt::white));
}

// A page with a button over most of it, so presses land on a descendant of the wrapped page.
class EdgeSwipeTest : public testing::WidgetTest {
 protected:
  // The window is a member and the page and button are its descendants, so they go with it. The
  // button fills the page, which makes it the receiver of each press inside the page while the
  // swipe is set on the page.
  void SetUp() override {
    WidgetTest::SetUp();
    window.resize(400, 300);
    page = new QWidget(&window);
    page->setGeometry(window.rect());
    button = new QPushButton("Body", page);
    button->setGeometry(0, 0, 400, 300);
    QObject::connect(button, &QPushButton::pressed, [this] { ++buttonPresses; });
    swipe = new EdgeSwipeBack(page, [this] { ++backs; });
    window.show();
  }

  // Does by hand what Qt does with a real pointer: picks the deepest child under the position and
  // gives it the event in its own coordinates. sendEvent() delivers at once, so callbacks have run
  // when this returns.
  void send(QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QWidget* target = window.childAt(pos.toPoint());
    // Outside the window, or once the page is gone, there is no child to hit and the window itself
    // gets the event.
    if (!target) target = &window;
    const QPointF local = target->mapFrom(&window, pos);
    const QPointF global = window.mapToGlobal(pos);
    // A move reports no button of its own; the held ones are in buttons. For a release, buttons
    // must no longer hold the left one, which is why drag() passes NoButton there.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, pos, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  // A drag from (x, 150) moved by (dx, dy) in four steps.
  void drag(double x, double dx, double dy) {
    // The divisor 4.0 keeps the steps fractional: a dx of 80 moves to 20, 40, 60 and 80, whereas
    // an integer division would stay at 0 until the last step.
    const QPointF start(x, 150);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) {
      send(QEvent::MouseMove, start + QPointF(dx, dy) * (i / 4.0), Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, start + QPointF(dx, dy), Qt::NoButton);
  }

  QWidget window;
  QWidget* page = nullptr;
  QPushButton* button = nullptr;
  EdgeSwipeBack* swipe = nullptr;
  int backs = 0;
  int buttonPresses = 0;
};

// The cases stand on both sides of each limit: a start at 24 counts and at 30 does not, 70 px is
// far enough and 69 is not, and a drag of 80 may drift 79 up or down but not 90. A leftward drag
// never counts.
TEST_F(EdgeSwipeTest, OnlyALongMostlyLevelDragFromTheEdgeGoesBack) {
  struct Case {
    double startX, dx, dy;
    bool back;
  };
  for (const Case& c : {Case{10, 80, 20, true}, Case{30, 80, 20, false}, Case{10, 80, 90, false},
                        Case{24, 70, 0, true}, Case{10, 69, 0, false}, Case{10, 80, -79, true},
                        Case{10, -80, 0, false}}) {
    backs = 0;
    drag(c.startX, c.dx, c.dy);
    EXPECT_EQ(backs, c.back ? 1 : 0) << "from " << c.startX << " by " << c.dx << ", " << c.dy;
  }
  // One press for each of the seven drags: the swipe only looks on and must not swallow the press,
  // or the page's controls near the edge would go dead.
  EXPECT_EQ(buttonPresses, 7);  // every press still reached the page
}

// Three ways to get no step back: switched off, cancelled in mid-drag, and pressed somewhere else.
TEST_F(EdgeSwipeTest, DisabledOrCancelledItNeverGoesBack) {
  swipe->setEnabled(false);
  drag(10, 100, 0);
  EXPECT_EQ(backs, 0);
  swipe->setEnabled(true);
  send(QEvent::MouseButtonPress, {10, 150}, Qt::LeftButton);
  EXPECT_TRUE(swipe->tracking());
  QEvent cancel(QEvent::TouchCancel);
  QApplication::sendEvent(button, &cancel);
  // 100 px level from the edge would go back if the cancel, sent to the button and not to the
  // page, had not ended the tracking.
  send(QEvent::MouseButtonRelease, {110, 150}, Qt::NoButton);
  EXPECT_EQ(backs, 0);
  // A press outside the wrapped page is not watched.
  QWidget other;
  // A window of its own, pressed 5 px from its left edge: the position alone would qualify, so
  // only the widget's ancestry can rule it out.
  other.resize(100, 100);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&other, &press);
  EXPECT_FALSE(swipe->tracking());
}

TEST_F(EdgeSwipeTest, GoingBackMayCloseThePage) {
  // The fixture's swipe goes first, otherwise two of them would watch the same page and the drag
  // would be counted twice.
  delete swipe;
  QPointer<QWidget> closing = page;
  new EdgeSwipeBack(page, [this] {
    ++backs;
    // The callback runs while the button is still being handed the release, so the page must be
    // deleted later; deleting it here would destroy the receiver in the middle of its event.
    page->deleteLater();  // as a router closes a page
  });
  drag(10, 100, 0);
  EXPECT_EQ(backs, 1);
  flushEvents();
  EXPECT_TRUE(closing.isNull());
  drag(10, 100, 0);  // lands on the window alone now
  EXPECT_EQ(backs, 1);
}

TEST(AdBanner, AnEmptySlotThatNeverReportsServing) {
  // Declared outside the block, so a report made while the slot is destroyed, or queued until the
  // last flush, is still counted.
  int reports = 0;
  {
    QWidget host;
    auto* slot = new AdBanner(
        AdPlacement::main, [&](bool) { ++reports; }, &host);
    auto* column = new QVBoxLayout(&host);
    column->addWidget(slot);
    host.show();
    flushEvents();
    EXPECT_FALSE(AdBanner::adsAllowed());
    EXPECT_FALSE(slot->serving());
    // With no ad the slot has no size, so it takes no room of its own in the column.
    EXPECT_EQ(slot->size(), QSize(0, 0));
    EXPECT_EQ(slot->placement(), AdPlacement::main);
  }
  flushEvents();
  EXPECT_EQ(reports, 0);
}

TEST(AdBanner, AServedBannerSitsBottomCentredAtTheAdsSize) {
  // The height comes first and the width second: 50 and 320 give a box of 320 × 50. The caller
  // owns the box.
  std::unique_ptr<QWidget> box(AdBanner::buildServedBanner(new QWidget, 50, 320));
  box->show();
  EXPECT_EQ(box->size(), QSize(320, 50));
}

TEST(ShellLogo, AnEmptyBoxUntilShownThenThePictureAtItsHeight) {
  QWidget page;
  auto* logo = new ShellLogo(36, &page);
  EXPECT_FALSE(logo->loaded());
  // The height is held from the start and the width is 0 until the picture is loaded, which
  // happens on the first show.
  EXPECT_EQ(logo->size(), QSize(0, 36));
  page.show();
  ASSERT_TRUE(logo->loaded());
  EXPECT_EQ(logo->height(), 36);
  // The width follows the picture's 212 : 56 shape: 36 × 212 / 56 is about 136.3, with one pixel
  // allowed for rounding.
  EXPECT_NEAR(logo->width(), 36 * 212.0 / 56, 1);
  // Set on the parent, the factor reaches a logo that is already loaded: 36 × 1.25 = 45.
  UiScale::setFactor(&page, 1.25);
  EXPECT_EQ(logo->height(), 45);

  // Both packaged pictures come out clean for QtSvg.
  for (const char* asset : {kWordmarkAsset, kAppIconAsset}) {
    const QString svg = readPackagedSvg(asset);
    EXPECT_FALSE(svg.contains("<style")) << asset;
    EXPECT_FALSE(svg.contains("<filter")) << asset;
    EXPECT_FALSE(svg.contains("class=")) << asset;
    EXPECT_TRUE(QSvgRenderer(svg.toUtf8()).isValid()) << asset;
  }
}

// Screenshots: each toast kind over a page, and the logo, at 100 % and 125 %.
class ShellShots : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Before any widget is built, so that the text in the pictures is laid out in the bundled
    // fonts.
    fonts::loadBundledFonts();
  }
};

TEST_F(ShellShots, ToastKindsAndLogoAtTwoZooms) {
  const std::pair<KToastType, const char*> kinds[] = {
      {KToastType::success, "Project saved to your device."},
      {KToastType::info, "If an account exists with that email, a reset link has been sent."},
      {KToastType::error, "Could not complete sign-in. Please try again."},
  };
  for (double zoom : {1.0, 1.25}) {
    const QString pct = QString::number(int(std::lround(zoom * 100)));
    // Declared before the window and so destroyed after it, since the window's overlay host is
    // given this source. It is never advanced, so no toast can run out before its picture is
    // taken.
    testing::FakeTimerSource timers;
    AppWindow window;
    window.overlays()->setTimerSource(timers);
    window.setPage(new QWidget);
    window.resize(720, 360);
    window.setZoom(zoom);
    window.show();
    for (const auto& [kind, text] : kinds) {
      // Each toast replaces the one before, so all three kinds can share a window and every
      // picture shows one of them.
      KToast::show(window.page(), text, kind);
      const char* name = kind == KToastType::success ? "success"
                         : kind == KToastType::info  ? "info"
                                                     : "error";
      EXPECT_FALSE(
          testing::grabToPng(&window, QString("shell_toast_%1_%2").arg(name, pct)).isEmpty());
    }

    QWidget logos;
    logos.setAutoFillBackground(true);
    logos.setPalette(QPalette(Qt::white));
    UiScale::setFactor(&logos, zoom);
    auto* column = new QVBoxLayout(&logos);
    for (double h : {36.0, 48.0}) column->addWidget(new ShellLogo(h, &logos));
    auto* icon = new QLabel(&logos);
    const QString svg = readPackagedSvg(kAppIconAsset);
    QSvgRenderer renderer(svg.toUtf8());
    const int side = int(std::lround(112 * zoom));
    QPixmap pixmap(side, side);
    // A new pixmap's contents are undefined; without this the icon's clear parts would show
    // leftovers.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // Ends the drawing before the pixmap is handed to the label; the painter would otherwise stay
    // active on it until the end of the loop body.
    painter.end();
    icon->setPixmap(pixmap);
    column->addWidget(icon);
    logos.resize(int(320 * zoom), int(260 * zoom));
    logos.show();
    EXPECT_FALSE(testing::grabToPng(&logos, "shell_logo_" + pct).isEmpty());
  }
}

}  // namespace
}  // namespace korvane
