// The earthing conductor page on screen: typing refreshes the tiles while the field keeps
// focus, each method keeps its own inputs, and screenshots of both methods.
#include "screens/calculators/pages/earthing_conductor_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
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

class EarthingConductorPage : public testing::CalcPageTest<EarthingConductorScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("earthing_conductor");
  }
  // Replaces the field's text with real key presses, so the page reacts to each character in turn.
  // The key must name an existing widget with a CalcInput inside. The closing focus check fails if
  // a refresh rebuilds the field or takes its focus while typing.
  void type(const char* key, const QString& text) {
    QLineEdit* edit = findByKey<QWidget>(page, key)->findChild<CalcInput*>()->edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    flushEvents();
    EXPECT_TRUE(edit->hasFocus());
  }
};

TEST_F(EarthingConductorPage, TypingUpdatesTheTilesAndEachMethodKeepsItsInputs) {
  // The adiabatic size is current times the root of time, over k: 10000 × √0.20 / 143 = 31.27,
  // shown as 31.3 and raised to the standard size 35. The 20.0 is I²t in millions: 10000² × 0.20.
  EXPECT_EQ(tileValues(),
            (std::vector<QString>{"31.3", "35", "143", "20.0", "10.0 kA / 0.20s", "2.5–4"}));
  type("phase_csa", "95");
  // Half of 95 is 47.5, and the next standard size up is 50.
  EXPECT_EQ(tileValues().back(), "50");
  type("phase_csa", "abc");
  // The phase size is optional: text that isn't a number raises no error mark, and the last tile
  // returns to its starting range.
  EXPECT_FALSE(findByKey<LabeledField>(page, "phase_csa")->invalid());
  EXPECT_EQ(tileValues().back(), "2.5–4");

  pick("method", 1);
  EXPECT_FALSE(findByKey<QWidget>(page, "iec_inputs")->isVisible());
  EXPECT_TRUE(findByKey<QWidget>(page, "nec_inputs")->isVisible());
  EXPECT_EQ(tileValues(), (std::vector<QString>{"13.3", "100", "Cu"}));
  type("ocpd_rating", "2500");
  EXPECT_EQ(tileValues()[0], "207.0");

  pick("method", 0);
  EXPECT_EQ(findByKey<LabeledField>(page, "phase_csa")->text(), "abc");
  EXPECT_EQ(tileValues()[0], "31.3");
  pick("method", 1);
  EXPECT_EQ(findByKey<LabeledField>(page, "ocpd_rating")->text(), "2500");
}

TEST_F(EarthingConductorPage, ResultsBuiltAfterAScaleChangeTakeTheScale) {
  UiScale::setFactor(window.get(), 1.25);
  flushEvents();
  // Looks the tile up on each call, because the method pick may replace the one measured first.
  const auto labelPx = [this] {
    auto* tile = page->runner()->resultArea()->findChild<ResultTile*>();
    return tile->findChild<QLabel*>()->font().pixelSize();
  };
  const int scaled = labelPx();
  pick("method", 1);
  EXPECT_EQ(labelPx(), scaled);
}

TEST_F(EarthingConductorPage, Screenshots) {
  for (double scale : {1.0, 1.25}) {
    for (int m : {0, 1}) {
      // In the 1.25 pass the first method is picked at the old factor and then rescaled, while the
      // second is picked with 1.25 already set.
      pick("method", m);
      UiScale::setFactor(window.get(), scale);
      window->resize(1000, 1300);
      flushEvents();
      EXPECT_FALSE(testing::grabToPng(
                       window.get(),
                       QString("calc_earthing_%1_%2").arg(m == 0 ? "iec" : "nec").arg(scale * 100))
                       .isEmpty());
    }
  }
}

}  // namespace
}  // namespace korvane
