// Animations: cubic-bezier easing curves and one process-wide duration factor. At factor 0 an
// animation lands on its end value at once and runs its end callback (tests set 0).
#pragma once

#include <QEasingCurve>
#include <functional>

class QObject;
class QVariantAnimation;

namespace korvane::anim {

// A CSS-style timing curve through (0, 0), (x1, y1), (x2, y2) and (1, 1).
class CubicBezier {
 public:
  constexpr CubicBezier(double x1, double y1, double x2, double y2)
      : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

  // The curve's value at progress x (clamped to 0..1); y may overshoot 1.
  double valueAt(double x) const;
  QEasingCurve toEasingCurve() const;

 private:
  double x1_, y1_, x2_, y2_;
};

inline constexpr CubicBezier kEaseOut{0, 0, 0.58, 1};
inline constexpr CubicBezier kEaseIn{0.42, 0, 1, 1};
inline constexpr CubicBezier kEaseInOut{0.42, 0, 0.58, 1};

// Every animation's duration is multiplied by this factor (1 unless changed).
double durationFactor();
void setDurationFactor(double factor);
int scaledDuration(int ms);

// Animates a number from `from` to `to` over `ms` (times the duration factor) along `curve`,
// calling onValue at each step and onEnd once when it has arrived. The animation belongs to
// `owner` and dies with it. With a duration of 0 it calls onValue(to) and onEnd before it
// returns, and returns nullptr.
QVariantAnimation* animate(QObject* owner, double from, double to, int ms,
                           const QEasingCurve& curve, std::function<void(double)> onValue,
                           std::function<void()> onEnd = {});

}  // namespace korvane::anim
