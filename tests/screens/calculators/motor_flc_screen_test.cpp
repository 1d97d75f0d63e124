// The motor full-load current page on screen: typing refreshes the tiles while the field keeps
// focus, the unit toggle relabels the power field, and screenshots at two UI scales.
#include "screens/calculators/pages/motor_flc_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "calc_page_fixture.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/result_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Opens the motor page for each test; the tests then act on its fields through the widgets
// themselves and read the outcome from the result tiles.
class MotorFlcPage : public testing::CalcPageTest<MotorFlcScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("motor_flc");
  }
};

TEST_F(MotorFlcPage, TypingUpdatesTheTilesWhileTheFieldKeepsFocus) {
  // The first tile is the calculated current and the second the table value. The other two build
  // on the table value: 27 × 1.25 = 33.75 and 27 × 2.5 = 67.50.
  EXPECT_EQ(tileValues(), (std::vector<QString>{"28.30", "27.00", "33.75", "67.50"}));
  QLineEdit* edit = findByKey<LabeledField>(page, "voltage")->input()->edit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "230");
  flushEvents();
  EXPECT_TRUE(edit->hasFocus());
  // 20.1 HP at 230 V: the 54 A cell.
  EXPECT_EQ(tileValues(), (std::vector<QString>{"49.22", "54.00", "67.50", "135.0"}));

  // Nothing is selected after typing, so each Backspace removes one digit of 230 and the third
  // leaves the field empty. The voltage is required: blank marks the field and clears the tiles,
  // but must not cost it the focus.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  flushEvents();
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_TRUE(findByKey<LabeledField>(page, "voltage")->invalid());
  EXPECT_TRUE(tileValues().empty());
}

TEST_F(MotorFlcPage, UnitToggleRelabelsThePowerFieldAndKeepsItsNumber) {
  auto* unit = findByKey<SegmentedToggle>(page, "power_unit");
  ASSERT_NE(unit, nullptr);
  auto* power = findByKey<LabeledField>(page, "rated_power");
  EXPECT_EQ(power->label(), "Rated power (kW)");
  const auto segments = unit->group()->sliderSegments();
  ASSERT_EQ(segments.size(), 2u);
  testing::tap(segments[1]);
  flushEvents();
  EXPECT_EQ(unit->selected(), 1);
  EXPECT_EQ(power->label(), "Rated power (HP)");
  // The 15 is not converted to 20.1 HP. It now means 15 HP, a smaller motor than 15 kW, so the
  // calculated current drops from 28.30 to 21.10.
  EXPECT_EQ(power->text(), "15");
  EXPECT_EQ(tileValues()[0], "21.10");  // 11.19 kW
}

TEST_F(MotorFlcPage, Screenshots) {
  for (double scale : {1.0, 1.25}) {
    // The same window is rescaled between passes, and the factor becomes part of the file name as
    // 100 or 125.
    UiScale::setFactor(window.get(), scale);
    window->resize(1000, 1100);
    flushEvents();
    EXPECT_FALSE(
        testing::grabToPng(window.get(), QString("calc_motor_flc_%1").arg(scale * 100)).isEmpty());
  }
}

}  // namespace
}  // namespace korvane
