/*
 * Evaluates cubic easing curves and runs number animations on QVariantAnimation. A curve gives x
 * and y as functions of a hidden parameter t, so valueAt first solves x(t) for the wanted progress
 * and then reads y at that t. The duration factor is read when an animation starts; changing it
 * leaves running ones alone.
 */
#include "ui/kit/animation.h"

#include <QPointF>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace korvane::anim {

namespace {

double gDurationFactor = 1.0;

// One coordinate of the cubic at parameter t, for control values a and b.
double bezier(double t, double a, double b) {
  // The end points 0 and 1 are built in: the first term drops out and the last has weight 1.
  const double u = 1 - t;
  return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

// The derivative of bezier with respect to t, which the Newton step divides by.
double bezierSlope(double t, double a, double b) {
  const double u = 1 - t;
  return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}

}  // namespace

double CubicBezier::valueAt(double x) const {
  x = std::clamp(x, 0.0, 1.0);
  if (x == 0 || x == 1) return x;
  // Newton steps first; bisection where the slope is too flat for them.
  double t = x;
  // For kEaseInOut at x = 0.5 the first guess t = 0.5 already gives x = 0.5, so y = 0.5 returns
  // without a step.
  for (int i = 0; i < 8; ++i) {
    const double err = bezier(t, x1_, x2_) - x;
    if (std::abs(err) < 1e-9) return bezier(t, y1_, y2_);
    const double slope = bezierSlope(t, x1_, x2_);
    if (std::abs(slope) < 1e-6) break;
    t -= err / slope;
  }
  // Starts afresh from x, since Newton may have left t outside 0..1. Halving relies on x(t) rising
  // with t, which holds for x1 and x2 within 0..1.
  double lo = 0, hi = 1;
  t = x;
  for (int i = 0; i < 60; ++i) {
    const double v = bezier(t, x1_, x2_);
    if (std::abs(v - x) < 1e-9) break;
    (v < x ? lo : hi) = t;
    t = (lo + hi) / 2;
  }
  return bezier(t, y1_, y2_);
}

QEasingCurve CubicBezier::toEasingCurve() const {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(x1_, y1_), QPointF(x2_, y2_), QPointF(1, 1));
  return curve;
}

double durationFactor() { return gDurationFactor; }
void setDurationFactor(double factor) { gDurationFactor = std::max(0.0, factor); }
// Rounds to whole milliseconds, so 1 ms at factor 0.4 becomes 0 and animate finishes at once.
int scaledDuration(int ms) { return static_cast<int>(std::lround(ms * gDurationFactor)); }

QVariantAnimation* animate(QObject* owner, double from, double to, int ms,
                           const QEasingCurve& curve, std::function<void(double)> onValue,
                           std::function<void()> onEnd) {
  const int duration = scaledDuration(ms);
  if (duration <= 0) {
    if (onValue) onValue(to);
    if (onEnd) onEnd();
    return nullptr;
  }
  auto* animation = new QVariantAnimation(owner);
  animation->setStartValue(from);
  animation->setEndValue(to);
  animation->setDuration(duration);
  animation->setEasingCurve(curve);
  if (onValue) {
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [onValue](const QVariant& v) { onValue(v.toDouble()); });
  }
  QObject::connect(animation, &QVariantAnimation::finished, animation, [onEnd] {
    if (onEnd) onEnd();
  });
  // The animation deletes itself when it stops, so a caller keeping the returned pointer needs a
  // guarded one such as QPointer.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  return animation;
}

}  // namespace korvane::anim
