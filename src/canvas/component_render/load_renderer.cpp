// The load family's pictures: conveyor, fan-coil unit, heaters and air conditioner. Only the
// fan-coil unit moves. Every line of these pictures has rounded caps.
#include "canvas/component_render/load_renderer.h"

#include <QPainterPath>
#include <QRgb>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"
#include "data/component_layout.h"

namespace korvane {

namespace {

using render::rrect;
using render::withOpacity;

constexpr QRgb kOffBody = 0xFFF8FAFC;
constexpr QRgb kOffOutline = 0xFFCBD5E1;
constexpr QRgb kPlainOutline = 0xFFE2E8F0;
constexpr QRgb kOffLabel = 0xFF64748B;
constexpr QRgb kMuted = 0xFF94A3B8;

bool isOn(const CompInstance& c) { return c.state == "on"; }

// line, quad and the fan's ring all take their stroke from here, which keeps the rounded caps
// uniform.
render::Paint roundStroke(render::Color color, double width) {
  return render::stroke(color, width, Qt::RoundCap);
}

void line(QPainter& p, double x0, double y0, double x1, double y1, render::Color color,
          double width) {
  render::drawLine(p, QPointF(x0, y0), QPointF(x1, y1), roundStroke(color, width));
}

void quad(QPainter& p, QPointF from, QPointF control, QPointF to, render::Color color,
          double width) {
  QPainterPath path(from);
  path.quadTo(control, to);
  render::drawPath(p, path, roundStroke(color, width));
}

// Seconds per turn for speeds 1 to 5, indexed by speed - 1. The length must match the clamps in
// fancoilSpeed and fancoilFanAngle.
constexpr double kFanPeriods[] = {2.4, 1.6, 1.0, 0.6, 0.35};

// One blade of the fan in its unrotated place, c the fan centre and f its size.
QPainterPath bladePath(QPointF c, double f) {
  // The blade leaves the centre on a curve, ends 0.7 f right of it and 0.2 f below, and closes
  // with a straight edge back. Starting at the centre makes turned copies meet there.
  QPainterPath path(c);
  path.cubicTo(c + QPointF(0.6 * f, -0.8 * f), c + QPointF(f, -0.3 * f),
               c + QPointF(0.7 * f, 0.2 * f));
  path.closeSubpath();
  return path;
}

}  // namespace

int fancoilSpeed(const CompInstance& c) {
  const auto n = readInteger(render::pStr(c, "speed", ""));
  // A speed that yields no integer counts as 1, and others are held to the range: "0" gives 1 and
  // "9" gives 5. Clamping before the cast to int keeps a very large number from being cut to a
  // wrong one.
  return static_cast<int>(std::clamp<long long>(n.value_or(1), 1, 5));
}

double fancoilFanAngle(int speed, double t) {
  // The speed is clamped again because this function can be called without fancoilSpeed, and the
  // result indexes the table.
  const double period = kFanPeriods[std::clamp(speed, 1, 5) - 1];
  // The angle depends on t alone, with no stored state. At speed 3 the period is 1 s, so t = 2.25
  // leaves 0.25 of a turn, or pi / 2. A negative t leaves a negative remainder, and adding the
  // period makes it count forward: -0.25 becomes 0.75. A change of speed makes the angle jump,
  // since it is worked out afresh from t.
  double turned = std::fmod(t, period);
  if (turned < 0) turned += period;
  return turned / period * 2 * std::numbers::pi;
}

void paintConveyor(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  rrect(p, kOffBody, 0, 0, w, h, 3, kPlainOutline, 1);
  for (const double x : {0.18 * w, 0.82 * w}) {
    // Both radii come from w, so the rollers stay round in a box of any proportions.
    render::ellipse(p, x, 0.55 * h, 0.12 * w, 0.12 * w, 0xFF374151, 0xFF1E293B, 1);
  }
  // The belt is drawn over the rollers at 0.8 opacity, so they still show faintly through it. Its
  // colour is the one sign here of whether the conveyor runs.
  rrect(p, withOpacity(isOn(c) ? 0xFF4ADE80 : kMuted, 0.8), 0.18 * w, 0.42 * h, 0.64 * w, 0.26 * h,
        1);
  line(p, 0.2 * w, 0.82 * h, 0.2 * w, 0.96 * h, 0xFFDC2626, 1.5);
  line(p, 0.5 * w, 0.82 * h, 0.5 * w, 0.96 * h, 0xFFCA8A04, 1.5);
  line(p, 0.8 * w, 0.82 * h, 0.8 * w, 0.96 * h, 0xFF1D4ED8, 1.5);
}

void paintFancoil(QPainter& p, const CompInstance& c, double t) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  const int n = fancoilSpeed(c);
  const QPointF centre(0.5 * w, 0.38 * h);
  const double f = 0.22 * w;

  rrect(p, on ? 0xFFE0F2FE : kOffBody, 0, 0, w, h, 4, on ? 0xFF7DD3FC : 0xFFBAE6FD, 1.5);
  rrect(p, withOpacity(on ? 0xFFBAE6FD : 0xFFE2E8F0, 0.4), 0.06 * w, 0.06 * h, 0.88 * w, 0.56 * h,
        3);
  render::drawCircle(p, centre, 3 + f, roundStroke(on ? 0xFF38BDF8 : kMuted, 1));

  // An idle fan returns to angle 0 and does not stop where it was. The angle comes in radians and
  // is turned into degrees to add to the 90 degree steps between the blades.
  const double fanDegrees = on ? fancoilFanAngle(n, t) * 180 / std::numbers::pi : 0;
  const QPainterPath blade = bladePath(centre, f);
  const render::Paint bladeFill =
      render::fill(on ? withOpacity(0xFF0EA5E9, 0.8) : withOpacity(kMuted, 0.4));
  for (int k = 0; k < 4; ++k) {
    render::rotated(p, k * 90 + fanDegrees, centre.x(), centre.y(),
                    [&] { render::drawPath(p, blade, bladeFill); });
  }
  // The hub goes on last to cover the point where the four blades meet.
  render::ellipse(p, centre.x(), centre.y(), 0.12 * f, 0.12 * f, on ? 0xFF0369A1 : 0xFF6B7280);

  const std::string kW = render::pStr(c, "kW", "");
  // Without a kW value the label is plain "FCU", so no stray unit appears.
  const std::string label = kW.empty() ? std::string("FCU") : "FCU " + kW + "kW";
  drawSvgText(p, label, 0.5 * w, 0.72 * h, 0.1 * w, on ? 0xFF0369A1 : 0xFF6B7280, TxtAnchor::middle,
              600);
  for (int j = 1; j <= 5; ++j) {
    // The first n dots light up, so speed 3 lights three of the five. When the unit is off all
    // five are grey, but the "S" text below still names the chosen speed.
    render::ellipse(p, (0.14 + 0.15 * j) * w, 0.88 * h, 0.04 * w, 0.04 * w,
                    on && j <= n ? 0xFF0EA5E9 : 0xFFCBD5E1);
  }
  drawSvgText(p, "S" + std::to_string(n), 0.86 * w, 0.93 * h, 0.09 * w, on ? 0xFF0EA5E9 : kMuted,
              TxtAnchor::end, 400, true);
}

void paintTubularHeater(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  rrect(p, kOffBody, 0, 0, w, h, 3, kPlainOutline, 1);
  rrect(p, on ? 0xFFFEF3C7 : 0xFFE2E8F0, 0.08 * w, 0.3 * h, 0.84 * w, 0.4 * h, 8,
        on ? 0xFFF59E0B : kOffOutline, 1.5);
  if (on) {
    rrect(p, withOpacity(0xFFFEF9C3, 0.6), 0.12 * w, 0.35 * h, 0.76 * w, 0.3 * h, 6);
    drawSvgText(p, "~~~", 0.5 * w, 0.53 * h, 0.1 * w, 0xFFB45309, TxtAnchor::middle, 400, true);
  }
  // The end caps come after the tube and its glow, since they overlap both ends of the tube.
  render::ellipse(p, 0.1 * w, 0.5 * h, 0.08 * w, 0.08 * w, 0xFF64748B);
  render::ellipse(p, 0.9 * w, 0.5 * h, 0.08 * w, 0.08 * w, 0xFF64748B);
}

void paintRoomHeater(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  rrect(p, on ? 0xFFFFF7ED : kOffBody, 0, 0, w, h, 5, on ? 0xFFFB923C : kOffOutline, 1.5);
  if (on) {
    for (int k = 0; k < 3; ++k) {
      // Three small arches of rising heat start at 0.2 w, 0.4 w and 0.6 w, each 0.1 w wide. The
      // control point is 0.1 h above the ends, so an arch peaks half as high, at 0.15 h, clear of
      // the panel that starts at 0.25 h.
      quad(p, QPointF((0.2 + 0.2 * k) * w, 0.2 * h), QPointF((0.25 + 0.2 * k) * w, 0.1 * h),
           QPointF((0.3 + 0.2 * k) * w, 0.2 * h), withOpacity(0xFFF97316, 0.75), 1.4);
    }
  }
  rrect(p, on ? 0xFFFEE2E2 : 0xFFE2E8F0, 0.08 * w, 0.25 * h, 0.84 * w, 0.42 * h, 3,
        on ? 0xFFDC2626 : kOffOutline, 1);
  const QColor fin = on ? withOpacity(0xFFDC2626, 0.9) : withOpacity(kMuted, 0.6);
  for (int k = 0; k < 7; ++k) {
    // The seven fins stand at 0.12 w to 0.78 w in steps of 0.11 w, within the panel's 0.08 w to
    // 0.92 w. A change to the count or the step has to keep the last one inside.
    const double x = (0.12 + 0.11 * k) * w;
    line(p, x, 0.28 * h, x, 0.62 * h, fin, 2);
  }
  rrect(p, on ? 0xFFB91C1C : kMuted, 0.08 * w, 0.68 * h, 0.84 * w, 0.08 * h, 1);
  drawSvgText(p, "HEATER " + render::pStr(c, "kW", "2") + "kW", 0.5 * w, 0.92 * h, 0.11 * w,
              on ? 0xFFB91C1C : kOffLabel, TxtAnchor::middle, 600);
}

void paintAcUnit(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  rrect(p, on ? 0xFFF0F9FF : kOffBody, 0, 0, w, h, 6, on ? 0xFF0EA5E9 : kOffOutline, 1.5);
  rrect(p, on ? 0xFFE0F2FE : 0xFFF1F5F9, 0.04 * w, 0.1 * h, 0.92 * w, 0.7 * h, 4,
        on ? 0xFF7DD3FC : kOffOutline, 1);
  const QColor louvre = on ? withOpacity(0xFF0EA5E9, 0.85) : withOpacity(kMuted, 0.5);
  for (int k = 0; k < 5; ++k) {
    // The five slats run from 0.46 h to 0.7 h, below the display and inside the panel, which ends
    // at 0.8 h.
    const double y = (0.46 + 0.06 * k) * h;
    line(p, 0.1 * w, y, 0.9 * w, y, louvre, 1.4);
  }
  rrect(p, on ? 0xFF0C4A6E : 0xFFCBD5E1, 0.7 * w, 0.16 * h, 0.22 * w, 0.14 * h, 2);
  // The temperature is fixed text and reads no property; it shows merely that the unit is on.
  drawSvgText(p, on ? "22°" : "--", 0.81 * w, 0.27 * h, 0.09 * w, on ? 0xFF7DD3FC : kMuted,
              TxtAnchor::middle, 700, true);
  render::ellipse(p, 0.14 * w, 0.22 * h, 0.025 * w, 0.025 * w, on ? 0xFF22C55E : kMuted);
  if (on) {
    for (int k = 0; k < 3; ++k) {
      // Three strokes of air start at 0.82 h, just under the panel, and bend to the right as they
      // fall. They reach 0.95 h, into the label's area, so the label is drawn after them.
      quad(p, QPointF((0.25 + 0.25 * k) * w, 0.82 * h), QPointF((0.27 + 0.25 * k) * w, 0.92 * h),
           QPointF((0.3 + 0.25 * k) * w, 0.95 * h), withOpacity(0xFF38BDF8, 0.8), 1.5);
    }
  }
  drawSvgText(p, "AC " + render::pStr(c, "kW", "1.5") + "kW", 0.5 * w, 0.96 * h, 0.1 * w,
              on ? 0xFF0369A1 : kOffLabel, TxtAnchor::middle, 600);
}

}  // namespace korvane
