// The ground-fault loop page on screen: typing refreshes the tiles while the field keeps focus,
// a system pick rewrites the typed Ze, each side keeps its entries across a switch, and
// screenshots at the defaults and in an error state.
#include "screens/calculators/pages/ground_fault_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "calc_page_fixture.h"
#include "screens/calculators/drawings/ground_fault_loop_viz.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/fit_text.h"
#include "screens/calculators/widgets/result_headline.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Opens the ground-fault page for each test and adds a reader for the large result figure. That
// reader gives an empty string when no headline is shown, so a test that expects a value fails on
// the comparison instead of on a null pointer.
class GroundFaultPage : public testing::CalcPageTest<GroundFaultScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("ground_fault");
  }
  QString headline() const {
    auto* h = page->runner()->resultArea()->findChild<ResultHeadline*>();
    return h ? h->value()->text() : QString();
  }
};

TEST_F(GroundFaultPage, TypingUpdatesTheTilesWhileTheFieldKeepsFocus) {
  EXPECT_EQ(tileValues().at(1), "0.95");
  type(kGfZe, "0.05");
  EXPECT_TRUE(edit(kGfZe)->hasFocus());
  // The cable part of the loop is 0.948 - 0.35 = 0.598, so a Ze of 0.05 gives 0.648, shown as
  // 0.65. The fault current is then 230 V / 0.648 = 355 A.
  EXPECT_EQ(tileValues().at(1), "0.65");
  EXPECT_EQ(tileValues().at(7), "COMPLIES");
  EXPECT_EQ(headline(), "355 A");
  EXPECT_NE(page->runner()->resultArea()->findChild<GroundFaultLoopViz*>(), nullptr);
}

TEST_F(GroundFaultPage, SystemPickRewritesTypedZeAndSidesKeepTheirEntries) {
  type(kGfZe, "0.2");
  pick(kGfSystem, 1);
  // A system pick replaces even a typed Ze with that system's own value. With 21 the loop is about
  // 21.6, and 230 / 21.6 is 11 A. Going back gives 0.35, not the 0.2 typed earlier.
  EXPECT_EQ(edit(kGfZe)->text(), "21");
  EXPECT_EQ(headline(), "11 A");
  EXPECT_EQ(tileValues().at(6), "0.2");
  pick(kGfSystem, 0);
  EXPECT_EQ(edit(kGfZe)->text(), "0.35");
  EXPECT_EQ(tileValues().at(6), "0.4");

  // This entry is made before the standard changes, so that the return to the first side can prove
  // it was kept.
  type(kGfTemp, "20");
  pick(kGfStandard, 1);
  EXPECT_FALSE(findByKey<QWidget>(page, kGfIecInputs)->isVisible());
  EXPECT_FALSE(findByKey<QWidget>(page, kGfSystem)->isVisible());
  EXPECT_TRUE(findByKey<QWidget>(page, kGfNecInputs)->isVisible());
  EXPECT_EQ(headline(), "266 A");
  type(kGfBreaker, "");
  // The breaker rating is optional on this side: blank is valid and the results stay.
  EXPECT_FALSE(findByKey<LabeledField>(page, kGfBreaker)->invalid());
  EXPECT_EQ(tileValues().size(), 7u);
  pick(kGfStandard, 0);
  EXPECT_EQ(edit(kGfTemp)->text(), "20");
  // At 20 °C the conductor resistance needs no temperature correction, so it reads 0.500 instead
  // of the 0.598 behind the default result.
  EXPECT_EQ(tileValues().at(4), "0.500");
  pick(kGfStandard, 1);
  // The blank also survives the switch and isn't refilled with a default.
  EXPECT_EQ(edit(kGfBreaker)->text(), "");
  EXPECT_EQ(tileValues().size(), 7u);
}

TEST_F(GroundFaultPage, Screenshots) {
  window->resize(1000, 1500);
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_ground_fault_iec").isEmpty());
  pick(kGfStandard, 1);
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_ground_fault_nec").isEmpty());
  pick(kGfStandard, 0);
  // Unlike the breaker rating on the other side, this field is required, so blank is an error.
  type(kGfIn, "");
  EXPECT_TRUE(findByKey<LabeledField>(page, kGfIn)->invalid());
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_ground_fault_error").isEmpty());
}

TEST(GroundFaultLoopDrawing, RepaintsOnAnyChangeAndScalesWithItsWidth) {
  const GfLoopPainter base(0.948, 243, GfLoopColor::bad, "R1", "R2 (CPC)");
  // The new painter is asked about the old one. Equal values need no repaint, while a change of
  // colour or label alone is enough for one.
  EXPECT_FALSE(GfLoopPainter(0.948, 243, GfLoopColor::bad, "R1", "R2 (CPC)").shouldRepaint(base));
  EXPECT_TRUE(GfLoopPainter(0.948, 243, GfLoopColor::ok, "R1", "R2 (CPC)").shouldRepaint(base));
  EXPECT_TRUE(GfLoopPainter(0.948, 243, GfLoopColor::bad, "line", "R2 (CPC)").shouldRepaint(base));
  // NaN compares unequal to itself, so a loop without valid numbers is repainted even when nothing
  // else differs.
  const GfLoopPainter nan(NAN, NAN, GfLoopColor::bad, "R1", "R2 (CPC)");
  EXPECT_TRUE(GfLoopPainter(NAN, NAN, GfLoopColor::bad, "R1", "R2 (CPC)").shouldRepaint(nan));

  GroundFaultLoopViz viz(0.948, 243, GfLoopColor::bad, "R1", "R2 (CPC)");
  EXPECT_EQ(viz.heightForWidth(250), 90);
  // setValues() reports whether anything changed: the same values return false, and the new colour
  // alone returns true.
  EXPECT_FALSE(viz.setValues(0.948, 243, GfLoopColor::bad, "R1", "R2 (CPC)"));
  EXPECT_TRUE(viz.setValues(0.948, 243, GfLoopColor::ok, "R1", "R2 (CPC)"));
}

}  // namespace
}  // namespace korvane
