// Laying pictures made in device pixels one to one, whatever the painter's world transform, and
// placing them on whole pixels and a phase within one.
#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace korvane {

// How far from the view a device coordinate may lie once it becomes whole pixels: far past
// anything drawn, and far enough inside int that widths and margins taken from two held ends
// cannot overflow either. Scenes may place things anywhere (and ends that are not numbers).
inline constexpr double kPixelReach = 1 << 24;

// A device point held within kPixelReach of `view`; a coordinate that is not a number goes to
// the far side.
inline QPointF heldNear(QPointF d, const QRect& view) {
  auto hold = [](double v, int lo, int hi) {
    return std::fmax(lo - kPixelReach, std::fmin(v, hi + kPixelReach));
  };
  return {hold(d.x(), view.left(), view.right()), hold(d.y(), view.top(), view.bottom())};
}

// The whole device pixels a rectangle of device coordinates touches, its corners held near
// `view` first: every rectangle of the scene becomes pixels through this.
inline QRect wholePixels(const QRectF& r, const QRect& view) {
  return QRectF(heldNear(r.topLeft(), view), heldNear(r.bottomRight(), view)).toAlignedRect();
}

// The painter's device transform without its world part: where logical pixels land.
inline QTransform deviceMatrix(const QPainter& p) {
  return p.worldTransform().inverted() * p.deviceTransform();
}

// Draws `image` so that its pixel (0, 0) lands on device pixel `topLeft`, one to one.
inline void drawDeviceImage(QPainter& p, const QImage& image, QPoint topLeft) {
  p.save();
  p.setWorldTransform(QTransform::fromTranslate(topLeft.x(), topLeft.y()) *
                      deviceMatrix(p).inverted());
  p.drawImage(QPointF(0, 0), image);
  p.restore();
}

// Lays down through rectangle clips, one for each part of `region` (device pixels) that the paint
// is let through: against a clip of many rectangles Qt blends pixel run by pixel run, handing
// bands of runs to its thread pool (waking a thread costs more than the blend), against one
// rectangle it blends whole rows in place. `draw` is called with a device-pixel world transform
// once per part, the clip set.
// The parts lie within the system clip already, so at one device pixel per pixel it is lifted
// meanwhile: each rectangle clip is otherwise cut from it again, and a window's repaint of
// flowing wires is a clip of hundreds of tiles. (At other ratios the engine keeps the clip
// scaled, and it could not be given back as it was.)
template <typename Draw>
inline void layInParts(QPainter& p, const QRegion& region, const Draw& draw) {
  QPaintEngine* engine = p.paintEngine();
  const QRegion exposed = engine ? engine->systemClip() : QRegion();
  const QRegion parts = exposed.isEmpty() ? region : region & exposed;
  const bool lift = !exposed.isEmpty() && p.device()->devicePixelRatio() == 1;
  p.save();
  if (lift) engine->setSystemClip(QRegion());
  const QTransform toDevice = deviceMatrix(p).inverted();
  for (const QRect& part : parts) {
    p.setWorldTransform(toDevice);
    p.setClipRect(part);
    draw(part);
  }
  if (lift) engine->setSystemClip(exposed);
  p.restore();
}

// A device point as a whole pixel and a phase within it in `steps` steps each way: stamped
// pictures are made once per phase, and land within half a step of where they belong.
struct SubPixel {
  QPoint pixel;
  int qx, qy;
};
inline SubPixel subPixel(QPointF d, int steps) {
  SubPixel q{{static_cast<int>(std::floor(d.x())), static_cast<int>(std::floor(d.y()))}, 0, 0};
  q.qx = static_cast<int>(std::lround((d.x() - q.pixel.x()) * steps));
  q.qy = static_cast<int>(std::lround((d.y() - q.pixel.y()) * steps));
  if (q.qx == steps) q.pixel.rx() += 1, q.qx = 0;
  if (q.qy == steps) q.pixel.ry() += 1, q.qy = 0;
  return q;
}

// A scale-only view transform split into a whole-pixel shift and the rest, whose offset is
// rounded to `steps` phases a pixel each way: a picture made under `local` stays right, moved by
// the shift, while the view pans by whole pixels, and a sub-pixel pan lands on a phase it may
// have seen. Any other transform, and one whose shift would lie past kPixelReach, is kept whole
// (pictures made under it then serve only that very transform).
struct PanFrame {
  QTransform local;
  QPoint shift;
  int qx = 0, qy = 0;
};
inline PanFrame panFrame(const QTransform& m, int steps) {
  if (m.type() > QTransform::TxScale || !(std::abs(m.dx()) < kPixelReach) ||
      !(std::abs(m.dy()) < kPixelReach)) {
    return {m, {0, 0}, 0, 0};
  }
  const SubPixel q = subPixel(QPointF(m.dx(), m.dy()), steps);
  return {QTransform(m.m11(), 0, 0, m.m22(), double(q.qx) / steps, double(q.qy) / steps), q.pixel,
          q.qx, q.qy};
}

}  // namespace korvane
