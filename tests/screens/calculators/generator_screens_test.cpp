// The generator sizing and fuel pages on screen: typing refreshes the tiles while the field
// keeps its focus, a unit pick keeps the number and shows the new unit, the fuel type writes
// its presets and relabels its fields, and the drawings repaint only on a change.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "screens/calculators/calc_page_fixture.h"
#include "screens/calculators/drawings/fuel_tank_viz.h"
#include "screens/calculators/drawings/gen_bars_viz.h"
#include "screens/calculators/pages/generator_fuel_screen.h"
#include "screens/calculators/pages/generator_sizing_screen.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/method_panel.h"
#include "ui/widgets/app_select.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Finds the line edit behind a key, whether the field is a plain labelled one or a combo with a
// unit select. Returns null when the key names neither, and retype() and clear() need a non-null
// edit.
QLineEdit* editOf(QWidget* page, const char* key) {
  if (auto* field = findByKey<LabeledField>(page, key)) return field->input()->edit();
  if (auto* combo = findByKey<ComboFieldBase>(page, key)) return combo->input()->edit();
  return nullptr;
}

// Selecting everything first makes the typed characters replace the old text instead of joining
// it. An empty text sends no keys and so leaves the old value in place; clear() covers that case.
void retype(QLineEdit* line, const char* text) {
  line->setFocus();
  line->selectAll();
  QTest::keyClicks(line, text);
  flushEvents();
}

// Chooses by the item's label property, not by position, so a test doesn't depend on the menu's
// order. The flush after opening lets the menu settle before its items are looked up. A label that
// matches no item taps nothing, and it is then the caller's own expectation that fails.
void pickItem(AppSelectBase* box, const QString& label) {
  box->openMenu();
  flushEvents();
  for (auto* item : box->menu()->findChildren<QWidget*>("app_select_item")) {
    if (item->property("label").toString() == label) testing::tap(item);
  }
  flushEvents();
}

class GeneratorSizingScreenTest : public testing::CalcPageTest<GeneratorSizingScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("generator_sizing");
  }
};

TEST_F(GeneratorSizingScreenTest, TypingRefreshesTilesAndKeepsFocus) {
  // The 80 kW load at power factor 0.8 is 100 kVA, and the 20 percent margin makes it 120. The
  // motor start asks for more, 238, so that governs and the next standard size is 250 kVA, or 250
  // × 0.8 = 200 kW.
  EXPECT_EQ(tileValues(),
            (std::vector<QString>{"100", "120", "238", "100", "238", "250", "ESP", "200"}));
  EXPECT_NE(page->findChild<GenBarsViz*>(), nullptr);
  QLineEdit* run = editOf(page, "run");
  ASSERT_NE(run, nullptr);
  retype(run, "160");
  EXPECT_TRUE(run->hasFocus());
  // 160 kW / 0.8 = 200 kVA.
  EXPECT_EQ(tileValues().front(), "200");

  QLineEdit* pf = editOf(page, "pf");
  // A power factor can't exceed 1, so this entry takes away the whole result, tiles and drawing
  // included, while the field itself stays in place and keeps focus to be corrected.
  retype(pf, "1.2");
  EXPECT_TRUE(pf->hasFocus());
  EXPECT_FALSE(page->view().results);
  EXPECT_TRUE(findByKey<LabeledField>(page, "pf")->invalid());
  EXPECT_EQ(page->findChild<GenBarsViz*>(), nullptr);
  EXPECT_TRUE(tileValues().empty());
}

TEST_F(GeneratorSizingScreenTest, ChoicesRebuildAndUnitsKeepTheNumber) {
  auto* load = findByKey<ComboFieldBase>(page, "run");
  pickItem(load->unitSelectBase(), "kVA");
  EXPECT_EQ(load->text(), "80");
  EXPECT_EQ(load->unitSelectBase()->shownText(), "kVA");
  // The same 80 is now read as kVA, so the power factor no longer divides it and the tile drops
  // from 100 to 80.
  EXPECT_EQ(tileValues().front(), "80");

  auto* start = findByKey<LabeledSelectBase>(page, "start_method");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->width(), 320);
  pickItem(start->selectBase(), "No motor start");
  EXPECT_EQ(start->selectBase()->shownText(), "No motor start");
  // Without a motor start only the running load counts: 80 × 1.2 = 96, and the next standard size
  // is 100.
  EXPECT_EQ(page->view().results->headline->value, "100 kVA");  // 96 kVA with margin

  pick("rating", 2);
  EXPECT_EQ(tileValues()[6], "COP");
  EXPECT_EQ(findByKey<SegmentedToggle>(page, "rating")->selected(), 2);
}

void openMethod(CalcPageRunner* runner) {
  testing::tap(runner->methodPanel()->header());
  flushEvents();
}

// Empties a field through the keyboard: Backspace removes the whole selection at once. This is
// needed because typing an empty string sends no key event.
void clear(QLineEdit* line) {
  line->setFocus();
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Backspace);
  flushEvents();
}

TEST_F(GeneratorSizingScreenTest, Screenshots) {
  window->resize(1000, 1500);
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_generator_sizing_default").isEmpty());
  retype(editOf(page, "mot"), "30");
  pickItem(findByKey<ComboFieldBase>(page, "mot")->unitSelectBase(), "kVA");
  openMethod(page->runner());
  window->resize(1000, 1900);
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_generator_sizing_method").isEmpty());
  // The margin is a required entry, so a blank one is marked as an error and not read as zero.
  clear(editOf(page, "margin"));
  EXPECT_TRUE(findByKey<LabeledField>(page, "margin")->invalid());
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_generator_sizing_error").isEmpty());
}

class GeneratorFuelScreenTest : public testing::CalcPageTest<GeneratorFuelScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("generator_fuel");
  }
};

TEST_F(GeneratorFuelScreenTest, TypingRefreshesTilesAndKeepsFocus) {
  // The figures follow from each other: 75 percent of a 100 kW set is 75 kW, the hourly use is
  // 20.25, shown as 20.3, and 24 hours of it make 486. The hourly cost of about 26.32 gives 632 a
  // day, and divided by 75 kW it gives 0.351 per kWh.
  EXPECT_EQ(tileValues(),
            (std::vector<QString>{"20.3", "75", "24.7", "486", "26.32", "632", "0.351", "650"}));
  QLineEdit* load = editOf(page, "load");
  retype(load, "50");
  EXPECT_TRUE(load->hasFocus());
  EXPECT_EQ(tileValues()[1], "50");

  retype(load, "110.5");
  EXPECT_TRUE(load->hasFocus());
  EXPECT_FALSE(page->view().results);
  EXPECT_TRUE(findByKey<LabeledField>(page, "load")->invalid());
  EXPECT_EQ(page->findChild<FuelTankViz*>(), nullptr);
}

TEST_F(GeneratorFuelScreenTest, FuelTypeWritesPresetsAndRelabels) {
  // The tank is typed before the fuel changes to show that the presets overwrite the fuel rate and
  // the price but leave this number alone. With gas the same 20 is read as a supply cap, which the
  // 75 kW × 0.3 = 22.5 demand then exceeds.
  retype(editOf(page, "tank"), "20");
  pick("fuel", 1);
  EXPECT_EQ(findByKey<SegmentedToggle>(page, "fuel")->selected(), 1);
  EXPECT_EQ(editOf(page, "sfc")->text(), "0.3");
  EXPECT_EQ(editOf(page, "price")->text(), "0.45");
  EXPECT_EQ(editOf(page, "tank")->text(), "20");
  EXPECT_EQ(findByKey<LabeledField>(page, "sfc")->label(), QString::fromUtf8("Fuel rate (m³/kWh)"));
  EXPECT_EQ(findByKey<LabeledField>(page, "tank")->label(),
            QString::fromUtf8("Supply cap (m³/h, 0=∞)"));
  EXPECT_EQ(findByKey<LabeledField>(page, "price")->label(), QString::fromUtf8("Fuel price (/m³)"));
  // 22.5 m³/h through a 20 m³/h supply: a caveat above the results.
  EXPECT_EQ(page->view().results->caveat,
            "Gas demand 22.5 m³/h exceeds the supply cap of 20.0 m³/h.");
}

// The power factor matters only when the rating is in kVA, so with kW it is dimmed. Once it
// applies, 100 kVA × 0.8 × 75 percent load gives the 60 kW tile, and a zero factor is refused.
TEST_F(GeneratorFuelScreenTest, PowerFactorDimsOutsideKva) {
  auto* pf = findByKey<LabeledField>(page, "pf");
  EXPECT_TRUE(pf->dimmed());
  pickItem(findByKey<ComboFieldBase>(page, "rate")->unitSelectBase(), "kVA");
  EXPECT_FALSE(pf->dimmed());
  EXPECT_EQ(tileValues()[1], "60");
  retype(pf->input()->edit(), "0");
  EXPECT_TRUE(pf->invalid());
  EXPECT_FALSE(page->view().results);
}

TEST_F(GeneratorFuelScreenTest, Screenshots) {
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_generator_fuel_default").isEmpty());
  pick("fuel", 1);
  retype(editOf(page, "tank"), "20");
  openMethod(page->runner());
  window->resize(1000, 1600);
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_generator_fuel_gas").isEmpty());
  retype(editOf(page, "rate"), "0");
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_generator_fuel_error").isEmpty());
}

TEST(GeneratorDrawings, RepaintOnlyOnChangeAndNaNAlways) {
  const GenBarsPainter bars({100, 120, 512.5, 625});
  EXPECT_FALSE(bars.shouldRepaint(GenBarsPainter({100, 120, 512.5, 625})));
  EXPECT_TRUE(bars.shouldRepaint(GenBarsPainter({100, 120, 512.5, 0})));
  // NaN never equals itself, so two painters with the same NaN input still count as different and
  // the drawing repaints.
  const GenBarsPainter nan({std::nan(""), 0, 0, 0});
  EXPECT_TRUE(nan.shouldRepaint(GenBarsPainter({std::nan(""), 0, 0, 0})));
  // The scale leaves a tenth of headroom above the largest value: 625 × 1.1 = 687.5. Bars start at
  // 90 and have 320 to fill, so the largest one ends at 90 + 320 / 1.1, about 380.9. With all
  // values zero the scale falls back to 1, which keeps the division valid.
  EXPECT_DOUBLE_EQ(bars.scaleMax(), 687.5);
  EXPECT_DOUBLE_EQ(bars.barEnd(3), 90 + 320 / 1.1);
  EXPECT_DOUBLE_EQ(GenBarsPainter({0, 0, 0, 0}).scaleMax(), 1);

  // Without a standard size the genset bar has no length and reads 0, set just after the start.
  GenBarsViz viz({2500, 3000, 2600, 0});
  viz.resize(460, 150);
  const std::vector<DrawingLabel> labels = viz.labels();
  // Each of the four bars has a name label followed by its value label, so index 3 is the second
  // bar's value and index 7 the last one's. A zero bar ends at 90, and its value sits 6 further
  // on, at 96.
  ASSERT_EQ(labels.size(), 8u);
  EXPECT_EQ(labels[6].text, "Genset");
  EXPECT_EQ(labels[7].text, "0");
  EXPECT_DOUBLE_EQ(labels[7].box.left(), 96);
  EXPECT_EQ(labels[3].text, "3000");

  const TankPainter tank(0.5, "12h 0m");
  EXPECT_FALSE(tank.shouldRepaint(TankPainter(0.5, "12h 0m")));
  EXPECT_TRUE(tank.shouldRepaint(TankPainter(0.5, "mains supply")));
  EXPECT_TRUE(TankPainter(std::nan(""), "").shouldRepaint(TankPainter(std::nan(""), "")));
  // The fuel height is the fraction of a 110 high tank, with the fraction held between 0 and 1:
  // 0.5 gives 55, 3 stops at 110 and -1 at 0.
  EXPECT_DOUBLE_EQ(tank.fuelHeight(), 55);
  EXPECT_DOUBLE_EQ(TankPainter(3, "").fuelHeight(), 110);
  EXPECT_DOUBLE_EQ(TankPainter(-1, "").fuelHeight(), 0);
}

}  // namespace
}  // namespace korvane
