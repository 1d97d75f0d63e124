// The breaker sizing page on screen: typing refreshes the tiles while the field keeps focus,
// the unit and load type show only the fields they use, the sketch's labels, and screenshots at
// the defaults, as a NEC motor and in an error state.
#include "screens/calculators/pages/breaker_sizing_screen.h"

#include <gtest/gtest.h>

#include "calc_page_fixture.h"
#include "screens/calculators/drawings/breaker_curve_viz.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/labeled_select.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Opens the breaker sizing page at its defaults for each test and checks what a user would see:
// the tile texts, the visible fields and the labels of the curve sketch. The expected numbers rest
// on those defaults, and picks or typing then change the same page before it is read again.
class BreakerSizingPage : public testing::CalcPageTest<BreakerSizingScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("breaker_sizing");
  }
  QLineEdit* loadEdit() const { return findByKey<ComboFieldBase>(page, kBkLoad)->input()->edit(); }
  // isVisible() also takes hidden parents into account, so it does not matter whether the field or
  // its row was hidden. The field itself must still exist.
  bool shown(const char* key) const { return findByKey<QWidget>(page, key)->isVisible(); }
};

TEST_F(BreakerSizingPage, TypingUpdatesTheTilesWhileTheFieldKeepsFocus) {
  EXPECT_EQ(tileValues(), (std::vector<QString>{"84.9", "84.9", "100", "CHECK"}));
  QLineEdit* e = loadEdit();
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, "30");
  flushEvents();
  EXPECT_TRUE(e->hasFocus());
  // The currents scale with the load: 50.9 is 0.6 of the 84.9 shown before. The rating is the step
  // above, 63 for 50.9 and 100 for 84.9.
  EXPECT_EQ(tileValues(), (std::vector<QString>{"50.9", "50.9", "63", "OK"}));
}

TEST_F(BreakerSizingPage, ChoicesShowOnlyTheFieldsTheyUse) {
  EXPECT_TRUE(shown(kBkVoltage));
  EXPECT_TRUE(shown(kBkPf));
  EXPECT_FALSE(shown(kBkEff));
  EXPECT_TRUE(shown(kBkDuty));
  auto* load = static_cast<ComboField<QString>*>(findByKey<ComboFieldBase>(page, kBkLoad));
  // A load given in amperes is already a current, so voltage and power factor have nothing left to
  // convert.
  pickOption(load->unitSelect(), "A");
  EXPECT_EQ(load->unit(), "A");
  EXPECT_FALSE(shown(kBkVoltage));
  EXPECT_FALSE(shown(kBkPf));

  pick(kBkStandard, 2);
  pick(kBkLoadType, 1);
  EXPECT_FALSE(shown(kBkDuty));
  EXPECT_TRUE(shown(kBkDevice));
  EXPECT_TRUE(shown(kBkOverload));
  EXPECT_EQ(load->label(), "Motor rating / FLC");
  auto* viz = page->runner()->resultArea()->findChild<BreakerCurveViz*>();
  ASSERT_NE(viz, nullptr);
  // In the default sketch this second label reads "load"; the motor choice puts the inrush there.
  EXPECT_EQ(viz->labels().at(1).text, "inrush 6×");
}

TEST_F(BreakerSizingPage, SketchLabels) {
  auto* viz = page->runner()->resultArea()->findChild<BreakerCurveViz*>();
  ASSERT_NE(viz, nullptr);
  const auto labels = viz->labels();
  // Dividing by the scale gives the sketch's own units, so the expected positions hold at any
  // widget size.
  const double k = viz->scale();
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[0].text, "C band");
  EXPECT_NEAR(labels[0].box.center().x() / k, (231.92 + 308.55) / 2, 0.01);
  EXPECT_EQ(labels[1].text, "load");
  EXPECT_EQ(labels[2].text, "In 100A");
  EXPECT_NEAR(labels[1].box.center().x() / k, 54, 1e-9);
  EXPECT_NEAR(labels[2].box.center().x() / k, 54, 1e-9);
  // y grows downwards, so a positive 4 means the rating label sits above the load label.
  EXPECT_NEAR((labels[1].box.top() - labels[2].box.top()) / k, 4, 1e-9);
}

TEST_F(BreakerSizingPage, Screenshots) {
  window->resize(1000, 1500);
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_breaker_sizing").isEmpty());
  pick(kBkStandard, 2);
  pick(kBkLoadType, 1);
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_breaker_sizing_nec_motor").isEmpty());
  type(kBkPf, "1.01");
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_breaker_sizing_error").isEmpty());
}

}  // namespace
}  // namespace korvane
