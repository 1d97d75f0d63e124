// The colour code routines: reading bands of every count, marking values with the carries and
// the ends of the code's range, and the values no band can show.
#include "calculators/calculations/resistor_color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

using Bands = std::vector<std::string>;

TEST(ResistorDecode, ReadsEveryBandCount) {
  struct Case {
    Bands bands;
    int count;
    double ohms;
    double tolerance;
    std::optional<double> tempco;
  };
  const Case cases[] = {
      {{"brown", "black", "red", "gold"}, 4, 1000, 5, std::nullopt},
      {{"yellow", "violet", "black", "black", "brown"}, 5, 470, 1, std::nullopt},
      {{"yellow", "violet", "black", "black", "brown", "brown"}, 6, 470, 1, 100},
      {{"yellow", "violet", "black", "black", "brown", "red"}, 6, 470, 1, 50},
      {{"brown", "black", "gold", "gold"}, 4, 1, 5, std::nullopt},
      {{"brown", "black", "silver", "gold"}, 4, 0.1, 5, std::nullopt},
      {{"white", "white", "white", "brown"}, 4, 99e9, 1, std::nullopt},
      {{"red", "red", "black", "blue"}, 4, 22, 0.25, std::nullopt},
  };
  for (const Case& c : cases) {
    const ResistorValue r = decode(c.bands, c.count);
    EXPECT_DOUBLE_EQ(r.ohms, c.ohms) << c.bands[0] << " " << c.count;
    EXPECT_DOUBLE_EQ(r.tolerance, c.tolerance);
    EXPECT_EQ(r.tempco, c.tempco);
  }
}

TEST(ResistorDecode, ColoursOutsideTheirTablesTakeTheFallbacks) {
  // Orange is no tolerance and black no temperature coefficient: 20 % and 0 ppm/°C.
  const ResistorValue r = decode({"brown", "black", "black", "black", "orange", "black"}, 6);
  EXPECT_DOUBLE_EQ(r.tolerance, 20);
  EXPECT_EQ(r.tempco, 0.0);
  // A digit outside the digit colours counts as −1: (1 × 10 − 1) × 10².
  EXPECT_DOUBLE_EQ(decode({"brown", "gold", "red", "gold"}, 4).ohms, 900);
}

TEST(ResistorEncode, MarksValuesWithTheNearestBands) {
  struct Case {
    int count;
    double ohms;
    Bands bands;
    double encoded;
    bool exact;
  };
  const Case cases[] = {
      {4, 4700, {"yellow", "violet", "red", "gold"}, 4700, true},
      {5, 4700, {"yellow", "violet", "black", "brown", "gold"}, 4700, true},
      {6, 4700, {"yellow", "violet", "black", "brown", "gold", "brown"}, 4700, true},
      {4, 4.7 * 1000, {"yellow", "violet", "red", "gold"}, 4700, true},
      {4, 4750, {"yellow", "grey", "red", "gold"}, 4800, false},
      {4, 999.6, {"brown", "black", "red", "gold"}, 1000, false},
      {4, 0.47, {"yellow", "violet", "silver", "gold"}, 0.47, true},
      {4, 0.0995, {"brown", "black", "silver", "gold"}, 0.1, false},
      {4, 1, {"brown", "black", "gold", "gold"}, 1, true},
      {4, 99e9, {"white", "white", "white", "gold"}, 99e9, true},
      {5, 1, {"brown", "black", "black", "silver", "gold"}, 1, true},
  };
  for (const Case& c : cases) {
    const auto r = encode(c.count, c.ohms);
    ASSERT_TRUE(r) << c.ohms;
    EXPECT_EQ(r->colors, c.bands) << c.ohms;
    EXPECT_NEAR(r->ohms, c.encoded, c.encoded * 1e-12) << c.ohms;
    EXPECT_EQ(r->exact, c.exact) << c.ohms;
  }
}

TEST(ResistorEncode, RefusesWhatNoBandsCanShow) {
  // Not positive, not finite, and beyond the multiplier colours at either end, down to values
  // whose power of ten is no normal double: each is refused at once.
  const struct {
    int count;
    double ohms;
  } cases[] = {{4, 0},       {4, -1},    {4, NAN},    {4, INFINITY}, {4, 1e12},
               {4, 9.95e10}, {4, 0.001}, {4, 0.0949}, {4, 1e-310},   {4, 1e-320},
               {4, 1e308},   {5, 0.5},   {6, 1e12},   {4, 4.9e-324}};
  for (const auto& c : cases) EXPECT_FALSE(encode(c.count, c.ohms)) << c.count << " " << c.ohms;
}

TEST(ResistorTables, HoldTheCodesRowsInOrder) {
  EXPECT_EQ(digitColors().size(), 10u);
  EXPECT_EQ(multiplierTable().size(), 12u);
  EXPECT_EQ(toleranceTable().size(), 8u);
  EXPECT_EQ(tempcoTable().size(), 6u);
  EXPECT_EQ(multiplierTable().back().color, "silver");
  EXPECT_EQ(colorHex("violet"), "#8e44ad");
  EXPECT_FALSE(colorHex("pink"));
}

}  // namespace
}  // namespace korvane
