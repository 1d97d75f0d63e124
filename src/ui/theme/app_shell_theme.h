// The shell's card shadows, and painting a box shadow under a rounded rectangle: the shadow is
// the box moved by the offset and grown by the spread (a negative spread shrinks it, so the
// shadow shows mostly below the card), blurred with a Gaussian of the blur radius.
#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace korvane {

struct BoxShadow {
  QColor color;
  QPointF offset;     // logical pixels
  double blur = 0;    // blur radius, logical pixels
  double spread = 0;  // logical pixels; negative shrinks the shadow

  // The Gaussian's standard deviation for the blur radius (the usual 1/√3 rule plus half a
  // pixel), in logical pixels.
  double sigma() const;
  // How far the painted shadow reaches beyond the box on each side at `scale` (device pixels);
  // a side the shadow does not reach gives 0.
  QMarginsF reach(double scale = 1.0) const;
};

namespace AppShellTheme {
const BoxShadow& shadowElegant();
const BoxShadow& shadowTileHover();
const BoxShadow& shadowGlow();
const BoxShadow& shadowSm();
}  // namespace AppShellTheme

// Paints `shadow` for a box at `box` (device pixels) with corner `radius` (logical pixels), all
// of the shadow's lengths times `scale`. The blurred shape is cached, so repainting a card of any
// width costs a few image draws.
void paintBoxShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow,
                    double scale = 1.0);

}  // namespace korvane
