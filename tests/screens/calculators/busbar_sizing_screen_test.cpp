// The busbar sizing page on screen: typing refreshes the tiles while the field keeps focus, a
// material or installation choice writes its preset over the typed density, and screenshots.
#include "screens/calculators/pages/busbar_sizing_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "calc_page_fixture.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/result_grid.h"
#include "screens/calculators/widgets/result_headline.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Works the busbar sizing page by typing and picking, then compares its result tiles and the
// density field. The density text is shared ground: the user may type it, and a material or
// installation pick writes over it, after which the tiles follow the new value.
class BusbarSizingPage : public testing::CalcPageTest<BusbarSizingScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("busbar_sizing");
  }
  QString tile(int i) const {
    // A missing tile comes back as an empty string, so a page without results fails the comparison
    // instead of reading past the end.
    const auto values = tileValues();
    return i < int(values.size()) ? values[i] : QString();
  }
};

TEST_F(BusbarSizingPage, TypingUpdatesTheTilesWhileTheFieldKeepsFocus) {
  EXPECT_EQ(tile(0), "769");
  EXPECT_EQ(tile(1), "80×10");
  QLineEdit* edit = findByKey<LabeledField>(page, "current")->input()->edit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "5000");
  flushEvents();
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(tile(1), "200×10");
  // The chosen bar has a section of 200 × 10 = 2000, and 5000 / 2000 gives 2.50.
  EXPECT_EQ(tile(5), "2.50");
}

TEST_F(BusbarSizingPage, MaterialAndInstallationWriteTheirPresetOverTheTypedDensity) {
  auto* density = findByKey<LabeledField>(page, "current_density");
  QLineEdit* edit = density->input()->edit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "3.7");
  flushEvents();
  EXPECT_EQ(density->text(), "3.7");

  pick("material", 1);
  EXPECT_EQ(density->text(), "0.9");
  // The preset depends on both choices, so this pick must keep the aluminium chosen before it, and
  // the next one must keep the open air.
  pick("installation", 2);
  EXPECT_EQ(density->text(), "1.3");  // aluminium in open air
  pick("material", 0);
  EXPECT_EQ(density->text(), "2.0");  // copper in open air
  // At 2.0 the section of 500 corresponds to a current of 1000, which shows that the written
  // preset reaches the results too.
  EXPECT_EQ(tile(0), "500");
}

TEST_F(BusbarSizingPage, Screenshots) {
  for (double scale : {1.0, 1.25}) {
    UiScale::setFactor(window.get(), scale);
    window->resize(1000, 1300);
    flushEvents();
    // The factor becomes a percentage in the name, so 1.25 is saved with the ending 125.
    EXPECT_FALSE(testing::grabToPng(window.get(), QString("calc_busbar_sizing_%1").arg(scale * 100))
                     .isEmpty());
  }
}

}  // namespace
}  // namespace korvane
