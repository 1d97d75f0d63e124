// The battery backup page on screen: typing refreshes the headline and tiles while the field
// keeps its focus, the chemistry writes its preset texts, the power factor dims outside VA.
#include "screens/calculators/pages/battery_backup_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "screens/calculators/calc_registry.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "support/ui/widget_testing.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Builds the battery backup page through the calculator registry, shows it in a window and works
// it by keyboard and taps. Results are read from the page's view, while the gauge, field texts and
// dimming are read from the widgets. SetUp has to deliver a page of the right type before the
// helpers can search it. The gauge painter's repaint rule is tested apart, without a window.
class BatteryBackupScreenTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    testing::WidgetTest::SetUp();
    auto built = buildCalcScreen("battery_backup");
    page = dynamic_cast<BatteryBackupScreen*>(built.get());
    ASSERT_NE(page, nullptr);
    // The type is checked before release(), so a wrong page is still freed by the unique_ptr. From
    // here the window owns the page and the member only points to it.
    window.setPage(built.release());
    window.resize(1000, 1400);
    window.show();
    flushEvents();
  }

  QLineEdit* edit(const char* key) {
    auto* field = findByKey<LabeledField>(page, key);
    return field ? field->input()->edit() : nullptr;
  }

  void retype(QLineEdit* line, const char* text) {
    line->setFocus();
    // Selecting everything first makes the typed keys replace the old text instead of adding to
    // it.
    line->selectAll();
    QTest::keyClicks(line, text);
    flushEvents();
  }

  AppWindow window;
  BatteryBackupScreen* page = nullptr;
};

TEST_F(BatteryBackupScreenTest, TypingRefreshesResultsAndKeepsFocus) {
  EXPECT_EQ(page->view().results->headline->value, "1h 14m");
  auto* load = findByKey<ComboFieldBase>(page, "load");
  ASSERT_NE(load, nullptr);
  QLineEdit* line = load->input()->edit();
  retype(line, "500");
  EXPECT_TRUE(line->hasFocus());
  EXPECT_EQ(page->view().results->tiles[5].value, "500");
  EXPECT_NE(page->findChild<RuntimeGaugeViz*>(), nullptr);

  // A zero load is invalid input: the results disappear as a whole, the gauge goes with them and
  // the field is marked, yet the user must be able to type on.
  retype(line, "0");
  EXPECT_TRUE(line->hasFocus());
  EXPECT_FALSE(page->view().results);
  EXPECT_TRUE(load->invalid());
  EXPECT_EQ(page->findChild<RuntimeGaugeViz*>(), nullptr);
}

TEST_F(BatteryBackupScreenTest, ChemistryWritesItsPresetAndKeepsOtherTexts) {
  // Typed before the chemistry is picked, to show that the preset writes k, dod and eff but leaves
  // Ah alone.
  retype(edit("Ah"), "200");
  auto* chem = findByKey<SegmentedToggle>(page, "chem");
  ASSERT_NE(chem, nullptr);
  testing::tap(chem->group()->sliderSegments().at(3));
  flushEvents();
  EXPECT_EQ(edit("k")->text(), "1.05");
  EXPECT_EQ(edit("dod")->text(), "90");
  EXPECT_EQ(edit("eff")->text(), "95");
  EXPECT_EQ(edit("Ah")->text(), "200");
  EXPECT_TRUE(findByKey<LabeledField>(page, "pf")->dimmed());
  // A tap only reports the pick; the toggle then shows the page's choice.
  EXPECT_EQ(chem->selected(), 3);
}

TEST_F(BatteryBackupScreenTest, ThePickedLoadUnitShowsInItsSelect) {
  auto* load = dynamic_cast<ComboField<QString>*>(findByKey<ComboFieldBase>(page, "load"));
  ASSERT_NE(load, nullptr);
  AppSelectBase* select = load->unitSelectBase();
  select->openMenu();
  flushEvents();
  for (auto* item : select->menu()->findChildren<QWidget*>("app_select_item")) {
    if (item->property("label").toString() == "kW") testing::tap(item);
  }
  flushEvents();
  EXPECT_EQ(load->unit(), "kW");
  EXPECT_EQ(page->view().results->tiles[5].value, "1000000");  // the 1000 typed, now kW
}

TEST(GaugePainterRepaint, NaNAlwaysCountsAsChanged) {
  const GaugePainter a(1.5, "1h 30m");
  EXPECT_FALSE(a.shouldRepaint(GaugePainter(1.5, "1h 30m")));
  EXPECT_TRUE(a.shouldRepaint(GaugePainter(1.6, "1h 30m")));
  EXPECT_TRUE(a.shouldRepaint(GaugePainter(1.5, "1h 31m")));
  const GaugePainter nan(std::nan(""), "—");
  // NaN is unequal even to itself, so two gauges with the same dash text still count as different
  // and are painted again.
  EXPECT_TRUE(nan.shouldRepaint(GaugePainter(std::nan(""), "—")));
}

TEST_F(BatteryBackupScreenTest, Screenshots) {
  EXPECT_FALSE(testing::grabToPng(&window, "calc_battery_backup_default").isEmpty());
  // One above 100, which brings up the error state for the second picture.
  retype(edit("dod"), "101");
  EXPECT_FALSE(testing::grabToPng(&window, "calc_battery_backup_error").isEmpty());
}

}  // namespace
}  // namespace korvane
