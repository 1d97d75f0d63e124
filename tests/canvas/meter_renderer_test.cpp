/*
 * Paints the ammeter, voltmeter, energy meters and PLC screen from their measured props and checks
 * what a user would read off them. component() builds the part with its props, paintBody() draws
 * it while a SvgTextRecorder collects the texts, and probe() reads one pixel in the component's
 * own units. Texts are looked up through drawn(), which reports a missing one and returns null, so
 * callers test the pointer before using it. The same values also run through contact sheets at the
 * end, meant for the eye.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "canvas/component_render/svg_text.h"
#include "renderer_probe.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::component;
using testing::paintBody;
using testing::probe;

// Uses EXPECT because GoogleTest's ASSERT macros only work in functions returning void. The test
// therefore goes on after a miss, and a caller that reads the result must check for null first.
// The failure message lists the texts that were drawn.
const SvgTextCall* drawn(const SvgTextRecorder& texts, const char* text) {
  const SvgTextCall* call = texts.find(text);
  EXPECT_NE(call, nullptr) << text << " not among " << texts.texts().join("|").toStdString();
  return call;
}

TEST(PaintAmmeter, ReadingAndNeedle) {
  {
    // The block ends this recorder before the next one is made, so the two paints cannot mix their
    // texts.
    SvgTextRecorder texts;
    const QImage image = paintBody(component("ammeter", {{"_measI", 45}}));
    const SvgTextCall* reading = drawn(texts, "45.00");
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->color.rgba(), 0xFFEF4444u);
    EXPECT_TRUE(reading->mono);
    EXPECT_EQ(probe(image, 30, 38), 0xFFDC2626u);   // needle straight down (past full scale)
    EXPECT_EQ(probe(image, 30, 20), 0xFFFFFFFFu);   // nothing pointing up
    EXPECT_EQ(probe(image, 0.3, 20), 0xFFDC2626u);  // live outline
  }
  SvgTextRecorder texts;
  // A number held as text is read like a number and gets the same two decimals.
  paintBody(component("ammeter", {{"_measI", "12.5"}}));
  drawn(texts, "12.50");
}

// Halves round up, not to the nearest even number: "12.5" has to give 13, where rounding to even
// would give 12. 229.5 alone could not tell the two apart, as both give 230.
TEST(PaintVoltmeter, ReadingRoundsToWholeVolts) {
  const std::pair<Json, const char*> cases[] = {
      {Json(229.6), "230"}, {Json(229.4), "229"}, {Json(229.5), "230"}, {Json("12.5"), "13"}};
  for (const auto& [volts, text] : cases) {
    SvgTextRecorder texts;
    paintBody(component("voltmeter", {{"_measV", volts}}));
    const SvgTextCall* reading = drawn(texts, text);
    if (reading) {
      EXPECT_EQ(reading->color.rgba(), 0xFF16A34Au) << volts.dump();
    }
  }
}

TEST(PaintVoltmeter, NeedleAtTheShareOfFullScale) {
  const QImage image = paintBody(component("voltmeter", {{"_measV", 230}}));
  // 230 of 500 V: 82.8 degrees past straight up, from the pivot at (30, 33).
  const auto at = [](double degreesPastUp, double radius) {
    // Taking off 90 degrees moves zero from the x axis to straight up, since y grows downward. At
    // 0 degrees and radius 15 the point is (30, 18), right above the pivot.
    const double a = (degreesPastUp - 90) * std::numbers::pi / 180;
    return QPointF(30 + radius * std::cos(a), 33 + radius * std::sin(a));
  };
  const QPointF on = at(82.8, 15);
  EXPECT_EQ(probe(image, on.x(), on.y()), 0xFF16A34Au);
  // Both angles are 6.8 degrees from the needle, about 1.8 units along the arc at radius 15.
  // Together they catch a needle that is too wide or off to one side.
  for (const double off : {76.0, 89.6}) {
    const QPointF p = at(off, 15);
    EXPECT_NE(probe(image, p.x(), p.y()), 0xFF16A34Au) << off;
  }
}

// Negative readings count as idle too, so -3 shows dashes and a needle at rest instead of a minus
// sign.
TEST(PaintAnalogueMeters, IdleAfterStop) {
  // After Stop the readings are 0; a text that is no number and a missing key look the same.
  for (const Json& value : {Json(0), Json(0.0), Json("n/a"), Json(-3), Json(nullptr)}) {
    // One recorder serves both paints; this works because the two idle texts, "-.--" and "---",
    // differ.
    SvgTextRecorder texts;
    const QImage amp = paintBody(component("ammeter", {{"_measI", value}}));
    const QImage volt = paintBody(component("voltmeter", {{"_measV", value}}));
    const SvgTextCall* a = drawn(texts, "-.--");
    const SvgTextCall* v = drawn(texts, "---");
    if (a) {
      EXPECT_EQ(a->color.rgba(), 0xFF475569u);
    }
    if (v) {
      EXPECT_EQ(v->color.rgba(), 0xFF94A3B8u);
    }
    EXPECT_EQ(probe(amp, 30, 20), 0xFF94A3B8u) << value.dump();  // grey needle straight up
    EXPECT_EQ(probe(volt, 30, 20), 0xFF94A3B8u) << value.dump();
    // White below the pivot shows that no needle points to full scale.
    EXPECT_EQ(probe(amp, 30, 38), 0xFFFFFFFFu) << value.dump();
    EXPECT_EQ(probe(amp, 0.3, 20), 0xFFE2E8F0u) << value.dump();  // grey outline
    EXPECT_EQ(probe(volt, 0.3, 20), 0xFFE2E8F0u) << value.dump();
  }
}

TEST(PaintEmeter, PowerAndEnergyTexts) {
  struct Case {
    Json watts;
    Json kWh;
    const char* power;
    QRgb powerColor;
    const char* energy;
    QRgb energyColor;
  };
  // Power and energy share this colour when they have nothing to show.
  constexpr QRgb kDim = 0xFF374151;
  const Case cases[] = {
      {Json(999.99), Json(0), "999.99", 0xFF4ADE80, "0.000", kDim},
      {Json(1000), Json(0.0004), "1.00k", 0xFF4ADE80, "0.000", 0xFFFBBF24},
      {Json(2500), Json(0.25), "2.50k", 0xFF4ADE80, "250.0Wh", 0xFFFBBF24},
      {Json(150), Json(12.344), "150.00", 0xFF4ADE80, "12.34", 0xFFFBBF24},
      {Json(0), Json(0.001), "--.--", kDim, "1.0Wh", 0xFFFBBF24},
      {Json("150"), Json("n/a"), "150.00", 0xFF4ADE80, "0.000", kDim},
      {Json("n/a"), Json(-2), "--.--", kDim, "0.000", kDim},
  };
  for (const Case& k : cases) {
    SvgTextRecorder texts;
    paintBody(component("em1ph", {{"_W", k.watts}, {"_kWh", k.kWh}}));
    const SvgTextCall* power = drawn(texts, k.power);
    const SvgTextCall* energy = drawn(texts, k.energy);
    if (power) {
      EXPECT_EQ(power->color.rgba(), k.powerColor) << k.watts.dump();
    }
    if (energy) {
      EXPECT_EQ(energy->color.rgba(), k.energyColor) << k.kWh.dump();
    }
    drawn(texts, "1Ph Meter");
  }
}

// The outline follows the power, while the dots follow the type and show even when idle.
TEST(PaintEmeter, OutlineAndPhaseDots) {
  const QImage idle = paintBody(component("em1ph"));
  const QImage powered = paintBody(component("em3ph", {{"_W", 10}}));
  EXPECT_EQ(probe(idle, 0.3, 60), 0xFFE2E8F0u);
  EXPECT_EQ(probe(powered, 0.3, 60), 0xFF22C55Eu);
  // The body is 76 wide and 88 high. One phase puts a single dot at the middle, x = 38, and leaves
  // 0.3 of the width in the body's colour; three phases put dots at 0.3, 0.5 and 0.7.
  const double y = 0.82 * 88;
  EXPECT_EQ(probe(idle, 38, y), 0xFFDC2626u);
  EXPECT_EQ(probe(idle, 0.3 * 76, y), 0xFFF8FAFCu);
  EXPECT_EQ(probe(powered, 0.3 * 76, y), 0xFFDC2626u);
  EXPECT_EQ(probe(powered, 38, y), 0xFFCA8A04u);
  EXPECT_EQ(probe(powered, 0.7 * 76, y), 0xFF1D4ED8u);
}

// There are three looks: a positive voltage is green with a plus sign, zero or a negative one is
// grey but still shows its number, and anything that is no number shows dashes. NaN belongs to the
// last group although JSON holds it as a number.
TEST(PaintPlcScreen, ReadingsAndLooks) {
  struct Case {
    Json volts;
    const char* text;
    QRgb textColor;
    QRgb outline;
  };
  const Case cases[] = {
      {Json(24), "+24VDC", 0xFF4ADE80, 0xFF22C55E},
      {Json("12.5"), "+12.5VDC", 0xFF4ADE80, 0xFF22C55E},
      {Json(0), "0VDC", 0xFF94A3B8, 0xFF374151},
      {Json(-5), "-5VDC", 0xFF94A3B8, 0xFF374151},
      {Json("n/a"), "---", 0xFF475569, 0xFFE2E8F0},
      {Json(nullptr), "---", 0xFF475569, 0xFFE2E8F0},
      {Json(std::nan("")), "---", 0xFF475569, 0xFFE2E8F0},
  };
  for (const Case& k : cases) {
    SvgTextRecorder texts;
    const QImage image = paintBody(component("plc_screen", {{"_inV", k.volts}}));
    const SvgTextCall* reading = drawn(texts, k.text);
    if (reading) {
      EXPECT_EQ(reading->color.rgba(), k.textColor) << k.volts.dump();
    }
    // So close to the left edge the probe hits the outline and not the fill.
    EXPECT_EQ(probe(image, 0.3, 30), k.outline) << k.volts.dump();
  }
  SvgTextRecorder texts;
  // Here the key is left as component() made it, which must look like an unreadable value.
  const QImage image = paintBody(component("plc_screen"));
  drawn(texts, "---");
  EXPECT_EQ(probe(image, 0.3, 30), 0xFFE2E8F0u);
}

TEST(MeterSheet, EveryMeterIdleAndReading) {
  std::vector<testing::SheetCell> cells = {
      {component("ammeter"), 0, "A idle"},
      {component("ammeter", {{"_measI", 0.004}}), 0, "A 0.004"},
      {component("ammeter", {{"_measI", 12.5}}), 0, "A 12.5"},
      {component("ammeter", {{"_measI", 45}}), 0, "A 45"},
      {component("voltmeter", {{"_measV", 0}}), 0, "V 0"},
      {component("voltmeter", {{"_measV", 0.3}}), 0, "V 0.3"},
      {component("voltmeter", {{"_measV", 230}}), 0, "V 230"},
      {component("voltmeter", {{"_measV", 1e4}}), 0, "V 10000"},
      {component("em1ph"), 0, "em1ph idle"},
      {component("em1ph", {{"_W", 150}, {"_kWh", 0.0004}}), 0, "150 W"},
      {component("em1ph", {{"_W", 999.99}, {"_kWh", 0.25}}), 0, "999.99 W"},
      {component("em3ph", {{"_W", 2500}, {"_kWh", 12.344}}), 0, "2500 W"},
      {component("em3ph"), 0, "em3ph idle"},
      {component("em3ph", {{"_W", 1.2e7}, {"_kWh", 98765.4}}), 0, "12 MW"},
      {component("ct"), 0, "ct"},
      {component("plc_screen"), 0, "PLC none"},
      {component("plc_screen", {{"_inV", 0}}), 0, "PLC 0"},
      {component("plc_screen", {{"_inV", 24}}), 0, "PLC 24"},
      {component("plc_screen", {{"_inV", "12.5"}}), 0, "PLC 12.5"},
  };
  testing::SheetOptions options;
  options.columns = 5;
  options.scale = 3;
  EXPECT_FALSE(testing::saveContactSheet(cells, "canvas_meters", options).isEmpty());

  // The dials large, without terminal dots, to judge the scale arcs and needles.
  std::vector<testing::SheetCell> dials = {
      {component("ammeter", {{"_measI", 12.5}}), 0, "A 12.5"},
      {component("voltmeter", {{"_measV", 230}}), 0, "V 230"},
  };
  testing::SheetOptions large;
  large.scale = 6;
  large.terminals = false;
  EXPECT_FALSE(testing::saveContactSheet(dials, "canvas_meter_dials", large).isEmpty());
}

}  // namespace
}  // namespace korvane
