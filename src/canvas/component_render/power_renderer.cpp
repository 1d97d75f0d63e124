// The power family's pictures: mains supplies, the generator, the battery and the PSU. Only the
// state word "on" draws the live look; nothing here moves.
#include <QRgb>
#include <string>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"

namespace korvane {

namespace {

using render::rrect;

// The off colours shared by the mains supplies and the generator. Changing one of them alters all
// three pictures.
constexpr QRgb kOffBody = 0xFFF8FAFC;
constexpr QRgb kOffOutline = 0xFFE2E8F0;
constexpr QRgb kOffHeader = 0xFFF1F5F9;
constexpr QRgb kOffSymbolFill = 0xFFE2E8F0;
constexpr QRgb kOffSymbolOutline = 0xFFCBD5E1;
constexpr QRgb kOffTitle = 0xFF64748B;
constexpr QRgb kMuted = 0xFF94A3B8;

// The match is exact, so a fault word or any other state draws the same picture as "off".
bool isOn(const CompInstance& c) { return c.state == "on"; }

// The colours of a mains supply switched on; off, both supplies share the family's greys.
struct MainsLook {
  // Filled by position in the two supplies below. All six fields have the same type, so a swapped
  // pair would compile and merely show wrong colours.
  QRgb body;
  QRgb outline;
  QRgb header;
  QRgb symbolFill;
  QRgb symbolOutline;
  QRgb accent;  // title, rating, symbol, legend and live dot
};

// Everything that differs between the two supplies is data here, so paintMains needs no branch on
// the kind.
struct MainsSupply {
  const char* title;
  const char* symbol;
  const char* legend;
  // The longer three-phase legend uses a smaller factor: in a box 100 units wide it is 9 units
  // high against 10 for the single-phase one.
  double legendSize;  // of the width
  const char* defaultVoltage;
  MainsLook on;
};

constexpr MainsSupply kThreePhase{
    "3-Phase Supply",
    "3~",
    "L1  L2  L3  N  PE",
    0.09,
    "380V",
    {0xFFF0FDF4, 0xFF86EFAC, 0xFFDCFCE7, 0xFFBBF7D0, 0xFF4ADE80, 0xFF16A34A}};
constexpr MainsSupply kSinglePhase{
    "1-Phase Supply", "1~",
    "L    N    PE",   0.1,
    "220V",           {0xFFEFF6FF, 0xFF93C5FD, 0xFFDBEAFE, 0xFFBFDBFE, 0xFF60A5FA, 0xFF1348D0}};

void paintMains(QPainter& p, const CompInstance& c, const MainsSupply& kind) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  // Title and secondary texts become the same accent colour when on. They need two variables
  // because they take different greys when off.
  const QRgb title = on ? kind.on.accent : kOffTitle;
  const QRgb muted = on ? kind.on.accent : kMuted;

  rrect(p, on ? kind.on.body : kOffBody, 0, 0, w, h, 5, on ? kind.on.outline : kOffOutline, 1.5);
  rrect(p, on ? kind.on.header : kOffHeader, 3, 3, w - 6, 0.3 * h, 3);
  // Centred at 0.45 * w, left of the middle, because the live dot takes up the top right corner
  // from 0.79 * w onwards.
  drawSvgText(p, kind.title, 0.45 * w, 0.155 * h, 0.09 * w, title, TxtAnchor::middle, 700);
  // Each property falls back on its own, so a three-phase supply with neither set reads "380V /
  // 50Hz", and one with only a frequency keeps the default voltage.
  const std::string rating =
      render::pStr(c, "voltage", kind.defaultVoltage) + " / " + render::pStr(c, "freq", "50Hz");
  drawSvgText(p, rating, 0.45 * w, 0.265 * h, 0.085 * w, muted, TxtAnchor::middle, 400, true);
  rrect(p, on ? kind.on.symbolFill : kOffSymbolFill, 0.08 * w, 0.34 * h, 0.84 * w, 0.4 * h, 3,
        on ? kind.on.symbolOutline : kOffSymbolOutline, 1);
  drawSvgText(p, kind.symbol, 0.5 * w, 0.535 * h, 0.22 * w, muted, TxtAnchor::middle, 700, true);
  drawSvgText(p, kind.legend, 0.5 * w, 0.685 * h, kind.legendSize * w, muted, TxtAnchor::middle,
              400, true);
  if (on) render::ellipse(p, 0.85 * w, 0.12 * h, 0.06 * w, 0.06 * w, kind.on.accent);
}

// Placed in fixed units from the right edge, so it keeps its size in any box. It covers w - 22 to
// w - 3 across and 3 to 16 down.
void onOffBadge(QPainter& p, bool on, double w) {
  rrect(p, on ? 0xFF22C55E : 0xFFE2E8F0, w - 22, 3, 19, 13, 3);
  drawSvgText(p, on ? "ON" : "OFF", w - 12, 12.5, 7.5, on ? 0xFFFFFFFF : kMuted, TxtAnchor::middle,
              700);
}

// The generator's terminal names sit over its catalogue terminals, whatever the box width.
struct TerminalName {
  // The colour applies only while the generator is on; when off, all names are drawn in the muted
  // grey.
  const char* name;
  double x;
  QRgb color;
};
constexpr TerminalName kGeneratorTerminals[] = {{"L1", 15, 0xFFDC2626},
                                                {"L2", 37, 0xFFCA8A04},
                                                {"L3", 59, 0xFF1D4ED8},
                                                {"N", 81, 0xFF111827},
                                                {"PE", 103, 0xFF16A34A}};

}  // namespace

void paintPwr3ph(QPainter& p, const CompInstance& c) { paintMains(p, c, kThreePhase); }

void paintPwr1ph(QPainter& p, const CompInstance& c) { paintMains(p, c, kSinglePhase); }

void paintGenerator(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  // The left part's texts are centred beside the 25-unit gauge column.
  const double cx = 0.5 * (w - 28) + 3;
  // The middle of the gauge column, which is 20 units wide and starts at w - 23. The left panels
  // end at w - 25, leaving a gap of two units between them.
  const double gx = w - 13;

  rrect(p, on ? 0xFFFEFCE8 : kOffBody, 0, 0, w, h, 5, on ? 0xFFFDE047 : kOffOutline, 1.5);
  onOffBadge(p, on, w);
  rrect(p, on ? 0xFFFEF9C3 : kOffHeader, 3, 3, w - 28, 0.28 * h, 3);
  drawSvgText(p, "Generator", cx, 0.13 * h, 0.085 * w, on ? 0xFF854D0E : kOffTitle,
              TxtAnchor::middle, 700);
  // Without properties this reads "380V · 10kVA". The unit is added to the power here but not to
  // the voltage, so a stored voltage must bring its own unit.
  const std::string rating =
      render::pStr(c, "voltage", "380V") + " · " + render::pStr(c, "kVA", "10") + "kVA";
  drawSvgText(p, rating, cx, 0.24 * h, 0.08 * w, on ? 0xFFA16207 : kMuted, TxtAnchor::middle, 400,
              true);
  rrect(p, on ? 0xFFFEF08A : kOffSymbolFill, 3, 0.32 * h, w - 28, 0.46 * h, 3,
        on ? 0xFFEAB308 : kOffSymbolOutline, 1);
  drawSvgText(p, "G~", cx, 0.56 * h, 0.18 * w, on ? 0xFF854D0E : kMuted, TxtAnchor::middle, 700,
              true);

  rrect(p, on ? 0xFF1E293B : 0xFFF1F5F9, w - 23, 0.32 * h, 20, 0.46 * h, 3,
        on ? 0xFF334155 : 0xFFE2E8F0, 1);
  // The ring grows with the width while its column stays 20 units wide. At about 154 units of
  // width its radius reaches the column's half width of 10, so a wider box needs a different
  // factor.
  render::drawCircle(p, QPointF(gx, 0.47 * h), 0.065 * w,
                     render::stroke(on ? 0xFF94A3B8 : 0xFFCBD5E1, 1.5));
  render::ellipse(p, gx, 0.47 * h, 0.03 * w, 0.03 * w, on ? 0xFF22C55E : kMuted);
  drawSvgText(p, "rpm", gx, 0.67 * h, 7, on ? kMuted : 0xFFCBD5E1, TxtAnchor::middle, 400, true);

  for (const TerminalName& t : kGeneratorTerminals) {
    drawSvgText(p, t.name, t.x, 0.92 * h, 7.5, on ? t.color : kMuted, TxtAnchor::middle, 600, true);
  }
  // Painted last, so that it lies on top of the right end of the badge.
  if (on) render::ellipse(p, w - 5, 8, 0.05 * w, 0.05 * w, 0xFFEAB308);
}

// Being on changes only the outline, the cap and the bars. The case and the polarity signs look
// the same in both states.
void paintBattery(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);

  rrect(p, 0xFF111827, 0, 0, w, h, 4, on ? 0xFF22C55E : 0xFF1F2937, 1.5);
  rrect(p, on ? 0xFF22C55E : 0xFF374151, 0.22 * w, 2, 0.56 * w, 0.08 * h, 1);
  rrect(p, 0xFF1F2937, 0.08 * w, 0.12 * h, 0.84 * w, 0.7 * h, 3, 0xFF374151, 0.8);
  // Four bars 0.1 * h high on a 0.14 * h pitch, starting at 0.17, 0.31, 0.45 and 0.59 of the
  // height. The last ends at 0.69, inside the inner panel that reaches 0.82. A fifth would end at
  // 0.83 and stick out.
  for (int i = 0; i < 4; ++i) {
    const bool even = i % 2 == 0;
    // Alternating shades keep neighbouring bars apart. All four change together, so they show on
    // or off and not a charge level.
    const QRgb bar = on ? (even ? 0xFF15803D : 0xFF166534) : (even ? 0xFF4B5563 : 0xFF374151);
    rrect(p, bar, 0.14 * w, (0.17 + 0.14 * i) * h, 0.72 * w, 0.1 * h, 1);
  }
  drawSvgText(p, "+", 0.25 * w, 0.97 * h, 0.16 * w, 0xFFDC2626, TxtAnchor::middle, 700, true);
  drawSvgText(p, "\u2212", 0.75 * w, 0.97 * h, 0.16 * w, 0xFF1D4ED8, TxtAnchor::middle, 700, true);
}

// Reads nothing but the box size, so the picture is the same in every state and its rating texts
// are fixed.
void paintPsu(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  rrect(p, 0xFF374151, 0, 0, w, h, 4, 0xFF1F2937, 1.5);
  rrect(p, 0xFF1F2937, 3, 3, w - 6, 0.55 * h, 3);
  rrect(p, 0xFF111827, 0.07 * w, 0.08 * h, 0.86 * w, 0.4 * h, 2);
  drawSvgText(p, "24V DC", 0.5 * w, 0.3 * h, 0.1 * w, 0xFF94A3B8, TxtAnchor::middle, 400, true);
  drawSvgText(p, "10A · 240W", 0.5 * w, 0.4 * h, 0.08 * w, 0xFF6B7280, TxtAnchor::middle, 400,
              true);
  // One colour per terminal dot, at 0.18, 0.40, 0.62 and 0.84 of the width. The loop count must
  // match the length of this array.
  constexpr QRgb kDots[] = {0xFFDC2626, 0xFF111827, 0xFF16A34A, 0xFF111827};
  for (int i = 0; i < 4; ++i)
    render::ellipse(p, (0.18 + 0.22 * i) * w, 0.72 * h, 0.07 * w, 0.07 * w, kDots[i]);
}

}  // namespace korvane
