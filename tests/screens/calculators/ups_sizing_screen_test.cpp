// The UPS sizing page on screen: typing refreshes the tiles while the field keeps its focus, the
// unit select keeps the load text and lifts the power factor's check, the bar follows the load.
#include "screens/calculators/pages/ups_sizing_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "calc_page_fixture.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Drives the UPS page by typing and picking units, then compares the view's headline, the tiles
// and the load bar. The load has a number box and a unit select in one field, so the fixture has
// its own helpers for it. The colour test needs no page and calls the colour function and painter
// directly.
class UpsSizingScreenTest : public testing::CalcPageTest<UpsSizingScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("ups_sizing");
  }
  ComboField<QString>* load() {
    return static_cast<ComboField<QString>*>(findByKey<ComboFieldBase>(page, "load"));
  }
  void pickUnit(const QString& label) { pickOption(load()->unitSelect(), label); }
  // Types into the load's number box, beside its unit select.
  void typeLoad(const char* text) {
    QLineEdit* line = load()->input()->edit();
    line->setFocus();
    // Selecting the old text makes the keys replace it; otherwise they would be added to it.
    line->selectAll();
    QTest::keyClicks(line, text);
    flushEvents();
  }
  UpsLoadViz* bar() { return page->findChild<UpsLoadViz*>("ups_load_viz"); }
};

TEST_F(UpsSizingScreenTest, TypingRefreshesTilesAndKeepsFocus) {
  EXPECT_EQ(page->view().results->headline->value, "15.0 kVA");
  ASSERT_NE(bar(), nullptr);
  QLineEdit* line = load()->input()->edit();
  typeLoad("16");
  EXPECT_TRUE(line->hasFocus());
  EXPECT_EQ(page->view().results->headline->value, "30.0 kVA");
  EXPECT_EQ(tileValues().at(0), "17.8");

  type("util", "101");
  EXPECT_TRUE(field("util")->invalid());
  // One invalid field takes away the bar as well as the tiles, so no old result stays on screen.
  EXPECT_EQ(bar(), nullptr);
  EXPECT_TRUE(tileValues().empty());
}

TEST_F(UpsSizingScreenTest, UnitSwitchKeepsTheTextAndLiftsThePowerFactorCheck) {
  type("pf", "1.5");
  EXPECT_TRUE(field("pf")->invalid());
  pickUnit("kVA");
  EXPECT_EQ(load()->unit(), "kVA");
  EXPECT_EQ(load()->text(), "8");
  auto* pf = field("pf");
  EXPECT_FALSE(pf->invalid());
  EXPECT_FALSE(pf->dimmed());
  // In kVA the load of 8 reaches the tile unchanged, although the power factor field still holds
  // 1.5.
  EXPECT_EQ(tileValues().at(0), "8.0");
}

TEST(UpsLoadColour, FollowsTheFixedSteps) {
  EXPECT_EQ(upsLoadColor(71), QColor(0x16, 0xA3, 0x4A));
  // 90 already counts as amber and 95 as red, so moving either step above these values breaks the
  // test.
  EXPECT_EQ(upsLoadColor(90), QColor(0xD9, 0x77, 0x06));
  EXPECT_EQ(upsLoadColor(95), QColor(0xEA, 0x21, 0x26));
  // NaN is not equal even to itself, so a painter holding it repaints against an identical one.
  EXPECT_TRUE(UpsLoadPainter(std::nan("")).shouldRepaint(UpsLoadPainter(std::nan(""))));
  EXPECT_FALSE(UpsLoadPainter(71).shouldRepaint(UpsLoadPainter(71)));
}

TEST_F(UpsSizingScreenTest, Screenshots) {
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_ups_sizing_default").isEmpty());
  type("module", "10");
  // The load goes in through its own helper, because the number box shares its field with the unit
  // select.
  typeLoad("18");
  type("pf", "1");
  type("growth", "0");
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_ups_sizing_amber").isEmpty());
  type("growth", "-1");
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_ups_sizing_error").isEmpty());
}

}  // namespace
}  // namespace korvane
