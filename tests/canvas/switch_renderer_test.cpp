/*
 * Paints switch components and checks how they look, by reading pixels at places given as
 * fractions of each component's width and height, or by comparing whole images. A component is
 * built from a type and a state word, painted by paintBody, and compared by exact colour, or
 * through nearColor where a translucent layer is involved. Text is checked apart from the pixels,
 * through bodyTexts or an SvgTextRecorder that exists while the painting runs. The closing test
 * saves a sheet of cells to look at and checks only that the save gave a result.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <numbers>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/canvas/body_image.h"
#include "support/canvas/contact_sheet.h"
#include "support/canvas/render_fixture.h"

namespace korvane {
namespace {

using testing::blendOver;
using testing::bodyTexts;
using testing::nearColor;
using testing::paintBody;
using testing::stateComponent;

// Compared exactly, so a probe has to fall well inside the line: a pixel on an antialiased edge
// would be a mix with the plate and match nothing.
constexpr QRgb kLever = 0xFF475569;

// The pixel a fraction `along` of the way from a to b.
QRgb along(const testing::BodyImage& image, QPointF a, QPointF b, double f) {
  // A fraction of 0 gives a and 1 gives b; the result is in the component's own units, as image.at
  // takes them.
  const QPointF q = a + (b - a) * f;
  return image.at(q.x(), q.y());
}

TEST(SwitchRenderer, TwoGangLeversFollowTheirGangWords) {
  // Words are split at the dash, one per gang, and only the exact lower-case "on" counts: "ON-on"
  // leaves gang 1 off. A missing or empty word is off, as in "on" and "on-", and a third word as
  // in "on-on-off" changes nothing.
  const struct {
    const char* state;
    bool gang1;
    bool gang2;
  } cases[] = {{"", false, false},     {"off-off", false, false}, {"on-on", true, true},
               {"on", true, false},    {"off-on", false, true},   {"on-off", true, false},
               {"ON-on", false, true}, {"-on", false, true},      {"on-on-off", true, true},
               {"on-", true, false}};
  for (const auto& k : cases) {
    const CompInstance c = stateComponent("sw4w_2g", k.state);
    const auto image = paintBody(c);
    const double h = c.h;
    for (int gang = 0; gang < 2; ++gang) {
      // Each gang fills half the width and places its points relative to that half. For the second
      // gang x0 is 0.5w and g is 0.5w, so its COM point lies at 0.75w.
      const double x0 = gang * c.w / 2;
      const double g = c.w / 2;
      const QPointF com(x0 + g / 2, 0.25 * h);
      const QPointF l1(x0 + 0.22 * g, 0.78 * h);
      const QPointF l2(x0 + 0.78 * g, 0.78 * h);
      const bool on = gang == 0 ? k.gang1 : k.gang2;
      // Midway along the lever it reaches, plate colour midway to the other point.
      EXPECT_EQ(along(image, com, on ? l2 : l1, 0.55), kLever) << k.state << " gang " << gang + 1;
      // The same fraction toward the other point must miss the lever, which rules out a lever
      // drawn to both points at once.
      EXPECT_NE(along(image, com, on ? l1 : l2, 0.55), kLever) << k.state << " gang " << gang + 1;
      // The reached point is the darker grey.
      const QPointF reached = on ? l2 : l1;
      const QPointF other = on ? l1 : l2;
      // Probed 2 units right of the point's centre, away from the spot where the line from COM
      // ends. The lever and the two greys must change together.
      EXPECT_EQ(image.at(reached.x() + 2, reached.y()), 0xFF94A3B8u) << k.state;
      EXPECT_EQ(image.at(other.x() + 2, other.y()), 0xFFCBD5E1u) << k.state;
    }
  }
  // The list is compared in order, so the legends have to be drawn gang by gang, COM first in
  // each.
  EXPECT_EQ(bodyTexts(stateComponent("sw4w_2g", "")),
            (QStringList{"COM", "L1", "L2", "COM", "L1", "L2"}));
}

TEST(SwitchRenderer, OneGangSwitchesShowOnlyTheWordOn) {
  // "1" and "On" are here to show that neither a truthy value nor another letter case switches
  // these types on.
  for (const char* state : {"on", "off", "", "1", "On"}) {
    // The string_view makes this a comparison of characters; comparing two const char* would
    // compare addresses.
    const bool on = std::string_view(state) == "on";
    const CompInstance rocker = stateComponent("sw1w_1g", state);
    const auto r = paintBody(rocker);
    // The rocker covers the upper half when on, the lower half otherwise.
    EXPECT_EQ(r.at(0.3 * rocker.w, 0.2 * rocker.h), on ? 0xFF94A3B8u : 0xFFE2E8F0u) << state;
    // Both halves are probed, so the rocker has to leave one half as well as cover the other. The
    // two greys simply trade places with the state.
    EXPECT_EQ(r.at(0.3 * rocker.w, 0.8 * rocker.h), on ? 0xFFE2E8F0u : 0xFF94A3B8u) << state;
    // The mark moves with the rocker and is mirrored about the middle: 0.31 and 0.69 are equally
    // far from 0.5.
    EXPECT_EQ(r.at(0.5 * rocker.w, (on ? 0.31 : 0.69) * rocker.h), 0xFF64748Bu) << state;

    const CompInstance twoWay = stateComponent("sw2w_1g", state);
    const auto t = paintBody(twoWay);
    const QPointF com(0.5 * twoWay.w, 0.25 * twoWay.h);
    const QPointF l2(0.78 * twoWay.w, 0.78 * twoWay.h);
    // Comparing the match with `on` tests both directions in one line: the lever must lie toward
    // L2 when on and must not when off.
    EXPECT_EQ(along(t, com, l2, 0.5) == kLever, on) << state;

    const CompInstance inter = stateComponent("sw_inter", state);
    const auto i = paintBody(inter);
    // Crossed contacts meet in the middle; straight ones leave it bare.
    EXPECT_EQ(i.at(0.35 * inter.w, 0.325 * inter.h) == kLever, on) << state;
    // Halfway down the left side only a straight contact passes, so this probe is the reverse of
    // the one above, and a drawing that showed both patterns would fail.
    EXPECT_EQ(i.at(0.2 * inter.w, 0.5 * inter.h) == kLever, !on) << state;
    // The recorder is not handed to paintBody; it collects what is drawn while it exists. The
    // earlier paint of this component came before it, hence the second one.
    SvgTextRecorder recorder;
    paintBody(inter);
    EXPECT_EQ(recorder.texts(), QStringList{on ? QString::fromUtf8("✕") : "="}) << state;
  }
}

TEST(SwitchRenderer, KeycardIsAmberWithTheCardIn) {
  const CompInstance on = stateComponent("keycard", "on");
  const auto lit = paintBody(on);
  // Both components are the same type, so the width and height of `on` serve for the probes into
  // either image.
  const auto dark = paintBody(stateComponent("keycard", "off"));
  EXPECT_EQ(lit.at(0.2 * on.w, 0.6 * on.h), 0xFFFEF3C7u);  // slot
  EXPECT_EQ(dark.at(0.2 * on.w, 0.6 * on.h), 0xFFE2E8F0u);
  // The card at opacity 0.7 over the slot.
  EXPECT_TRUE(nearColor(lit.at(0.3 * on.w, 0.3 * on.h), blendOver(0xFFF59E0B, 0.7, 0xFFFEF3C7)));
  // The expected mix is 0.7 of the card and 0.3 of the slot: in red, 148 * 0.7 + 226 * 0.3 =
  // 171.4. That is no whole number, so the comparison allows for rounding.
  EXPECT_TRUE(nearColor(dark.at(0.3 * on.w, 0.3 * on.h), blendOver(0xFF94A3B8, 0.7, 0xFFE2E8F0)));
  EXPECT_EQ(bodyTexts(on), (QStringList{"KEY", "Energy Sv."}));
}

TEST(SwitchRenderer, ThermostatShowsItsTemperatureAndSetpoint) {
  // Numbers and numeric strings are both accepted, with blanks around a string ignored. Other
  // values fall back to 22 for the temperature and 25 for the setpoint. Whole figures are shown
  // without a decimal, so 19.0 reads "19°C", while zero and negative figures are real readings and
  // not replaced.
  const struct {
    Json props;
    const char* reading;
    const char* set;
  } cases[] = {
      {Json::object(), "22°C", "SET: 25°C"},
      {{{"temp", "21.5"}}, "21.5°C", "SET: 25°C"},
      {{{"temp", " 21.5 "}, {"setpoint", 24.5}}, "21.5°C", "SET: 24.5°C"},
      {{{"temp", "warm"}, {"setpoint", "25°C"}}, "22°C", "SET: 25°C"},
      {{{"temp", 19.0}, {"setpoint", 25}}, "19°C", "SET: 25°C"},
      {{{"temp", true}, {"setpoint", nullptr}}, "22°C", "SET: 25°C"},
      {{{"temp", -3}, {"setpoint", "0"}}, "-3°C", "SET: 0°C"},
      // A figure that is not finite has no text: the default stands in.
      {{{"temp", std::numeric_limits<double>::infinity()},
        {"setpoint", std::numeric_limits<double>::quiet_NaN()}},
       "22°C",
       "SET: 25°C"},
  };
  for (const auto& k : cases) {
    CompInstance c = stateComponent("thermostat", "on");
    // Both keys are removed first, so a key that a case leaves out is truly absent and does not
    // keep whatever stateComponent put there.
    c.props.erase("temp");
    c.props.erase("setpoint");
    // Copies null as well, which keeps "present but null" a different case from "absent"; both
    // must end in the default.
    for (auto it = k.props.begin(); it != k.props.end(); ++it) c.props[it.key()] = it.value();
    EXPECT_EQ(bodyTexts(c), (QStringList{QString::fromUtf8(k.reading), QString::fromUtf8(k.set)}))
        << k.props.dump();
  }
  SvgTextRecorder recorder;
  paintBody(stateComponent("thermostat", "normal"));
  EXPECT_EQ(recorder.find(QString::fromUtf8("22°C"))->color, QColor(0xFF22D3EE));
  EXPECT_TRUE(recorder.find(QString::fromUtf8("22°C"))->mono);
}

// Where the cam pointer's tip lies for a screen angle (0 up, positive clockwise).
QPointF pointerTip(const CompInstance& c, double degrees) {
  // Screen y grows downward, so the cosine is subtracted to make 0 point up. At -45 degrees the
  // tip lies 0.19h * 0.707 = 0.134h left of the centre and as far above it.
  const double a = degrees * std::numbers::pi / 180;
  const double reach = 0.19 * c.h;  // inside the bar, which runs from 0.28h to the centre
  return {0.5 * c.w + reach * std::sin(a), 0.5 * c.h - reach * std::cos(a)};
}

TEST(SwitchRenderer, CamSwitchPositions) {
  // Only "1" and "2" turn the pointer. An out-of-range "3" and the plain word "on" are treated
  // like "0", so the switch falls back to OFF and never to a running direction.
  const struct {
    const char* state;
    const char* text;
    QRgb color;
    double angle;
  } cases[] = {{"", "OFF", 0xFF64748B, 0},    {"0", "OFF", 0xFF64748B, 0},
               {"1", "FWD", 0xFF16A34A, -45}, {"2", "REV", 0xFFDC2626, 45},
               {"3", "OFF", 0xFF64748B, 0},   {"on", "OFF", 0xFF64748B, 0}};
  // The two types share every position and colour here and differ only in the phase legend, which
  // has to be drawn before the position word.
  for (const char* type : {"camswitch3ph", "camswitch1ph"}) {
    for (const auto& k : cases) {
      const CompInstance c = stateComponent(type, k.state);
      SvgTextRecorder recorder;
      const auto image = paintBody(c);
      EXPECT_EQ(recorder.texts(),
                (QStringList{std::string_view(type) == "camswitch3ph" ? "3~" : "1~", k.text}))
          << type << " " << k.state;
      EXPECT_EQ(recorder.find(k.text)->color, QColor(k.color));
      const QPointF tip = pointerTip(c, k.angle);
      // The pointer takes the colour of the position word, so one value from the table checks
      // both.
      EXPECT_EQ(image.at(tip.x(), tip.y()), k.color) << type << " " << k.state;
      // The two remaining directions must show the plain knob colour, which proves that exactly
      // one of the three holds a pointer. Comparing the doubles with == is sound because both
      // sides are the same literals.
      for (const double other : {-45.0, 0.0, 45.0}) {
        if (other == k.angle) continue;
        const QPointF off = pointerTip(c, other);
        EXPECT_EQ(image.at(off.x(), off.y()), 0xFF475569u)
            << type << " " << k.state << " " << other;
      }
    }
  }
}

TEST(SwitchRenderer, SelectorPointsUpUnlessInPositionOneOrTwo) {
  // The turn is 30 degrees either way, not the 45 of the cam switches. "II" is part of the printed
  // legend, not a state, so it leaves the selector upright.
  const struct {
    const char* state;
    double angle;
  } cases[] = {{"", 0}, {"0", 0}, {"1", -30}, {"2", 30}, {"on", 0}, {"II", 0}};
  for (const auto& k : cases) {
    const CompInstance c = stateComponent("selector", k.state);
    const auto image = paintBody(c);
    const QPointF centre(0.5 * c.w, 0.38 * c.h);
    // Near the bar's far end, 0.14h + 0.05w from the top.
    const double reach = centre.y() - (0.14 * c.h + 0.05 * c.w);
    for (const double angle : {-30.0, 0.0, 30.0}) {
      const double a = angle * std::numbers::pi / 180;
      // The same rule as pointerTip, with reach = 0.24h - 0.05w measured from a centre at 0.38h.
      // All three directions are tried, so the bar must be found at one and absent from the other
      // two.
      const QPointF q = centre + reach * QPointF(std::sin(a), -std::cos(a));
      EXPECT_EQ(image.at(q.x(), q.y()) == 0xFFD1D5DB, angle == k.angle)
          << k.state << " at " << angle;
    }
  }
  // The legend is one string with its spacing included, not three separate texts.
  EXPECT_EQ(bodyTexts(stateComponent("selector", "1")), QStringList{"0   I   II"});
}

TEST(SwitchRenderer, ControlStationRingPulsesOnlyWhenOn) {
  const CompInstance on = stateComponent("ctl_stn2", "on");
  // A probe on the ring's line, left of the green button: ring over the body.
  const QPointF ring(0.3 * on.w - 0.22 * on.w, 0.3 * on.h);
  // The opacity swings 0.25 either side of 0.35 and repeats after 1.2 s: 0.3 s is the peak, 0.9 s
  // the low, and 1.2 and 1.5 s give the values of 0 and 0.3 s again.
  const struct {
    double t;
    double opacity;
  } cases[] = {{0, 0.35}, {0.3, 0.6}, {0.9, 0.1}, {1.2, 0.35}, {1.5, 0.6}};
  for (const auto& k : cases) {
    const auto image = paintBody(on, k.t);
    const QRgb px = image.at(ring.x(), ring.y());
    // At opacity 0.6 the green channel should be near 222 * 0.6 + 65 * 0.4 = 159.2.
    EXPECT_TRUE(nearColor(px, blendOver(0xFF4ADE80, k.opacity, 0xFF374151)))
        << "t " << k.t << " got " << std::hex << px;
  }
  // Without the exact word "on" the body shows through untouched, even at 0.3 s when a lit ring
  // would be at its strongest.
  for (const char* state : {"off", "", "ON"}) {
    for (const double t : {0.0, 0.3}) {
      const auto image = paintBody(stateComponent("ctl_stn2", state), t);
      EXPECT_EQ(image.at(ring.x(), ring.y()), 0xFF374151u) << state << " t " << t;
    }
  }
  EXPECT_EQ(bodyTexts(on), QStringList{"CTL"});
}

TEST(SwitchRenderer, EstopHeadIsPaleExactlyWhilePressed) {
  for (const char* state : {"on", "off", "", "pressed", "ON"}) {
    const CompInstance c = stateComponent("estop", state);
    const auto image = paintBody(c);
    // The head's radius follows the width while its centre follows the height, so the probe below
    // has to use both.
    const double r = 0.33 * c.w;
    // Inside the head, away from the shine and the arrows.
    const QRgb head = image.at(0.5 * c.w, 0.43 * c.h + 0.85 * r);
    EXPECT_EQ(head, std::string_view(state) == "on" ? 0xFFFCA5A5u : 0xFFDC2626u) << state;
    EXPECT_EQ(bodyTexts(c), QStringList{"E-STOP"});
  }
}

TEST(SwitchRenderer, FieldSwitchesIgnoreTheirState) {
  for (const char* type : {"footno", "footnc", "limitswitch", "microswitch"}) {
    // Whole images are compared, so a single pixel that depended on the state would fail the test.
    const QImage normal = paintBody(stateComponent(type, "normal")).image;
    for (const char* state : {"on", "off", "", "tripped"}) {
      EXPECT_EQ(paintBody(stateComponent(type, state)).image, normal) << type << " " << state;
    }
  }
  SvgTextRecorder recorder;
  paintBody(stateComponent("footnc", "on"));
  EXPECT_EQ(recorder.texts(), (QStringList{"Foot Sw.", "NC"}));
  EXPECT_EQ(recorder.find("NC")->color, QColor(0xFFDC2626));
  // The recorder goes on collecting as long as it exists, so the texts of the first switch are
  // dropped before the second is painted.
  recorder.clear();
  paintBody(stateComponent("footno", "on"));
  EXPECT_EQ(recorder.find("NO")->color, QColor(0xFF16A34A));
}

TEST(SwitchRenderer, DisconnectTogglesUpWhenOn) {
  const CompInstance c = stateComponent("disconnect", "on");
  const auto up = paintBody(c);
  const auto down = paintBody(stateComponent("disconnect", "off"));
  const QRgb poles[] = {0xFFDC2626, 0xFFCA8A04, 0xFF1D4ED8};
  for (int i = 0; i < 3; ++i) {
    // The three poles stand at 0.18, 0.48 and 0.78 of the width. Each is probed at two heights in
    // both states, so a toggle must fill one place and leave the other bare.
    const double x = (0.18 + 0.3 * i) * c.w;
    EXPECT_EQ(up.at(x, 0.32 * c.h), poles[i]) << i;
    EXPECT_EQ(down.at(x, 0.32 * c.h), 0xFFE2E8F0u) << i;
    EXPECT_EQ(down.at(x, 0.6 * c.h), poles[i]) << i;
    EXPECT_EQ(up.at(x, 0.6 * c.h), 0xFFE2E8F0u) << i;
  }
}

TEST(ContactSheet, Switches) {
  using testing::catalogCell;
  std::vector<testing::SheetCell> cells;
  // The state is written after the cell is made, since catalogCell is given none; cells.back()
  // must therefore still be the cell just added. An empty caption becomes the type and the quoted
  // state, which keeps the empty state visible.
  auto add = [&](const char* type, const char* state, double t = 0, QString caption = {}) {
    if (caption.isEmpty()) caption = QString("%1 \"%2\"").arg(type, state);
    cells.push_back(catalogCell(type, {}, t, caption));
    cells.back().component.state = state;
  };
  for (const char* type : {"sw1w_1g", "sw2w_1g", "sw_inter", "keycard", "estop", "disconnect"}) {
    for (const char* state : {"on", "off", ""}) add(type, state);
  }
  for (const char* state : {"", "on", "off-on", "on-on"}) add("sw4w_2g", state);
  for (const char* type : {"camswitch3ph", "camswitch1ph", "selector"}) {
    for (const char* state : {"0", "1", "2", ""}) add(type, state);
  }
  for (const char* state : {"off", "on"}) {
    // These are the middle, the peak and the low of the ring's pulse.
    for (const double t : {0.0, 0.3, 0.9}) {
      add("ctl_stn2", state, t, QString("ctl_stn2 %1 t=%2").arg(state).arg(t));
    }
  }
  for (const char* type : {"footno", "footnc", "limitswitch", "microswitch"}) {
    for (const char* state : {"on", "off"}) add(type, state);
  }
  add("thermostat", "normal", 0, "thermostat defaults");
  // The thermostat cells with their own figures skip `add`, because their props have to be changed
  // before they join the sheet.
  testing::SheetCell text = catalogCell("thermostat", "on", 0, "thermostat \"21.5\"/\"24\"");
  text.component.props["temp"] = "21.5";
  text.component.props["setpoint"] = "24";
  cells.push_back(text);
  testing::SheetCell bad = catalogCell("thermostat", "on", 0, "thermostat \"warm\"");
  bad.component.props["temp"] = "warm";
  cells.push_back(bad);
  testing::SheetOptions options;
  options.columns = 6;
  options.scale = 3;
  EXPECT_FALSE(testing::saveContactSheet(cells, "renderers_switch", options).isEmpty());
}

}  // namespace
}  // namespace korvane
