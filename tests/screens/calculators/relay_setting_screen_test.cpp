// The relay setting page on screen: typing refreshes the tiles while the field keeps focus, the
// standard switch rewrites the multiplier and the curve options, the CT secondary, and
// screenshots at the defaults and in an error state.
#include "screens/calculators/pages/relay_setting_screen.h"

#include <gtest/gtest.h>

#include "calc_page_fixture.h"
#include "screens/calculators/drawings/relay_tcc_viz.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/viz_container.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Runs the relay page in a real window: the fixture opens it before each test, the tests type or
// pick through its widgets, then read back tiles, labels and select contents. The default state is
// the starting point for each expected number, so a changed default shifts them. The screenshot
// test checks that pictures were made, not what they show.
class RelaySettingPage : public testing::CalcPageTest<RelaySettingScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("relay_setting");
  }
  // The cast has no runtime check, so the key must belong to a select whose values are QString.
  LabeledSelect<QString>* curve() const {
    return static_cast<LabeledSelect<QString>*>(findByKey<LabeledSelectBase>(page, kRlCurve));
  }
};

TEST_F(RelaySettingPage, TypingUpdatesTheTilesWhileTheFieldKeepsFocus) {
  EXPECT_EQ(tileValues().at(1), "1.284");
  type(kRlFault, "4000");
  EXPECT_TRUE(edit(kRlFault)->hasFocus());
  EXPECT_EQ(tileValues().at(0), "10.00");
  // The default 1.284 fits the IEC standard inverse curve at 5 times pickup: 0.3 × 0.14 / (5^0.02
  // − 1). At 10 times it gives 0.891.
  EXPECT_EQ(tileValues().at(1), "0.891");
  auto* viz = page->runner()->resultArea()->findChild<RelayTccViz*>();
  ASSERT_NE(viz, nullptr);
  EXPECT_TRUE(qobject_cast<VizContainer*>(viz->parentWidget())->dark());
}

TEST_F(RelaySettingPage, StandardSwitchRewritesTheMultiplierAndTheCurves) {
  type(kRlMultiplier, "0.5");
  pick(kRlStandard, 1);
  // The typed 0.5 is dropped, because a multiplier does not carry over between the standards.
  EXPECT_EQ(edit(kRlMultiplier)->text(), "5");
  EXPECT_EQ(findByKey<LabeledField>(page, kRlMultiplier)->label(), "Time Dial (TD)");
  EXPECT_EQ(curve()->value(), "MI");
  EXPECT_EQ(curve()->select()->labels(),
            (QStringList{"Moderately Inverse", "Very Inverse", "Extremely Inverse"}));
  EXPECT_EQ(tileValues().at(1), "8.442");
  pickOption(curve()->select(), "Very Inverse");
  EXPECT_EQ(curve()->value(), "VI");
  // Both standards offer VI, so this choice survives the switch, while the multiplier returns to
  // 0.3.
  pick(kRlStandard, 0);
  EXPECT_EQ(curve()->value(), "VI");
  EXPECT_EQ(edit(kRlMultiplier)->text(), "0.3");
  EXPECT_EQ(curve()->select()->labels().size(), 4);
  EXPECT_EQ(tileValues().at(1), "1.012");  // 1.0125, stored just below

  auto* ct = static_cast<ComboField<QString>*>(findByKey<ComboFieldBase>(page, kRlCtPrimary));
  pickOption(ct->unitSelect(), "/5");
  EXPECT_EQ(ct->unit(), "5");
  EXPECT_EQ(tileValues().at(2), "5.00");
}

TEST_F(RelaySettingPage, Screenshots) {
  window->resize(1000, 1500);
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_relay_setting").isEmpty());
  type(kRlHighset, "-1");
  EXPECT_TRUE(findByKey<LabeledField>(page, kRlHighset)->invalid());
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_relay_setting_error").isEmpty());
  type(kRlHighset, "8");
  // 4000 gave a multiple of 10.00, so 400 gives 1, where the curve has no finite time.
  type(kRlFault, "400");
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_relay_setting_no_trip").isEmpty());
}

}  // namespace
}  // namespace korvane
