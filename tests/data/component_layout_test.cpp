// The stored values' text form and the ratio settings' ranges that the panel rows show.
#include "data/component_layout.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// The number's kind decides the text: an integer 16 stays "16", a float keeps its ".0", and 0.1 +
// 0.2 shows the digits needed to read the same double back.
TEST(TextForm, ShowsEachKindOfValueAsTheRowsShowIt) {
  struct Case {
    Json value;
    std::string text;
  } cases[] = {
      {"abc", "abc"}, {16, "16"},       {16.0, "16.0"},
      {0.85, "0.85"}, {150.0, "150.0"}, {0.1 + 0.2, "0.30000000000000004"},
      {-5, "-5"},     {1e21, "1e+21"},  {"", ""},
      {true, "true"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value.dump());
    EXPECT_EQ(textForm(k.value), k.text);
  }
}

TEST(RatioSettingRange, OnlyTheThreeRatioKeysHaveOneAndTheClampUsesIt) {
  ASSERT_TRUE(ratioSettingRange("cosφ"));
  EXPECT_EQ(ratioSettingRange("cosφ")->lo, 0.1);
  EXPECT_EQ(ratioSettingRange("eff")->hi, 1.0);
  EXPECT_EQ(ratioSettingRange("loadPct")->hi, 150.0);
  // "cos" and "load" are beginnings of real keys, so the whole key has to match.
  for (const char* key : {"rating", "kW", "cos", "load", ""}) {
    EXPECT_FALSE(ratioSettingRange(key)) << key;
  }
  // An integer goes in, but the clamped value is stored as a float.
  Json v = -5;
  EXPECT_TRUE(clampRatioSetting("loadPct", v));
  EXPECT_TRUE(v.is_number_float());
  EXPECT_EQ(v.get<double>(), 0.0);
}

}  // namespace
}  // namespace korvane
