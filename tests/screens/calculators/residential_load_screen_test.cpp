// The residential load page on screen: typing refreshes the tiles and the breakdown while the
// field keeps its focus; the area unit keeps its text; the breakdown lists the rows and total.
#include "screens/calculators/pages/residential_load_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "calc_page_fixture.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

class ResidentialLoadScreenTest : public testing::CalcPageTest<ResidentialLoadScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("residential_load");
  }
  QStringList breakdownTexts() {
    QStringList out;
    auto* table = page->findChild<BreakdownTable*>("breakdown_table");
    if (!table) return out;
    for (QLabel* l : table->findChildren<QLabel*>()) out << l->text();
    return out;
  }
};

TEST_F(ResidentialLoadScreenTest, TypingRefreshesTilesAndBreakdownAndKeepsFocus) {
  EXPECT_EQ(tileValues().at(1), "141.4");
  EXPECT_EQ(breakdownTexts().size(), 12);  // five rows and the total, label and value each
  EXPECT_TRUE(breakdownTexts().contains("33925 VA"));

  QLineEdit* ev = edit("ev");
  type("ev", "7.2");
  EXPECT_TRUE(ev->hasFocus());
  EXPECT_EQ(tileValues().at(0), "41.13");
  EXPECT_TRUE(breakdownTexts().contains("EV charging (100%)"));

  QLineEdit* laundry = edit("laundry");
  type("laundry", "");
  EXPECT_TRUE(laundry->hasFocus());
  EXPECT_TRUE(field("laundry")->invalid());
  EXPECT_TRUE(tileValues().empty());
  EXPECT_TRUE(breakdownTexts().isEmpty());
}

TEST_F(ResidentialLoadScreenTest, MethodChoiceSwitchesTheRows) {
  pick("method", 1);
  EXPECT_EQ(tileValues().at(2), "125");
  EXPECT_TRUE(breakdownTexts().contains("18800 VA"));
  pick("voltage", 2);
  pick("method", 2);
  EXPECT_EQ(tileValues().at(2), "175");
  auto* area = findByKey<ComboFieldBase>(page, "area");
  EXPECT_EQ(area->text(), "2000");
}

TEST_F(ResidentialLoadScreenTest, Screenshots) {
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_residential_load_default").isEmpty());
  type("dryer", "5kW");
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_residential_load_error").isEmpty());
}

}  // namespace
}  // namespace korvane
