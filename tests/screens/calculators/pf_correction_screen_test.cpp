// The power-factor correction page on screen: typing refreshes the tiles while the field keeps
// its focus, a mode pick rewrites and relabels the first two fields, single phase hides the
// connection choice and keeps its index.
#include "screens/calculators/pages/pf_correction_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "calc_page_fixture.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

class PfCorrectionScreenTest : public testing::CalcPageTest<PfCorrectionScreen> {
 protected:
  void SetUp() override {
    CalcPageTest::SetUp();
    open("pf_correction");
  }
  AppSelectBase* modeSelect() { return findByKey<LabeledSelectBase>(page, "mode")->selectBase(); }
  PfTriangleViz* drawing() { return page->findChild<PfTriangleViz*>("pf_triangle_viz"); }
};

TEST_F(PfCorrectionScreenTest, TypingRefreshesTilesAndKeepsFocus) {
  EXPECT_EQ(tileValues().at(0), "69.2");
  ASSERT_NE(drawing(), nullptr);
  QLineEdit* target = edit(kPfTarget);
  type(kPfTarget, "0.9");
  EXPECT_TRUE(target->hasFocus());
  EXPECT_EQ(tileValues().at(0), "53.6");

  type(kPfTarget, "0.7");  // no correction needed: the warning replaces the drawing and tiles
  EXPECT_TRUE(target->hasFocus());
  EXPECT_TRUE(tileValues().empty());
  EXPECT_EQ(drawing(), nullptr);
  EXPECT_FALSE(field(kPfTarget)->invalid());
}

TEST_F(PfCorrectionScreenTest, ModePickRewritesAndRelabelsTheFirstTwoFields) {
  type(kPfA, "120");
  pickOption(modeSelect(), "Voltage, active power & impedance");
  EXPECT_EQ(edit(kPfA)->text(), "60");
  EXPECT_EQ(edit(kPfB)->text(), "2");
  EXPECT_EQ(field(kPfA)->label(), "Active power (kW)");
  EXPECT_EQ(field(kPfB)->label(), "Load impedance |Z| (Ω)");
  EXPECT_EQ(modeSelect()->shownText(), "Voltage, active power & impedance");
  EXPECT_EQ(page->view().results->tiles[2].value, "0.750");

  // A pick of the present mode writes its defaults again.
  type(kPfB, "3");
  pickOption(modeSelect(), "Voltage, active power & impedance");
  EXPECT_EQ(edit(kPfB)->text(), "2");
}

TEST_F(PfCorrectionScreenTest, SinglePhaseHidesTheConnectionAndKeepsItsIndex) {
  auto* connection = findByKey<QWidget>(page, kPfConnection);
  ASSERT_NE(connection, nullptr);
  auto* star = connection->findChild<SegmentedToggle*>();
  testing::tap(star->group()->sliderSegments().at(1));
  flushEvents();
  EXPECT_EQ(page->view().results->tiles[1].note, "star");
  pick("system", 0);
  EXPECT_FALSE(connection->isVisible());
  EXPECT_EQ(page->view().results->tiles[1].note, "1-ph");
  pick("system", 1);
  EXPECT_TRUE(connection->isVisible());
  EXPECT_EQ(star->selected(), 1);
  EXPECT_EQ(page->view().results->tiles[1].note, "star");
}

TEST_F(PfCorrectionScreenTest, Screenshots) {
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_pf_correction_default").isEmpty());
  type(kPfB, "1.2");
  EXPECT_TRUE(field(kPfB)->invalid());
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_pf_correction_error").isEmpty());
}

}  // namespace
}  // namespace korvane
