// The protection family's pictures: breakers, fuses, residual-current devices, the overload
// relay, moulded-case and motor-protection breakers and the surge protector. They read the state
// word alone; every line has butt caps.
#include <QPainterPath>
#include <QRgb>
#include <optional>
#include <span>
#include <string>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/component_render/svg_text.h"

namespace korvane {

namespace {

using render::rrect;
using render::withOpacity;

constexpr QRgb kL1 = 0xFFDC2626;
constexpr QRgb kL2 = 0xFFCA8A04;
constexpr QRgb kL3 = 0xFF1D4ED8;
constexpr QRgb kN = 0xFF111827;
constexpr QRgb kPoleLabel = 0xFF94A3B8;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kDarkBody = 0xFF1E293B;
constexpr QRgb kDarkOutline = 0xFF0F172A;
constexpr QRgb kDarkSlot = 0xFF0F172A;
constexpr QRgb kGreyPart = 0xFF374151;

// The order is left to right, and the array's length is the number of poles drawPoles paints.
constexpr QRgb kTwoPoles[] = {kL1, kL3};
constexpr QRgb kThreePoles[] = {kL1, kL2, kL3};
constexpr QRgb kFourPoles[] = {kL1, kL2, kL3, kN};

// The state word must match exactly; with any other word both tests are false and the pictures
// fall to their grey or lowered look.
bool isOn(const CompInstance& c) { return c.state == "on"; }
bool isTrip(const CompInstance& c) { return c.state == "trip"; }

void line(QPainter& p, double x0, double y0, double x1, double y1, render::Color color,
          double width) {
  render::drawLine(p, QPointF(x0, y0), QPointF(x1, y1), render::stroke(color, width));
}

// The overload relay's opened contact link: 3 drawn, 2 skipped.
void dline(QPainter& p, double x0, double y0, double x1, double y1, render::Color color,
           double width) {
  render::dline(p, QPointF(x0, y0), QPointF(x1, y1), render::stroke(color, width), {3, 2});
}

void disc(QPainter& p, double cx, double cy, double r, render::Color color) {
  render::drawCircle(p, QPointF(cx, cy), r, render::fill(color));
}

// The breaker toggle colour: red tripped, blue closed, grey open.
QRgb mcbC(const CompInstance& c) {
  if (isTrip(c)) return 0xFFDC2626;
  if (isOn(c)) return 0xFF1D4ED8;
  return 0xFF374151;
}

// Where a row of poles puts each pole's cap, window and toggle: left edge of pole 0 and the
// pitch, as fractions of the width.
struct PoleRow {
  // Pole k starts at X + Pitch * k. In kMcbThreeRow the cap of pole 2 starts at 0.05 + 0.31 * 2 =
  // 0.67 of the width and ends at 0.67 + 0.27 = 0.94.
  double capX, capPitch, capW;
  double winX, winPitch, winW;
  double togX, togPitch, togW;
};

// In each row the toggle's span must stay inside the window's, as the toggle is painted over it:
// in kTwoPoleRow pole 0 has a window from 0.05 to 0.47 and a toggle from 0.1 to 0.42.
constexpr PoleRow kTwoPoleRow{0.08, 0.46, 0.38, 0.05, 0.48, 0.42, 0.1, 0.48, 0.32};
constexpr PoleRow kMcbThreeRow{0.05, 0.31, 0.27, 0.04, 0.31, 0.29, 0.09, 0.31, 0.18};
constexpr PoleRow kMcbFourRow{0.03, 0.24, 0.2, 0.03, 0.24, 0.21, 0.07, 0.24, 0.13};
constexpr PoleRow kRcdThreeRow{0.05, 0.31, 0.26, 0.04, 0.31, 0.28, 0.07, 0.31, 0.22};
constexpr PoleRow kRcdFourRow{0.03, 0.24, 0.2, 0.03, 0.24, 0.21, 0.05, 0.24, 0.17};

// The heights of a pole row's parts (fractions of h) and the device's window colours.
struct PoleLook {
  // Both toggle positions have to fit the window's height. kMcbPoles has a window from 0.27 to
  // 0.73, with the toggle at 0.27 to 0.44 when up and 0.43 to 0.6 when down.
  double capH, capOpacity;
  double winY, winH;
  double upY, downY, togH;
  QRgb windowFill, windowOutline;
};

constexpr PoleLook kMcbPoles{0.14, 0.85, 0.27, 0.46, 0.27, 0.43, 0.17, 0xFFE2E8F0, 0xFFCBD5E1};
constexpr PoleLook kRcd2Poles{0.12, 0.8, 0.25, 0.44, 0.28, 0.44, 0.15, 0xFFFFEDD5, 0xFFFED7AA};
constexpr PoleLook kRcdPoles{0.12, 0.8, 0.25, 0.47, 0.28, 0.44, 0.15, 0xFFFFEDD5, 0xFFFED7AA};

// A breaker's toggles follow the state colour; a residual-current device's keep their pole's.
void drawPoles(QPainter& p, const CompInstance& c, std::span<const QRgb> colors, const PoleRow& row,
               const PoleLook& look, std::optional<QRgb> toggleColor) {
  const double w = c.w;
  const double h = c.h;
  // Computed once because the poles move together: "on" puts the whole row at upY, while any other
  // state, a trip included, puts it at downY.
  const double toggleY = (isOn(c) ? look.upY : look.downY) * h;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const double k = static_cast<double>(i);
    // The cap's top is a fixed 4 units while its height scales with h. Cap, window and toggle are
    // painted in that order so that the toggle ends up over the window.
    rrect(p, withOpacity(colors[i], look.capOpacity), (row.capX + row.capPitch * k) * w, 4,
          row.capW * w, look.capH * h, 2);
    rrect(p, look.windowFill, (row.winX + row.winPitch * k) * w, look.winY * h, row.winW * w,
          look.winH * h, 2, look.windowOutline, 0.8);
    rrect(p, toggleColor.value_or(colors[i]), (row.togX + row.togPitch * k) * w, toggleY,
          row.togW * w, look.togH * h, 2);
  }
}

void breakerBody(QPainter& p, double w, double h) {
  rrect(p, 0xFFF1F5F9, 0, 0, w, h, 4, 0xFFCBD5E1, 1.2);
  rrect(p, 0xFFE2E8F0, 2, 2, w - 4, 0.22 * h, 3);
}

void breakerLabel(QPainter& p, const CompInstance& c, std::string_view label, double size,
                  int weight = 400) {
  drawSvgText(p, label, 0.5 * c.w, 0.95 * c.h, size, kPoleLabel, TxtAnchor::middle, weight);
}

void mcbPoles(QPainter& p, const CompInstance& c, std::span<const QRgb> colors, const PoleRow& row,
              std::string_view label, double labelSize) {
  breakerBody(p, c.w, c.h);
  drawPoles(p, c, colors, row, kMcbPoles, mcbC(c));
  if (!label.empty()) breakerLabel(p, c, label, labelSize);
}

void mcbMultiPole(QPainter& p, const CompInstance& c, std::span<const QRgb> colors,
                  std::string_view label, double labelSize) {
  // Every count other than three takes the four-pole row, so a two-pole breaker must call mcbPoles
  // with its own row, as paintMcb2p does.
  mcbPoles(p, c, colors, colors.size() == 3 ? kMcbThreeRow : kMcbFourRow, label, labelSize);
}

void rcdBody(QPainter& p, double w, double h) {
  rrect(p, 0xFFFFF7ED, 0, 0, w, h, 4, 0xFFFED7AA, 1.2);
  rrect(p, 0xFFFFEDD5, 2, 2, w - 4, 0.2 * h, 3);
}

// The test button: its box as fractions of the box, the text's baseline and size.
struct TestButton {
  // testButton fixes the height at 0.1h and centres the text at 0.5w, so x and w have to be chosen
  // symmetrically: 0.15 + 0.7 / 2 = 0.5. The baseline must fall inside the button, as 0.85 does
  // between 0.77 and 0.87.
  double x, y, w;
  double baseline, textSize;
};

void testButton(QPainter& p, const CompInstance& c, const TestButton& b) {
  rrect(p, 0xFFEA580C, b.x * c.w, b.y * c.h, b.w * c.w, 0.1 * c.h, 2);
  drawSvgText(p, "TEST", 0.5 * c.w, b.baseline * c.h, b.textSize * c.w, kWhite, TxtAnchor::middle,
              700);
}

void rcdMultiPole(QPainter& p, const CompInstance& c, std::span<const QRgb> colors,
                  double textSize) {
  rcdBody(p, c.w, c.h);
  // Passing no toggle colour leaves the toggles' height as the only sign of the state, so tripped
  // and open devices share one picture.
  drawPoles(p, c, colors, colors.size() == 3 ? kRcdThreeRow : kRcdFourRow, kRcdPoles, std::nullopt);
  testButton(p, c, {0.15, 0.77, 0.7, 0.85, textSize});
}

void darkBody(QPainter& p, double w, double h, double radius) {
  rrect(p, kDarkBody, 0, 0, w, h, radius, kDarkOutline, 1.5);
}

// The overload relay's auxiliary block: the contacts 95-96 (NC) and 97-98 (NO).
void olrAuxBlock(QPainter& p, const CompInstance& c, bool tripped) {
  const double w = c.w;
  const double h = c.h;
  // The block takes the strip from 0.78w to the right edge that paintOlr's body leaves free, 0.78
  // + 0.22 = 1; moving the split means changing both. mid comes out at 0.89w.
  const double x = 0.78 * w;
  const double a = 0.22 * w;
  const double mid = x + 0.5 * a;
  auto text = [&](const char* s, double baseline, double size, QRgb color) {
    drawSvgText(p, s, mid, baseline * h, size * w, color, TxtAnchor::middle, 400, true);
  };

  rrect(p, tripped ? 0xFFFEF2F2 : 0xFFF0FDF4, x, 0.1 * h, a, 0.8 * h, 3,
        tripped ? 0xFFFCA5A5 : 0xFF86EFAC, 1.2);
  text("AUX", 0.18, 0.075, tripped ? 0xFFDC2626 : 0xFF16A34A);

  const QRgb contact = tripped ? 0xFFDC2626 : 0xFF16A34A;
  rrect(p, tripped ? 0xFFFEE2E2 : kWhite, x + 0.1 * a, 0.22 * h, 0.8 * a, 0.28 * h, 2,
        tripped ? 0xFFFCA5A5 : 0xFF86EFAC, 1);
  line(p, x + 0.25 * a, 0.3 * h, x + 0.75 * a, 0.3 * h, contact, 1.2);
  // The link below the contact bar is solid while the NC contact is closed and dashed once it has
  // opened. With h = 100 it is 14 long, so the dashes cover 0 to 3, 5 to 8 and 10 to 13.
  if (tripped) {
    dline(p, mid, 0.3 * h, mid, 0.44 * h, contact, 1);
  } else {
    line(p, mid, 0.3 * h, mid, 0.44 * h, contact, 1);
  }
  text("NC", 0.46, 0.065, tripped ? 0xFFDC2626 : 0xFF374151);
  text("95-96", 0.5, 0.06, 0xFF6B7280);

  rrect(p, tripped ? kWhite : 0xFFF0FDF4, x + 0.1 * a, 0.55 * h, 0.8 * a, 0.28 * h, 2,
        tripped ? 0xFFE2E8F0 : 0xFF86EFAC, 1);
  line(p, x + 0.25 * a, 0.63 * h, x + 0.45 * a, 0.63 * h, 0xFF16A34A, 1.2);
  line(p, x + 0.55 * a, 0.63 * h, x + 0.75 * a, 0.63 * h, 0xFF16A34A, 1.2);
  text("NO", 0.73, 0.065, 0xFF374151);
  text("97-98", 0.78, 0.06, 0xFF6B7280);
}

// A bimetal strip: a bow from 0.28h down to 0.68h at x, pulled towards the column's middle.
void bimetal(QPainter& p, double x, double controlX, double h, render::Color color, double width) {
  QPainterPath path(QPointF(x, 0.28 * h));
  // Both ends share x, so the curve's middle moves halfway to controlX. For x = 0.09w and a
  // control at 0.13w the bow reaches 0.11w.
  path.quadTo(QPointF(controlX, 0.47 * h), QPointF(x, 0.68 * h));
  render::drawPath(p, path, render::stroke(color, width));
}

}  // namespace

void paintMcb1p(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const QRgb toggle = mcbC(c);
  breakerBody(p, w, h);
  // Cap, toggle and the small disc below all take the state colour here, whereas the caps of the
  // multi-pole breakers keep their pole's colour.
  rrect(p, toggle, 0.25 * w, 4, 0.5 * w, 0.14 * h, 2);
  rrect(p, 0xFFE2E8F0, 0.28 * w, 0.27 * h, 0.44 * w, 0.46 * h, 3, 0xFFCBD5E1, 0.8);
  rrect(p, toggle, 0.33 * w, (isOn(c) ? 0.27 : 0.43) * h, 0.34 * w, 0.17 * h, 2);
  render::ellipse(p, 0.5 * w, 0.81 * h, 0.13 * w, 0.13 * w, kWhite, 0xFFCBD5E1, 0.8);
  disc(p, 0.5 * w, 0.81 * h, 0.06 * w, toggle);
  breakerLabel(p, c, "1P", 0.14 * w, 600);
}

void paintMcb2p(QPainter& p, const CompInstance& c) {
  mcbPoles(p, c, kTwoPoles, kTwoPoleRow, "2P", 0.11 * c.w);
}

void paintMcb3p(QPainter& p, const CompInstance& c) {
  mcbMultiPole(p, c, kThreePoles, "3P", 0.09 * c.w);
}

void paintMcb4p(QPainter& p, const CompInstance& c) { mcbMultiPole(p, c, kFourPoles, "", 0); }

void paintFuseNp(QPainter& p, const CompInstance& c, int poles) {
  const double w = c.w;
  const double h = c.h;
  rrect(p, 0xFFFEFCE8, 0, 0, w, h, 3, 0xFFFDE68A, 1.2);
  // Without poles only the empty body is drawn; leaving here also keeps the divisions by n below
  // away from zero.
  if (poles < 1) return;
  const double n = poles;
  // The pitch is (w - 10) / n and a tube takes 1 / 1.3 of it, about 77 percent. With w = 110 and
  // two poles the pitch is 50, and the tubes are about 38.5 wide and start at 8.8 and 58.8.
  const double cw = (w - 10) / (1.3 * n);
  for (int i = 0; i < poles; ++i) {
    const double x = 0.08 * w + i * (w - 10) / n;
    rrect(p, 0xFF9CA3AF, x, 0, cw, 0.06 * h, 1);
    // From the fifth pole on the outline colours start again at kL1. The two end caps and the tube
    // fill the height exactly: 0.06 + 0.88 + 0.06 = 1.
    rrect(p, 0xFFFEF9C3, x, 0.06 * h, cw, 0.88 * h, 4, kFourPoles[i % 4], 1.0);
    line(p, x + cw / 2, 0.16 * h, x + cw / 2, 0.78 * h, 0xFF92400E, 1.5);
    rrect(p, 0xFF9CA3AF, x, 0.94 * h, cw, 0.06 * h, 1);
  }
}

void paintRcd2p(QPainter& p, const CompInstance& c) {
  rcdBody(p, c.w, c.h);
  drawPoles(p, c, kTwoPoles, kTwoPoleRow, kRcd2Poles, std::nullopt);
  testButton(p, c, {0.18, 0.75, 0.64, 0.835, 0.12});
}

void paintRcd3p(QPainter& p, const CompInstance& c) { rcdMultiPole(p, c, kThreePoles, 0.1); }

void paintRcd4p(QPainter& p, const CompInstance& c) { rcdMultiPole(p, c, kFourPoles, 0.09); }

void paintOlr(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool tripped = isTrip(c);
  rrect(p, 0xFFFEF2F2, 0, 0, 0.78 * w, h, 4, 0xFFFCA5A5, 1.5);
  rrect(p, 0xFFFEE2E2, 2, 2, 0.78 * w - 4, 0.18 * h, 3);
  for (int i = 0; i < 3; ++i) {
    const double dx = 0.26 * i * w;
    rrect(p, withOpacity(kThreePoles[i], 0.85), 0.05 * w + dx, 0.04 * h, 0.18 * w, 0.1 * h, 2);
    rrect(p, 0xFFFFF1F2, 0.04 * w + dx, 0.22 * h, 0.2 * w, 0.52 * h, 2, 0xFFFCA5A5, 0.8);
    const double controlX = 0.13 * w + dx;
    // The two strips sit 0.04w either side of controlX and so bow towards each other. A trip
    // changes their colour, not their shape.
    bimetal(p, 0.09 * w + dx, controlX, h, tripped ? 0xFFDC2626 : 0xFFB45309, 1.5);
    bimetal(p, 0.17 * w + dx, controlX, h, withOpacity(tripped ? 0xFFEF4444 : 0xFFD97706, 0.5),
            1.0);
  }
  render::ellipse(p, 0.39 * w, 0.84 * h, 0.09 * w, 0.09 * w, tripped ? 0xFFDC2626 : 0xFF6B7280,
                  kWhite, 1.5);
  drawSvgText(p, "R", 0.39 * w, 0.885 * h, 0.1 * w, kWhite, TxtAnchor::middle, 700);
  olrAuxBlock(p, c, tripped);
}

void paintMccb(QPainter& p, const CompInstance& c, int poles) {
  const double w = c.w;
  const double h = c.h;
  darkBody(p, w, h, 5);
  rrect(p, 0xFF334155, 3, 3, w - 6, 0.24 * h, 3);
  rrect(p, isOn(c) ? 0xFF1D4ED8 : kGreyPart, 0.18 * w, 6, 0.64 * w, 0.15 * h, 2);
  const double n = poles;
  for (int i = 0; i < poles; ++i) {
    // Slots repeat every 0.9 / n of the width. With three poles slot 1 runs from 0.05 + 0.3 = 0.35
    // to about 0.62, and its disc is centred near 0.53.
    rrect(p, kDarkSlot, (0.05 + 0.9 * i / n) * w, 0.3 * h, (0.82 / n) * w, 0.44 * h, 2);
    disc(p, (0.09 + 0.41 / n + 0.9 * i / n) * w, 0.52 * h, 0.06 * w, kGreyPart);
  }
  drawSvgText(p, "MCCB " + std::to_string(poles) + "P", 0.5 * w, 0.9 * h, 0.1 * w, kWhite,
              TxtAnchor::middle);
}

void paintMpcb(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = isOn(c);
  const bool tripped = isTrip(c);
  darkBody(p, w, h, 4);
  rrect(p, tripped ? 0xFFDC2626 : on ? 0xFF16A34A : 0xFF475569, 2, 2, w - 4, 0.2 * h, 3);
  drawSvgText(p, tripped ? "TRIP" : "MPCB", 0.5 * w, 0.15 * h, 0.14 * w, kWhite, TxtAnchor::middle,
              700);
  for (int i = 0; i < 3; ++i) {
    rrect(p, kDarkSlot, (0.06 + 0.3 * i) * w, 0.25 * h, 0.22 * w, 0.5 * h, 2);
    const QRgb lamp = tripped ? 0xFFDC2626 : on ? kThreePoles[i] : kGreyPart;
    disc(p, (0.17 + 0.3 * i) * w, 0.5 * h, 0.07 * w, lamp);
  }
  disc(p, 0.25 * w, 0.85 * h, 0.08 * w, on ? 0xFF16A34A : kGreyPart);
  // This disc is red in every state and only gets a lighter shade on a trip, unlike the one beside
  // it, which is grey unless the state is on.
  disc(p, 0.75 * w, 0.85 * h, 0.08 * w, tripped ? 0xFFEF4444 : 0xFFDC2626);
}

void paintSpd(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  rrect(p, 0xFFEFF6FF, 0, 0, w, h, 4, 0xFF93C5FD, 1.5);
  rrect(p, 0xFFDBEAFE, 2, 2, w - 4, 0.2 * h, 3);
  drawSvgText(p, "SPD", 0.5 * w, 0.15 * h, 0.12 * w, 0xFF1D4ED8, TxtAnchor::middle, 700);
  // The outline starts at the tip, runs down the right side and back up the left, mirrored about
  // 0.5w; closeSubpath draws the last edge from (0.3w, 0.55h) to the tip. The head spans 0.3w to
  // 0.7w and the shaft 0.42w to 0.58w.
  QPainterPath arrow(QPointF(0.5 * w, 0.28 * h));
  arrow.lineTo(0.7 * w, 0.55 * h);
  arrow.lineTo(0.58 * w, 0.55 * h);
  arrow.lineTo(0.58 * w, 0.78 * h);
  arrow.lineTo(0.42 * w, 0.78 * h);
  arrow.lineTo(0.42 * w, 0.55 * h);
  arrow.lineTo(0.3 * w, 0.55 * h);
  arrow.closeSubpath();
  render::drawPath(p, arrow, render::fill(withOpacity(0xFF1D4ED8, 0.7)));
  drawSvgText(p, "Class II", 0.5 * w, 0.93 * h, 0.1 * w, 0xFF64748B, TxtAnchor::middle, 400, true);
}

}  // namespace korvane
