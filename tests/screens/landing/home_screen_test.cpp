/*
 * Opens the landing page in a real router and window and checks its headline, layouts, feature
 * cards, keyboard focus and two buttons. Startup runs through startHome, which puts the page at
 * "/" and gives a blank widget for other places, so navigation is judged by the router's location.
 * Most tests use the harness's preferences; one swaps in a store whose writes wait, to close the
 * page while a guest start is still under way. Layout changes rebuild the page's column, so its
 * widgets have to be looked up again after one.
 */
#include "screens/landing/home_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <memory>
#include <utility>
#include <vector>

#include "../screen_harness.h"
#include "core/completion.h"
#include "platform/key_value_store.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {
namespace {

using testing::findAs;
using testing::findByKey;
using testing::flushEvents;
using testing::tap;

// A preferences store whose writes wait until the test releases them.
class HeldStore final : public KeyValueStore {
 public:
  // Lets every waiting write finish, and those that they start meanwhile.
  void release() {
    // Completing a gate can resume a coroutine that at once starts another write and adds a gate.
    // The list is therefore swapped out before it is walked, as growing it would invalidate the
    // iteration, and the outer loop picks up the newcomers.
    while (!gates_.empty()) {
      const auto gates = std::exchange(gates_, {});
      for (const auto& gate : gates) gate->complete();
    }
  }
  int waiting() const { return static_cast<int>(gates_.size()); }

  QCoro::Task<void> remove(QString) override { co_await hold(); }

 protected:
  // Reads do not wait and find nothing, so preferences load at once with their defaults, even
  // after a save.
  std::optional<QVariant> load(const QString&) const override { return std::nullopt; }
  QCoro::Task<void> save(QString, QVariant) override { co_await hold(); }

 private:
  // The coroutine and the list share the gate, so it lives on in the coroutine's frame when
  // release() drops its own copy.
  QCoro::Task<void> hold() {
    auto gate = std::make_shared<Completion<void>>();
    gates_.push_back(gate);
    co_await gate->wait();
  }
  std::vector<std::shared_ptr<Completion<void>>> gates_;
};

class HomeScreenTest : public testing::ScreenHarness {
 protected:
  void TearDown() override {
    // The switch is global and would carry over into later tests. Resetting it here works even
    // when an ASSERT ends the test early.
    setForcePhoneLayoutForTesting(false);
    ScreenHarness::TearDown();
  }

  // The page keeps using `notifier` by reference, so it must outlive the page.
  HomeScreen* startHome(AppPrefsNotifier& notifier, QSize size = {1100, 800}) {
    start(
        "/", [&notifier](Router& r) -> QWidget* { return new HomeScreen(r, notifier); },
        [](Router&) -> QWidget* { return new QWidget; }, size);
    return home();
  }
  // Null once the router shows another page, since the blank widget is no HomeScreen.
  HomeScreen* home() const { return dynamic_cast<HomeScreen*>(router->currentPage()); }
  CtaButton* button(const char* key) const { return findAs<CtaButton>(home(), key); }
};

// The spaces around the gradient word belong to the plain runs; the three texts join to "Build,
// simulate & troubleshoot circuits".
TEST_F(HomeScreenTest, HeadlineHasTheGradientWordBetweenPlainRuns) {
  const auto spans = headlineSpans();
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].text, "Build, simulate & ");
  EXPECT_FALSE(spans[0].gradient);
  EXPECT_EQ(spans[1].text, "troubleshoot");
  EXPECT_TRUE(spans[1].gradient);
  EXPECT_EQ(spans[2].text, " circuits");
  EXPECT_FALSE(spans[2].gradient);
}

TEST_F(HomeScreenTest, DesktopAndPhoneLayoutsTakeTheirSizesAndArrangement) {
  startHome(*prefs);
  ASSERT_TRUE(home());
  EXPECT_FALSE(home()->content()->phone());
  EXPECT_DOUBLE_EQ(findAs<Headline>(home(), "headline")->fontPx(), 48);
  CtaButton* primary = button("get_started");
  CtaButton* guest = button("use_as_guest");
  EXPECT_EQ(primary->height(), 48);
  EXPECT_EQ(guest->height(), 48);
  EXPECT_EQ(primary->y(), guest->y()) << "side by side";
  EXPECT_LT(primary->x(), guest->x());
  EXPECT_EQ(primary->width(), primary->sizeHint().width()) << "as wide as its content";
  testing::grabToPng(window.get(), "landing_desktop");

  // The phone rule under the test switch: a narrow window rebuilds the page's column.
  setForcePhoneLayoutForTesting(true);
  window->resize(420, 860);
  flushEvents();
  ASSERT_TRUE(home()->content()->phone());
  EXPECT_DOUBLE_EQ(findAs<Headline>(home(), "headline")->fontPx(), 36);
  // The old pointers belong to the desktop column, which the rebuild replaced, so both buttons are
  // fetched anew.
  primary = button("get_started");
  guest = button("use_as_guest");
  EXPECT_EQ(primary->height(), 56);
  EXPECT_EQ(primary->x(), guest->x()) << "stacked";
  EXPECT_LT(primary->y(), guest->y()) << "\"Get started\" first";
  EXPECT_EQ(primary->width(), guest->width()) << "full width";
  testing::grabToPng(window.get(), "landing_phone");
}

TEST_F(HomeScreenTest, FourCardsInOrderTwoByTwoOnTheDesktop) {
  startHome(*prefs);
  auto* grid = findAs<FeatureCardGrid>(home(), "feature_grid");
  ASSERT_TRUE(grid);
  const auto cards = grid->cards();
  ASSERT_EQ(cards.size(), 4u);
  const QStringList titles{"Live simulation", "Any device", "Day-to-day calculators",
                           "Real components"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cards[i]->data().title, titles[i]);
  EXPECT_EQ(cards[2]->data().body,
            "20 essential tools \u2014 Ohm's law, wire sizing, voltage drop, lighting design, and "
            "more.");
  // Cards run row by row: the second stands right of the first, the third starts the next row
  // under the first.
  EXPECT_EQ(cards[0]->y(), cards[1]->y());
  EXPECT_LT(cards[0]->x(), cards[1]->x());
  EXPECT_GT(cards[2]->y(), cards[0]->y());
  EXPECT_EQ(cards[2]->x(), cards[0]->x());
  EXPECT_EQ(findAs<Footer>(home(), "footer")->text(), footerText(QDate::currentDate().year()));
}

TEST_F(HomeScreenTest, TallWindowCentresAndShortWindowScrolls) {
  startHome(*prefs, {1100, 1600});
  QWidget* content = home()->content();
  QWidget* column = findByKey(home(), "home_column");
  const int top = content->mapTo(column, QPoint(0, 0)).y();
  // What is left under the content. With a column of 1600 and a content of 701, a top of 449
  // leaves 450, and such an odd pixel is why the check allows 2.
  const int bottom = column->height() - top - content->height();
  EXPECT_NEAR(top, bottom, 2) << "centred vertically";

  window->resize(1100, 500);
  flushEvents();
  EXPECT_GT(column->height(), 500) << "taller than the window: it scrolls";
}

// The first Tab reaches "Get started", the next "Use as a guest", and each is drawn with the
// program's focus ring while the keyboard holds it: the band along its left edge, as the window
// draws it, changes from the unfocused look and back.
TEST_F(HomeScreenTest, TabReachesGetStartedThenTheGuestButtonEachWithTheRing) {
  // The pixels of the first few columns at the button's middle height, as the window draws them.
  const auto edge = [&](CtaButton* b) {
    // Grabs the whole window, not the button, so the band shows what is really on screen there,
    // including anything drawn over the button.
    const QImage shot = window->grab().toImage();
    const double scale = shot.devicePixelRatio();
    const QPoint at = b->mapTo(window.get(), QPoint(0, b->height() / 2));
    std::vector<QRgb> band;
    for (int dx = 0; dx < 6; ++dx) {
      // Widget positions are logical while the image is in device pixels. At a ratio of 1.5,
      // logical column 103 is read at int(154.5) = 154.
      band.push_back(shot.pixel(int((at.x() + dx) * scale), int(at.y() * scale)));
    }
    return band;
  };
  for (const double zoom : {1.0, 1.15, 1.25}) {
    SCOPED_TRACE(zoom);
    startHome(*prefs, {1280, 748});
    UiScale::setFactor(window.get(), zoom);
    QApplication::setActiveWindow(window.get());
    flushEvents();
    CtaButton* start = button("get_started");
    CtaButton* guest = button("use_as_guest");
    // Both looks are taken before the first Tab, as the reference for the ring coming and going.
    const auto startPlain = edge(start);
    const auto guestPlain = edge(guest);

    // Sent to the window because no button has the focus yet.
    testing::pressKey(Qt::Key_Tab, Qt::NoModifier, window.get());
    flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), start);
    EXPECT_NE(edge(start), startPlain) << "no ring on Get started";
    EXPECT_EQ(edge(guest), guestPlain);

    testing::pressKey(Qt::Key_Tab, Qt::NoModifier, window.get());
    flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), guest);
    EXPECT_NE(edge(guest), guestPlain) << "no ring on Use as a guest";
    EXPECT_EQ(edge(start), startPlain);
    // Router and window go at the end of each round, so neither focus nor zoom reaches the next
    // one.
    router.reset();
    window.reset();
    flushEvents();
  }
}

TEST_F(HomeScreenTest, GetStartedPushesSignIn) {
  startHome(*prefs);
  tap(button("get_started"));
  EXPECT_EQ(router->location(), "/signin");
  // The landing page stays beneath, so Back returns to it; the guest start below leaves nothing to
  // return to.
  EXPECT_TRUE(router->canPop()) << "opened over the landing page";
}

TEST_F(HomeScreenTest, GuestStartRecordsOnboardingThenGoesToMain) {
  startHome(*prefs);
  tap(button("use_as_guest"));
  // Recording the onboarding is asynchronous; the page navigates only once that is done.
  flushEvents();
  EXPECT_TRUE(prefs->hasCompletedOnboarding());
  EXPECT_EQ(prefs->accountState(), AccountState::guest);
  EXPECT_EQ(router->location(), "/main");
  EXPECT_EQ(router->rootLocations(), QStringList{"/main"}) << "replaced, not stacked";
}

TEST_F(HomeScreenTest, GuestStartFinishingAfterThePageClosedNavigatesNowhere) {
  HeldStore held;
  auto heldPrefs = testing::runSync(AppPrefsNotifier::load(held));
  startHome(*heldPrefs);
  tap(button("use_as_guest"));
  // Shows that the guest start is really held in a write; otherwise it would have finished before
  // the page closes and the rest would prove nothing.
  ASSERT_GT(held.waiting(), 0);
  // Leaves the landing page while its write waits, and the flush lets the page go before the write
  // is released.
  router->go("/signin");
  flushEvents();
  ASSERT_EQ(router->location(), "/signin");
  held.release();
  flushEvents();
  // A guest start that still navigated after its page closed would have put "/main" here.
  EXPECT_EQ(router->location(), "/signin");
}

TEST_F(HomeScreenTest, FailingGuestStartToastsAndStays) {
  // The harness loaded the preferences before this, so only the write of the guest start fails.
  store.failWrites = true;
  startHome(*prefs);
  tap(button("use_as_guest"));
  flushEvents();
  EXPECT_EQ(router->location(), "/");
  // The toast is the page's own words followed by the text of the store's error.
  EXPECT_EQ(toast(), "Could not continue as guest: FakeKeyValueStore: writes fail");
}

}  // namespace
}  // namespace korvane
