#include "workspace/wire_bubble_spot.h"

#include <QRectF>
#include <algorithm>

#include "canvas/component_geometry.h"
#include "canvas/viewport.h"
#include "canvas/wire_geometry.h"

namespace korvane {
namespace {

// Fine enough that neighbouring samples lie a few pixels apart on a screen-long wire.
constexpr int kSpotSamples = 128;

// The component's box as it shows, turned by its rotation about its centre.
QRectF spotBoxOf(const CompInstance& c, const ViewportState& view) {
  const QRectF box = turnedBox(c);
  const Point topLeft = view.worldToScreen({box.left(), box.top()});
  const Point bottomRight = view.worldToScreen({box.right(), box.bottom()});
  return QRectF(QPointF(topLeft.x, topLeft.y), QPointF(bottomRight.x, bottomRight.y));
}

std::optional<Point> spotEndOf(const std::vector<CompInstance>& comps, const WireEnd& end) {
  // The later of two components with one id is the one drawn, as the hit test has it.
  for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
    if (it->id != end.id) continue;
    const TermDef* t = it->terminal(end.tid);
    if (!t) return std::nullopt;
    return it->terminalPosition(*t);
  }
  return std::nullopt;
}

bool spotClears(const QRectF& box, Point at, double radius) {
  const double dx = std::max({box.left() - at.x, 0.0, at.x - box.right()});
  const double dy = std::max({box.top() - at.y, 0.0, at.y - box.bottom()});
  return dx * dx + dy * dy >= radius * radius;
}

bool spotInside(const std::optional<QSizeF>& area, Point at, double radius) {
  if (!area) return true;
  return at.x >= radius && at.y >= radius && at.x <= area->width() - radius &&
         at.y <= area->height() - radius;
}

}  // namespace

Point wireBubbleSpot(const WireBubbleScene& scene, Point anchor, double radius) {
  const Point tapped = scene.view.worldToScreen(anchor);
  if (!scene.beneath) return tapped;
  const std::optional<Point> a = spotEndOf(scene.components, scene.wire.from);
  const std::optional<Point> b = spotEndOf(scene.components, scene.wire.to);
  if (!a || !b) return tapped;

  const WireControlPoints control = wireControlPoints(*a, *b);
  std::vector<Point> samples;
  samples.reserve(kSpotSamples + 1);
  for (int i = 0; i <= kSpotSamples; ++i) {
    const double t = static_cast<double>(i) / kSpotSamples;
    samples.push_back(scene.view.worldToScreen(wireCurvePoint(*a, control, *b, t)));
  }
  const auto distance2 = [&tapped](Point p) {
    return (p.x - tapped.x) * (p.x - tapped.x) + (p.y - tapped.y) * (p.y - tapped.y);
  };
  const auto nearest = std::min_element(samples.begin(), samples.end(), [&](Point l, Point r) {
    return distance2(l) < distance2(r);
  });
  const int from = static_cast<int>(nearest - samples.begin());

  // Out from the tapped point both ways along the wire; the nearer spot wins.
  const QRectF box = spotBoxOf(*scene.beneath, scene.view);
  for (int step = 0; step <= kSpotSamples; ++step) {
    for (const int i : {from - step, from + step}) {
      if (i < 0 || i > kSpotSamples) continue;
      if (spotClears(box, samples[i], radius) && spotInside(scene.area, samples[i], radius)) {
        return samples[i];
      }
    }
  }
  return tapped;
}

}  // namespace korvane
