// The monitor family's pictures: the phase-failure relay, the over- and under-voltage relay and
// the two automatic transfer switches. The voltage relay shows what its behaviour writes into
// "_ovuvStatus" and "_measV", never its state word.
#include <QRgb>
#include <cmath>
#include <optional>
#include <span>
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

constexpr QRgb kBodyFill = 0xFFF8FAFC;
constexpr QRgb kBodyOutline = 0xFFE2E8F0;
constexpr QRgb kDarkStrip = 0xFF1E293B;
constexpr QRgb kLightLabel = 0xFF94A3B8;
constexpr QRgb kActive = 0xFF22C55E;
constexpr QRgb kInactive = 0xFFE2E8F0;
constexpr QRgb kPhases[] = {0xFFDC2626, 0xFFCA8A04, 0xFF1D4ED8};

// Takes plain coordinates because the callers here work in fractions of w and h.
void disc(QPainter& p, double cx, double cy, double r, render::Color color) {
  render::drawCircle(p, QPointF(cx, cy), r, render::fill(color));
}

// Always anchors in the middle, so every x passed to it is a centre, including the fixed terminal
// positions below.
void text(QPainter& p, std::string_view s, double x, double y, double size, render::Color color,
          int weight = 400, bool mono = false) {
  drawSvgText(p, s, x, y, size, color, TxtAnchor::middle, weight, mono);
}

// ---- phase-failure relay

struct ContactLook {
  // Text and bar colours for the two contacts. They travel as one set so that the NO and NC rows
  // cannot show a mixture of both states.
  QRgb noText, noBar, ncText, ncBar;
};

constexpr ContactLook kFaultContacts{0xFF16A34A, 0xFF22C55E, 0xFF94A3B8, 0xFFE2E8F0};
constexpr ContactLook kHealthyContacts{0xFF94A3B8, 0xFFE2E8F0, 0xFFDC2626, 0xFFDC2626};

// ---- voltage relay

struct OvuvLook {
  // The key matched against "_ovuvStatus". The colour below serves three places in paintOvuv: the
  // body outline, the status band and the status text.
  std::string_view status;
  QRgb color;
  const char* text;
  double outline;
  QRgb noLabel;
  QRgb ncLabel;
};

// In both fault rows the NO label is green and NC is grey. In the "ok" row NC is red and NO is
// grey, the same pairing as on the phase-failure relay.
constexpr OvuvLook kOvuvLooks[] = {
    {"ov", 0xFFDC2626, "OV FAULT", 2, 0xFF22C55E, 0xFF94A3B8},
    {"uv", 0xFFF59E0B, "UV FAULT", 2, 0xFF22C55E, 0xFF94A3B8},
    {"ok", 0xFF22C55E, "NORMAL", 1.5, 0xFF94A3B8, 0xFFDC2626},
};
// Kept outside the table because it is the fallback: "off", an unknown word and an absent property
// all end here.
constexpr OvuvLook kNoInput{"off", 0xFF475569, "NO INPUT", 1.5, 0xFF94A3B8, 0xFF94A3B8};

// The match is exact, including case. The returned reference points at a namespace constant, so
// the caller may keep it without copying.
const OvuvLook& ovuvLook(const std::string& status) {
  for (const OvuvLook& look : kOvuvLooks) {
    if (look.status == status) return look;
  }
  return kNoInput;
}

// ---- transfer switches

// A terminal label at a fixed x in world units.
struct Label {
  const char* name;
  double x;
};

// A source panel's left edge, width and title x, in world units.
struct SourcePanel {
  // The title x is stored, not computed, because it is not always the exact middle. The
  // three-phase MAIN panel spans 2 to 90 with its title at 46, while the single-phase one spans 2
  // to 54 with its title at 27.
  double left, width, titleX;
};

// The spans only refer to the label arrays, so those arrays need to outlive the layout. The
// namespace constants below do.
struct AtsLayout {
  const char* title;
  SourcePanel main;
  SourcePanel gen;
  std::span<const Label> mainInputs;
  std::span<const Label> genInputs;
  std::span<const Label> outputs;
  double dotY;  // of h
};

constexpr Label kAts3MainInputs[] = {{"L1", 10}, {"L2", 32}, {"L3", 54}, {"N", 76}};
constexpr Label kAts3GenInputs[] = {{"L1", 102}, {"L2", 124}, {"L3", 146}, {"N", 166}};
constexpr Label kAts3Outputs[] = {{"L1", 32}, {"L2", 66}, {"L3", 100}, {"N", 134}};
constexpr Label kAts1MainInputs[] = {{"L", 14}, {"N", 40}};
constexpr Label kAts1GenInputs[] = {{"L", 76}, {"N", 102}};
constexpr Label kAts1Outputs[] = {{"L", 36}, {"N", 80}};

// These x positions do not follow the component width, although the strips and title in paintAts
// do. The GEN panels end at 174 and 118 units, so a change to a box width has to be matched here
// by hand.
constexpr AtsLayout kAts3{"ATS 3-Phase",  {2, 88, 46},  {96, 78, 135}, kAts3MainInputs,
                          kAts3GenInputs, kAts3Outputs, 0.46};
constexpr AtsLayout kAts1{"ATS 1-Phase",  {2, 52, 27},  {62, 56, 89}, kAts1MainInputs,
                          kAts1GenInputs, kAts1Outputs, 0.47};

// The colours of a source panel when it feeds the output and when it stands by.
struct PanelLook {
  // Holds the feeding colours only. The standby greys are the same for both sources and are
  // written in sourcePanel.
  QRgb fill, outline, accent;
};

constexpr PanelLook kMainSelected{0xFFDBEAFE, 0xFF3B82F6, 0xFF1348D0};
constexpr PanelLook kGenSelected{0xFFFEF9C3, 0xFFCA8A04, 0xFFCA8A04};

void labels(QPainter& p, std::span<const Label> list, double baseline, QRgb color) {
  for (const Label& l : list) text(p, l.name, l.x, baseline, 7.5, color, 400, true);
}

void sourcePanel(QPainter& p, const CompInstance& c, const SourcePanel& panel, const char* title,
                 std::span<const Label> inputs, double dotY, const PanelLook& selectedLook,
                 bool selected) {
  const double h = c.h;
  // Title and input labels share this accent, so a panel dims or lights as a whole.
  const QRgb accent = selected ? selectedLook.accent : kLightLabel;
  rrect(p, selected ? selectedLook.fill : 0xFFF1F5F9, panel.left, 0.21 * h, panel.width, 0.52 * h,
        3, selected ? selectedLook.outline : 0xFFE2E8F0, selected ? 2 : 1);
  text(p, title, panel.titleX, 0.35 * h, 9, accent, selected ? 700 : 400);
  disc(p, panel.titleX, dotY * h, 5, selected ? kActive : kInactive);
  labels(p, inputs, 0.63 * h, accent);
}

void paintAts(QPainter& p, const CompInstance& c, const AtsLayout& layout) {
  const double w = c.w;
  const double h = c.h;
  // MAIN is highlighted for "main" and also for "off". Every other state word highlights GEN, and
  // passing the negation below ensures that exactly one panel looks selected.
  const bool mainLook = c.state == "main" || c.state == "off";
  rrect(p, kBodyFill, 0, 0, w, h, 4, kBodyOutline, 1.5);
  rrect(p, kDarkStrip, 2, 2, w - 4, 0.17 * h, 3);
  text(p, layout.title, 0.5 * w, 0.12 * h, 10, kLightLabel, 600);
  sourcePanel(p, c, layout.main, "MAIN", layout.mainInputs, layout.dotY, kMainSelected, mainLook);
  sourcePanel(p, c, layout.gen, "GEN", layout.genInputs, layout.dotY, kGenSelected, !mainLook);
  rrect(p, kDarkStrip, 0.1 * w, 0.79 * h, 0.8 * w, 0.12 * h, 2);
  labels(p, layout.outputs, 0.88 * h, kLightLabel);
}

}  // namespace

void paintPhaseFailure(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  // "off" is drawn as a fault, with the contacts in their fault colours. Any word other than these
  // two gets the healthy look.
  const bool fault = c.state == "fault" || c.state == "off";
  const ContactLook& contacts = fault ? kFaultContacts : kHealthyContacts;

  rrect(p, kBodyFill, 0, 0, w, h, 4, kBodyOutline, 1.5);
  rrect(p, fault ? 0xFFFEF2F2 : 0xFFF0FDF4, 2, 2, 0.55 * w - 4, 0.18 * h, 3);
  text(p, fault ? "FAULT" : "OK", 0.275 * w, 0.13 * h, 0.09 * w, fault ? 0xFFDC2626 : 0xFF16A34A,
       700);
  // Each column is 0.13 * w wide on a 0.17 * w pitch, and x is its centre: the second runs from
  // 0.20 to 0.33 with its centre at 0.265. The third ends at 0.50 * w, clear of the divider at
  // 0.55 * w.
  for (int i = 0; i < 3; ++i) {
    const double x = (0.095 + 0.17 * i) * w;
    rrect(p, 0xFFF1F5F9, (0.03 + 0.17 * i) * w, 0.22 * h, 0.13 * w, 0.56 * h, 2, 0xFFCBD5E1, 0.8);
    disc(p, x, 0.37 * h, 0.055 * w, withOpacity(kPhases[i], 0.85));
    render::drawLine(p, QPointF(x, 0.43 * h), QPointF(x, 0.68 * h),
                     render::stroke(withOpacity(kPhases[i], 0.6), 2));
    disc(p, x, 0.7 * h, 0.045 * w, withOpacity(kPhases[i], 0.6));
  }
  render::drawLine(p, QPointF(0.55 * w, 0.1 * h), QPointF(0.55 * w, 0.9 * h),
                   render::stroke(0xFFE2E8F0, 1));
  // Starts two units to the right of the divider, which was drawn just before, so that the fill
  // does not cover it.
  rrect(p, 0xFFF8FAFC, 0.55 * w + 2, 0.08 * h, 0.45 * w - 4, 0.84 * h, 3);

  // The middle of the contact bars, which run from 0.595 * w to 0.955 * w.
  const double cx = 0.775 * w;
  text(p, "COM", cx, 0.22 * h, 0.08 * w, 0xFF64748B, 600);
  // The common terminal keeps the same green in both states; only the NO and NC rows change.
  disc(p, 0.7075 * w, 0.34 * h, 0.045 * w, kActive);
  text(p, "NO", cx, 0.5 * h, 0.075 * w, contacts.noText);
  text(p, "NC", cx, 0.72 * h, 0.075 * w, contacts.ncText);
  rrect(p, withOpacity(contacts.noBar, 0.7), 0.595 * w, 0.52 * h, 0.36 * w, 0.12 * h, 1);
  rrect(p, withOpacity(contacts.ncBar, 0.7), 0.595 * w, 0.74 * h, 0.36 * w, 0.12 * h, 1);
}

void paintOvuv(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  // Status and voltage are read separately. The look follows the status word alone and is never
  // worked out from the voltage, so the thresholds stay with the behaviour that writes the word.
  const OvuvLook& look = ovuvLook(render::pStr(c, "_ovuvStatus", "off"));
  const std::optional<double> volts = render::pnumOrNull(c, "_measV");
  // Adding 0 turns a rounded -0 into 0, so a reading just under zero shows "0V".
  const std::string reading = volts ? render::fmtNum(std::round(*volts) + 0.0) + "V" : "---";

  rrect(p, kBodyFill, 0, 0, w, h, 4, look.color, look.outline);
  rrect(p, 0xFF312E81, 2, 2, w - 4, 0.18 * h, 3);
  text(p, "Over/Under V", 0.5 * w, 0.13 * h, 0.08 * w, 0xFFA5B4FC);
  rrect(p, 0xFF0F172A, 0.08 * w, 0.22 * h, 0.84 * w, 0.3 * h, 2);
  text(p, reading, 0.5 * w, 0.34 * h, 0.14 * w, 0xFF22D3EE, 400, true);
  // The band is a faint tint, about 13 % of the status colour, so that the text drawn over it in
  // the same colour at full strength stays readable.
  rrect(p, withOpacity(look.color, 2.0 / 15), 0.08 * w, 0.55 * h, 0.84 * w, 0.16 * h, 2, look.color,
        0.8);
  text(p, look.text, 0.5 * w, 0.655 * h, 0.09 * w, look.color, 700);
  text(p, "COM", 0.22 * w, 0.88 * h, 7.5, kLightLabel, 400, true);
  text(p, "NO", 0.5 * w, 0.88 * h, 7.5, look.noLabel, 400, true);
  text(p, "NC", 0.8 * w, 0.88 * h, 7.5, look.ncLabel, 400, true);
}

void paintAts3p(QPainter& p, const CompInstance& c) { paintAts(p, c, kAts3); }

void paintAts1p(QPainter& p, const CompInstance& c) { paintAts(p, c, kAts1); }

}  // namespace korvane
