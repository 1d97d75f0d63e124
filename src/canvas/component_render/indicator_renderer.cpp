// The indicator family's pictures: push buttons, LED push buttons, pilot lights, the buzzer, the
// tower lights and the starter. Lamps follow the state word and the lamp properties the solver
// and behaviours write; only the buzzer moves. Every line has butt caps.
#include "canvas/component_render/indicator_renderer.h"

#include <QRgb>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"

namespace korvane {

namespace {

using render::rrect;
using render::withOpacity;

constexpr QRgb kPlateFill = 0xFFF1F5F9;
constexpr QRgb kPlateOutline = 0xFFCBD5E1;
constexpr QRgb kLightPlateFill = 0xFFF8FAFC;
constexpr QRgb kLightPlateOutline = 0xFFE2E8F0;
constexpr QRgb kDark = 0xFF374151;
constexpr QRgb kGreen = 0xFF16A34A;
constexpr QRgb kRed = 0xFFDC2626;
constexpr QRgb kBlue = 0xFF1D4ED8;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kLeftLead = 0xFFDC2626;
constexpr QRgb kRightLead = 0xFF1D4ED8;

// The match is exact, so any other state word, including "ON" or an empty one, draws the part as
// off.
bool isOn(const CompInstance& c) { return c.state == "on"; }

// A flag counts only when it holds the boolean true; "true" as a text or 1 do not.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

bool flag(const CompInstance& c, std::string_view key) {
  // Props that are not an object, and a missing key, both read as false, so painters can ask for a
  // flag without checking first.
  if (!c.props.is_object()) return false;
  const auto it = c.props.find(key);
  return it != c.props.end() && isTrue(*it);
}

struct NamedColor {
  std::string_view name;
  QRgb color;
};

// The order is part of the contract: buttonColor searches a prefix of this table. paintPb passes 5
// and sees every entry, while paintPbLed passes 3 and sees green, red and blue, so "yellow" on an
// LED button comes out green. Add new colours at the end and adjust the counts to match.
constexpr NamedColor kButtonColors[] = {{"green", kGreen},
                                        {"red", kRed},
                                        {"blue", kBlue},
                                        {"yellow", 0xFFCA8A04},
                                        {"white", 0xFFCBD5E1}};

// The colour of `name` among the first `count` entries of the button table, green for any other.
QRgb buttonColor(std::string_view name, std::size_t count) {
  // The loop trusts count, which must not exceed the table's length.
  for (std::size_t i = 0; i < count; ++i) {
    if (kButtonColors[i].name == name) return kButtonColors[i].color;
  }
  return kGreen;
}

void disc(QPainter& p, double cx, double cy, double r, render::Color color) {
  render::drawCircle(p, QPointF(cx, cy), r, render::fill(color));
}

void ring(QPainter& p, double cx, double cy, double r, render::Color color, double width) {
  render::drawCircle(p, QPointF(cx, cy), r, render::stroke(color, width));
}

void line(QPainter& p, double x0, double y0, double x1, double y1, render::Color color,
          double width) {
  render::drawLine(p, QPointF(x0, y0), QPointF(x1, y1), render::stroke(color, width));
}

// This family's ellipse: always the dark housing grey.
void ellipse(QPainter& p, double cx, double cy, double rx, double ry) {
  render::ellipse(p, cx, cy, rx, ry, 0xFF1F2937);
}

void buttonPlate(QPainter& p, const CompInstance& c) {
  rrect(p, kPlateFill, 0, 0, c.w, c.h, 4, kPlateOutline, 1.0);
}

// A lens of radius r at the box centre: the colour when lit, dark otherwise, ringed in the colour.
void lens(QPainter& p, const CompInstance& c, double r, QRgb color, bool lit) {
  // The ring keeps the colour even when the lens is dark, so an unlit button or lamp can still be
  // told apart by colour.
  disc(p, 0.5 * c.w, 0.5 * c.h, r, lit ? color : kDark);
  ring(p, 0.5 * c.w, 0.5 * c.h, r, color, 1.5);
}

// A white highlight up and to the left of the centre, `offset` of r away on each axis.
void highlight(QPainter& p, const CompInstance& c, double r, double offset, double radius,
               double opacity) {
  // All distances scale with r. For paintPb at w = 100, r is 36, so the highlight's centre moves
  // 10.8 left and up, and its radius is 4.32.
  disc(p, 0.5 * c.w - offset * r, 0.5 * c.h - offset * r, radius * r, withOpacity(kWhite, opacity));
}

// The fractional part of x, in [0, 1) also for a negative x.
double fraction(double x) { return x - std::floor(x); }

// The lit colour also serves an unlit lamp, as its outline and, at half opacity, as its letter.
struct TowerLamp {
  const char* letter;
  double top;  // of h
  QRgb lit;
  QRgb unlit;
  QRgb glow;
};

// A lamp is 0.26 of h tall and the tops are 0.28 apart, leaving gaps of 0.02. The green lamp ends
// at 0.86, just above the base plate at 0.88, so moving a top or changing the height means
// checking the whole stack.
constexpr TowerLamp kTowerLamps[] = {{"R", 0.04, 0xFFDC2626, 0xFF7F1D1D, 0xFFFCA5A5},
                                     {"Y", 0.32, 0xFFCA8A04, 0xFF78350F, 0xFFFDE68A},
                                     {"G", 0.6, 0xFF16A34A, 0xFF14532D, 0xFF86EFAC}};

// A lamp is lit by its own letter in the "_lamps" object, not by the state word. A missing object,
// a missing letter or a value other than the boolean true leaves it dark.
bool towerLampLit(const CompInstance& c, const char* letter) {
  if (!c.props.is_object()) return false;
  const auto lamps = c.props.find("_lamps");
  if (lamps == c.props.end() || !lamps->is_object()) return false;
  const auto entry = lamps->find(letter);
  return entry != lamps->end() && isTrue(*entry);
}

void towerLamp(QPainter& p, const CompInstance& c, const TowerLamp& lamp) {
  const double w = c.w;
  const double h = c.h;
  const double top = lamp.top * h;
  const bool lit = towerLampLit(c, lamp.letter);
  if (lit) {
    rrect(p, lamp.lit, 0.14 * w, top, 0.72 * w, 0.26 * h, 5, lamp.lit, 2);
    // The glow is inset by 3 units on each side whatever the box size, so the lit colour stays
    // visible as a rim.
    rrect(p, withOpacity(lamp.glow, 0.5), 0.14 * w + 3, top + 3, 0.72 * w - 6, 0.26 * h - 6, 3);
    disc(p, 0.3 * w, top + 0.3 * 0.26 * h, 0.04 * w, withOpacity(kWhite, 0.5));
  } else {
    rrect(p, lamp.unlit, 0.14 * w, top, 0.72 * w, 0.26 * h, 5, lamp.lit, 1);
  }
  drawSvgText(p, lamp.letter, 0.5 * w, top + 0.13 * h + 0.025 * h, 0.1 * w,
              lit ? QColor(kWhite) : withOpacity(lamp.lit, 0.5), TxtAnchor::middle, 700, true);
}

}  // namespace

std::array<BuzzerWave, 3> buzzerWaves(double t) {
  // fmod keeps the sign of t, so a negative time gives a negative phase, which the next line lifts
  // back into the cycle: t = -0.1 gives -0.25 and then 0.75.
  double phase = std::fmod(t, 0.4) / 0.4;
  if (phase < 0) phase += 1;
  std::array<BuzzerWave, 3> waves{};
  for (int k = 0; k < 3; ++k) {
    // Each wave rises, widens, thins and fades as it ages.
    const double m = fraction(k / 3.0 + phase);
    // The values fill BuzzerWave by position, so they must follow its field order. At m = 0.5 they
    // are a half span of 0.325, y 0.16, radius 0.36, opacity 0.45 and width 1.5. The radius stays
    // above the half span, from 0.25 against 0.2 when new to nearly 0.47 against 0.45 when old, so
    // a circle of that radius can pass through both ends of the arc.
    waves[k] = {m,
                0.2 + 0.25 * m,
                0.26 - 0.2 * m,
                0.25 + 0.22 * m,
                0.9 * (1 - m),
                std::clamp(2 - m, 0.8, 2.0)};
  }
  return waves;
}

void paintPb(QPainter& p, const CompInstance& c, std::string_view color) {
  const QRgb cap = buttonColor(color, 5);
  // The lamp counts only on an illuminated button: lampOn without illuminated leaves it dark
  // unless the state is "on".
  const bool lit = isOn(c) || (flag(c, "illuminated") && flag(c, "lampOn"));
  const double r = 0.36 * c.w;
  buttonPlate(p, c);
  lens(p, c, r, cap, lit);
  if (lit) {
    disc(p, 0.5 * c.w, 0.5 * c.h, 0.4 * r, withOpacity(kWhite, 0.3));
    highlight(p, c, r, 0.3, 0.12, 0.5);
  } else {
    disc(p, 0.5 * c.w, 0.5 * c.h, 0.35 * r, withOpacity(cap, 0.7));
  }
}

void paintPbLed(QPainter& p, const CompInstance& c, std::string_view color) {
  const QRgb cap = buttonColor(color, 3);
  // lampOn is kept apart from lit because the small bar follows the lamp alone, while the lens
  // also lights for the "on" state. A button that is on with its lamp off shows a bright lens and
  // a dark bar.
  const bool lampOn = flag(c, "lampOn");
  const bool lit = lampOn || isOn(c);
  const double w = c.w;
  const double h = c.h;
  const double r = 0.34 * w;
  buttonPlate(p, c);
  lens(p, c, r, cap, lit);
  // The bar lies inside the lens, from 0.8 r to 0.58 r above its centre, so it must be drawn after
  // the lens to be seen.
  rrect(p, lampOn ? cap : kDark, 0.5 * w - 0.3 * r, 0.5 * h - 0.8 * r, 0.6 * r, 0.22 * r, 2);
  disc(p, 0.5 * w, 0.5 * h, 0.2 * r, lit ? withOpacity(kWhite, 0.7) : QColor(cap));
  if (lit) highlight(p, c, r, 0.25, 0.1, 0.5);
}

void paintPilot(QPainter& p, const CompInstance& c, std::string_view color) {
  // Any colour other than "green" gives a red lamp with a red halo.
  const bool green = color == "green";
  const QRgb lamp = green ? kGreen : kRed;
  const QRgb halo = green ? 0xFF86EFAC : 0xFFFCA5A5;
  const bool on = isOn(c);
  const double w = c.w;
  const double h = c.h;
  const double r = 0.34 * w;
  rrect(p, kPlateFill, 0, 0, w, h, 4, on ? lamp : kPlateOutline, on ? 1.5 : 1.0);
  lens(p, c, r, lamp, on);
  if (on) {
    disc(p, 0.5 * w, 0.5 * h, 0.5 * r, withOpacity(kWhite, 0.3));
    highlight(p, c, r, 0.3, 0.15, 0.6);
    disc(p, 0.5 * w, 0.5 * h, 0.2 * r, withOpacity(halo, 0.5));
  }
}

void paintBuzzer(QPainter& p, const CompInstance& c, double t) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  rrect(p, 0xFF1F2937, 0, 0, w, h, 4, on ? 0xFFDC2626 : 0xFF111827, on ? 2 : 1.2);
  disc(p, 0.5 * w, 0.42 * h, 0.28 * w, on ? 0xFFDC2626 : 0xFF7F1D1D);
  ring(p, 0.5 * w, 0.42 * h, 0.28 * w, 0xFF7F1D1D, 1.5);
  if (on) {
    for (const BuzzerWave& wave : buzzerWaves(t)) {
      // The half span reaches equally to both sides of the middle. With w = 100, a new wave runs
      // from x = 30 to 70 with a radius of 25.
      const double s = wave.halfSpan * w;
      const double y = wave.y * h;
      render::arc(p, render::stroke(withOpacity(0xFFFCA5A5, wave.opacity), wave.width), 0.5 * w - s,
                  y, 0.5 * w + s, y, wave.radius * w);
    }
  } else {
    // When off, two still arcs replace the waves and t has no effect. The inner one has the place
    // and shape of a wave of age 0.
    render::arc(p, render::stroke(withOpacity(0xFFEF4444, 0.5), 1), 0.3 * w, 0.26 * h, 0.7 * w,
                0.26 * h, 0.25 * w);
    render::arc(p, render::stroke(withOpacity(0xFFEF4444, 0.3), 1), 0.2 * w, 0.18 * h, 0.8 * w,
                0.18 * h, 0.36 * w);
  }
  // Drawn after the arcs, so they cannot cover the centre of the disc.
  disc(p, 0.5 * w, 0.42 * h, 0.12 * w, on ? 0xFFFCA5A5 : 0xFF7F1D1D);
  line(p, 0.35 * w, 0.77 * h, 0.35 * w, 0.95 * h, kLeftLead, 1.5);
  line(p, 0.65 * w, 0.77 * h, 0.65 * w, 0.95 * h, kRightLead, 1.5);
}

void paintTowerLight(QPainter& p, const CompInstance& c, bool ac) {
  const double w = c.w;
  const double h = c.h;
  rrect(p, kLightPlateFill, 0, 0, w, h, 3, kLightPlateOutline, 1.0);
  // The pole goes in first and runs nearly the full height; the lamps and the base plate then
  // cover most of it. The ac flag changes nothing but the caption at the bottom.
  rrect(p, kDark, 0.44 * w, 0.04 * h, 0.12 * w, 0.92 * h, 3);
  ellipse(p, 0.5 * w, 0.04 * h, 0.2 * w, 0.025 * h);
  for (const TowerLamp& lamp : kTowerLamps) towerLamp(p, c, lamp);
  rrect(p, kDark, 0.3 * w, 0.88 * h, 0.4 * w, 0.08 * h, 2);
  drawSvgText(p, ac ? "AC" : "DC", 0.5 * w, 0.975 * h, 0.1 * w, 0xFF94A3B8, TxtAnchor::middle, 400,
              true);
}

void paintStarterMotor(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  rrect(p, kLightPlateFill, 0, 0, w, h, 4, kLightPlateOutline, 1.5);
  rrect(p, 0xFF1E293B, 0.08 * w, 0.06 * h, 0.84 * w, 0.54 * h, 3);
  drawSvgText(p, "Starter", 0.5 * w, 0.2 * h, 0.09 * w, 0xFF94A3B8, TxtAnchor::middle);
  // The state changes the disc and the letter on it; the housing and leads look the same on or
  // off.
  disc(p, 0.5 * w, 0.42 * h, 0.2 * w, on ? kGreen : kDark);
  ring(p, 0.5 * w, 0.42 * h, 0.2 * w, 0xFF4B5563, 1);
  drawSvgText(p, "M", 0.5 * w, 0.47 * h, 0.13 * w, on ? kWhite : 0xFF6B7280, TxtAnchor::middle, 400,
              true);
  line(p, 0.3 * w, 0.66 * h, 0.3 * w, 0.96 * h, kLeftLead, 1.5);
  line(p, 0.7 * w, 0.66 * h, 0.7 * w, 0.96 * h, kRightLead, 1.5);
}

}  // namespace korvane
