// The measuring devices and the PLC input display, showing the readings the simulation writes
// into them at every tick.
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"
#include "engine/number_text.h"

namespace korvane {

using namespace render;

namespace {

constexpr QRgb kBodyFill = 0xFFF8FAFC;
constexpr QRgb kIdleOutline = 0xFFE2E8F0;
constexpr QRgb kDark = 0xFF1E293B;
constexpr QRgb kTick = 0xFF94A3B8;

// Full scale only limits the needle. A 45 A reading leaves it straight down, while the digits
// below still show 45.00.
constexpr double kAmmeterFullScale = 30;
constexpr double kVoltmeterFullScale = 500;
// Fractions of full scale. needleDirection turns them into ticks at -90, -45, 0, 45 and 90
// degrees, so the dial is divided evenly into quarters.
constexpr double kTickFractions[] = {0, 0.25, 0.5, 0.75, 1};

// A reading as the meters take it; one that is not finite has no text, so it counts as none.
std::optional<double> reading(const CompInstance& c, std::string_view key) {
  // Presence is tested before finiteness because an empty optional must not be dereferenced.
  // Callers then need to tell apart only "no reading" and an ordinary number.
  const std::optional<double> v = pnumOrNull(c, key);
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Zero, a negative number and a missing reading all count as not live. Callers may dereference the
// optional once this returns true, and only then.
bool isLive(std::optional<double> v) { return v && *v > 0; }

// The direction of a needle at `fraction` of full scale: straight up at 0, right at half,
// straight down at full scale.
QPointF needleDirection(double fraction) {
  // Screen y grows downwards, so -90 degrees gives (0, -1), which is up. A fraction of 0.25 gives
  // -45 degrees, about (0.71, -0.71), up and to the right.
  const double a = (fraction * 180 - 90) * std::numbers::pi / 180;
  return {std::cos(a), std::sin(a)};
}

// Only the upper end needs a clamp, because isLive has already sent everything at or below zero to
// 0. 15 A of 30 gives 0.5, and 600 V of 500 is held to 1.
double needleFraction(std::optional<double> v, double fullScale) {
  return isLive(v) ? std::min(*v / fullScale, 1.0) : 0;
}

// Every length is already multiplied by the box size, so paintDial does no scaling. The painters
// fill this struct by position, and all fields after the pivot are doubles, so a changed field
// order would still compile and would quietly distort both dials.
struct Dial {
  QPointF pivot;
  double face;      // the white disc's radius
  double arcFromX;  // the scale arc's ends, on one line
  double arcToX;
  double arcY;
  double arcRadius;
  double tickInner;  // ticks run from here to tickOuter
  double tickOuter;
  double needle;  // the needle's length
  double pivotDot;
};

// The face of an analogue meter: dial, scale, ticks, needle and pivot.
void paintDial(QPainter& p, const Dial& d, double fraction, QRgb needleColor) {
  // Painted from back to front: the white disc must precede the scale and ticks or it would hide
  // them, and the pivot dot comes last to cover the root of the needle.
  drawCircle(p, d.pivot, d.face, fill(0xFFFFFFFF));
  drawCircle(p, d.pivot, d.face, stroke(kIdleOutline, 1));
  arc(p, stroke(kIdleOutline, 1.5), d.arcFromX, d.arcY, d.arcToX, d.arcY, d.arcRadius);
  for (const double f : kTickFractions) {
    const QPointF dir = needleDirection(f);
    drawLine(p, d.pivot + dir * d.tickInner, d.pivot + dir * d.tickOuter, stroke(kTick, 1));
  }
  drawLine(p, d.pivot, d.pivot + needleDirection(fraction) * d.needle,
           stroke(needleColor, 1.5, Qt::RoundCap));
  drawCircle(p, d.pivot, d.pivotDot, fill(kDark));
}

// Always fills the whole component box, so it has to be the first thing a meter paints.
void meterBody(QPainter& p, const CompInstance& c, QRgb outline, double width, double radius = 4) {
  rrect(p, kBodyFill, 0, 0, c.w, c.h, radius, Color(outline), width);
}

std::string powerText(double watts) {
  // Written as a negated test so that NaN would also give dashes. The "k" step looks at the
  // unrounded value: 1500 W becomes "1.50k" and 999 W stays "999.00".
  if (!(watts > 0)) return "--.--";
  if (watts >= 1000) return toFixed(watts / 1000, 2) + "k";
  return toFixed(watts, 2);
}

// Small amounts switch to watt-hours and carry their own unit: 2.5 gives "2.50" and 0.0125 gives
// "12.5Wh". Anything below 0.001 kWh, negative values included, shows "0.000".
std::string energyText(double kWh) {
  if (kWh >= 1) return toFixed(kWh, 2);
  if (kWh >= 0.001) return toFixed(kWh * 1000, 1) + "Wh";
  return "0.000";
}

// Indexed by phase number, so a loop over it must stop at three.
constexpr QRgb kPhaseColors[] = {0xFFDC2626, 0xFFCA8A04, 0xFF1D4ED8};

}  // namespace

void paintAmmeter(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  // One reading drives the outline, needle, digits and their colours, so they change together when
  // it crosses zero.
  const std::optional<double> amps = reading(c, "_measI");
  const bool live = isLive(amps);

  meterBody(p, c, live ? 0xFFDC2626 : kIdleOutline, 1.2);
  drawLine(p, QPointF(0.5 * w, 0), QPointF(0.5 * w, 0.1 * h), stroke(0xFFDC2626, 2));
  drawSvgText(p, "+", 0.5 * w + 5, 0.15 * h, 8, 0xFFDC2626, TxtAnchor::start, 700, true);
  drawLine(p, QPointF(0.5 * w, 0.9 * h), QPointF(0.5 * w, h), stroke(0xFF374151, 2));
  drawSvgText(p, "-", 0.5 * w + 5, 0.89 * h, 8, 0xFF374151, TxtAnchor::start, 700, true);

  // The scale arc's ends sit 0.07 * w below the pivot. They are 0.58 * w apart, twice the arc
  // radius of 0.29 * w, so the scale is an exact half circle.
  const double arcY = 0.52 * h + 0.07 * w;
  paintDial(p,
            {QPointF(0.5 * w, 0.52 * h), 0.37 * w, 0.21 * w, 0.79 * w, arcY, 0.29 * w, 0.22 * w,
             0.29 * w, 0.29 * w, 0.038 * w},
            needleFraction(amps, kAmmeterFullScale), live ? 0xFFDC2626 : kTick);
  drawSvgText(p, "A", 0.5 * w, 0.52 * h - 2, 0.15 * w, kDark, TxtAnchor::middle, 700);

  rrect(p, kDark, 0.12 * w, 0.7 * h, 0.76 * w, 0.22 * h, 2);
  // The live test also guards the dereference: without a reading, the dashes are chosen and amps
  // is left untouched.
  drawSvgText(p, live ? toFixed(*amps, 2) : "-.--", 0.5 * w, 0.87 * h, 0.18 * w,
              live ? 0xFFEF4444 : 0xFF475569, TxtAnchor::middle, 700, true);
}

void paintVoltmeter(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const std::optional<double> volts = reading(c, "_measV");
  const bool live = isLive(volts);

  meterBody(p, c, live ? 0xFF16A34A : kIdleOutline, 1.2);
  // The needle length equals the inner tick radius, 0.32 * w, so its tip stops where the ticks
  // begin. On the ammeter it runs to the ticks' outer ends.
  paintDial(p,
            {QPointF(0.5 * w, 0.55 * h), 0.4 * w, 0.14 * w, 0.86 * w, 0.72 * h, 0.38 * w, 0.32 * w,
             0.38 * w, 0.32 * w, 0.04 * w},
            needleFraction(volts, kVoltmeterFullScale), live ? 0xFF16A34A : kTick);
  drawSvgText(p, "V", 0.5 * w, 0.52 * h, 0.17 * w, kDark, TxtAnchor::middle, 700);
  drawSvgText(p, live ? toFixed(*volts, 0) : "---", 0.5 * w, 0.88 * h, 0.2 * w,
              live ? 0xFF16A34A : kTick, TxtAnchor::middle, 700, true);
}

void paintEmeter(QPainter& p, const CompInstance& c, int phases) {
  const double w = c.w;
  const double h = c.h;
  // A missing reading is treated as zero, so a meter that has not been simulated looks the same as
  // one with no load.
  const double watts = reading(c, "_W").value_or(0);
  const double kWh = reading(c, "_kWh").value_or(0);
  const bool powered = watts > 0;

  if (powered) {
    meterBody(p, c, 0xFF22C55E, 1.5);
  } else {
    meterBody(p, c, kIdleOutline, 1);
  }
  rrect(p, kDark, 2, 2, w - 4, 0.14 * h, 2);
  drawSvgText(p, std::to_string(phases) + "Ph Meter", 0.5 * w, 0.115 * h, 0.1 * w, kTick,
              TxtAnchor::middle, 400, true);

  rrect(p, 0xFF0F172A, 0.05 * w, 0.17 * h, 0.9 * w, 0.5 * h, 2);
  drawSvgText(p, powerText(watts), 0.5 * w, 0.36 * h, 0.17 * w, powered ? 0xFF4ADE80 : 0xFF374151,
              TxtAnchor::middle, 700, true);
  drawSvgText(p, "W", 0.5 * w, 0.45 * h, 0.08 * w, 0xFF22D3EE, TxtAnchor::middle, 400, true);
  drawSvgText(p, energyText(kWh), 0.5 * w, 0.57 * h, 0.09 * w, kWh > 0 ? 0xFFFBBF24 : 0xFF374151,
              TxtAnchor::middle, 400, true);
  drawSvgText(p, "kWh", 0.5 * w, 0.64 * h, 0.07 * w, 0xFF64748B, TxtAnchor::middle, 400, true);

  // The clamp keeps the index inside kPhaseColors and guarantees at least one dot.
  const int n = std::clamp(phases, 1, 3);
  for (int i = 0; i < n; ++i) {
    // Centres the row of dots at 0.2 * w spacing: one dot sits at 0.5, two at 0.4 and 0.6, three
    // at 0.3, 0.5 and 0.7 of the width. Dividing by 2.0 rather than 2 keeps the half step that two
    // dots need.
    const double x = ((i - (n - 1) / 2.0) * 0.2 + 0.5) * w;
    drawCircle(p, QPointF(x, 0.82 * h), 0.065 * w, fill(kPhaseColors[i]));
  }
}

// A fixed picture that depends on the box size alone. The red conductor is drawn after the core's
// rings so that it passes visibly across them.
void paintCt(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  meterBody(p, c, kIdleOutline, 1, 3);
  rrect(p, 0xFF374151, 0.08 * w, 0.12 * h, 0.84 * w, 0.54 * h, 4);
  const QPointF core(0.5 * w, 0.39 * h);
  drawCircle(p, core, 0.22 * w, fill(kDark));
  drawCircle(p, core, 0.22 * w, stroke(0xFF6B7280, 1.5));
  drawCircle(p, core, 0.08 * w, fill(0xFF374151));
  drawCircle(p, core, 0.08 * w, stroke(0xFF6B7280, 1));
  drawLine(p, QPointF(0.22 * w, 0.39 * h), QPointF(0.78 * w, 0.39 * h), stroke(0xFFDC2626, 2));
  drawCircle(p, QPointF(0.28 * w, 0.72 * h), 0.07 * w, fill(0xFFDC2626));
  drawCircle(p, QPointF(0.72 * w, 0.72 * h), 0.07 * w, fill(0xFF111827));
  drawSvgText(p, "CT", 0.5 * w, 0.9 * h, 0.1 * w, 0xFF64748B, TxtAnchor::middle, 400, true);
}

void paintPlcScreen(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const std::optional<double> volts = reading(c, "_inV");

  std::string text = "---";
  QRgb outline = kIdleOutline;
  QRgb textColor = 0xFF475569;
  // Unlike the meters, the display separates three cases: 24 shows "+24VDC" in green, a present
  // reading of 0 or less shows its number in grey, and no reading keeps the dashes. The live test
  // must come first, since the second branch accepts any reading that is present.
  if (isLive(volts)) {
    text = "+" + fmtNum(*volts) + "VDC";
    outline = 0xFF22C55E;
    textColor = 0xFF4ADE80;
  } else if (volts) {
    text = fmtNum(*volts) + "VDC";
    outline = 0xFF374151;
    textColor = kTick;
  }

  rrect(p, 0xFF0F172A, 0, 0, w, h, 4, Color(outline), 1.5);
  rrect(p, 0xFF020617, 4, 4, w - 8, h - 16, 2);
  drawSvgText(p, text, 0.5 * w, 0.45 * h, 0.2 * w, textColor, TxtAnchor::middle, 700, true);
  drawSvgText(p, "PLC INPUT", 0.5 * w, 0.78 * h, 7, 0xFF334155, TxtAnchor::middle, 400, true);
  drawLine(p, QPointF(0.5 * w, 0.88 * h), QPointF(0.5 * w, h), stroke(0xFF374151, 1.5));
}

}  // namespace korvane
