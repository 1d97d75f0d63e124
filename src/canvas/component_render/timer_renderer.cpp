// The timers: on- and off-delay, cyclic, impulse relay and time switch, each with a small
// display of its setting, its remaining time and its output contacts.
#include "canvas/component_render/timer_renderer.h"

#include <QPainterPath>
#include <QString>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "canvas/component_render/primitives.h"
#include "canvas/component_render/prop_flags.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"
#include "engine/number_text.h"

namespace korvane {

using namespace render;

namespace {

// Paints the timer pictures from a component's size, state and properties, with a painter function
// for the two delay timers and one each for the other kinds. Each painter draws the frame first
// and then lays panels, dials and labels over it, so the order of calls decides what covers what.
// Positions are fractions of w and h and scale with the box, while many font sizes and line widths
// are fixed. Only the clock pointer is shared and changeable, and the time switch reads it through
// timeSwitchClock().
constexpr QRgb kBody = 0xFF1E293B;
constexpr QRgb kIdleOutline = 0xFF374151;
constexpr QRgb kBand = 0xFF312E81;
constexpr QRgb kTitle = 0xFFA5B4FC;
constexpr QRgb kPanel = 0xFF0F172A;
constexpr QRgb kRing = 0xFF334155;
constexpr QRgb kOn = 0xFF22C55E;
constexpr QRgb kOnLabel = 0xFF4ADE80;
constexpr QRgb kOnDark = 0xFF14532D;
constexpr QRgb kOff = 0xFFEF4444;
constexpr QRgb kOffLabel = 0xFFF87171;
constexpr QRgb kOffDark = 0xFF450A0A;
constexpr QRgb kMuted = 0xFF475569;
constexpr QRgb kMuted2 = 0xFF94A3B8;
constexpr QRgb kCoil = 0xFFF97316;
constexpr QRgb kTrigger = 0xFFEAB308;

const SystemClock kSystemClock{};
// Atomic so that setting the clock on one thread while another paints cannot tear the pointer. It
// does not own the clock.
std::atomic<const Clock*> gTimeSwitchClock{nullptr};

void text(QPainter& p, const SvgText& s, double x, double y, double size, Color color,
          int weight = 400, bool mono = true) {
  drawSvgText(p, s, x, y, size, color, TxtAnchor::middle, weight, mono);
}

// The body with the active outline in `accent`, and the header band with its title.
void frame(QPainter& p, double w, double h, bool active, QRgb accent, double bandH,
           const char* title, double titleY, double titleSize) {
  rrect(p, kBody, 0, 0, w, h, 4, Color(active ? accent : kIdleOutline), active ? 2 : 1.2);
  // Starting 2 in from the left and top, with w - 4 as the width, leaves a rim of the body round
  // the band.
  rrect(p, kBand, 2, 2, w - 4, bandH, 2);
  text(p, title, 0.5 * w, titleY, titleSize, kTitle);
}

// The dark ring, then the lighter one on the same circle.
void dialRings(QPainter& p, QPointF centre, double r) {
  drawCircle(p, centre, r, stroke(kBody, 3));
  drawCircle(p, centre, r, stroke(kRing, 2));
}

// An arc of the dial's circle clockwise from `startDeg` (clockwise from 12 o'clock) through
// `turns` of a full turn, with round caps; a whole turn or more is the complete circle.
void dialArc(QPainter& p, QPointF centre, double r, double startDeg, double turns, Color color,
             double width) {
  // Written as a negated test so that NaN returns here too, as zero and negative turns do.
  if (!(turns > 0)) return;
  const Paint paint = stroke(color, width, Qt::RoundCap);
  if (turns >= 1) {
    drawCircle(p, centre, r, paint);
    return;
  }
  const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
  QPainterPath path;
  // Qt measures arc angles anticlockwise from 3 o'clock, hence 90 - startDeg here and the negative
  // sweep below. A start of 90 with a quarter turn begins at angle 0 and sweeps -90, ending at 6
  // o'clock. Without this move, arcTo would first draw a line from the path's origin.
  path.arcMoveTo(box, 90 - startDeg);
  path.arcTo(box, 90 - startDeg, -turns * 360);
  drawPath(p, path, paint);
}

QString secondsText(double s) { return QString::fromStdString(toFixed(s, 1) + "s"); }

// The point at `degrees` clockwise from 12 o'clock, `length` from the centre.
QPointF clockPoint(QPointF centre, double degrees, double length) {
  const double a = qDegreesToRadians(degrees);
  // Screen y grows downwards, so the cosine is subtracted: 0 degrees lies above the centre and 90
  // to its right.
  return {centre.x() + length * std::sin(a), centre.y() - length * std::cos(a)};
}

std::optional<int> wholeNumber(std::string_view piece) {
  int value = 0;
  const char* end = piece.data() + piece.size();
  const auto [ptr, ec] = std::from_chars(piece.data(), end, value);
  // The error code catches empty text and overflow, and the pointer test catches trailing
  // characters, as in "5x". A leading minus is accepted, but a plus or a space is not.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Minutes past 12 or 0 o'clock of an hour and minute, on the twelve-hour dial.
long long dialMinutes(std::pair<int, int> hm) {
  // The remainder of a negative number is negative in C++, so 12 is added before the second
  // remainder: -1 becomes 11, and 18 becomes 6.
  const long long hour = ((hm.first % 12) + 12) % 12;
  // Minutes are not wrapped, so 18:75 gives 435. The wide type keeps the sum from overflowing.
  return hour * 60 + hm.second;
}

}  // namespace

void setTimeSwitchClock(const Clock* clock) { gTimeSwitchClock.store(clock); }

const Clock& timeSwitchClock() {
  // Loaded once, so the null test and the dereference use the same pointer even if another thread
  // sets the clock between them.
  const Clock* clock = gTimeSwitchClock.load();
  return clock ? *clock : kSystemClock;
}

std::pair<int, int> parseHm(std::string_view text) {
  const std::size_t colon = text.find(':');
  // Without a colon, the position is npos and the whole text is taken as the hours.
  const std::string_view hours = text.substr(0, colon);
  std::optional<int> minutes;
  if (colon != std::string_view::npos) {
    std::string_view rest = text.substr(colon + 1);
    // Cutting at a second colon drops seconds: "07:30:15" gives (7, 30).
    minutes = wholeNumber(rest.substr(0, rest.find(':')));
  }
  return {wholeNumber(hours).value_or(0), minutes.value_or(0)};
}

void camTerminals(QPainter& p, double w, double h) {
  text(p, "A1", 0.16 * w, 0.9 * h, 6, kCoil);
  text(p, "S1", 0.5 * w, 0.9 * h, 6, kTrigger);
  text(p, "A2", 0.84 * w, 0.9 * h, 6, kCoil);
  text(p, "COM", 0.16 * w, 0.99 * h, 5.5, 0xFF92400E);
  text(p, "NO", 0.5 * w, 0.99 * h, 5.5, 0xFF16A34A);
  text(p, "NC", 0.84 * w, 0.99 * h, 5.5, 0xFFDC2626);
}

// A kind other than "off-delay" is drawn as an on-delay.
void timerDelay(QPainter& p, const CompInstance& c, std::string_view kind) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";
  const bool offDelay = kind == "off-delay";
  const QRgb accent = offDelay ? kOff : kOn;
  const std::optional<double> remain = pnumOrNull(c, "_timerRemain");
  const bool counting = remain && *remain > 0;
  const double total = pnum(c, "timeS", 5);
  double done = on ? 1 : 0;
  if (counting) {
    // The share of the delay already elapsed: with 2 s left of 5, the dial fills to 0.6.
    const double d = 1 - *remain / total;
    done = d > 0 ? std::min(d, 1.0) : 0;  // a zero or negative setting counts as not started
  }

  frame(p, w, h, on, accent, 0.14 * h, offDelay ? "OFF-DELAY" : "ON-DELAY", 0.115 * h, 8);

  rrect(p, kPanel, 0.06 * w, 0.18 * h, 0.88 * w, 0.38 * h, 3);
  const QPointF centre(0.5 * w, 0.38 * h);
  dialRings(p, centre, 0.18 * w);
  dialArc(p, centre, 0.18 * w, 0, done, accent, 2.5);
  // A running countdown takes precedence over the state, so a timer that is on with time left
  // shows seconds, not "ON".
  const QString centreText = counting ? secondsText(*remain) : on ? "ON" : "--";
  text(p, centreText, 0.5 * w, 0.42 * h, 0.13 * w, on || counting ? accent : kMuted, 700);

  rrect(p, kPanel, 0.06 * w, 0.6 * h, 0.88 * w, 0.17 * h, 2);
  text(p, offDelay ? "NCx2" : "NOx2", 0.3 * w, 0.72 * h, 7, accent);
  // The off-delay's contacts are labelled NC, so they read CLOSED while it is not on. The colour
  // below follows the state rather than this word.
  const bool closed = offDelay ? !on : on;
  text(p, closed ? "CLOSED" : "OPEN", 0.72 * w, 0.72 * h, 7, on ? accent : kMuted);

  const bool running = flagSet(c, "_timerRunning");
  rrect(p, running ? kIdleOutline : 0xFF1D4ED8, 0.28 * w, 0.78 * h, 0.44 * w, 0.1 * h, 3);
  text(p, "▶", 0.5 * w, 0.865 * h, 0.1 * w, running ? kMuted2 : 0xFFFFFFFF, 400, false);

  text(p, "A1", 0.18 * w, 0.96 * h, 6.5, kCoil);
  text(p, "TR", 0.5 * w, 0.96 * h, 6.5, kTrigger);
  text(p, "A2", 0.82 * w, 0.96 * h, 6.5, kCoil);
}

void timerCyclic(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";
  const bool running = flagSet(c, "_cycRunning");
  // A phase left at "on" does not light the output once the timer stops or its state leaves "on".
  const bool outOn = on && pStr(c, "_cycPhase", "off") == "on" && running;
  // The floor of 0.1 turns zero or negative settings into a short phase, which keeps the divisions
  // below from dividing by zero.
  const double tOn = std::max(pnum(c, "tonS", 5), 0.1);
  const double tOff = std::max(pnum(c, "toffS", 3), 0.1);
  const double remain = std::max(pnumOrNull(c, "_cycRemain").value_or(0), 0.0);
  const QRgb phase = outOn ? kOn : kOff;
  const QRgb status = running ? phase : kMuted;
  const double length = running ? (outOn ? tOn : tOff) : 0;

  frame(p, w, h, running, phase, 0.12 * h, "CYCLIC", 0.097 * h, 7.5);

  const double x0 = 0.06 * w;
  const double barY = 0.18 * h;
  const double barH = 0.09 * h;
  // The bar is shared in proportion to the two times: 5 s on and 3 s off give 0.55 w and 0.33 w.
  const double onW = 0.88 * w * tOn / (tOn + tOff);
  const double offW = 0.88 * w - onW;
  rrect(p, kOnDark, x0, barY, onW, barH, 0);
  rrect(p, kOffDark, x0 + onW, barY, offW, barH, 0);
  text(p, "ON " + fmtNum(tOn) + "s", x0 + onW / 2, barY - 1, 5.5, kOnLabel);
  text(p, "OFF " + fmtNum(tOff) + "s", x0 + onW + offW / 2, barY - 1, 5.5, kOffLabel);
  if (running && length > 0) {
    // The clamp matters when the remaining time exceeds the phase length: 8 s left of 5 gives
    // -0.6, held at 0.
    const double elapsed = std::clamp((length - remain) / length, 0.0, 1.0);
    const double segX = outOn ? x0 : x0 + onW;
    const double segW = outOn ? onW : offW;
    rrect(p, withOpacity(phase, 0.7), segX, barY, segW * elapsed, barH, 0);
  }

  const QPointF centre(0.5 * w, 0.5 * h);
  dialRings(p, centre, 0.2 * w);
  // This arc shows the time left and shrinks, while the bar above grows with the time elapsed.
  if (running && remain > 0) dialArc(p, centre, 0.2 * w, 0, remain / length, phase, 2.5);

  text(p, running ? secondsText(remain) : "--", 0.5 * w, 0.54 * h, 0.14 * w, status, 700);
  text(p, running ? (outOn ? "ON" : "OFF") : "IDLE", 0.5 * w, 0.62 * h, 0.09 * w, status);

  camTerminals(p, w, h);
}

void timerImpulse(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";

  frame(p, w, h, on, kOn, 0.12 * h, "IMPULSE", 0.097 * h, 7.5);

  const double trackH = 0.15 * h;
  const double radius = trackH / 2;
  rrect(p, on ? kOnDark : 0xFF1C1917, 0.15 * w, 0.32 * h, 0.7 * w, trackH, radius,
        Color(on ? kOn : kIdleOutline), 1.5);
  // The knob's centre stays one end radius inside the track, whose right end is 0.15 w + 0.7 w =
  // 0.85 w.
  const double knobX = on ? 0.85 * w - radius : 0.15 * w + radius;
  drawCircle(p, QPointF(knobX, 0.32 * h + radius), 0.38 * trackH, fill(on ? kOn : kMuted));

  text(p, on ? "ON" : "OFF", 0.5 * w, 0.62 * h, 0.18 * w, on ? kOn : kOff, 700);
  text(p, on ? "COM↔NO" : "COM↔NC", 0.5 * w, 0.72 * h, 0.08 * w, kMuted);

  camTerminals(p, w, h);
}

// The state alone decides the ON or OFF shown; the clock moves only the hands and the time text,
// and is not compared with the window here.
void timerTimeSwitch(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";
  const std::string onText = pStr(c, "onTime", "18:00");
  const std::string offText = pStr(c, "offTime", "06:00");

  frame(p, w, h, on, kOn, 0.12 * h, "TIME SW.", 0.097 * h, 7.5);

  rrect(p, kPanel, 0.05 * w, 0.16 * h, 0.9 * w, 0.42 * h, 3);
  const QPointF centre(0.5 * w, 0.33 * h);
  const double r = 0.22 * w;
  drawCircle(p, centre, r, fill(kPanel));
  drawCircle(p, centre, r, stroke(kRing, 1.5));
  for (int i = 0; i < 12; ++i) {
    drawLine(p, clockPoint(centre, i * 30, r - 1), clockPoint(centre, i * 30, r - 4),
             stroke(kMuted, 1));
  }

  // The on window in minutes of the twelve-hour dial; equal ends are a whole turn.
  const long long a = dialMinutes(parseHm(onText));
  const long long b = dialMinutes(parseHm(offText));
  // Adding 720 carries a window past 12 o'clock: 22:00 to 06:30 gives 600 and 390, so a span of
  // 510, drawn as 255 degrees from 300. The defaults 18:00 and 06:00 both give 360 and so fill the
  // circle.
  const long long span = a < b ? b - a : b - a + 720;
  dialArc(p, centre, r, static_cast<double>(a) * 0.5, static_cast<double>(span) / 720,
          withOpacity(kOn, 0.55), 3);

  // Read once per painting, so the hands and the digits agree.
  const TimeOfDay now = timeSwitchClock().localTimeOfDay();
  // The hour hand moves 30 degrees an hour plus half a degree a minute: 15:40 gives 90 + 20 = 110.
  drawLine(p, centre, clockPoint(centre, (now.hour % 12) * 30 + now.minute * 0.5, 0.55 * r),
           stroke(0xFFE2E8F0, 2, Qt::RoundCap));
  drawLine(p, centre, clockPoint(centre, now.minute * 6, 0.82 * r),
           stroke(kMuted2, 1.2, Qt::RoundCap));
  // Drawn after the hands, to cover where they meet.
  drawCircle(p, centre, 1.8, fill(0xFFE2E8F0));

  rrect(p, kPanel, 0.05 * w, 0.6 * h, 0.9 * w, 0.16 * h, 2);
  text(p, "ON", 0.14 * w, 0.69 * h, 6, kMuted2);
  // The text is shown unparsed, so an unreadable time still appears as entered although the arc
  // counts its bad pieces as 0.
  text(p, onText, 0.38 * w, 0.69 * h, 6.5, kOn);
  text(p, "OFF", 0.62 * w, 0.69 * h, 6, kMuted2);
  text(p, offText, 0.86 * w, 0.69 * h, 6.5, kOff);

  rrect(p, on ? kOnDark : 0xFF1C1917, 0.05 * w, 0.79 * h, 0.9 * w, 0.13 * h, 2);
  const QString clockText =
      QString("%1:%2").arg(now.hour, 2, 10, QChar('0')).arg(now.minute, 2, 10, QChar('0'));
  text(p, clockText, 0.32 * w, 0.875 * h, 6.5, kMuted2);
  text(p, on ? "ON" : "OFF", 0.72 * w, 0.875 * h, 7.5, on ? kOn : kOff, 700);

  text(p, "L", 0.2 * w, 0.965 * h, 6, 0xFF92400E);
  text(p, "N", 0.8 * w, 0.965 * h, 6, 0xFF6B7280);
}

}  // namespace korvane
