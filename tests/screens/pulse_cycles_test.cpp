// The three pulses run their whole cycle on fake time: the hero's flash at the display's rate,
// every other frame at least 34 ms after the last (at most 30 a second), each frame a new look,
// and the looks span the pulse's full range every cycle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <functional>
#include <memory>
#include <vector>

#include "data/storage/save_storage.h"
#include "screens/dashboard/dashboard_widgets.h"
#include "screens/projects/project_tiles.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/widgets/animated_hero_icon.h"

namespace korvane {
namespace {

// Counts the paint events one widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) ++paints;
    return false;
  }

 private:
  QWidget* widget_;
};

class PulseCycles : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    anim::setDurationFactor(1);
  }
  void TearDown() override {
    anim::setDurationFactor(0);
    WidgetTest::TearDown();
  }
  testing::FakeTimerSource timers;
};

TEST_F(PulseCycles, EachPulseRunsItsCycleAFrameForEachNewLook) {
  struct Pulse {
    const char* name;
    int periodMs;
    int flashMs;
    double lowest, highest;  // the look's range over a cycle
    double within;           // how near the range must come
    // Makes the pulse in `page`; gives the widget its frames paint and the look shown.
    std::function<std::pair<QWidget*, std::function<double()>>(QWidget* page, TimerSource&)> make;
  };
  const Pulse pulses[] = {
      {"hero without its logo", AnimatedHeroIcon::kPulseMs, AnimatedHeroIcon::kFlashMs, 0, 0.59,
       0.01,
       [](QWidget* page, TimerSource& t) {
         auto* icon = new AnimatedHeroIcon(80, t, ":/no/such/logo.svg", page);
         icon->move(100, 100);
         return std::pair{page,
                          std::function([icon] { return pulseLook(icon->shownValue()).alpha; })};
       }},
      // The logo's opaque disc (52 px from its centre) hides the square until it has widened by
      // about 5 px: no flash shows, and no frame comes until the square reaches past the disc.
      {"hero over its logo", AnimatedHeroIcon::kPulseMs, 0, 0, 0.25, 0.1,
       [](QWidget* page, TimerSource& t) {
         auto* icon = new AnimatedHeroIcon(80, t, kAppIconAsset, page);
         icon->move(100, 100);
         return std::pair{page, std::function([icon] {
                            const int step = icon->shownStep(icon->pulse()->phaseMs());
                            return step == AnimatedHeroIcon::kHidden
                                       ? 0.0
                                       : pulseLook(AnimatedHeroIcon::stepValue(step)).alpha;
                          })};
       }},
      {"dashboard dot", 2 * PulsingDot::kHalfPeriodMs, 0, PulsingDot::kMinOpacity, 1, 0.01,
       [](QWidget* page, TimerSource& t) {
         auto* dot = new PulsingDot(Qt::green, 8, t, page);
         dot->setGeometry(20, 20, 8, 8);
         return std::pair{static_cast<QWidget*>(dot),
                          std::function([dot] { return dot->opacity(); })};
       }},
      {"syncing badge", 2 * SyncBadge::kPulseMs, 0, 0.4, 1, 0.01,
       [](QWidget* page, TimerSource& t) {
         ProjectMeta row;
         row.name = "A";
         row.status = SyncStatus::syncing;
         auto* badge = new SyncBadge(row, t, page);
         badge->setGeometry(20, 20, 100, 22);
         return std::pair{static_cast<QWidget*>(badge),
                          std::function([badge] { return badge->dotOpacity(); })};
       }},
  };
  for (const Pulse& pulse : pulses) {
    SCOPED_TRACE(pulse.name);
    QWidget page;
    page.resize(320, 320);
    const std::int64_t born = timers.nowMs();
    auto [painted, look] = pulse.make(&page, timers);
    page.show();
    testing::flushEvents();
    PaintCounter counter(painted);

    struct Frame {
      std::int64_t at;  // into the cycle's time
      double look;
    };
    std::vector<Frame> frames;
    const std::int64_t from = timers.nowMs();
    while (timers.nowMs() < from + 2 * pulse.periodMs) {
      const int before = counter.paints;
      timers.advance(1);
      testing::flushEvents();
      if (counter.paints > before) frames.push_back({timers.nowMs() - born, look()});
    }
    ASSERT_GE(frames.size(), 10u);
    double lowest = 1, highest = 0;
    int flashFrames = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
      const auto gap = frames[i].at - frames[i - 1].at;
      // A frame in the flash, or the one that follows it, a display frame on.
      const bool inFlash = frames[i - 1].at % pulse.periodMs < pulse.flashMs;
      flashFrames += frames[i].at % pulse.periodMs < pulse.flashMs;
      EXPECT_GE(gap, inFlash ? PacedLoop::kDisplayFrameMs : PacedLoop::kFastestPulseMs)
          << frames[i].at;
      EXPECT_NE(frames[i].look, frames[i - 1].look) << "a frame that shows nothing new";
      lowest = std::min(lowest, frames[i].look);
      highest = std::max(highest, frames[i].look);
    }
    EXPECT_NEAR(lowest, pulse.lowest, pulse.within);
    EXPECT_NEAR(highest, pulse.highest, pulse.within);
    // Two flashes at the display's rate: 100 ms makes six frames each.
    EXPECT_GE(flashFrames, pulse.flashMs > 0 ? 2 * 6 : 0);
  }
}

}  // namespace
}  // namespace korvane
