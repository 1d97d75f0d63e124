// One navigation stack on screen: its pages are children laid over each other, only the top one
// shown; the ones below stay alive, hidden. A change of the top page runs a route transition
// with a snapshot of the page that leaves, so a dropped page can be destroyed at once.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "core/timer_source.h"
#include "ui/kit/animation.h"

namespace korvane {

// How a page enters (forward: pushed or navigated to) and leaves (backward: popped or dropped
// while the page below comes back). Durations are before the duration factor.
struct RouteTransition {
  enum class Effect {
    none,        // shown at once
    fade,        // the entering page's opacity follows the animation (the leaving one's backward)
    slideRight,  // backward only: the leaving page slides out to the right
  };
  QString name;
  Effect effect = Effect::none;
  int forwardMs = 0;
  int backwardMs = 0;
  anim::CubicBezier curve = anim::kEaseInOut;
};

namespace transitions {
RouteTransition fade();           // "fade": 200 ms in, 300 ms out
RouteTransition simulatorFade();  // "simulator fade": 250 ms in, 300 ms out
// "tab frame": appears at once; when popped it slides out to the right over 220 ms, ease-out.
RouteTransition tabFrame();
// "toolkit default": our pick for the platform's page transition, a cross-fade of 300 ms each
// way, ease-in-out (the desktop has no page-transition convention of its own).
RouteTransition toolkitDefault();
}  // namespace transitions

// Takes the keyboard focus off `leaving` before it is hidden. Left there, the toolkit would hand
// it on to the next control in the Tab chain (as though Tab had been pressed: a ring after a
// click); a page that wants the focus on showing takes it itself.
void releaseFocusFrom(QWidget* leaving);

class NavigatorView : public QWidget {
  Q_OBJECT

 public:
  struct Page {
    QWidget* widget = nullptr;
    RouteTransition transition;
  };
  // What the last change of the top page ran, for tests and checks.
  struct TransitionInfo {
    QString name;
    bool forward = true;
    int durationMs = 0;  // after the duration factor
  };

  explicit NavigatorView(TimerSource& timers, QWidget* parent = nullptr);
  ~NavigatorView() override;

  // Shows `pages` (bottom first) as this navigator's stack; the view takes them as children.
  // Pages that were in the stack and are not any more are only hidden: whoever dropped them
  // destroys them. A new top page that was below the old one is a way back (the old top's
  // transition, backward); any other new top enters forward with its own transition.
  void setPages(std::vector<Page> pages);
  QWidget* topPage() const;
  int pageCount() const { return static_cast<int>(pages_.size()); }

  bool transitionRunning() const { return cover_ != nullptr; }
  const TransitionInfo& lastTransition() const { return last_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Cover;

  void startTransition(QWidget* leaving, const RouteTransition& transition, bool forward);
  void finishTransition();

  TimerSource& timers_;
  std::vector<Page> pages_;
  QPointer<QWidget> cover_;  // a Cover while a transition runs
  TimerHandle frames_;
  TimerHandle end_;
  TransitionInfo last_;
};

}  // namespace korvane
