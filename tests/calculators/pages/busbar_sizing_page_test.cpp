// The busbar sizing page: the bar pick, the figures of one and of several bars, the largest bar's
// cap, the density presets and the DC case.
#include "calculators/pages/busbar_sizing_page.h"

#include <gtest/gtest.h>

#include <string>

#include "calculators/calculations/busbar_sizing.h"

namespace korvane {
namespace {

// Runs evaluateBusbarSizing on input states and compares the view's texts, tiles, method lines and
// drawing with worked figures. Each test fills a BusbarSizingState, whose defaults are 1000 A at
// 1.3 A/mm² in one copper bar, and changes the fields it is about. A good input yields results and
// a drawing, while a refused one yields a message and a set of invalid inputs instead. Notes and
// method lines arrive as styled spans, so this helper joins their texts and drops the styling
// before the comparison.
std::string text(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

// The first bar whose area is at least the request wins, and an exact match counts: 24 mm² still
// takes 12×2, while 24.1 moves on to 15×2 with 30 mm². Past 200×10, which has 2000 mm², the pick
// stays on that bar, so a caller cannot assume that the result covers the area.
TEST(PickBar, FirstStandardBarThatCoversTheArea) {
  struct Case {
    double area;
    Bar bar;
  };
  const Case cases[] = {{0, {12, 2}},      {24, {12, 2}},     {24.1, {15, 2}},   {100, {20, 5}},
                        {769.2, {80, 10}}, {384.6, {50, 10}}, {2000, {200, 10}}, {3846, {200, 10}}};
  for (const Case& c : cases) EXPECT_EQ(pickBar(c.area), c.bar) << c.area;
}

TEST(BusbarPage, InitialInputs) {
  const BusbarSizingView v = evaluateBusbarSizing({});
  ASSERT_TRUE(v.results);
  const CalcResults& r = *v.results;
  EXPECT_EQ(r.headline->label, "Recommended bar (per phase)");
  EXPECT_EQ(r.headline->value, "80×10 mm");
  ASSERT_EQ(r.headline->notes.size(), 2u);
  EXPECT_EQ(text(r.headline->notes[0]), "required CSA 769 mm² · provided 800 mm²");
  EXPECT_EQ(text(r.headline->notes[1]), "J actual 1.25 A/mm²");
  ASSERT_EQ(r.tiles.size(), 8u);
  // Resistance and loss share the digits 22.3 because the current is 1000 A: 0.0178 / 800 is 22.25
  // µΩ/m, and 1000² times that is 22.25 W/m.
  const std::string values[] = {"769", "80×10", "22.3", "22.3", "1000", "1.25", "9.3", "OK"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.tiles[i].value, values[i]) << r.tiles[i].label;
  EXPECT_EQ(r.tiles[1].note, "800 mm²/bar");
  EXPECT_EQ(r.tiles[3].note, "I²R, 1-bar set");
  EXPECT_EQ(r.tiles[6].note, "50 Hz");
  EXPECT_EQ(r.tiles[7].tone, CalcTone::ok);

  ASSERT_EQ(r.method.size(), 5u);
  EXPECT_EQ(text(r.method[0]), "Required CSA = I / J = 1000 / 1.30 = 769 mm²");
  EXPECT_EQ(text(r.method[1]), "I per bar = I / n = 1000 / 1 = 1000 A");
  EXPECT_EQ(text(r.method[2]), "Selected bar 80×10 = 800 mm² -> actual J = 1000/800 = 1.25 A/mm²");
  EXPECT_EQ(text(r.method[3]), "R = ρ/A = 0.0178/800 = 22.3 µΩ/m; loss = I²R = 22.3 W/m");
  EXPECT_EQ(text(r.method[4]),
            "Skin depth δ(Cu, 50 Hz) = 9.3 mm; bar t = 10 mm vs 2δ = 18.6 mm -> OK");
  ASSERT_TRUE(v.drawing);
  EXPECT_EQ(v.drawing->bar, (Bar{80, 10}));
  EXPECT_EQ(v.drawing->material, "Cu");
}

// The area is divided before the bar is picked: 769.2 / 2 = 384.6 mm² per bar, which takes 50×10,
// so the pair provides 1000 mm².
TEST(BusbarPage, TwoBarsSplitTheArea) {
  BusbarSizingState s;
  s.barsInParallel = 2;
  const BusbarSizingView v = evaluateBusbarSizing(s);
  ASSERT_TRUE(v.results);
  EXPECT_EQ(v.results->headline->value, "2 × 50×10 mm");
  EXPECT_EQ(text(v.results->headline->notes[0]), "required CSA 769 mm² · provided 1000 mm²");
  EXPECT_EQ(v.results->tiles[1].value, "2×50×10");
  EXPECT_EQ(v.results->tiles[3].note, "I²R, 2-bar set");
  EXPECT_EQ(text(v.results->method[0]),
            "Required CSA = I / J = 1000 / 1.30 = 769 mm² (/ 2 bars = 385 mm²/bar)");
  EXPECT_EQ(v.drawing->count, 2);
}

TEST(BusbarPage, BeyondTheLargestBarAndDcAndAluminium) {
  BusbarSizingState s;
  // 5000 / 1.3 needs 3846 mm², more than the largest bar has. The page still gives results, and
  // the shortfall shows in the actual density of 5000 / 2000 = 2.50 A/mm².
  s.current = "5000";
  BusbarSizingView v = evaluateBusbarSizing(s);
  EXPECT_EQ(v.results->headline->value, "200×10 mm");
  EXPECT_EQ(v.results->tiles[5].value, "2.50");

  s = {};
  // Zero is a valid frequency and means DC, so the skin depth tiles lose their figures and the
  // check loses its tone.
  s.frequency = 0;
  v = evaluateBusbarSizing(s);
  EXPECT_EQ(v.results->tiles[6].value, "—");
  EXPECT_EQ(v.results->tiles[6].note, "DC");
  EXPECT_EQ(v.results->tiles[7].value, "n/a");
  EXPECT_EQ(v.results->tiles[7].tone, CalcTone::none);
  EXPECT_EQ(text(v.results->method[4]), "f = DC -> skin effect n/a");

  s = {};
  s.material = 1;
  s.frequency = 60;
  s.barsInParallel = 1;
  // 4000 / 2 is exactly 2000 mm², the area of one 200×10 bar.
  s.current = "4000";
  s.currentDensity = "2";
  v = evaluateBusbarSizing(s);  // 200×10 aluminium: 10 mm against 2 × 10.9
  EXPECT_EQ(text(v.results->method[4]),
            "Skin depth δ(Al, 60 Hz) = 10.9 mm; bar t = 10 mm vs 2δ = 21.8 mm -> OK");
  EXPECT_EQ(v.drawing->material, "Al");
}

TEST(BusbarPage, PresetDensityFollowsMaterialAndInstallation) {
  struct Case {
    int material, installation;
    const char* text;
  };
  const Case cases[] = {{0, 0, "1.3"}, {0, 1, "1.6"}, {0, 2, "2.0"},
                        {1, 0, "0.9"}, {1, 1, "1.1"}, {1, 2, "1.3"}};
  for (const Case& c : cases) {
    BusbarSizingState s;
    s.material = c.material;
    s.installation = c.installation;
    EXPECT_EQ(busbarPresetText(s), c.text);
  }
}

TEST(BusbarPage, ValidationRefusesMissingOrNonPositive) {
  // The first element names std::pair and so fixes the type that the other braced pairs convert
  // to.
  for (const auto& [current, density] : {std::pair{"", "1.3"}, {"1000", "0"}, {"x", "-1"}}) {
    BusbarSizingState s;
    s.current = current;
    s.currentDensity = density;
    const BusbarSizingView v = evaluateBusbarSizing(s);
    EXPECT_FALSE(v.results);
    EXPECT_FALSE(v.drawing);
    ASSERT_TRUE(v.message);
    EXPECT_EQ(v.message->text, "Enter positive current and current density.");
    EXPECT_FALSE(v.invalid.empty());
  }
}

}  // namespace
}  // namespace korvane
