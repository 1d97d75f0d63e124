// The resistor colour code page's state and views without widgets: the band-count and mode
// handlers, the select options, the reading tiles and the marking tiles and messages.
#include "calculators/pages/resistor_color_page.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using Bands = std::vector<std::string>;

// Takes a tile by position. v.results must be set before this is called, while at() throws on an
// index past the last tile. The returned reference lives inside the view's results, so it must not
// be kept across a reassignment of v.
const CalcResultTile& tileAt(const ResistorView& v, std::size_t i) {
  return v.results->tiles.at(i);
}

// pickBandCount takes the index of the choice, not the number of bands: 0 gives four bands and 1
// gives five. It overwrites cur with that count's defaults, so edited colours do not survive it,
// whereas a round trip through pickMode must leave the colours and the typed value alone.
TEST(ResistorColorState, BandCountInstallsDefaultsAndModeKeepsEverything) {
  ResistorColorState s;
  EXPECT_EQ(s.cur, (Bands{"brown", "black", "red", "gold"}));
  s.cur[0] = "red";
  s.pickBandCount(1);
  EXPECT_EQ(s.bandCount, 5);
  EXPECT_EQ(s.cur, (Bands{"yellow", "violet", "black", "black", "brown"}));
  s.pickBandCount(0);
  EXPECT_EQ(s.cur, (Bands{"brown", "black", "red", "gold"}));
  s.cur[2] = "orange";
  s.pickBandCount(0);  // the present count again resets it
  EXPECT_EQ(s.cur[2], "red");

  s.cur[0] = "green";
  s.valueText = "33";
  s.unitFactor = 1000;
  s.pickMode(1);
  s.pickMode(0);
  EXPECT_EQ(s.cur[0], "green");
  EXPECT_EQ(s.bandCount, 4);
  EXPECT_EQ(s.valueText, "33");
  EXPECT_EQ(s.unitFactor, 1000);
}

TEST(ResistorColorOptions, LabelsFollowTheTables) {
  const auto digits = digitItems();
  ASSERT_EQ(digits.size(), 10u);
  EXPECT_EQ(digits[1].label, "Brown (1)");
  EXPECT_EQ(digits[9].label, "White (9)");
  const auto slots = bandSlots(6);
  ASSERT_EQ(slots.size(), 6u);
  EXPECT_EQ(slots[3].label, "Multiplier");
  // The number in a multiplier label is the power of ten, so Gold shows -1 for ×0.1. Tolerance and
  // temperature labels show the value itself.
  EXPECT_EQ(slots[3].options.size(), 12u);
  EXPECT_EQ(slots[3].options[10].label, "Gold (-1)");
  EXPECT_EQ(slots[4].label, "Tolerance");
  EXPECT_EQ(slots[4].options.size(), 8u);
  EXPECT_EQ(slots[4].options[3].label, "Blue (0.25)");
  EXPECT_EQ(slots[4].options[3].color, "blue");
  EXPECT_EQ(slots[5].label, "Temp. coeff.");
  EXPECT_EQ(slots[5].options.size(), 6u);
  EXPECT_EQ(slots[5].options[2].label, "Orange (15)");
  EXPECT_EQ(bandSlots(4).size(), 4u);
  EXPECT_EQ(bandSlots(4)[0].label, "Band 1");
  EXPECT_EQ(fmtTol(5), "5");
  EXPECT_EQ(fmtTol(0.05), "0.05");
}

TEST(ResistorColorView, ReadingTilesForEachBandCount) {
  ResistorColorState s;
  // Brown, black and red read as 10 × 10² = 1000 Ω, and gold gives ±5%, so the range runs from 950
  // to 1050 Ω. The two ends are scaled separately, which is why one is in Ω and the other in kΩ.
  ResistorView v = resistorView(s);
  ASSERT_TRUE(v.results);
  EXPECT_FALSE(v.message);
  EXPECT_EQ(v.drawn, s.cur);
  EXPECT_EQ(tileAt(v, 0).value, "1 kΩ");
  EXPECT_EQ(tileAt(v, 0).unit, "±5%");
  EXPECT_EQ(tileAt(v, 1).label, "Range");
  EXPECT_EQ(tileAt(v, 1).value, "950 Ω – 1.05 kΩ");
  EXPECT_EQ(tileAt(v, 1).valueSize, 18);
  EXPECT_EQ(tileAt(v, 2).label, "Tolerance");
  EXPECT_EQ(tileAt(v, 2).value, "±5");
  EXPECT_EQ(tileAt(v, 2).unit, "%");

  s.pickBandCount(1);
  v = resistorView(s);
  // Yellow, violet, black, black is 470 × 10⁰, and brown's 1% is 4.7 Ω either way.
  EXPECT_EQ(tileAt(v, 0).value, "470 Ω");
  EXPECT_EQ(tileAt(v, 0).unit, "±1%");
  EXPECT_EQ(tileAt(v, 1).value, "465.3 Ω – 474.7 Ω");

  s.pickBandCount(2);
  v = resistorView(s);
  // With six bands the third tile holds the temperature coefficient in place of the tolerance.
  EXPECT_EQ(tileAt(v, 2).label, "Temp. coeff.");
  EXPECT_EQ(tileAt(v, 2).value, "100");
  EXPECT_EQ(tileAt(v, 2).unit, "ppm/°C");
  EXPECT_FALSE(v.cite.empty());
}

TEST(ResistorColorView, MarkingTilesAndTheNearestValueMessage) {
  ResistorColorState s;
  s.pickMode(1);
  ResistorView v = resistorView(s);
  EXPECT_TRUE(v.invalid.empty());
  EXPECT_FALSE(v.message);
  // The default value is 4.7 kΩ, which is 47 × 10²: yellow, violet, red.
  EXPECT_EQ(v.drawn, (Bands{"yellow", "violet", "red", "gold"}));
  EXPECT_EQ(tileAt(v, 0).value, "Yellow · Violet · Red · Gold");
  EXPECT_TRUE(tileAt(v, 0).wrap);
  EXPECT_EQ(tileAt(v, 0).valueSize, 17);
  EXPECT_EQ(tileAt(v, 1).value, "4.7 kΩ");
  EXPECT_EQ(tileAt(v, 2).value, "±5");

  s.valueText = "4.7";
  s.unitFactor = 1000;
  // The value marked is the typed number times the unit factor, so 4.7 × 1000 must give the bands
  // already in v, with no nearest-value message.
  EXPECT_EQ(resistorView(s).drawn, v.drawn);
  EXPECT_FALSE(resistorView(s).message);

  s.valueText = "4750";
  s.unitFactor = 1;
  v = resistorView(s);
  ASSERT_TRUE(v.message);
  // Two digits cannot hold 4750: 47.5 × 10² rounds to 48 × 10². The warning comes along with the
  // tiles instead of replacing them.
  EXPECT_EQ(v.message->text, "No exact band combination (nearest representable: 4.8 kΩ).");
  EXPECT_TRUE(v.message->warning);
  EXPECT_EQ(tileAt(v, 1).value, "4.8 kΩ");

  s.valueText = "0.0995";
  v = resistorView(s);
  // Rounding can carry into a new digit. 0.0995 is 99.5 × 10⁻³, which rounds to 100 × 10⁻³ and
  // must be rewritten as 10 × 10⁻², hence brown, black and the silver multiplier.
  EXPECT_EQ(tileAt(v, 1).value, "100 mΩ");
  EXPECT_EQ(v.drawn, (Bands{"brown", "black", "silver", "gold"}));
}

TEST(ResistorColorView, MarkingRefusesBadAndUnrepresentableValues) {
  // The product of text and unit decides the message. 1e308 × 1000000 overflows to infinity and is
  // refused like "Infinity", but 1e308 × 1 is finite and merely out of range. 9.95e10 rounds up to
  // 100 × 10⁹, past the largest pair, 99 × 10⁹. The tiny values are still positive, so they are
  // out of range too.
  const struct {
    const char* text;
    double unit;
    const char* message;
  } cases[] = {
      {"", 1, kEnterPositive},         {"abc", 1, kEnterPositive},
      {"0", 1, kEnterPositive},        {"-1", 1, kEnterPositive},
      {"Infinity", 1, kEnterPositive}, {"1e308", 1000000, kEnterPositive},
      {"1e12", 1, kOutOfRange},        {"9.95e10", 1, kOutOfRange},
      {"0.001", 1, kOutOfRange},       {"1e-310", 1, kOutOfRange},
      {"1e-320", 1, kOutOfRange},      {"1e308", 1, kOutOfRange},
  };
  for (const auto& c : cases) {
    ResistorColorState s;
    s.pickMode(1);
    s.valueText = c.text;
    s.unitFactor = c.unit;
    const ResistorView v = resistorView(s);
    ASSERT_TRUE(v.message) << c.text;
    EXPECT_EQ(v.message->text, c.message) << c.text;
    EXPECT_TRUE(v.message->warning);
    EXPECT_EQ(v.invalid, std::set<std::string>{kResistanceField}) << c.text;
    EXPECT_TRUE(v.drawn.empty());
    // On refusal results is still set but has no tiles, so its presence alone does not mean that
    // the value was accepted.
    EXPECT_TRUE(v.results && v.results->tiles.empty());
    EXPECT_FALSE(v.cite.empty());
  }
}

}  // namespace
}  // namespace korvane
