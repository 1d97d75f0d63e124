// The transformers and the DC chopper, showing what the power trace last found: which side is
// live, the measured input and a transformer rated the wrong way for its input.
#include <QPainterPath>
#include <cmath>
#include <string>

#include "canvas/component_render/primitives.h"
#include "canvas/component_render/prop_flags.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"

namespace korvane {

using namespace render;

namespace {

constexpr QRgb kBody = 0xFF1E293B;
constexpr QRgb kLiveOutline = 0xFF22C55E;
constexpr QRgb kLiveText = 0xFF4ADE80;
constexpr QRgb kInputLive = 0xFF60A5FA;
// Amber marks a transformer whose input is live while its output is not, unless a direction error
// overrides it.
constexpr QRgb kHeld = 0xFFF59E0B;
constexpr QRgb kError = 0xFFEF4444;
constexpr QRgb kIdleOutline = 0xFFE2E8F0;
constexpr QRgb kIdle = 0xFF475569;
constexpr QRgb kCaption = 0xFF64748B;

constexpr double kLoop = 12;  // a coil loop's width, whatever the box

// A number read as the renderers read it; a value that is not finite shows as the default
// would, since it has no text of its own.
double finiteNum(const CompInstance& c, std::string_view key, double fallback) {
  // A NaN or infinite reading becomes the fallback here, so with a fallback of 0 the callers' "vin
  // > 0" tests send it to their placeholder text.
  const double v = pnum(c, key, fallback);
  return std::isfinite(v) ? v : fallback;
}

void coil(QPainter& p, int loops, QRgb color, double x, double y) {
  QPainterPath path(QPointF(x, y));
  for (int i = 0; i < loops; ++i) {
    // A loop is one arch up and one arch down, each 6 wide. The control points lie 10 off the
    // line, so the curve peaks at half that, 5. A loop ends at x0 + 12, where the next one begins,
    // which keeps the path unbroken.
    const double x0 = x + kLoop * i;
    path.quadTo(QPointF(x0 + 3, y - 10), QPointF(x0 + 6, y));
    path.quadTo(QPointF(x0 + 9, y + 10), QPointF(x0 + 12, y));
  }
  drawPath(p, path, stroke(color, 2, Qt::RoundCap));
}

// A winding of `loops` loops starting at (x, y), with leads from its start up to (leadX, 0) and
// from its end down to (leadX, h).
void winding(QPainter& p, const CompInstance& c, int loops, QRgb color, double x, double y,
             double leadX) {
  coil(p, loops, color, x, y);
  const Paint lead = stroke(color, 1.5);
  drawLine(p, QPointF(x, y), QPointF(leadX, 0), lead);
  // The coil's end depends on the loop count and not on the box: 3 loops starting at x = 8 end at
  // 44, and the lead bridges whatever remains to leadX.
  drawLine(p, QPointF(x + kLoop * loops, y), QPointF(leadX, c.h), lead);
}

void monoText(QPainter& p, const std::string& text, double x, double y, double size, QRgb color,
              TxtAnchor anchor = TxtAnchor::middle) {
  drawSvgText(p, text, x, y, size, color, anchor, 400, true);
}

}  // namespace

void paintTransformer(QPainter& p, const CompInstance& c, bool stepUp) {
  const double w = c.w;
  const double h = c.h;
  const bool primary = flagSet(c, "_primaryLive");
  const bool secondary = flagSet(c, "_secondaryLive");
  const bool dirError = flagSet(c, "_dirError");
  const double vin = finiteNum(c, "_vinActual", 0);

  // The order matters when several flags are set: a live output wins over a direction error, and
  // the error wins over a live input. A live input with an error and no output is therefore red,
  // not amber. The secondary's text, X1, X2 and the centre dot test the flags in the same order,
  // so keep them in step.
  const QRgb frame = secondary ? kLiveOutline : dirError ? kError : primary ? kHeld : kIdleOutline;
  const QRgb primaryColor = primary ? kInputLive : kIdle;
  const QRgb secondaryColor = secondary ? kLiveText : dirError ? kError : kIdle;

  rrect(p, kBody, 0, 0, w, h, 4, Color(frame), secondary || dirError ? 2 : 1.5);
  rrect(p, 0xFF374151, 0.46 * w, 0.15 * h, 0.08 * w, 0.7 * h, 1);

  winding(p, c, stepUp ? 2 : 3, primaryColor, 0.08 * w, 0.45 * h, 0.04 * w);
  // A dead primary reads "--V". A live one shows its measured volts, or "?V" when the reading is
  // zero, negative or not finite.
  const std::string primaryText = !primary ? "--V" : vin > 0 ? fmtNum(vin) + "V" : "?V";
  monoText(p, primaryText, 0.23 * w, 0.92 * h, 8, primaryColor);

  winding(p, c, stepUp ? 3 : 2, secondaryColor, 0.52 * w, 0.45 * h, 0.96 * w);
  // "ERR" needs a dead secondary as well as the error. Otherwise the text comes from the
  // "secondary" property and not from a measurement, so an idle transformer still shows it, greyed
  // by secondaryColor.
  const std::string secondaryText =
      dirError && !secondary ? "ERR" : pStr(c, "secondary", "220") + "V";
  monoText(p, secondaryText, 0.77 * w, 0.92 * h, 8, secondaryColor);

  monoText(p, "H1", 0.18 * w, 0.1 * h, 6.5, 0xFFDC2626, TxtAnchor::start);
  monoText(p, "H2", 0.18 * w, 0.96 * h, 6.5, 0xFFCA8A04, TxtAnchor::start);
  monoText(p, "X1", 0.72 * w, 0.1 * h, 6.5,
           secondary  ? 0xFFF97316
           : dirError ? kError
                      : kCaption,
           TxtAnchor::start);
  monoText(p, "X2", 0.72 * w, 0.96 * h, 6.5,
           secondary  ? 0xFF3B82F6
           : dirError ? kError
                      : kCaption,
           TxtAnchor::start);
  monoText(p, stepUp ? "Step↑Up" : "Step↓Dn", 0.5 * w, 0.15 * h, 6.5, kCaption);

  // The idle grey is the same as the core bar's, so the dot then looks like a bulge in the bar
  // instead of a lamp.
  const QRgb dot = secondary ? kLiveOutline : dirError ? kError : primary ? kHeld : 0xFF374151;
  drawCircle(p, QPointF(0.5 * w, 0.46 * h), 0.055 * w, fill(dot));
}

void paintDcChopper(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool live = flagSet(c, "_outputLive");
  const double vin = finiteNum(c, "_vinV", 0);

  if (live) {
    rrect(p, kBody, 0, 0, w, h, 4, Color(kLiveOutline), 2);
  } else {
    rrect(p, kBody, 0, 0, w, h, 4, Color(kIdleOutline), 1);
  }
  rrect(p, 0xFF0F172A, 2, 2, w - 4, 0.16 * h, 2);
  monoText(p, "DC Chopper", 0.5 * w, 0.13 * h, 0.1 * w, 0xFF94A3B8);
  rrect(p, 0xFF0F172A, 0.06 * w, 0.2 * h, 0.88 * w, 0.44 * h, 2);

  monoText(p, "IN", 0.25 * w, 0.35 * h, 7.5, kInputLive);
  monoText(p, vin > 0 ? fmtNum(vin) + "V" : "---", 0.25 * w, 0.48 * h, 0.11 * w, kInputLive);
  monoText(p, "→", 0.5 * w, 0.42 * h, 0.1 * w, kIdle);

  const QRgb out = live ? kLiveText : kIdle;
  monoText(p, "OUT", 0.75 * w, 0.35 * h, 7.5, out);
  // The output figure is the outputV property, with 24 standing in for a value that is not finite.
  // The live flag alone decides whether it is shown, whatever the input reads.
  monoText(p, live ? fmtNum(finiteNum(c, "outputV", 24)) + "V" : "---", 0.75 * w, 0.48 * h,
           0.11 * w, out);
  // The efficiency is a fixed caption; nothing here computes it from the two voltages.
  if (live) monoText(p, "η≈95%", 0.5 * w, 0.7 * h, 7, kCaption);

  monoText(p, "Vin+", 0.2 * w, 0.88 * h, 7, 0xFFDC2626);
  monoText(p, "Vin-", 0.8 * w, 0.88 * h, 7, 0xFF374151);
}

}  // namespace korvane
