// The lighting circuit's parts: LED tube, fluorescent fitting with its flicker, inductive
// ballast and glow starter.
#include "canvas/component_render/lighting_renderer.h"

#include <QPainterPath>
#include <array>

#include "canvas/component_render/primitives.h"
#include "canvas/component_render/prop_flags.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"
#include "canvas/path_geometry.h"
#include "ui/kit/animation.h"

namespace korvane {

using namespace render;

namespace {

constexpr QRgb kCaption = 0xFF64748B;

// The fitting's own box, shared by the LED tube and the ballast.
void lightBox(QPainter& p, const CompInstance& c) {
  rrect(p, 0xFFF8FAFC, 0, 0, c.w, c.h, 3, Color(0xFFE2E8F0), 1);
}

void lightEllipse(QPainter& p, double cx, double cy, double rx, double ry) {
  ellipse(p, cx, cy, rx, ry, 0xFFCBD5E1, Color(0xFF94A3B8), 1);
}

void endCaps(QPainter& p, const CompInstance& c) {
  for (const double x : {0.08 * c.w, 0.92 * c.w}) {
    drawCircle(p, QPointF(x, 0.5 * c.h), 0.06 * c.w, fill(kCaption));
  }
}

// One point of the curve: u is the position in the cycle from 0 to 1, and k is the opacity reached
// there.
struct FlickerKey {
  double u;
  double k;
};
// The u values must start at 0, end at 1 and rise strictly, since fluoroOpacityFromPhase divides
// by the gap between neighbours. The first and last k are equal, so the cycle repeats without a
// jump.
constexpr std::array<FlickerKey, 5> kFlickerKeys{
    {{0, 1.0}, {0.35, 0.08}, {0.65, 0.85}, {0.85, 0.05}, {1.0, 1.0}}};
constexpr double kFlickerPeriod = 0.6;

// One colour per look of the fitting: lit, flickering before the strike, unpowered.
struct FluoroLook {
  QRgb on;
  QRgb flicker;
  QRgb off;
};

}  // namespace

double fluoroOpacityFromPhase(double t) {
  // At t = 0.3 the cycle is half done, so u is 0.5. That falls between the keys at 0.35 and 0.65,
  // halfway along, and the easing curve is applied to this 0.5 before blending from 0.08 to 0.85.
  const double u = floorMod(t, kFlickerPeriod) / kFlickerPeriod;
  for (std::size_t i = 0; i + 1 < kFlickerKeys.size(); ++i) {
    const FlickerKey a = kFlickerKeys[i];
    const FlickerKey b = kFlickerKeys[i + 1];
    // The first key at or past u closes the segment. A u exactly on a key therefore ends the
    // earlier segment instead of starting the next.
    if (b.u >= u) return a.k + (b.k - a.k) * anim::kEaseInOut.valueAt((u - a.u) / (b.u - a.u));
  }
  return kFlickerKeys.back().k;
}

void paintLedTube(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";
  lightBox(p, c);
  rrect(p, on ? 0xFFFEF9C3 : 0xFFE2E8F0, 0.05 * w, 0.35 * h, 0.9 * w, 0.3 * h, 4,
        Color(on ? 0xFFCA8A04 : 0xFFCBD5E1), 1);
  // The white sheen is inset from the tube on all sides, so the tube's own yellow and its outline
  // still show around it.
  if (on) rrect(p, withOpacity(0xFFFFFFFF, 0.6), 0.1 * w, 0.38 * h, 0.8 * w, 0.24 * h, 3);
  endCaps(p, c);
  drawSvgText(p, "LED", 0.5 * w, 0.2 * h, 0.12 * w, kCaption, TxtAnchor::middle);
}

void paintFluorescent(QPainter& p, const CompInstance& c, double t) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";
  const bool flicker = flagSet(c, "_flicker");
  const bool glowing = on || flicker;
  // The factor is worked out once per paint and shared by all the calls to pick, so the frame,
  // tube, line and label fade together.
  const double k = flicker ? fluoroOpacityFromPhase(t) : 1.0;
  const auto pick = [&](FluoroLook look) -> QColor {
    // With both flags set, the colours are those of the lit look but the opacity still follows the
    // flicker. The off look needs both to be false.
    const QRgb chosen = on ? look.on : flicker ? look.flicker : look.off;
    return flicker ? withOpacity(chosen, k) : QColor::fromRgba(chosen);
  };

  // The three colours fill FluoroLook by position: on, flicker, off.
  rrect(p, 0xFFF8FAFC, 0, 0, w, h, 3, pick({0xFF86EFAC, 0xFF4ADE80, 0xFFE2E8F0}),
        glowing ? 1.5 : 1);
  rrect(p, pick({0xFFF0FDF4, 0xFFDCFCE7, 0xFFE2E8F0}), 0.05 * w, 0.35 * h, 0.9 * w, 0.3 * h, 2,
        pick({0xFF86EFAC, 0xFF4ADE80, 0xFFCBD5E1}), 1);
  drawLine(p, QPointF(0.08 * w, 0.5 * h), QPointF(0.92 * w, 0.5 * h),
           stroke(pick({0xFF4ADE80, 0xFF4ADE80, 0xFF94A3B8}), glowing ? 2 : 1));
  endCaps(p, c);  // the caps are metal: they never fade
  drawSvgText(p, "Fluoro.", 0.5 * w, 0.2 * h, 0.1 * w, pick({0xFF16A34A, 0xFF16A34A, kCaption}),
              TxtAnchor::middle);
}

void paintInductiveBallast(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  lightBox(p, c);
  rrect(p, 0xFF374151, 0.08 * w, 0.18 * h, 0.84 * w, 0.54 * h, 3);

  QPainterPath winding(QPointF(0.12 * w, 0.46 * h));
  for (int i = 0; i < 6; ++i) {
    // Six arches, each 0.12 w wide, run from 0.12 w to 0.84 w. The control point is 0.16 h above
    // the centre line for even i and below it for odd i, so the curve swings between 0.38 h and
    // 0.54 h.
    const double endX = (0.24 + 0.12 * i) * w;
    winding.quadTo(QPointF(endX - 0.06 * w, (i % 2 == 0 ? 0.3 : 0.62) * h),
                   QPointF(endX, 0.46 * h));
  }
  drawPath(p, winding, stroke(0xFF94A3B8, 2, Qt::RoundCap));

  for (const double y : {0.62 * h, 0.67 * h}) {
    drawLine(p, QPointF(0.12 * w, y), QPointF(0.84 * w, y), stroke(0xFF6B7280, 1.5));
  }
  drawSvgText(p, pStr(c, "W", "36") + "W", 0.5 * w, 0.9 * h, 0.14 * w, 0xFF4B5563,
              TxtAnchor::middle, 700, true);
  drawSvgText(p, "L", 0.23 * w, 0.13 * h, 0.1 * w, 0xFF92400E, TxtAnchor::middle, 400, true);
  drawSvgText(p, "T", 0.77 * w, 0.13 * h, 0.1 * w, 0xFF92400E, TxtAnchor::middle, 400, true);
}

void paintFlStarter(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  rrect(p, 0xFFE2E8F0, 0, 0, w, h, 4, Color(0xFF94A3B8), 1);
  // The order builds a cylinder: the body covers the lower half of the top ellipse, and the bottom
  // ellipse is laid over the body's lower edge. Both ellipses are as wide as the body, 0.64 w, so
  // a change to one must be made to the others.
  lightEllipse(p, 0.5 * w, 0.12 * h, 0.32 * w, 0.07 * h);
  const QRectF body(0.18 * w, 0.12 * h, 0.64 * w, 0.58 * h);
  drawRect(p, body, fill(0xFFD1D5DB));
  drawRect(p, body, stroke(0xFF94A3B8, 1));
  lightEllipse(p, 0.5 * w, 0.7 * h, 0.32 * w, 0.07 * h);
  drawSvgText(p, "ST", 0.5 * w, 0.44 * h, 0.14 * w, 0xFF475569, TxtAnchor::middle, 700, true);
  // The lamp turns green for the phase "done" alone; a missing phase or any other word leaves it
  // grey.
  const bool done = pStr(c, "_stPhase", "") == "done";
  drawCircle(p, QPointF(0.5 * w, 0.6 * h), 0.06 * w, fill(done ? 0xFF22C55E : 0xFF94A3B8));
  for (const double x : {0.3 * w, 0.7 * w}) {
    drawLine(p, QPointF(x, 0.77 * h), QPointF(x, 0.96 * h), stroke(0xFF64748B, 2));
  }
}

}  // namespace korvane
