// The control devices: contactors and their auxiliary block, interface relays, the drive, the
// solenoid valves, the solid-state relays and the automotive relay. The coil state comes from
// the state word alone, so a thumbnail shows the catalogue state.
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <string>

#include "canvas/component_render/primitives.h"
#include "canvas/component_render/prop_flags.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"
#include "canvas/component_render/vfd_figures.h"
#include "engine/number_text.h"
#include "ui/kit/animation.h"

namespace korvane {

using namespace render;

namespace {

constexpr QRgb kDarkBody = 0xFF1E293B;
constexpr QRgb kHeader = 0xFF334155;
constexpr QRgb kPanel = 0xFF0F172A;
constexpr QRgb kLightBody = 0xFFF8FAFC;
constexpr QRgb kLightOutline = 0xFFE2E8F0;
constexpr QRgb kLive = 0xFF22C55E;
constexpr QRgb kLiveText = 0xFF4ADE80;
constexpr QRgb kRed = 0xFFEF4444;
constexpr QRgb kIdleText = 0xFF94A3B8;
constexpr QRgb kMuted = 0xFF64748B;
constexpr QRgb kMuted2 = 0xFF475569;
constexpr QRgb kIdlePart = 0xFF374151;
constexpr QRgb kIdlePart2 = 0xFF4B5563;
constexpr QRgb kPhases[] = {0xFFDC2626, 0xFFCA8A04, 0xFF1D4ED8};

// The one-contact contactors keep a main body of this many units whatever their width.
constexpr double kMainBodyWidth = 88;

// Any other word, an unknown one included, counts as off.
bool isOn(const CompInstance& c) { return c.state == "on"; }

void text(QPainter& p, const SvgText& s, double x, double y, double size, Color color,
          int weight = 400, bool mono = true) {
  drawSvgText(p, s, x, y, size, color, TxtAnchor::middle, weight, mono);
}

// Flat caps by default, so a line ends exactly at its coordinates and does not grow by half its
// width.
void line(QPainter& p, double x0, double y0, double x1, double y1, Color color, double width,
          Qt::PenCapStyle cap = Qt::FlatCap) {
  drawLine(p, QPointF(x0, y0), QPointF(x1, y1), stroke(color, width, cap));
}

void disc(QPainter& p, double cx, double cy, double r, Color color) {
  drawCircle(p, QPointF(cx, cy), r, fill(color));
}

// A disc with a ring of width 1 around it.
void ringedDisc(QPainter& p, QPointF centre, double r, QRgb fillColor, QRgb ring) {
  drawCircle(p, centre, r, fill(fillColor));
  drawCircle(p, centre, r, stroke(ring, 1));
}

// The whole box with radius 4, outlined in the live look's colour and width when on.
void outlinedBody(QPainter& p, const CompInstance& c, QRgb fillColor, bool on, QRgb onOutline,
                  double onWidth, QRgb idleOutline, double idleWidth) {
  rrect(p, fillColor, 0, 0, c.w, c.h, 4, Color(on ? onOutline : idleOutline),
        on ? onWidth : idleWidth);
}

// The test is written so that NaN fails it and gives 0, as a negative value does.
double clamp01(double x) { return x > 0 ? std::min(x, 1.0) : 0; }

// The auxiliary contact of a one-contact contactor, in the strip right of the main body.
void paintBuiltInAux(QPainter& p, const CompInstance& c, bool normallyClosed) {
  const double w = c.w;
  const double h = c.h;
  const double x0 = kMainBodyWidth;
  // The strip is what the main body leaves over: at w = 110 it starts at 88 and is 22 wide.
  // Positions across use this width a, while the letter and lamp sizes follow the whole width w.
  const double a = w - kMainBodyWidth;
  if (a <= 0) return;  // a box narrower than the main body has no room for it
  const bool on = isOn(c);
  const QRgb k = !on ? kMuted2 : normallyClosed ? kRed : kLiveText;

  if (!on) {
    rrect(p, kDarkBody, x0, 0.22 * h, a, 0.56 * h, 3, Color(kHeader), 1.2);
  } else if (normallyClosed) {
    rrect(p, 0xFFFEF2F2, x0, 0.22 * h, a, 0.56 * h, 3, Color(0xFFFCA5A5), 1.2);
  } else {
    rrect(p, 0xFFF0FDF4, x0, 0.22 * h, a, 0.56 * h, 3, Color(kLiveText), 1.2);
  }

  const double cx = x0 + 0.5 * a;
  const double size = 0.07 * w;
  const QRgb auxColor = !on ? kMuted : normallyClosed ? 0xFFDC2626 : kLiveText;
  const QRgb labelColor = !on ? kIdleText : normallyClosed ? kRed : kLiveText;
  text(p, "AUX", cx, 0.3 * h, size, auxColor);
  text(p, normallyClosed ? "21" : "13", cx, 0.41 * h, size, labelColor);
  text(p, normallyClosed ? "22" : "14", cx, 0.74 * h, size, labelColor);

  for (const double y : {0.48 * h, 0.6 * h}) line(p, x0 + 0.15 * a, y, x0 + 0.85 * a, y, k, 1.5);
  if (normallyClosed) {
    line(p, x0 + 0.2 * a, 0.52 * h, x0 + 0.8 * a, 0.44 * h, on ? kRed : kMuted2, 1.2);
  }
  // The bridge rises by 0.08 h when the contactor pulls in, from 0.48 h to 0.4 h, for both types
  // alike.
  rrect(p, k, x0 + 0.25 * a, on ? 0.4 * h : 0.48 * h, 0.5 * a, 0.06 * h, 1);
  disc(p, cx, 0.72 * h, 0.035 * w, on ? k : kHeader);
}

// One normally-open or normally-closed contact of the auxiliary block (fractions of w and h).
struct AuxContact {
  // Fields ending in Y are fractions of the height, scaled when drawn, so one row serves a block
  // of whatever size.
  double boxY;
  const char* name;
  double nameY;
  double lineY;
  double bridgeOnY;
  double bridgeOffY;
  const char* from;
  double fromY;
  const char* to;
  double toY;
  QRgb onFill;
  QRgb onColor;
  QRgb onLabel;
  bool slashWhenOff;  // the open NC contact's grey diagonal, gone once the block pulls in
};

// Draws from a table row so that both contacts share one layout. The row supplies the colours of
// the on state; the off state uses the same greys for both.
void paintAuxContact(QPainter& p, const CompInstance& c, const AuxContact& k, bool on) {
  const double w = c.w;
  const double h = c.h;
  rrect(p, on ? k.onFill : kPanel, 0.08 * w, k.boxY * h, 0.84 * w, 0.22 * h, 2,
        Color(on ? k.onColor : 0xFF374155), 0.8);
  text(p, k.name, 0.5 * w, k.nameY * h, 0.2 * w, on ? k.onColor : kMuted);
  line(p, 0.15 * w, k.lineY * h, 0.85 * w, k.lineY * h, on ? k.onColor : kMuted2, 1.2);
  // The slash has fixed heights of 0.79 and 0.86 h, so it fits a row whose box is the lower one,
  // from 0.72 to 0.94 h.
  if (k.slashWhenOff && !on) line(p, 0.18 * w, 0.79 * h, 0.82 * w, 0.86 * h, kMuted2, 1);
  rrect(p, on ? k.onColor : kMuted2, 0.3 * w, (on ? k.bridgeOnY : k.bridgeOffY) * h, 0.4 * w,
        0.05 * h, 1);
  const QRgb label = on ? k.onLabel : 0xFF6B7280;
  text(p, k.from, 0.18 * w, k.fromY * h, 0.18 * w, label);
  text(p, k.to, 0.82 * w, k.toY * h, 0.18 * w, label);
}

// The two boxes run from 0.06 to 0.28 h and from 0.72 to 0.94 h, clear of the shaded middle
// between 0.3 and 0.7 h. When on, this bridge moves up from 0.22 to 0.16 h, and the one in kAuxNc
// moves down from 0.76 to 0.82 h.
constexpr AuxContact kAuxNo{0.06, "NO", 0.13, 0.2,        0.16,      0.22,       "13",
                            0.11, "14", 0.28, 0xFF052E16, kLiveText, 0xFF86EFAC, false};
constexpr AuxContact kAuxNc{0.72, "NC", 0.8,  0.86,       0.82, 0.76,       "21",
                            0.79, "22", 0.96, 0xFF450A0A, kRed, 0xFFFCA5A5, true};

// Where the solenoid's plunger top sits: pulled in over 150 ms with an ease-out, dropped over
// 200 ms with an ease-in, timed by the simulation's elapsed time since the last change.
double plungerTop(const CompInstance& c) {
  // y grows downward, so the pulled-in position is the smaller number: for h = 100 the top travels
  // between 42 and 28.
  const double yDown = 0.42 * c.h;
  const double yUp = 0.28 * c.h;
  const std::optional<double> elapsed = pnumOrNull(c, "_solElapsedMs");
  // Without an elapsed time there is no stroke to show, so the plunger stands at the end that fits
  // the state.
  if (!elapsed) return isOn(c) ? yUp : yDown;
  // The state is the fallback for the direction of the stroke: a boolean _solToOn overrides it,
  // and a value of another type is ignored.
  bool toOn = isOn(c);
  if (c.props.is_object()) {
    const auto it = c.props.find("_solToOn");
    if (it != c.props.end() && it->is_boolean()) toOn = it->get<bool>();
  }
  if (toOn) {
    // Half way through, at 75 ms, the curve is asked for 0.5. A stroke older than 150 ms is
    // clamped to 1, the end of the curve, so the plunger stays put from then on.
    const double s = anim::kEaseOut.valueAt(clamp01(*elapsed / 150));
    return yDown + (yUp - yDown) * s;
  }
  const double s = anim::kEaseIn.valueAt(clamp01(*elapsed / 200));
  // The same path run backwards: 1 - s starts at the pulled-in height and falls to the dropped
  // one.
  return yDown + (yUp - yDown) * (1 - s);
}

}  // namespace

void paintContactor(QPainter& p, const CompInstance& c, std::string_view kind) {
  const double h = c.h;
  const bool withAux = kind == "no1" || kind == "nc1";
  // A kind other than "no1" and "nc1" lets the main body fill the whole box. With one of those
  // two, the poles are sized from the fixed 88 units and the rest of the width is left for the
  // auxiliary strip.
  const double m = withAux ? kMainBodyWidth : c.w;
  const bool on = isOn(c);

  rrect(p, kDarkBody, 0, 0, m, h, 4, Color(kPanel), 1.5);
  rrect(p, kHeader, 2, 2, m - 4, 0.22 * h, 3);
  for (int i = 0; i < 3; ++i) {
    // The poles stand 0.31 of m apart: their dark wells start at 0.05, 0.36 and 0.67 of m, and the
    // last ends at 0.9.
    const double step = 0.31 * i;
    rrect(p, withOpacity(kPhases[i], 0.9), (0.06 + step) * m, 4, 0.22 * m, 0.16 * h, 2);
    rrect(p, kPanel, (0.05 + step) * m, 0.25 * h, 0.23 * m, 0.38 * h, 2);
    rrect(p, on ? 0xFF16A34A : kIdlePart, (0.08 + step) * m, 0.3 * h, 0.09 * m, 0.28 * h, 1);
    rrect(p, withOpacity(on ? kLiveText : kIdlePart, 0.5), (0.14 + step) * m, 0.3 * h, 0.09 * m,
          0.28 * h, 1);
  }
  rrect(p, kPanel, 0.18 * m, 0.67 * h, 0.64 * m, 0.16 * h, 3, Color(kHeader));
  text(p, "A1 COIL A2", 0.5 * m, 0.78 * h, 0.11 * m, on ? kLiveText : kIdleText);

  // Comes after the main body, so the strip's outline lies over the edge they share.
  if (withAux) paintBuiltInAux(p, c, kind == "nc1");
}

void paintAuxblock(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);

  rrect(p, on ? kPanel : kDarkBody, 0, 0, w, h, 4, Color(on ? kLiveText : kHeader), 1.5);
  rrect(p, withOpacity(on ? 0xFF1A2E1A : 0xFF263040, 0.6), 0.15 * w, 0.3 * h, 0.7 * w, 0.4 * h, 3);
  text(p, "AUX", 0.5 * w, 0.5 * h + 4, 0.22 * w, on ? kLiveText : kMuted, 600);

  paintAuxContact(p, c, kAuxNo, on);
  paintAuxContact(p, c, kAuxNc, on);
}

void paintRelay(QPainter& p, const CompInstance& c, bool dc) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  const QRgb accent = dc ? 0xFFF59E0B : 0xFF60A5FA;

  outlinedBody(p, c, kDarkBody, on, accent, 2, kIdlePart, 1.2);
  rrect(p, kHeader, 2, 2, w - 4, 0.14 * h, 3);
  text(p, dc ? "INT. RELAY DC" : "INT. RELAY AC", 0.5 * w, 0.115 * h, 7.5, kIdleText, 400, false);
  rrect(p, kPanel, 0.04 * w, 0.18 * h, 0.92 * w, 0.55 * h, 3);

  // Two identical changeover poles follow the one coil state, centred at 0.27 and 0.73 of the
  // width; what is inside them is placed relative to x.
  for (const double x : {0.27 * w, 0.73 * w}) {
    rrect(p, kDarkBody, x - 0.18 * w, 0.21 * h, 0.36 * w, 0.42 * h, 2, Color(kIdlePart), 0.6);
    const QPointF no(x - 0.072 * w, 0.294 * h);
    const QPointF nc(x + 0.072 * w, 0.294 * h);
    drawCircle(p, no, 3, fill(on ? kLive : kIdlePart));
    text(p, "NO", no.x(), 0.252 * h, 6, kLive);
    drawCircle(p, nc, 3, fill(on ? kIdlePart : kRed));
    text(p, "NC", nc.x(), 0.252 * h, 6, kRed);
    rrect(p, on ? accent : kIdlePart2, x - 0.054 * w, 0.441 * h, 0.108 * w, 0.05 * h, 1);
    text(p, "COM", x, 0.588 * h, 6, kIdleText);
    // Starts at the middle of the COM bar (0.441 h plus half of 0.05 h) and comes last in the
    // pole, so the arm lies over the discs.
    drawLine(p, QPointF(x, 0.466 * h), on ? no : nc, stroke(on ? kLive : kRed, 1.5, Qt::RoundCap));
  }

  rrect(p, on ? 0xFF1D4ED8 : kIdlePart, 0.15 * w, 0.78 * h, 0.7 * w, 0.14 * h, 2);
  text(p, "A1 ── COIL ── A2", 0.5 * w, 0.87 * h, 7.5, on ? 0xFFFFFFFF : 0xFF6B7280);
}

void paintVfd(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);

  const VfdFigures fig = vfdFigures(c);
  const double f = fig.f;
  // Rounded once here so that the bar's length and the printed figure agree.
  const double percent = std::round(fig.speedPercent());
  // The factor √3 takes a phase voltage to the line voltage between two phases: 230 gives 398 on
  // the display.
  const double volts = pnum(c, "_vOutPh", 0) * std::sqrt(3.0);
  const bool inputLive = flagSet(c, "_inputLive");
  // Needs the on state, a live input and a frequency above 0 together. This one flag then governs
  // the outline, bar, voltage, status line and lower terminals, so they cannot contradict one
  // another.
  const bool running = on && inputLive && f > 0;

  rrect(p, kPanel, 0, 0, w, h, 5,
        Color(running ? kLive
              : on    ? kIdlePart
                      : kDarkBody),
        running ? 2 : 1.5);
  rrect(p, 0xFF0D1117, 3, 3, w - 6, 0.36 * h, 3);

  constexpr QRgb kDisplay = 0xFF041428;
  constexpr QRgb kCyan = 0xFF22D3EE;
  rrect(p, kDisplay, 0.07 * w, 0.05 * h, 0.86 * w, 0.13 * h, 2);
  text(p, toFixed(f, 1) + "Hz", 0.5 * w, 0.135 * h, 0.11 * w, kCyan, 700);

  rrect(p, kPanel, 0.07 * w, 0.2 * h, 0.86 * w, 0.1 * h, 1);
  if (percent > 0) {
    rrect(p, running ? kLive : kIdlePart, 0.07 * w, 0.2 * h, 0.86 * w * percent / 100, 0.1 * h, 1);
  }
  text(p, toFixed(percent, 0) + "% spd", 0.5 * w, 0.285 * h, 0.085 * w, kIdleText);

  rrect(p, kDisplay, 0.07 * w, 0.32 * h, 0.86 * w, 0.1 * h, 2);
  text(p, running ? toFixed(volts, 0) + "V" : "---V", 0.5 * w, 0.39 * h, 0.085 * w,
       running ? kLiveText : kMuted2);

  text(p, "VFD", 0.5 * w, 0.52 * h, 0.13 * w, kCyan, 700);
  // "NO INPUT" is kept for a drive that is on, so one that is off shows STOP even without a
  // supply, and so does one that is on and fed but at 0 Hz.
  if (running) {
    text(p, "● RUN", 0.5 * w, 0.62 * h, 0.085 * w, kLive);
  } else if (on && !inputLive) {
    text(p, "NO INPUT", 0.5 * w, 0.62 * h, 0.085 * w, kRed);
  } else {
    text(p, "■ STOP", 0.5 * w, 0.62 * h, 0.085 * w, kMuted);
  }

  const double xs[] = {0.22 * w, 0.5 * w, 0.78 * w};
  for (int i = 0; i < 3; ++i) {
    disc(p, xs[i], 0.75 * h, 0.07 * w, kPhases[i]);
    // The upper row keeps its full colours in both cases; this lower row fades to 0.3 until the
    // drive runs.
    disc(p, xs[i], 0.9 * h, 0.07 * w,
         running ? QColor::fromRgba(kPhases[i]) : withOpacity(kPhases[i], 0.3));
  }
}

// The state switches the colours and the word at once, while the plunger takes its height from
// plungerTop and may still be travelling.
void paintSolenoid(QPainter& p, const CompInstance& c, bool dc) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  const QRgb accent = dc ? 0xFFFBBF24 : 0xFF60A5FA;
  const QRgb strong = dc ? 0xFFF59E0B : 0xFF3B82F6;

  outlinedBody(p, c, kLightBody, on, strong, 2, kLightOutline, 1);
  text(p, dc ? "DC" : "AC", 0.5 * w, 0.1 * h, 0.1 * w, kMuted, 600, false);
  rrect(p, kIdleText, 0.22 * w, 0.12 * h, 0.56 * w, 0.18 * h, 2);
  disc(p, 0.5 * w, 0.21 * h, 0.09 * w, on ? kLive : 0xFFDC2626);
  if (on) disc(p, 0.5 * w, 0.21 * h, 0.05 * w, withOpacity(accent, 0.9));

  const double y = plungerTop(c);
  // Drawn before the coil so that the coil hides its lower end: dropped, the rod spans 0.42 to
  // 0.62 h and the coil starts at 0.54 h; pulled in, it ends at 0.48 h and stands clear.
  rrect(p, 0xFF6B7280, 0.44 * w, y, 0.12 * w, 0.2 * h, 1);
  rrect(p, on ? 0xFFD1D5DB : 0xFF9CA3AF, 0.35 * w, y, 0.3 * w, 0.055 * h, 1);

  rrect(p, on ? (dc ? 0xFF78350F : 0xFF1E3A5F) : kIdlePart, 0.06 * w, 0.54 * h, 0.88 * w, 0.22 * h,
        3);
  // Tints the coil after its fill but before its turns, so the turns stay unclouded.
  if (on) rrect(p, withOpacity(strong, 0.18), 0.06 * w, 0.54 * h, 0.88 * w, 0.22 * h, 3);
  const QColor winding = on ? withOpacity(accent, 0.9) : withOpacity(kIdlePart2, 0.5);
  for (const double x : {0.15, 0.35, 0.55, 0.75})
    line(p, x * w, 0.56 * h, x * w, 0.74 * h, winding, 1.5);

  line(p, 0.2 * w, 0.78 * h, 0.2 * w, 0.97 * h, dc ? 0xFFDC2626 : 0xFF92400E, 1.5);
  line(p, 0.5 * w, 0.78 * h, 0.5 * w, 0.97 * h, 0xFF111827, 1.5);
  if (!dc) line(p, 0.8 * w, 0.78 * h, 0.8 * w, 0.97 * h, 0xFF16A34A, 1.5);

  text(p, on ? "OPEN" : "CLOSED", 0.5 * w, 0.97 * h, 0.09 * w, on ? accent : kIdleText);
}

void paintSsr(QPainter& p, const CompInstance& c, std::string_view kind) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  // Colours the output half. The input box has a plain grey outline while off, so red marks the
  // switched side alone.
  const QRgb k = on ? kLive : 0xFFF87171;

  outlinedBody(p, c, kDarkBody, on, kLive, 2, kPanel, 1.5);
  rrect(p, kHeader, 2, 2, w - 4, 0.2 * h, 3);
  text(p, "SSR " + std::string(kind), 0.5 * w, 0.15 * h, 0.1 * w, kIdleText, 600, false);
  rrect(p, kPanel, 0.06 * w, 0.24 * h, 0.88 * w, 0.46 * h, 3);

  rrect(p, on ? 0xFF1A2E1A : kDarkBody, 0.12 * w, 0.3 * h, 0.33 * w, 0.34 * h, 2,
        Color(on ? kLive : kIdlePart));
  text(p, "IN+", 0.285 * w, 0.44 * h, 0.09 * w, 0xFF60A5FA);
  text(p, "IN-", 0.285 * w, 0.54 * h, 0.085 * w, kIdleText);

  rrect(p, on ? 0xFF1A2E1A : kDarkBody, 0.55 * w, 0.3 * h, 0.33 * w, 0.34 * h, 2, Color(k));
  text(p, "OUT", 0.715 * w, 0.44 * h, 0.09 * w, k);
  text(p, on ? "ON" : "OFF", 0.715 * w, 0.54 * h, 0.085 * w, k);

  disc(p, 0.5 * w, 0.49 * h, 0.045 * w, on ? QColor::fromRgba(kLive) : withOpacity(kIdlePart, 0.4));
  disc(p, 0.22 * w, 0.78 * h, 0.07 * w, 0xFF1D4ED8);
  disc(p, 0.78 * w, 0.78 * h, 0.07 * w, on ? kLive : 0xFFDC2626);
}

void paintAutoRelay(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);

  outlinedBody(p, c, kLightBody, on, kLive, 2, kLightOutline, 1);
  rrect(p, kDarkBody, 2, 2, w - 4, 0.12 * h, 2);
  text(p, "AUTO RELAY", 0.5 * w, 0.097 * h, 7, kIdleText);

  rrect(p, on ? 0xFF14532D : kDarkBody, 0.08 * w, 0.14 * h, 0.84 * w, 0.28 * h, 3,
        Color(on ? kLive : kIdlePart));
  for (int i = 0; i < 5; ++i) {
    const double x = (0.14 + 0.16 * i) * w;
    line(p, x, 0.18 * h, x, 0.38 * h, on ? kLive : kIdlePart2, 1.5);
  }
  text(p, "86+", 0.26 * w, 0.44 * h, 6, 0xFFF97316);
  text(p, "85-", 0.74 * w, 0.44 * h, 6, 0xFF6B7280);

  rrect(p, 0xFFF1F5F9, 0.08 * w, 0.5 * h, 0.84 * w, 0.36 * h, 3, Color(kLightOutline));

  constexpr QRgb kBlank = 0xFFE2E8F0;
  constexpr QRgb kBlankRing = 0xFFCBD5E1;
  const QPointF t87a(0.76 * w, 0.62 * h);
  const QPointF t87(0.76 * w, 0.82 * h);
  // Terminal 30 sits at 0.72 h, midway between the other two, so the arm has the same length in
  // both positions.
  const QPointF t30(0.24 * w, 0.72 * h);
  // The throw contact that is not in use goes pale, so colour and arm point to the same one: 87a
  // at rest, 87 while on.
  ringedDisc(p, t87a, 0.055 * w, on ? kBlank : 0xFFCA8A04, on ? kBlankRing : 0xFF92400E);
  text(p, "87a", 0.88 * w, 0.65 * h, 5.5, 0xFF92400E);
  ringedDisc(p, t87, 0.055 * w, on ? kLive : kBlank, on ? 0xFF16A34A : kBlankRing);
  text(p, "87", 0.88 * w, 0.85 * h, 5.5, 0xFF16A34A);
  ringedDisc(p, t30, 0.065 * w, 0xFFDC2626, 0xFF991B1B);
  text(p, "30", 0.12 * w, 0.75 * h, 5.5, 0xFFDC2626);

  // Runs from centre to centre and lies over the discs, since it is drawn after them.
  drawLine(p, t30, on ? t87 : t87a, stroke(on ? kLive : 0xFFCA8A04, 2, Qt::RoundCap));
  text(p, on ? "30↔87 (NO)" : "30↔87a (NC)", 0.5 * w, 0.97 * h, 6, on ? kLive : kIdleText);
}

}  // namespace korvane
