// The sensor family's pictures: proximity and photoelectric sensors, level and float switches,
// the floatless level relay, the pressure switch, the rotary paddle, the temperature controller
// and the safety light curtain. Most show the process value against its setpoint and the state
// of the output contact.
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"
#include "engine/number_text.h"

namespace korvane {

namespace {

using render::ellipse;
using render::rrect;
using render::withOpacity;

// Colours are QRgb words of the form 0xAARRGGBB. The leading FF makes them opaque, and a
// translucent shade is made at the call with withOpacity.
constexpr QRgb kBody = 0xFFF8FAFC;
constexpr QRgb kIdleOutline = 0xFFE2E8F0;
constexpr QRgb kClosed = 0xFF22C55E;
constexpr QRgb kOpen = 0xFFEF4444;
constexpr QRgb kIdleContact = 0xFF94A3B8;
constexpr QRgb kCommonLead = 0xFFCA8A04;
constexpr QRgb kNoLead = 0xFF16A34A;
constexpr QRgb kNcLead = 0xFFDC2626;
constexpr QRgb kSetpoint = 0xFFDC2626;
constexpr QRgb kTankFill = 0xFFF1F5F9;
constexpr QRgb kTankOutline = 0xFF94A3B8;
constexpr QRgb kWater = 0xFF60A5FA;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Centres s on x with its baseline at y, so y names the foot of the letters and not their middle.
// The monospace family is the default; headings that want the canvas's default family pass false.
void text(QPainter& p, const SvgText& s, double x, double y, double size, QRgb color,
          int weight = 400, bool mono = true) {
  drawSvgText(p, s, x, y, size, color, TxtAnchor::middle, weight, mono);
}

void dot(QPainter& p, double cx, double cy, double r, render::Color color) {
  ellipse(p, cx, cy, r, r, color);
}

// The default flat cap ends a stroke exactly at its end point, so leads and arms do not reach past
// the coordinates given.
void line(QPainter& p, QPointF a, QPointF b, render::Color color, double width,
          Qt::PenCapStyle cap = Qt::FlatCap) {
  render::drawLine(p, a, b, render::stroke(color, width, cap));
}

// Covers the component's whole box from (0, 0) with an opaque default fill, so each painter calls
// it before drawing anything else.
void body(QPainter& p, double w, double h, double radius, QRgb outline, double width,
          QRgb fill = kBody) {
  rrect(p, fill, 0, 0, w, h, radius, outline, width);
}

// The sensor's three-wire cable leaving the connector at the right edge.
void termLines3(QPainter& p, double w, double h) {
  line(p, {0.92 * w, 0.28 * h}, {w, 0.18 * h}, 0xFFDC2626, 1.5);
  line(p, {0.92 * w, 0.5 * h}, {w, 0.5 * h}, 0xFF111827, 1.5);
  line(p, {0.92 * w, 0.72 * h}, {w, 0.82 * h}, 0xFF1D4ED8, 1.5);
}

// The block spans 0.66 to 0.92 of the width: its left edge touches the sensor barrel, which ends
// at 0.08 + 0.58 = 0.66, and its right edge is where termLines3 starts the leads. Changing one of
// these numbers means changing the others.
void connector(QPainter& p, double w, double h) {
  rrect(p, 0xFF374151, 0.66 * w, 0.38 * h, 0.26 * w, 0.24 * h, 2);
  termLines3(p, w, h);
}

// The output contact under a sensor: two leads down to the arm's line, the fixed arm from the
// common lead and the blade to the other lead, flat when closed, raised at its free end when
// drawn open, or left out.
enum class Blade { none, flat, raised };

// The space between armEnd and bladeStart is 0.04 of the width in the layouts below and shows even
// when the contact is closed, so the blade's position, not that gap, tells closed from open.
// yRaised must be smaller than yArm, because y grows downwards.
struct Contact {
  double xCommon;  // fractions of w
  double xOther;
  double armEnd;
  double bladeStart;
  double yArm;  // fractions of h
  double yRaised;
};

constexpr Contact kWideContact{0.22, 0.78, 0.48, 0.52, 0.82, 0.78};
constexpr Contact kFloatContact{0.25, 0.75, 0.48, 0.52, 0.8, 0.76};
constexpr Contact kPaddleContact{0.22, 0.78, 0.44, 0.48, 0.82, 0.78};

// Both leads and the fixed arm are drawn in every case. The blade hangs on the xOther lead, so a
// raised blade changes height at its bladeStart end and stays joined to the lead at the other.
// With kWideContact on a 100 by 100 box a raised blade runs from (52, 78) to (78, 82), and a flat
// one lies at 82 throughout.
void contact(QPainter& p, double w, double h, const Contact& k, QRgb otherLead, QRgb arm,
             Blade blade) {
  const double y = k.yArm * h;
  line(p, {k.xCommon * w, 0.62 * h}, {k.xCommon * w, y}, kCommonLead, 1.5);
  line(p, {k.xOther * w, 0.62 * h}, {k.xOther * w, y}, otherLead, 1.5);
  line(p, {k.xCommon * w, y}, {k.armEnd * w, y}, arm, 1.5);
  if (blade == Blade::none) return;
  const double y0 = blade == Blade::raised ? k.yRaised * h : y;
  line(p, {k.bladeStart * w, y0}, {k.xOther * w, y}, arm, 1.5);
}

// A tank's level and trip setpoint in percent.
struct TankReading {
  double level;
  double setpoint;
  bool tripped;
};

// Clamping both figures to 0..100 keeps the water and the setpoint line within the tank's height.
// The trip comes from the state word and is not worked out from level and setpoint, so the picture
// follows the state even where the two figures suggest otherwise.
TankReading tankReading(const CompInstance& c) {
  return {std::clamp(render::pnum(c, "level", 0), 0.0, 100.0),
          std::clamp(render::pnum(c, "setpoint", 50), 0.0, 100.0), c.state == "tripped"};
}

// The arm and blade colour of a level or float switch: grey at rest, the tripped contact's
// closed green (NO) or open red (NC) when tripped.
QRgb tankArmColor(const TankReading& r, bool normallyClosed) {
  // Rest is tested first, so an NC contact that is closed at rest is still grey; green and red are
  // kept for the tripped state.
  if (!r.tripped) return kIdleContact;
  return normallyClosed ? kOpen : kClosed;
}

// The tank with its water column standing on the bottom and the dashed setpoint line across it
// from x0 to x1 (dashes `dash` long, gaps 2); returns the water's depth and the line's y.
struct TankMarks {
  double depth;
  double setpointY;
};

// Heights are measured up from the box's bottom edge and subtracted, because y grows downwards.
// For a box from y 6 to 58 (height 52), level 25 gives a depth of 13 and a surface at 45, and
// setpoint 50 puts the line at 58 - 26 = 32.
TankMarks tank(QPainter& p, const TankReading& r, const QRectF& box, double x0, double x1,
               double dash) {
  rrect(p, kTankFill, box.x(), box.y(), box.width(), box.height(), 2, kTankOutline);
  const double depth = box.height() * r.level / 100;
  // An empty tank skips the column, so no rectangle of zero height is drawn.
  if (r.level > 0) {
    rrect(p, withOpacity(kWater, 0.7), box.x(), box.bottom() - depth, box.width(), depth, 1);
  }
  const double ys = box.bottom() - box.height() * r.setpoint / 100;
  // Drawn after the water, so the line stays visible when it lies below the surface. Both callers
  // pass ends slightly outside the box, which lets the line stick out on each side.
  render::dline(p, {x0, ys}, {x1, ys}, render::stroke(kSetpoint, 1), {dash, 2});
  return {depth, ys};
}

// A reading rounded to a whole number, halves away from zero.
std::string wholeText(double x) { return render::fmtNum(std::round(x)); }

// The minus before the cosine turns 0 degrees upwards on a y-down canvas: 0 gives the point above
// the centre, 90 the one to its right and -90 the one to its left.
QPointF clockwiseFromNoon(QPointF centre, double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return centre + radius * QPointF(std::sin(a), -std::cos(a));
}

}  // namespace

// Takes the size from the component and the caption from kind but does not read the state, so the
// sensor looks the same whether or not it detects something. The circles take their radius from
// the width and stay round in a stretched box.
void paintProx(QPainter& p, const CompInstance& c, std::string_view kind) {
  const double w = c.w;
  const double h = c.h;
  body(p, w, h, 3, kIdleOutline, 1);
  rrect(p, 0xFFFBBF24, 0.08 * w, 0.28 * h, 0.58 * w, 0.44 * h, 3, 0xFFD97706);
  dot(p, 0.24 * w, 0.5 * h, 0.1 * w, 0xFFD97706);
  dot(p, 0.24 * w, 0.5 * h, 0.05 * w, 0xFF92400E);
  connector(p, w, h);
  text(p, kind, 0.42 * w, 0.56 * h, 0.1 * w, kWhite, 700);
}

// Like the proximity sensor, a picture without live state. The rays start at 0.38 of the width,
// just right of the lens, whose edge is at 0.25 + 0.12 = 0.37, and they are drawn before the
// caption so that the text lies on top.
void paintPhotoelectric(QPainter& p, const CompInstance& c, std::string_view kind) {
  const double w = c.w;
  const double h = c.h;
  body(p, w, h, 3, kIdleOutline, 1);
  rrect(p, 0xFFEA580C, 0.08 * w, 0.25 * h, 0.58 * w, 0.5 * h, 3, 0xFFC2410C);
  ellipse(p, 0.25 * w, 0.5 * h, 0.12 * w, 0.12 * w, 0xFFFED7AA, 0xFFEA580C, 1);
  dot(p, 0.25 * w, 0.5 * h, 0.06 * w, 0xFFEA580C);
  for (const double y : {0.35, 0.5, 0.65}) {
    line(p, {0.38 * w, y * h}, {0.6 * w, y * h}, withOpacity(0xFFFEF3C7, 0.5), 1);
  }
  connector(p, w, h);
  text(p, kind, 0.42 * w, 0.56 * h, 0.09 * w, kWhite);
}

// Reads the tank figures once, then draws body, tank, figures and contact from them. Two colours
// are in play: k tells whether the contact is closed now, while arm stays grey until the switch
// trips.
void paintLevelsensor(QPainter& p, const CompInstance& c, bool normallyClosed) {
  const double w = c.w;
  const double h = c.h;
  const TankReading r = tankReading(c);
  // An NO contact closes when tripped and an NC contact opens, which is what the inequality says:
  // NO at rest is false != false, so open; NC at rest is true != false, so closed.
  const bool closed = normallyClosed != r.tripped;
  const QRgb k = closed ? kClosed : kOpen;
  const QRgb arm = tankArmColor(r, normallyClosed);
  // Must equal the lower edge of the box handed to tank below, 0.06 + 0.52 = 0.58 of the height,
  // or the level figure drifts away from the water.
  const double bottom = 0.58 * h;

  body(p, w, h, 3, r.tripped ? k : kIdleOutline, r.tripped ? 1.5 : 1);
  // The l bound here is the water's depth in pixels, not the level in percent; ys is the y of the
  // setpoint line.
  const auto [l, ys] = tank(p, r, {0.15 * w, 0.06 * h, 0.7 * w, 0.52 * h}, 0.12 * w, 0.88 * w, 3);
  drawSvgText(p, render::fmtNum(r.setpoint) + "%", 0.88 * w, ys - 1, 5, kSetpoint, TxtAnchor::end,
              400, true);
  // Just above the tank bottom, or lower down under a shallow surface so the text stays in it.
  if (r.level > 5) {
    // The larger y is the lower place, so the second term wins once the water is less than 10
    // pixels deep. With the bottom at 58, a depth of 26 gives max(56, 40) = 56, and a depth of 5.2
    // gives max(56, 60.8) = 60.8.
    text(p, wholeText(r.level) + "%", 0.5 * w, std::max(bottom - 2, bottom - l + 8), 6, 0xFF1E3A8A);
  }

  // An open NC contact shows a raised blade, while an open NO contact has its blade left out, so
  // the two kinds differ in shape as well as in caption.
  Blade blade = Blade::flat;
  if (!closed) blade = normallyClosed ? Blade::raised : Blade::none;
  contact(p, w, h, kWideContact, normallyClosed ? kNcLead : kNoLead, arm, blade);
  text(p, normallyClosed ? "NC" : "NO", 0.5 * w, 0.97 * h, 0.12 * w, k);
}

// Follows the same path as the level sensor with a narrower tank and a ball on the water. The
// tripped outline and the caption both take the arm's colour, so the caption is grey at rest.
void paintFloatswitch(QPainter& p, const CompInstance& c, bool normallyClosed) {
  const double w = c.w;
  const double h = c.h;
  const TankReading r = tankReading(c);
  const QRgb arm = tankArmColor(r, normallyClosed);
  // The lower edge of the box given to tank, 0.04 + 0.48 = 0.52 of the height; the ball's place is
  // reckoned from it, so the two must change together.
  const double bottom = 0.52 * h;

  body(p, w, h, 3, r.tripped ? arm : kIdleOutline, r.tripped ? 1.5 : 1);
  const auto [l, ys] = tank(p, r, {0.35 * w, 0.04 * h, 0.3 * w, 0.48 * h}, 0.3 * w, 0.7 * w, 2);
  // The centre lies one radius above the surface, so the ball rests on the water. On a 100 by 100
  // box at level 50 the depth is 24 and the centre is at 52 - 24 - 12 = 16.
  const QPointF ball(0.5 * w, bottom - l - 0.12 * w);
  // The ball turns amber from its own test, level above setpoint less 2 points, and not from the
  // trip state: with a setpoint of 50 that is above 48.
  ellipse(p, ball.x(), ball.y(), 0.12 * w, 0.12 * w,
          r.level > r.setpoint - 2 ? 0xFFFBBF24 : 0xFFBFDBFE, 0xFF64748B, 1);
  render::dline(p, {0.5 * w, ys}, ball, render::stroke(0xFF64748B, 1), {2, 1});

  // The same rule as for the level sensor's contact, but here an open contact has a raised blade
  // for NO and NC alike.
  const bool flat = normallyClosed != r.tripped;
  contact(p, w, h, kFloatContact, normallyClosed ? kNcLead : kNoLead, arm,
          flat ? Blade::flat : Blade::raised);
  text(p, normallyClosed ? "NC" : "NO", 0.5 * w, 0.97 * h, 0.12 * w, arm);
}

// Combines two independent inputs: the state word says whether the relay has power, and the probe
// property whether the electrode is out of the water. A probe word other than "uncovered", an
// empty one included, draws the submerged look.
void paintFloatlessRelay(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";
  const bool uncovered = render::pStr(c, "probe", "") == "uncovered";

  // The colour is used for the outline only while the relay is on; without power the outline is
  // grey, yet the display still follows the probe.
  const QRgb powered = uncovered ? 0xFFF59E0B : 0xFF3B82F6;
  body(p, w, h, 4, on ? powered : kIdleOutline, on ? 2 : 1);
  rrect(p, 0xFF1E293B, 2, 2, w - 4, 0.13 * h, 3);
  text(p, "Floatless", 0.5 * w, 0.1 * h, 0.1 * w, 0xFF94A3B8, 400, false);

  rrect(p, 0xFF0F172A, 0.06 * w, 0.16 * h, 0.88 * w, 0.5 * h, 2);
  rrect(p, 0xFF0F172A, 0.3 * w, 0.2 * h, 0.4 * w, 0.4 * h, 2, 0xFF334155);
  if (uncovered) {
    text(p, "LOW", 0.5 * w, 0.38 * h, 0.1 * w, 0xFFFBBF24, 700);
  } else {
    rrect(p, withOpacity(0xFF1D4ED8, 0.75), 0.32 * w, 0.28 * h, 0.36 * w, 0.29 * h, 1);
    text(p, "FULL", 0.5 * w, 0.38 * h, 0.1 * w, 0xFF93C5FD, 600);
  }
  const QRgb electrode = uncovered ? 0xFFFBBF24 : 0xFF60A5FA;
  // Comes after the water block, so the electrode shows in front of the water instead of being
  // tinted by it.
  line(p, {0.5 * w, 0.2 * h}, {0.5 * w, 0.57 * h}, electrode, 2);
  dot(p, 0.5 * w, 0.58 * h, 0.05 * w, electrode);

  rrect(p, uncovered ? 0xFF451A03 : 0xFF0C1A2E, 0.06 * w, 0.68 * h, 0.88 * w, 0.17 * h, 2);
  text(p, uncovered ? "UNCOV." : "SUBM.", 0.5 * w, 0.793 * h, 0.13 * w,
       uncovered ? 0xFFFBBF24 : 0xFF60A5FA, 700);
  // Power is tested first, because without it the line names no contact. With power, an uncovered
  // probe reads COM↔NO and a submerged one COM↔NC.
  if (!on) {
    text(p, "NO PWR", 0.5 * w, 0.89 * h, 0.1 * w, 0xFF475569, 700);
  } else if (uncovered) {
    text(p, "COM↔NO", 0.5 * w, 0.89 * h, 0.1 * w, 0xFFFBBF24, 700);
  } else {
    text(p, "COM↔NC", 0.5 * w, 0.89 * h, 0.1 * w, kClosed, 700);
  }

  text(p, "A1", 0.17 * w, 0.95 * h, 6, 0xFFF97316);
  text(p, "A2", 0.83 * w, 0.95 * h, 6, 0xFFF97316);
  const std::pair<double, QRgb> terminals[] = {
      {0.17, 0xFFF97316}, {0.5, 0xFF64748B}, {0.67, 0xFF16A34A}, {0.83, 0xFFDC2626}};
  for (const auto& [x, color] : terminals) dot(p, x * w, 0.98 * h, 0.04 * w, color);
}

// The tripped look depends on the state word alone; psi and setpsi supply the figures and the
// needle's share but do not decide the contact.
void paintPressureSw(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool tripped = c.state == "tripped";
  const double psi = std::clamp(render::pnum(c, "psi", 0), 0.0, 1000.0);
  // The floor of 1 keeps the division below away from zero and negative values. The caption prints
  // the floored figure, so a setpoint of 0 reads 1.
  const double setpsi = std::max(render::pnum(c, "setpsi", 50), 1.0);
  // The share of the setpoint reached, capped at 1: 25 psi against 50 gives 0.5, and 80 against 50
  // gives 1.
  const double f = std::min(psi / setpsi, 1.0);
  const QPointF centre(0.5 * w, 0.44 * h);
  const double R = 0.3 * w;
  const QRgb needle = tripped ? kOpen : 0xFF22D3EE;

  body(p, w, h, 3, tripped ? kOpen : kIdleOutline, tripped ? 1.5 : 1);
  rrect(p, 0xFF374151, 0.08 * w, 0.06 * h, 0.84 * w, 0.52 * h, 3);
  ellipse(p, centre.x(), centre.y(), R, R, 0xFF1E293B, 0xFF6B7280, 1);
  const QPointF nine = clockwiseFromNoon(centre, R, -90);
  const QPointF noon = clockwiseFromNoon(centre, R, 0);
  const QPointF three = clockwiseFromNoon(centre, R, 90);
  render::arc(p, render::stroke(0xFF4B5563, 2), nine.x(), nine.y(), three.x(), three.y(), R);
  render::arc(p, render::stroke(withOpacity(0xFFDC2626, 0.6), 2), noon.x(), noon.y(), three.x(),
              three.y(), R);

  line(p, centre, clockwiseFromNoon(centre, 0.75 * R, 180 * f), needle, 1.5, Qt::RoundCap);
  dot(p, centre.x(), centre.y(), 0.04 * w, 0xFFE2E8F0);
  text(p, wholeText(psi), 0.5 * w, centre.y() + 0.15 * R, 0.1 * w, needle);
  text(p, "PSI", 0.5 * w, centre.y() + 0.38 * R, 0.08 * w, 0xFF64748B);
  text(p, wholeText(setpsi), 0.5 * w + 0.5 * R, centre.y() - 0.55 * R, 5.5, kSetpoint);

  // This contact is NC, so it lies flat and grey at rest and is raised and red when tripped.
  contact(p, w, h, kWideContact, kNcLead, tripped ? kOpen : kIdleContact,
          tripped ? Blade::raised : Blade::flat);
  text(p, "NC", 0.5 * w, 0.97 * h, 0.1 * w, tripped ? kOpen : kIdleContact);
}

// A single flag drives the whole picture: when on, the paddle is turned, the text changes and the
// NO contact gets its blade; otherwise the blade is left out.
void paintRotaryPaddle(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";
  const QRgb live = on ? kClosed : kIdleContact;

  body(p, w, h, 3, on ? kClosed : kIdleOutline, on ? 1.5 : 1);
  rrect(p, 0xFF374151, 0.2 * w, 0.04 * h, 0.6 * w, 0.5 * h, 3);
  ellipse(p, 0.5 * w, 0.3 * h, 0.16 * w, 0.16 * w, 0xFF1E293B, 0xFF6B7280, 1);
  // The bar is laid out upright and centred on the disc's middle, 0.445 + 0.055 = 0.5 of the
  // width, and turned about that same point, so moving the disc means moving the pivot too.
  render::rotated(p, on ? 45 : 0, 0.5 * w, 0.3 * h,
                  [&] { rrect(p, live, 0.445 * w, 0.08 * h, 0.11 * w, 0.3 * h, 2); });
  text(p, on ? "●ON" : "PADDLE", 0.5 * w, 0.6 * h, 6.5, on ? kClosed : 0xFF475569);
  contact(p, w, h, kPaddleContact, kNoLead, live, on ? Blade::flat : Blade::none);
  text(p, "NO", 0.5 * w, 0.97 * h, 5.5, live);
}

// Heating or not is read from the state word, which picks the colours and the contact named. The
// temperature and setpoint only set the figures, the column and the mark.
void paintTempController(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";
  const double t = render::pnum(c, "temp", 20);
  const double s = render::pnum(c, "setpoint", 30);
  // The column reads on a scale from -20 °C to the top, the setpoint mark from 0.
  const double top = std::max(2 * s, 10.0);
  // With a setpoint of 30 the top is 60, so 20 °C fills (20 + 20) / (20 + 60) = 0.5 of the column.
  // Readings below -20 give an empty column and those above the top a full one.
  const double e = std::clamp((t + 20) / (20 + top), 0.0, 1.0);
  // From a setpoint of 5 upwards the top is twice the setpoint, so the mark stands at half height;
  // at 4 the top is held at 10 and the mark falls to 0.4.
  const double mark = std::min(s / top, 1.0);
  const QRgb reading = on ? kOpen : kWater;

  body(p, w, h, 4, on ? kOpen : 0xFF3B82F6, on ? 2 : 1.5);
  rrect(p, 0xFF1E293B, 2, 2, w - 4, 0.15 * h, 3);
  text(p, "Temp Ctrl", 0.5 * w, 0.115 * h, 0.09 * w, 0xFF94A3B8, 400, false);

  rrect(p, 0xFF0F172A, 0.06 * w, 0.18 * h, 0.55 * w, 0.34 * h, 2);
  rrect(p, 0xFF1E293B, 0.08 * w, 0.2 * h, 0.1 * w, 0.28 * h, 1, 0xFF334155);
  // The column's foot stays at 0.5 of the height while its top edge moves: with e at 0.5 it
  // reaches from 0.36 to 0.5. The mark below uses the same base and span.
  rrect(p, reading, 0.08 * w, 0.22 * h + 0.28 * h * (1 - e), 0.1 * w, 0.28 * h * e, 1);
  const double ym = 0.22 * h + 0.28 * h * (1 - mark);
  render::dline(p, {0.06 * w, ym}, {0.2 * w, ym}, render::stroke(kSetpoint, 1), {2, 1});
  text(p, toFixed(t, 1) + "°C", 0.38 * w, 0.34 * h, 0.13 * w, reading, 700);
  text(p, "SP:" + render::fmtNum(s) + "°C", 0.38 * w, 0.46 * h, 0.08 * w, 0xFF64748B);

  rrect(p, 0xFF0F172A, 0.64 * w, 0.18 * h, 0.3 * w, 0.34 * h, 2);
  const QPointF junction(0.7605 * w, 0.32 * h);
  for (const auto& [x, color] : {std::pair{0.646, 0xFFDC2626u}, std::pair{0.875, 0xFF6B7280u}}) {
    QPainterPath wire(QPointF(x * w, 0));
    wire.lineTo(x * w, 0.192 * h);
    wire.lineTo(junction);
    render::drawPath(p, wire, render::stroke(color, 1.5));
  }
  const QRgb tc = on ? kOpen : 0xFFF59E0B;
  // Drawn after both wires, so the bead covers the point where they meet.
  ellipse(p, junction.x(), junction.y(), 0.055 * w, 0.055 * w, tc, 0xFF1E293B, 1);
  text(p, "TC", junction.x(), 0.42 * h, 5.5, tc);

  text(p, on ? "COM↔NO" : "COM↔NC", 0.5 * w, 0.65 * h, 0.09 * w, on ? kOpen : kClosed);
  const struct {
    const char* name;
    double x;
    QRgb color;
  } terminals[] = {
      {"COM", 0.125, 0xFF64748B}, {"NO", 0.458, 0xFF16A34A}, {"NC", 0.875, 0xFFDC2626}};
  for (const auto& term : terminals) {
    dot(p, term.x * w, 0.82 * h, 0.04 * w, term.color);
    text(p, term.name, term.x * w, 0.94 * h, 5.5, term.color);
  }
}

// The word "on" means that the light field is interrupted, so the alarm look belongs to "on" and
// any other word draws the clear, green look.
void paintSafetyCurtain(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool interrupted = c.state == "on";

  if (interrupted) {
    body(p, w, h, 3, kOpen, 2, 0xFF1C0A0A);
  } else {
    body(p, w, h, 3, kClosed, 1.5, 0xFFF0FDF4);
  }
  const QRgb column = interrupted ? 0xFF7F1D1D : 0xFFCA8A04;
  rrect(p, column, 0.1 * w, 0.06 * h, 0.18 * w, 0.76 * h, 2);
  rrect(p, column, 0.72 * w, 0.06 * h, 0.18 * w, 0.76 * h, 2);
  const render::Paint beam = interrupted ? render::stroke(withOpacity(kOpen, 0.2), 0.5)
                                         : render::stroke(withOpacity(0xFFFBBF24, 0.9), 1.2);
  // The beams run between the inner edges of the two columns, 0.1 + 0.18 = 0.28 and 0.72 of the
  // width. When interrupted they are still drawn, but thin and faint.
  for (const double y : {0.12, 0.27, 0.42, 0.57, 0.72}) {
    render::drawLine(p, {0.28 * w, y * h}, {0.72 * w, y * h}, beam);
  }
  // Placed after the beams so that the red cross lies over them.
  if (interrupted) {
    line(p, {0.35 * w, 0.25 * h}, {0.65 * w, 0.65 * h}, kOpen, 2.5);
    line(p, {0.65 * w, 0.25 * h}, {0.35 * w, 0.65 * h}, kOpen, 2.5);
  }
  rrect(p, interrupted ? 0xFF450A0A : 0xFF052E16, 0.08 * w, 0.82 * h, 0.84 * w, 0.12 * h, 2);
  text(p, interrupted ? "INTR." : "OK", 0.5 * w, 0.91 * h, 0.12 * w,
       interrupted ? 0xFFF87171 : 0xFF4ADE80, 700);
}

}  // namespace korvane
