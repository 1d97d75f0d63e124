// The lighting design page on screen: typing refreshes the tiles while the field keeps its
// focus; the units choice rewrites and relabels the fields; a space type writes its target;
// the drawing holds one fixture per grid place.
#include "screens/calculators/pages/lighting_design_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "calc_page_fixture.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

class LightingDesignScreenTest : public testing::CalcPageTest<LightingDesignScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("lighting_design");
  }
  void pickSpace(const QString& label) {
    pickOption(findByKey<LabeledSelectBase>(page, "space")->selectBase(), label);
  }
  FixtureGridViz* drawing() { return page->findChild<FixtureGridViz*>("fixture_grid_viz"); }
};

TEST_F(LightingDesignScreenTest, TypingRefreshesTilesAndKeepsFocus) {
  EXPECT_EQ(tileValues().at(1), "34");
  ASSERT_NE(drawing(), nullptr);
  QLineEdit* lumens = edit("lm");
  type("lm", "8000");
  EXPECT_TRUE(lumens->hasFocus());
  EXPECT_EQ(tileValues().at(1), "17");

  QLineEdit* watts = edit("watts");
  type("watts", "abc");
  EXPECT_TRUE(watts->hasFocus());
  EXPECT_FALSE(field("watts")->invalid());
  EXPECT_EQ(tileValues().size(), 6u);
}

TEST_F(LightingDesignScreenTest, UnitsRewriteAndRelabelAndSpaceWritesTarget) {
  pick("units", 1);
  EXPECT_EQ(edit("L")->text(), "18.29");
  EXPECT_EQ(edit("E")->text(), "377");
  EXPECT_EQ(field("L")->label(), "Room length (m)");
  EXPECT_EQ(field("E")->label(), "Target illuminance (lux)");
  pick("units", 1);  // the present system: nothing changes
  EXPECT_EQ(edit("L")->text(), "18.29");
  pickSpace("Corridor");
  EXPECT_EQ(edit("E")->text(), "100");
  pick("units", 0);
  EXPECT_EQ(edit("L")->text(), "60.01");
  EXPECT_EQ(edit("E")->text(), "9");
  pickSpace("Corridor");
  EXPECT_EQ(edit("E")->text(), "10");
}

TEST_F(LightingDesignScreenTest, Screenshots) {
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_lighting_design_default").isEmpty());
  type("WP", "12");
  EXPECT_TRUE(field("WP")->invalid());
  EXPECT_EQ(drawing(), nullptr);
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_lighting_design_error").isEmpty());
}

}  // namespace
}  // namespace korvane
