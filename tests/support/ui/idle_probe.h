// Virtual time for Qt's animations and a probe that tells whether a window sits idle: the paint
// events its widgets receive, the layout requests it keeps posting, the animation frames asked
// for and the timers its objects hold.
#pragma once

#include <QAnimationDriver>
#include <QObject>
#include <QRect>
#include <QVector>

class QWidget;

namespace korvane::testing {

// While alive, every Qt animation moves only when the test calls advanceBy(); nothing ticks on
// the wall clock. Counts how often the animation system asked for frames to start.
class FakeAnimationDriver : public QAnimationDriver {
 public:
  FakeAnimationDriver();
  ~FakeAnimationDriver() override;

  // Moves animation time on by `ms` in frames of `frameMs`, delivering posted events (paints
  // included) after each frame, as a running program would between its frames.
  void advanceBy(int ms, int frameMs = 16);
  qint64 elapsed() const override { return elapsed_; }
  int starts() const { return starts_; }

 protected:
  void start() override;
  void stop() override;

 private:
  qint64 elapsed_ = 0;
  int starts_ = 0;
};

// Records, while alive, what happens to the widgets of one window.
class IdleProbe : public QObject {
 public:
  explicit IdleProbe(QWidget* window);
  ~IdleProbe() override;

  struct Paint {
    QWidget* widget;
    QRect area;  // the painted region's bounds, in the window's coordinates
  };
  const QVector<Paint>& paints() const { return paints_; }
  int layoutRequests() const { return layoutRequests_; }
  void clear();

  // Timers held now by the window or any object beneath it.
  int activeTimers() const;

  // Moves `timers` on by `ms` in steps of `stepMs`, delivering posted events (paints included)
  // after each step; returns how many steps painted anything: the frames shown.
  template <typename Timers>
  int liveFor(Timers& timers, int ms, int stepMs = 4) {
    int frames = 0;
    for (int t = 0; t < ms; t += stepMs) {
      const auto before = paints_.size();
      timers.advance(stepMs);
      flushPosted();
      frames += paints_.size() > before;
    }
    return frames;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void flushPosted();

  QWidget* window_;
  QVector<Paint> paints_;
  int layoutRequests_ = 0;
};

}  // namespace korvane::testing
