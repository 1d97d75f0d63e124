// The switch family's pictures: wall switches, the key-card switch, the room thermostat, cam
// switches, foot, limit and micro switches, the emergency stop, the selector, the control
// station and the disconnector. State words are compared exactly; any other word draws the
// open or off look.
#include <QPointF>
#include <QRgb>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"

namespace korvane {

namespace {

using render::ellipse;
using render::rrect;
using render::withOpacity;

constexpr QRgb kLever = 0xFF475569;
constexpr QRgb kPoint = 0xFF64748B;
constexpr QRgb kLight = 0xFF94A3B8;
constexpr QRgb kPale = 0xFFCBD5E1;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFDC2626;
constexpr QRgb kBlack = 0xFF111827;
constexpr QRgb kGreen = 0xFF16A34A;
constexpr QRgb kBlue = 0xFF1D4ED8;
constexpr QRgb kYellow = 0xFFCA8A04;

bool isOn(const CompInstance& c) { return c.state == "on"; }

// Centres s on x with its baseline at y. The canvas's default family is used unless a caller asks
// for monospace, as displays and contact captions do.
void text(QPainter& p, const SvgText& s, double x, double y, double size, QRgb color,
          int weight = 400, bool mono = false) {
  drawSvgText(p, s, x, y, size, color, TxtAnchor::middle, weight, mono);
}

void dot(QPainter& p, double cx, double cy, double r, render::Color color) {
  ellipse(p, cx, cy, r, r, color);
}

void line(QPainter& p, double x0, double y0, double x1, double y1, QRgb color, double width,
          Qt::PenCapStyle cap = Qt::FlatCap) {
  render::drawLine(p, QPointF(x0, y0), QPointF(x1, y1), render::stroke(color, width, cap));
}

// Fills the whole box with an opaque colour, so it has to come before everything else in a
// picture.
void wallPlate(QPainter& p, double w, double h) { rrect(p, 0xFFF1F5F9, 0, 0, w, h, 3, kPale, 1.2); }

void innerPlate(QPainter& p, double x, double y, double w, double h) {
  rrect(p, 0xFFE2E8F0, x, y, w, h, 3, kPale, 0.8);
}

// The wall plate with the one-gang inner plate.
void oneGangPlates(QPainter& p, double w, double h) {
  wallPlate(p, w, h);
  innerPlate(p, 0.1 * w, 0.08 * h, 0.8 * w, 0.84 * h);
}

// The plate under the foot, limit and micro switches and the thermostat. It covers the whole box,
// so it is drawn first.
void fieldPlate(QPainter& p, double w, double h, double outlineWidth = 1) {
  rrect(p, 0xFFF8FAFC, 0, 0, w, h, 3, 0xFFE2E8F0, outlineWidth);
}

// One gang of a two-way switch: COM above, L1 and L2 below, the lever to the point it reaches.
void tiltGang(QPainter& p, bool on, double h, double x0, double g, double labelSize) {
  // x0 and g are the gang's left edge and width in pixels, which lets one drawing serve a full box
  // or half of one. For the right half of a box 100 wide, x0 and g are both 50, so COM is at 75,
  // L1 at 61 and L2 at 89.
  const QPointF com(x0 + g / 2, 0.25 * h);
  const QPointF l1(x0 + 0.22 * g, 0.78 * h);
  const QPointF l2(x0 + 0.78 * g, 0.78 * h);
  dot(p, com.x(), com.y(), 3, kPoint);
  // The point the lever touches gets the darker grey and the other the pale one: L1 when off, L2
  // when on.
  dot(p, l1.x(), l1.y(), 3, on ? kPale : kLight);
  dot(p, l2.x(), l2.y(), 3, on ? kLight : kPale);
  render::drawLine(p, com, on ? l2 : l1, render::stroke(kLever, 2.5, Qt::RoundCap));
  text(p, "COM", com.x(), 0.16 * h, labelSize, kPoint);
  text(p, "L1", l1.x(), 0.96 * h, labelSize, kPoint);
  text(p, "L2", l2.x(), 0.96 * h, labelSize, kPoint);
}

// A number property for a figure on a display: its default also stands in for a value that is
// not finite, which has no text of its own.
double displayNumber(const CompInstance& c, std::string_view key, double fallback) {
  const double v = render::pnum(c, key, fallback);
  // Catches NaN and infinities after the property has been read, so the display shows the fallback
  // figure instead.
  return std::isfinite(v) ? v : fallback;
}

struct CamPosition {
  const char* text;
  QRgb color;
  double angle;
};

// Maps the state word to caption, colour and pointer angle in degrees together, so the three
// cannot disagree. Words other than "1" and "2" give OFF with the pointer upright.
CamPosition camPosition(std::string_view state) {
  if (state == "1") return {"FWD", kGreen, -45};
  if (state == "2") return {"REV", kRed, 45};
  return {"OFF", kPoint, 0};
}

// Shared by the three-phase and single-phase cam switches, which differ in the poles caption
// alone.
void camSwitch(QPainter& p, const CompInstance& c, const char* poles) {
  const double w = c.w;
  const double h = c.h;
  const CamPosition pos = camPosition(c.state.empty() ? std::string_view("0") : c.state);
  const double cx = 0.5 * w;
  const double cy = 0.5 * h;

  rrect(p, 0xFF1E293B, 0, 0, w, h, 6, 0xFF0F172A, 1.5);
  rrect(p, 0xFF334155, 6, 6, w - 12, h - 12, 4);
  // Taken from the smaller side, so the knob stays round and inside the box when it is stretched:
  // a 100 by 60 box gives a radius of 16.8.
  const double r = 0.28 * std::min(w, h);
  ellipse(p, cx, cy, r, r, 0xFF475569, render::Color(0xFF1E293B), 1.5);
  // The pointer is laid out upright from 0.28 to 0.5 of the height, so its inner end lies on the
  // pivot and it swings about the knob's centre.
  render::rotated(p, pos.angle, cx, cy,
                  [&] { rrect(p, pos.color, 0.48 * w, 0.28 * h, 0.04 * w, 0.22 * h, 1); });
  // Comes after the pointer, so the hub covers its inner end at each angle.
  dot(p, cx, cy, 0.05 * w, 0xFF0F172A);
  text(p, poles, cx, 0.18 * h, 0.1 * w, kLight, 700, true);
  text(p, pos.text, cx, 0.86 * h, 0.13 * w, pos.color, 700, true);
}

// Two quarter-turn arrows on the head: the stop is released by twisting.
void paintEstopTwistArrows(QPainter& p, double cx, double cy, double headR) {
  const double r = 0.62 * headR;
  const render::Paint paint = render::stroke(withOpacity(kWhite, 0.85), 1.6, Qt::RoundCap);
  auto at = [&](double degrees) {
    // Angles start at three o'clock and, because y grows downwards, increase clockwise on the
    // screen.
    const double a = degrees * std::numbers::pi / 180;
    return QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
  };
  for (int k = 0; k < 2; ++k) {
    // The two arcs are half a turn apart and a quarter turn long: 20 to 110 degrees, then 200 to
    // 290.
    const double start = 20 + 180 * k;
    const double end = start + 90;
    const QPointF a = at(start);
    const QPointF b = at(end);
    render::arc(p, paint, a.x(), a.y(), b.x(), b.y(), r);
    const double heading = (end + 90) * std::numbers::pi / 180;
    for (const double turn : {-0.5, 0.5}) {
      const QPointF d(std::cos(heading + turn), std::sin(heading + turn));
      render::drawLine(p, b, b + 3.5 * d, paint);
    }
  }
}

}  // namespace

// The rocker's bar fills the upper half when on, from 0.12 to 0.5 of the height, and the lower
// half when off, from 0.5 to 0.88. The dot sits at the bar's middle, 0.12 + 0.19 = 0.31 or 0.5 +
// 0.19 = 0.69, so these numbers belong together.
void paintSwitch1w(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  oneGangPlates(p, w, h);
  rrect(p, kLight, 0.2 * w, (on ? 0.12 : 0.5) * h, 0.6 * w, 0.38 * h, 2);
  dot(p, 0.5 * w, (on ? 0.31 : 0.69) * h, 0.06 * w, kPoint);
}

// One gang takes up the full width, so it starts at 0 and is c.w wide.
void paintSwitch2w(QPainter& p, const CompInstance& c) {
  oneGangPlates(p, c.w, c.h);
  tiltGang(p, isOn(c), c.h, 0, c.w, 6.5);
}

void paintSwitch4w2g(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  wallPlate(p, w, h);
  innerPlate(p, 0.05 * w, 0.08 * h, 0.9 * w, 0.84 * h);
  line(p, 0.5 * w, 0.1 * h, 0.5 * w, 0.9 * h, kPale, 1);
  // The gang word is "<gang 1>-<gang 2>"; a word without a hyphen sets gang 1 alone.
  const std::string_view word = c.state;
  // Without a hyphen dash is npos, and substr(0, npos) then gives the whole word as gang 1.
  const std::size_t dash = word.find('-');
  const std::string_view first = word.substr(0, dash);
  // The npos test must come first: npos + 1 wraps to 0, so a plain "on" would otherwise switch
  // gang 2 as well. The second field ends at the next hyphen or at the end of the word: in
  // "off-on" it starts at 4 and reads "on", and in "on-on-x" it is 5 - 2 - 1 = 2 characters long.
  const bool gang2 = dash != std::string_view::npos &&
                     word.substr(dash + 1, word.find('-', dash + 1) - dash - 1) == "on";
  // Each gang gets half the width and a smaller label, 5.5 instead of the 6.5 of the single
  // two-way switch, as the three captions share less room.
  tiltGang(p, first == "on", h, 0, w / 2, 5.5);
  tiltGang(p, gang2, h, w / 2, w / 2, 5.5);
}

// Both contacts change over together: off joins each upper point to the one straight below it, on
// joins them crosswise. The sign in the middle repeats this as "=" or a cross.
void paintSwitchInter(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  oneGangPlates(p, w, h);
  const QPointF a(0.2 * w, 0.15 * h);
  const QPointF b(0.8 * w, 0.15 * h);
  const QPointF cc(0.2 * w, 0.85 * h);
  const QPointF d(0.8 * w, 0.85 * h);
  const render::Paint contact = render::stroke(kLever, 2, Qt::RoundCap);
  render::drawLine(p, a, on ? d : cc, contact);
  render::drawLine(p, b, on ? cc : d, contact);
  // Drawn after the contacts, so the dots cover the ends of the strokes.
  for (const QPointF& pt : {a, b, cc, d}) dot(p, pt.x(), pt.y(), 2.5, kPoint);
  text(p, on ? "\u2715" : "=", 0.5 * w, 0.55 * h, 0.11 * w, kLight);
}

// The state changes colours alone: amber for a card that is in, grey otherwise. The shapes and
// captions stay the same.
void paintKeycard(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  wallPlate(p, w, h);
  rrect(p, on ? 0xFFFEF3C7 : 0xFFE2E8F0, 0.15 * w, 0.15 * h, 0.7 * w, 0.5 * h, 3,
        render::Color(on ? 0xFFF59E0B : kPale), 1.0);
  rrect(p, withOpacity(on ? 0xFFF59E0B : kLight, 0.7), 0.25 * w, 0.28 * h, 0.5 * w, 0.24 * h, 2);
  text(p, "KEY", 0.5 * w, 0.42 * h, 0.12 * w, kWhite, 400, true);
  text(p, "Energy Sv.", 0.5 * w, 0.86 * h, 0.11 * w, kLight);
}

// Shows temperature and setpoint but does not read the state, so the two green dots look the same
// whether or not the thermostat is calling.
void paintThermostat(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const double temp = displayNumber(c, "temp", 22);
  const double setpoint = displayNumber(c, "setpoint", 25);
  fieldPlate(p, w, h, 1.2);
  rrect(p, 0xFF1E293B, 0.06 * w, 0.06 * h, 0.88 * w, 0.6 * h, 3);
  rrect(p, 0xFF0F172A, 0.12 * w, 0.12 * h, 0.76 * w, 0.3 * h, 2);
  text(p, render::fmtNum(temp) + "°C", 0.5 * w, 0.3 * h, 0.14 * w, 0xFF22D3EE, 400, true);
  rrect(p, 0xFF334155, 0.08 * w, 0.44 * h, 0.84 * w, 0.16 * h, 2);
  text(p, "SET: " + render::fmtNum(setpoint) + "°C", 0.5 * w, 0.54 * h, 0.09 * w, kLight, 400,
       true);
  dot(p, 0.25 * w, 0.78 * h, 0.08 * w, kGreen);
  dot(p, 0.75 * w, 0.78 * h, 0.08 * w, kGreen);
}

void paintCamswitch3ph(QPainter& p, const CompInstance& c) { camSwitch(p, c, "3~"); }

void paintCamswitch1ph(QPainter& p, const CompInstance& c) { camSwitch(p, c, "1~"); }

// The picture depends on the contact kind and not on whether the pedal is pressed. The kind picks
// one colour for both the left lead and the caption, red for NC and green for NO.
void paintFootswitch(QPainter& p, const CompInstance& c, bool normallyClosed) {
  const double w = c.w;
  const double h = c.h;
  const QRgb contact = normallyClosed ? kRed : kGreen;
  fieldPlate(p, w, h);
  rrect(p, 0xFF374151, 0.08 * w, 0.35 * h, 0.84 * w, 0.3 * h, 4);
  rrect(p, 0xFF1E293B, 0.14 * w, 0.42 * h, 0.72 * w, 0.16 * h, 3);
  line(p, 0.3 * w, 0.7 * h, 0.3 * w, 0.96 * h, contact, 1.5);
  line(p, 0.7 * w, 0.7 * h, 0.7 * w, 0.96 * h, kBlue, 1.5);
  text(p, "Foot Sw.", 0.5 * w, 0.2 * h, 0.13 * w, kPoint);
  text(p, normallyClosed ? "NC" : "NO", 0.5 * w, 0.3 * h, 0.12 * w, contact, 400, true);
}

// A fixed picture that does not read the state; the leads keep the same colours in every case.
void paintLimitswitch(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  fieldPlate(p, w, h);
  rrect(p, 0xFF374151, 0.1 * w, 0.4 * h, 0.6 * w, 0.35 * h, 3);
  line(p, 0.4 * w, 0.4 * h, 0.7 * w, 0.15 * h, 0xFF374151, 2.5);
  // Drawn after the lever, so the roller covers the lever's upper end.
  ellipse(p, 0.7 * w, 0.12 * h, 0.1 * w, 0.1 * w, kLight, render::Color(kPoint), 1);
  const std::pair<double, QRgb> leads[] = {{0.2, kRed}, {0.4, kBlack}, {0.6, kGreen}};
  for (const auto& [x, color] : leads) line(p, x * w, 0.78 * h, x * w, 0.96 * h, color, 1.5);
}

void paintMicroswitch(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  fieldPlate(p, w, h);
  rrect(p, 0xFF374151, 0.08 * w, 0.28 * h, 0.7 * w, 0.48 * h, 3);
  rrect(p, 0xFF1E293B, 0.14 * w, 0.35 * h, 0.58 * w, 0.34 * h, 2);
  // The lever starts at the housing's upper right corner, 0.08 + 0.7 = 0.78 of the width and 0.28
  // of the height, so it must move with the housing.
  line(p, 0.78 * w, 0.28 * h, 0.92 * w, 0.18 * h, 0xFF374151, 2);
  dot(p, 0.92 * w, 0.16 * h, 0.08 * w, kLight);
  const std::pair<double, QRgb> leads[] = {{0.2, kRed}, {0.38, kBlack}, {0.56, kGreen}};
  for (const auto& [x, color] : leads) line(p, x * w, 0.78 * h, x * w, 0.96 * h, color, 1.5);
}

// The word "on" means pressed here, and it shows in the head's fill alone, which turns from red to
// a lighter red.
void paintEstop(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool pressed = isOn(c);
  const double cx = 0.5 * w;
  const double cy = 0.43 * h;
  // The head, collar, highlights, arrows and the line under the head are all reckoned from this
  // radius, so changing it resizes them together.
  const double r = 0.33 * w;

  rrect(p, 0xFFF1F5F9, 0, 0, w, h, 4, kPale, 1.0);
  render::drawCircle(p, QPointF(cx, cy), r + 3, render::stroke(0xFF1F2937, 1.5));
  ellipse(p, cx, cy, r, r, pressed ? 0xFFFCA5A5 : kRed, render::Color(kRed), 1.5);
  dot(p, cx, cy, 0.4 * r, withOpacity(kWhite, 0.15));
  dot(p, cx - 0.3 * r, cy - 0.3 * r, 0.1 * r, withOpacity(kWhite, 0.3));
  paintEstopTwistArrows(p, cx, cy, r);
  // Runs 5 pixels below the head, which leaves 2 pixels between it and the collar's radius of r +
  // 3.
  line(p, 0.1 * w, cy + r + 5, 0.9 * w, cy + r + 5, kPale, 0.8);
  text(p, "E-STOP", cx, 0.88 * h, 0.12 * w, kRed, 700, true);
}

void paintSelector(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  // Three positions, with "1" and "2" turned 30 degrees to opposite sides; other words, the empty
  // one included, leave the handle upright in the middle.
  const double angle = c.state == "1" ? -30 : c.state == "2" ? 30 : 0;
  const double cx = 0.5 * w;
  const double cy = 0.38 * h;

  rrect(p, 0xFF374151, 0, 0, w, h, 4, render::Color(0xFF1F2937), 1.5);
  ellipse(p, cx, cy, 0.28 * w, 0.28 * w, 0xFF4B5563, render::Color(0xFF6B7280), 1.2);
  dot(p, cx, cy, 0.14 * w, 0xFF1F2937);
  render::rotated(p, angle, cx, cy,
                  [&] { rrect(p, 0xFFD1D5DB, 0.47 * w, 0.14 * h, 0.06 * w, 0.24 * w, 2); });
  dot(p, 0.22 * w, cy, 0.04 * w, 0xFF9CA3AF);
  dot(p, 0.78 * w, cy, 0.04 * w, 0xFF9CA3AF);
  rrect(p, 0xFF1F2937, 0.08 * w, 0.72 * h, 0.84 * w, 0.22 * h, 2);
  // The legend is a single fixed text, so the chosen position can be read from the handle alone.
  text(p, "0   I   II", cx, 0.86 * h, 0.1 * w, 0xFF9CA3AF, 400, true);
}

// t is a time in seconds and matters only while the station is on; when off, the picture does not
// depend on it and needs no repainting as time passes.
void paintControlStation(QPainter& p, const CompInstance& c, double t) {
  const double w = c.w;
  const double h = c.h;
  const double y = 0.3 * h;

  rrect(p, 0xFF374151, 0, 0, w, h, 4, render::Color(0xFF1F2937), 1.5);
  const struct {
    double x;
    QRgb cap;
    QRgb lens;
  } buttons[] = {{0.3 * w, kGreen, 0xFF4ADE80}, {0.7 * w, kRed, 0xFFF87171}};
  for (const auto& b : buttons) {
    ellipse(p, b.x, y, 0.18 * w, 0.18 * w, b.cap, render::Color(0xFF1F2937), 1.0);
    dot(p, b.x, y, 0.1 * w, withOpacity(b.lens, 0.8));
  }
  if (isOn(c)) {
    // Pulses between 0.1 and 0.6 once every 1.2 s.
    const double opacity = 0.35 + 0.25 * std::sin(2 * std::numbers::pi * t / 1.2);
    // The ring goes round the left, green button, at 0.22 of the width against the button's 0.18.
    // At t = 0.3 the sine is 1 and the opacity 0.6; at t = 0.9 it is -1 and the opacity 0.1.
    render::drawCircle(p, QPointF(0.3 * w, y), 0.22 * w,
                       render::stroke(withOpacity(0xFF4ADE80, opacity), 2.5));
  }
  rrect(p, 0xFF1F2937, 0.06 * w, 0.55 * h, 0.88 * w, 0.36 * h, 2);
  text(p, "CTL", 0.5 * w, 0.75 * h, 0.1 * w, kLight, 400, true);
}

// One flag moves the three poles together, so a picture with some poles closed and others open
// cannot arise.
void paintDisconnect(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  rrect(p, 0xFFF1F5F9, 0, 0, w, h, 4, render::Color(0xFFE2E8F0), 1.5);
  rrect(p, 0xFFE2E8F0, 2, 2, w - 4, 0.2 * h, 3);
  rrect(p, withOpacity(kRed, 0.8), 0.3 * w, 4, 0.4 * w, 0.14 * h, 2);
  constexpr QRgb kPoles[] = {kRed, kYellow, kBlue};
  // Slots start at 0.08, 0.38 and 0.68 of the width. The loop count must match the number of
  // entries in kPoles, which gives the colour of each pole.
  for (int i = 0; i < 3; ++i) {
    rrect(p, 0xFFE2E8F0, (0.08 + 0.3 * i) * w, 0.24 * h, 0.2 * w, 0.5 * h, 2, render::Color(kPale),
          0.8);
    // The slider is inset by 0.04 on each side of its slot, 0.12 wide in 0.2. It starts at 0.28 of
    // the height when on and 0.44 when off, and both places lie within the slot's 0.24 to 0.74.
    rrect(p, kPoles[i], (0.12 + 0.3 * i) * w, (on ? 0.28 : 0.44) * h, 0.12 * w, 0.2 * h, 1);
  }
  rrect(p, kLight, 0.1 * w, 0.79 * h, 0.8 * w, 0.1 * h, 2);
}

}  // namespace korvane
