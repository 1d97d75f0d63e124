// The motor family's picture: one animated body for all five motor types.
#include "canvas/component_render/motor_renderer.h"

#include <QRgb>
#include <QString>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"
#include "data/component_layout.h"

namespace korvane {

namespace {

// Only singlePhase changes the drawing: it has two terminal dots and no direction badge. The other
// kinds differ just in the badge text taken from their table row.
enum class MotorKind { threePhase, singlePhase, induction, dahlander, vibration };

struct MotorRow {
  std::string_view typeId;
  MotorKind kind;
  const char* badge;
};

// The first row doubles as the fallback in motorRow, so the three-phase motor has to stay at the
// top.
constexpr MotorRow kMotors[] = {{"mot3ph", MotorKind::threePhase, "3~"},
                                {"mot1ph", MotorKind::singlePhase, "1~"},
                                {"mot_ind", MotorKind::induction, "IM"},
                                {"mot_dahl", MotorKind::dahlander, "Dahl"},
                                {"mot_vib", MotorKind::vibration, "VIB"}};

// An unknown type id is drawn as a three-phase motor and does not fail. The reference points into
// the constant table and stays valid.
const MotorRow& motorRow(std::string_view typeId) {
  for (const MotorRow& row : kMotors) {
    if (row.typeId == typeId) return row;
  }
  return kMotors[0];
}

constexpr double kTwoPi = 2 * std::numbers::pi;

// std::fmod keeps the sign of its first argument, so a negative remainder is moved up by one
// period: -0.2 with period 1.2 gives 1.0. The period must be positive.
double floorMod(double a, double b) {
  const double r = std::fmod(a, b);
  return r < 0 ? r + b : r;
}

// The time is reduced to one period before scaling, so the angle stays within one turn however
// long the clock has run. With s = 1.5 and a period of 1.2, the remainder 0.3 is a quarter turn.
// Only "REV" is negated; a missing or unknown rotation turns clockwise.
double turnAngle(std::optional<std::string_view> rotation, double s, double period) {
  const double angle = floorMod(s, period) / period * kTwoPi;
  return rotation == "REV" ? -angle : angle;
}

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

// The rotation the last solve found, when the property holds a text.
std::optional<std::string_view> rotationOf(const CompInstance& c) {
  if (!c.props.is_object()) return std::nullopt;
  const auto it = c.props.find("rotation");
  if (it == c.props.end() || !it->is_string()) return std::nullopt;
  // The view refers to the string stored inside the component, hence get_ref: a copy would die at
  // the return and leave the view dangling. Do not keep the result across a change to the
  // properties.
  return std::string_view(it->get_ref<const std::string&>());
}

// Radial strokes about (cx, cy) from radius r0 to r1, `count` of them evenly spaced from 0°.
void radialStrokes(QPainter& p, double cx, double cy, int count, double r0, double r1,
                   const render::Paint& paint) {
  for (int i = 0; i < count; ++i) {
    // Multiplying by the floating-point turn first keeps the division from being an integer one,
    // which would put every stroke at angle 0.
    const double a = kTwoPi * i / count;
    const QPointF dir(std::cos(a), std::sin(a));
    render::drawLine(p, QPointF(cx, cy) + dir * r0, QPointF(cx, cy) + dir * r1, paint);
  }
}

// The whole body frame: the only rounded rectangle a motor draws.
void bodyRRect(QPainter& p, render::Color outline, double w, double h, double sw) {
  render::rrect(p, 0xFF1E3A5F, 0, 0, w, h, 5, outline, sw);
}

// Both looks below are filled by position, so a new field needs a value at the same place in each.
struct MotorLook {
  QRgb outline;
  double outlineWidth;
  QRgb rotorOutline;
  double rotorOutlineWidth;
  QRgb hubFill;
  QRgb hubOutline;
  QRgb hubCore;
  QRgb centreDot;
  QRgb letter;
  QRgb badge;
};

constexpr MotorLook kRunning{0xFF60A5FA, 2.5,        0xFF3B82F6, 2,          0xFF1E3A8A,
                             0xFF60A5FA, 0xFF3B82F6, 0xFF93C5FD, 0xFF93C5FD, 0xFF60A5FA};
constexpr MotorLook kStopped{0xFF1E40AF, 2,          0xFF334155, 1.5,        0xFF1E293B,
                             0xFF334155, 0xFF374151, 0xFF94A3B8, 0xFF3B82F6, 0xFF475569};

constexpr QRgb kStatorMark = 0xFF1E40AF;

// The dots mark the supply side: two for a single-phase motor, otherwise three at 0.22, 0.50 and
// 0.78 of the width.
void phaseDots(QPainter& p, MotorKind kind, double w, double h) {
  const double y = 0.08 * h;
  const double r = 0.055 * w;
  if (kind == MotorKind::singlePhase) {
    render::ellipse(p, 0.32 * w, y, r, r, 0xFFDC2626);
    render::ellipse(p, 0.68 * w, y, r, r, 0xFF1D4ED8);
    return;
  }
  constexpr QRgb kPhases[] = {0xFFDC2626, 0xFFCA8A04, 0xFF1D4ED8};
  for (int j = 0; j < 3; ++j) render::ellipse(p, (0.22 + 0.28 * j) * w, y, r, r, kPhases[j]);
}

void directionBadge(QPainter& p, std::string_view rotation, double w, double cy) {
  // The amber question mark is the starting value and remains for any word other than "FWD" and
  // "REV".
  QRgb color = 0xFFCA8A04;
  const char* glyph = "?";
  if (rotation == "FWD") {
    color = 0xFF16A34A;
    glyph = "↻";
  } else if (rotation == "REV") {
    color = 0xFFDC2626;
    glyph = "↺";
  }
  render::ellipse(p, 0.85 * w, cy, 0.1 * w, 0.1 * w, render::withOpacity(color, 0.9));
  drawSvgText(p, glyph, 0.85 * w, cy + 2, 0.09 * w, 0xFFFFFFFF, TxtAnchor::middle, 700, true);
}

}  // namespace

double motorOuterAngle(std::optional<std::string_view> rotation, double s) {
  return turnAngle(rotation, s, 1.2);
}

// The phase offset spans 0.5 s, exactly one rotor turn, so motors can start anywhere on this
// circle. The same span moves the slower stator marks by at most 150 degrees.
double motorRotorAngle(std::optional<std::string_view> rotation, double s) {
  return turnAngle(rotation, s, 0.5);
}

double motorPhaseOffset(std::string_view id) {
  // Ids of hand-made documents may be anything; wrapping 64-bit arithmetic keeps every id
  // (also a decimal one too long for 64 bits, which is folded) to a valid offset.
  std::uint64_t value = 0;
  // A decimal id is used as a number: 7 times 173 is 1211, which leaves 211 ms.
  if (const auto decimal = readInteger(id)) {
    value = static_cast<std::uint64_t>(*decimal);
  } else {
    const QString text = QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
    // Each code unit is folded in with factor 31: "m1" gives 109 * 31 + 49 = 3428, times 173 is
    // 593044, which leaves 44 ms.
    for (const QChar unit : text) value = value * 31 + unit.unicode();
  }
  // The multiplication is done unsigned, where overflow wraps; in signed arithmetic it would be
  // undefined. The cast back can give a negative number.
  const auto product = static_cast<std::int64_t>(value * 173);
  // The remainder of a negative number is negative in C++, so 500 is added and the remainder taken
  // again: -211 becomes 289, while 211 becomes 711 and then 211 again.
  const std::int64_t ms = ((product % 500) + 500) % 500;
  return static_cast<double>(ms) / 1000;
}

void paintMotor(QPainter& p, const CompInstance& c, double t) {
  const double w = c.w;
  const double h = c.h;
  const double cx = 0.5 * w;
  const double cy = 0.5 * h;
  // Taken from the width alone, so the rotor stays round in a box that is not square. The
  // remaining rotor sizes are fractions of it.
  const double R = 0.3 * w;
  const MotorRow& row = motorRow(c.defId);
  const bool running = c.state == "on";
  const MotorLook& look = running ? kRunning : kStopped;
  const std::optional<std::string_view> rotation = rotationOf(c);
  const double s = t + motorPhaseOffset(c.id);

  bodyRRect(p, look.outline, w, h, look.outlineWidth);
  render::ellipse(p, cx, cy, R + 6, R + 6, 0xFF0F172A, kStatorMark, 1);
  // A stopped motor shows the marks at angle 0, not where they last were, since no angle is stored
  // between frames.
  const double outer = running ? degrees(motorOuterAngle(rotation, s)) : 0;
  render::rotated(p, outer, cx, cy, [&] {
    radialStrokes(p, cx, cy, 8, R + 1, R + 5, render::stroke(kStatorMark, 2));
  });
  render::ellipse(p, cx, cy, R, R, 0xFF1E293B, look.rotorOutline, look.rotorOutlineWidth);
  // The spokes go over the rotor disc and under the hub. The hub's radius of 0.55 * R hides their
  // inner part, leaving 0.55 to 0.82 of R visible.
  if (running) {
    render::rotated(p, degrees(motorRotorAngle(rotation, s)), cx, cy, [&] {
      radialStrokes(p, cx, cy, 6, 0.25 * R, 0.82 * R,
                    render::stroke(render::withOpacity(0xFF3B82F6, 0.7), 1.5));
    });
  }
  render::ellipse(p, cx, cy, 0.55 * R, 0.55 * R, look.hubFill, look.hubOutline, 1.2);
  render::ellipse(p, cx, cy, 0.2 * R, 0.2 * R, look.hubCore);
  render::ellipse(p, cx, cy, 0.08 * R, 0.08 * R, look.centreDot);
  drawSvgText(p, "M", cx, cy + 0.22 * R, 0.16 * w, look.letter, TxtAnchor::middle, 700);
  drawSvgText(p, row.badge, cx, 0.88 * h, 0.1 * w, look.badge, TxtAnchor::middle, 400, true);
  phaseDots(p, row.kind, w, h);
  if (running) {
    drawSvgText(p, "● RUN", cx, 0.97 * h, 0.08 * w, 0xFF4ADE80, TxtAnchor::middle, 400, true);
  } else {
    drawSvgText(p, render::pStr(c, "kW", "") + " kW", cx, 0.97 * h, 0.08 * w, 0xFF475569,
                TxtAnchor::middle, 400, true);
  }
  // The order of these tests matters: rotation is dereferenced only after it is known to hold a
  // value. An empty text gets no badge, while an unknown word gets the question mark.
  if (running && row.kind != MotorKind::singlePhase && rotation && !rotation->empty()) {
    directionBadge(p, *rotation, w, cy);
  }
}

}  // namespace korvane
