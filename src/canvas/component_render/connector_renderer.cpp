// The passive wiring accessories: terminals, terminal blocks, wire nuts, the rosette busbar and
// the empty panel that lies under the other components.
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"

namespace korvane {

using namespace render;

namespace {

struct NamedColor {
  std::string_view name;
  QRgb color;
};

constexpr NamedColor kTerminalColors[] = {{"red", 0xFFDC2626},   {"yellow", 0xFFCA8A04},
                                          {"blue", 0xFF1D4ED8},  {"green", 0xFF16A34A},
                                          {"black", 0xFF111827}, {"grey", 0xFF6B7280}};
constexpr NamedColor kNutColors[] = {{"red", 0xFFDC2626}, {"yellow", 0xFFCA8A04}};

// Compares names exactly and takes the first match; a name the table lacks gets the fallback
// instead of an error.
QRgb colorNamed(std::span<const NamedColor> table, std::string_view name, QRgb fallback) {
  for (const NamedColor& row : table) {
    if (row.name == name) return row.color;
  }
  return fallback;
}

struct PhaseColors {
  QRgb busbar;
  QRgb outline;
};

// Any word other than "L" and "E", not just "N", takes the last pair.
PhaseColors rosettePhaseColors(std::string_view phase) {
  if (phase == "L") return {0xFFD97706, 0xFFB45309};
  if (phase == "E") return {0xFF22C55E, 0xFF16A34A};
  return {0xFF334155, 0xFF1E293B};
}

// The bounds the simulator and the project loader keep an output count within.
constexpr int kMinOutputs = 1;
constexpr int kMaxOutputs = 100;
constexpr int kDefaultOutputs = 5;

// The output count rounded to a whole number (halves away from zero) and held to the range the
// box can be laid out for, so a stray document value cannot draw without end.
int rosetteOutputs(const CompInstance& c) {
  const double n = std::round(pnum(c, "outs", kDefaultOutputs));
  // Has to come before the clamp, which would let a NaN through, and a NaN has no int value to
  // convert to. Otherwise 2.5 gives 3, 0.4 gives 1 and 250 gives 100.
  if (std::isnan(n)) return kDefaultOutputs;
  return static_cast<int>(std::clamp<double>(n, kMinOutputs, kMaxOutputs));
}

void accessoryTile(QPainter& p, const CompInstance& c) {
  rrect(p, 0xFFF1F5F9, 0, 0, c.w, c.h, 3, Color(0xFFE2E8F0), 1);
}

// The grid of the mounting plate is a fixed 40 world units, whatever the panel's size.
constexpr double kPanelGrid = 40;

}  // namespace

// Radii follow the width alone, so the rings stay round in a box that is not square: at w = 50
// they are 18, 10 and 4. The inner disc repeats the outer colour, and just its white ring sets it
// apart.
void paintTerminal(QPainter& p, const CompInstance& c, std::string_view color) {
  const QRgb fillColor = colorNamed(kTerminalColors, color, 0xFF6B7280);
  accessoryTile(p, c);
  const QPointF centre(0.5 * c.w, 0.5 * c.h);
  drawCircle(p, centre, 0.36 * c.w, fill(fillColor));
  drawCircle(p, centre, 0.36 * c.w, stroke(0xFFFFFFFF, 2));
  drawCircle(p, centre, 0.2 * c.w, fill(fillColor));
  drawCircle(p, centre, 0.2 * c.w, stroke(0xFFFFFFFF, 1.5));
  drawCircle(p, centre, 0.08 * c.w, fill(0xFFFFFFFF));
}

void paintTermblock(QPainter& p, const CompInstance& c, int ways) {
  const double w = c.w;
  const double h = c.h;
  // At least one way, since m divides below.
  const int m = std::max(ways, 1);
  rrect(p, 0xFF374151, 0, 0, w, h, 3, Color(0xFF1F2937), 1.2);
  // A slot is at most 18 wide and shrinks when the ways crowd: with w = 100, four ways would allow
  // 21 and get 18, while six get 14.
  const double d = std::min(18.0, std::floor(0.85 * w / m));
  const double t = std::floor(0.38 * h);
  for (int i = 0; i < m; ++i) {
    // The ways are spread evenly over the middle 80 percent of the width: two of them sit at 0.3 w
    // and 0.7 w.
    const double x = (0.1 + 0.8 * (i + 0.5) / m) * w;
    for (const double top : {0.0, h - t}) {
      rrect(p, 0xFF1F2937, x - d / 2, top, d, t, 1, Color(0xFF6B7280), 0.5);
      drawCircle(p, QPointF(x, top + t / 2), 0.22 * d, fill(0xFF6B7280));
    }
    drawLine(p, QPointF(x, t), QPointF(x, h - t), stroke(0xFF6B7280, 1.5));
  }
}

void paintWirenut(QPainter& p, const CompInstance& c, std::string_view color) {
  const double w = c.w;
  const double h = c.h;
  const QRgb nut = colorNamed(kNutColors, color, 0xFFDC2626);
  accessoryTile(p, c);
  QPainterPath cone(QPointF(0.35 * w, 0.18 * h));
  cone.lineTo(0.25 * w, 0.86 * h);
  cone.lineTo(0.75 * w, 0.86 * h);
  cone.lineTo(0.65 * w, 0.18 * h);
  cone.closeSubpath();
  drawPath(p, cone, fill(nut));
  QPainterPath dome(QPointF(0.35 * w, 0.18 * h));
  // The dome shares the cone's top edge, so the two fills read as one shape; the curve peaks half
  // way to its control point, at 0.12 h.
  dome.quadTo(QPointF(0.5 * w, 0.06 * h), QPointF(0.65 * w, 0.18 * h));
  dome.closeSubpath();
  drawPath(p, dome, fill(nut));
  drawCircle(p, QPointF(0.5 * w, 0.86 * h), 0.08 * w, fill(0xFFDC2626));
  drawLine(p, QPointF(0.4 * w, 0.35 * h), QPointF(0.6 * w, 0.35 * h),
           stroke(withOpacity(0xFFFFFFFF, 0.4), 1));
}

void paintRosette(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const int n = rosetteOutputs(c);
  const std::string phase = pStr(c, "phase", "N");
  const PhaseColors colors = rosettePhaseColors(phase);

  rrect(p, 0xFFF1F5F9, 0, 0, w, h, 4, Color(0xFF94A3B8), 1.2);
  rrect(p, colors.busbar, 6, 0.25 * h, w - 12, 0.5 * h, 3, Color(colors.outline), 1.2);
  rrect(p, withOpacity(0xFFFFFFFF, 0.22), 6, 0.25 * h, w - 12, 0.12 * h, 3);

  ellipse(p, 14, 0.5 * h, 3.5, 3.5, 0xFFFBBF24, Color(0xFF92400E), 0.8);
  for (int i = 0; i < n; ++i) {
    // The outputs share the span from 28 to w - 8, right of the hole at 14. With w = 136 and five
    // outputs the pitch is 20 and the centres run from 38 to 118.
    const double x = 28 + (w - 36) * (i + 0.5) / n;
    ellipse(p, x, 0.5 * h, 3, 3, 0xFFFBBF24, Color(0xFF92400E), 0.6);
  }

  // The phase word in the second label is printed as stored, even one that took the default
  // colours. That label is moved 10 units to the right to leave room for "IN".
  drawSvgText(p, "IN", 14, 0.92 * h, 7, colors.outline, TxtAnchor::middle, 700, true);
  drawSvgText(p, phase + "-BUSBAR " + std::to_string(n) + "out", 0.5 * w + 10, 0.92 * h, 8,
              0xFF475569, TxtAnchor::middle, 700, true);
}

void paintEmptyPanel(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  rrect(p, 0xFFF8FAFC, 0, 0, w, h, 8, Color(0xFF64748B), 2.5);
  rrect(p, 0xFFF1F5F9, 6, 6, w - 12, h - 12, 5, Color(0xFFCBD5E1), 1.5);

  // Separate strokes, so the crossings come out darker as the translucent lines overlap.
  const Paint gridLine = stroke(withOpacity(0xFFCBD5E1, 0.6), 0.5);
  // Starts one step in and stops before the inner plate's edge at w - 6: a width of 200 gives
  // lines at 40, 80, 120 and 160.
  for (double x = kPanelGrid; x < w - 6; x += kPanelGrid) {
    drawLine(p, QPointF(x, 6), QPointF(x, h - 6), gridLine);
  }
  for (double y = kPanelGrid; y < h - 6; y += kPanelGrid) {
    drawLine(p, QPointF(6, y), QPointF(w - 6, y), gridLine);
  }

  // The screws keep 14 units from the edges whatever the panel's size, and come last, over the
  // grid.
  for (const QPointF& screw :
       {QPointF(14, 14), QPointF(w - 14, 14), QPointF(14, h - 14), QPointF(w - 14, h - 14)}) {
    drawCircle(p, screw, 3, fill(0xFF94A3B8));
  }
}

}  // namespace korvane
