// The short-circuit page on screen: typing refreshes the tiles while the field keeps focus, the
// Z0/Z1 field appears only for a line-to-ground fault, and screenshots at the defaults and in an
// error state.
#include "screens/calculators/pages/short_circuit_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "calc_page_fixture.h"
#include "screens/calculators/drawings/short_circuit_viz.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/field_grid.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Checks the short-circuit page through its widgets and its drawing on its own. Page tests start
// from the defaults set up by the fixture, change a field or the fault type, and read tiles,
// visibility and error marks. The drawing test needs no page: it builds the widget with a fixed
// current and compares its text boxes at two sizes.
class ShortCircuitPage : public testing::CalcPageTest<ShortCircuitScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("short_circuit");
  }
};

TEST_F(ShortCircuitPage, TypingUpdatesTheTilesWhileTheFieldKeepsFocus) {
  EXPECT_EQ(tileValues(), (std::vector<QString>{"25.3", "56.4", "21.9", "9.6"}));
  type(kScGrid, "500");
  EXPECT_TRUE(findByKey<LabeledField>(page, kScGrid)->input()->edit()->hasFocus());
  EXPECT_EQ(tileValues().at(0), "24.4");
  // The drawing is looked up after typing, so the label read below belongs to the new result.
  auto* viz = page->runner()->resultArea()->findChild<ShortCircuitViz*>();
  ASSERT_NE(viz, nullptr);
  EXPECT_EQ(viz->labels().at(0).text, "24.4 kA");
}

TEST_F(ShortCircuitPage, RatioFieldOnlyForLineToGround) {
  auto* ratio = findByKey<LabeledField>(page, kScZ0Ratio);
  EXPECT_FALSE(ratio->isVisible());
  pick(kScFault, 2);
  EXPECT_TRUE(ratio->isVisible());
  // The field must be showing when it is emptied: this proves that an empty ratio blocks the
  // results, before hiding it lifts the error.
  type(kScZ0Ratio, "");
  EXPECT_TRUE(ratio->invalid());
  EXPECT_TRUE(tileValues().empty());
  pick(kScFault, 0);  // hidden, the empty ratio reads 1
  EXPECT_FALSE(ratio->isVisible());
  EXPECT_FALSE(ratio->invalid());
  EXPECT_EQ(tileValues().at(0), "25.3");
}

TEST_F(ShortCircuitPage, Screenshots) {
  window->resize(1000, 1400);
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_short_circuit").isEmpty());
  type(kScGrid, "");
  EXPECT_TRUE(findByKey<LabeledField>(page, kScGrid)->invalid());
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_short_circuit_error").isEmpty());
  window->resize(460, 1400);  // narrower than the drawing
  pick(kScFault, 2);
  type(kScGrid, "0");
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_short_circuit_narrow").isEmpty());
}

TEST(ShortCircuitDrawing, TextLayersShrinkWithTheFrame) {
  ShortCircuitViz viz(25.26, "Ik″ 3-phase");
  for (int width : {520, 260}) {
    // The size is set before the labels are read, since their boxes follow the widget's present
    // width. At 260 the scale is 0.5, so the first box has left 197.5, top 19 and width 60, and
    // the second has top 47.
    viz.resize(width, viz.heightForWidth(width));
    const double s = width / 520.0;
    const auto labels = viz.labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "25.3 kA");
    EXPECT_DOUBLE_EQ(labels[0].box.left(), 395 * s);
    EXPECT_DOUBLE_EQ(labels[0].box.top(), 38 * s);
    EXPECT_DOUBLE_EQ(labels[0].box.width(), 120 * s);
    EXPECT_DOUBLE_EQ(labels[1].box.top(), 94 * s);
  }
  EXPECT_EQ(viz.heightForWidth(260), 85);
}

}  // namespace
}  // namespace korvane
