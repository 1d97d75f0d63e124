// The power-factor correction page on screen: typing refreshes the tiles while the field keeps
// its focus, a mode pick rewrites and relabels the first two fields, single phase hides the
// connection choice and keeps its index.
#include "screens/calculators/pages/pf_correction_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "calc_page_fixture.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "ui/kit/ui_scale.h"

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

// In the smallest window at 125 % (beside the open sidebar): a click on a field about 200
// pixels below the top of the view scrolls nothing; Tab to a field out of view scrolls just
// far enough to show it whole.
TEST_F(PfCorrectionScreenTest, AClickScrollsNothingAndTabScrollsOnlyAsFarAsNeeded) {
  UiScale::setFactor(window.get(), 1.25);
  window->resize(956 - 320, 748);
  flushEvents();
  auto* scroll = page->findChild<QScrollArea*>("calc_scroll");
  ASSERT_NE(scroll, nullptr);
  QScrollBar* bar = scroll->verticalScrollBar();
  const auto boxInView = [&](const char* key) {
    QWidget* box = edit(key)->parentWidget();
    return QRect(box->mapTo(scroll->viewport(), QPoint(0, 0)), box->size());
  };

  bar->setValue(bar->value() + boxInView(kPfTarget).top() - 200);
  flushEvents();
  ASSERT_EQ(boxInView(kPfTarget).top(), 200);
  const int before = bar->value();
  testing::tap(edit(kPfTarget));
  flushEvents();
  EXPECT_TRUE(edit(kPfTarget)->hasFocus());
  EXPECT_EQ(bar->value(), before);

  // The target's row at the top of the view, the existing factor's row above it: Shift+Tab
  // back to that field brings it to the top edge, no further.
  bar->setValue(bar->value() + boxInView(kPfTarget).top());
  flushEvents();
  ASSERT_EQ(boxInView(kPfTarget).top(), 0);
  ASSERT_LT(boxInView(kPfB).bottom(), 0);
  edit(kPfTarget)->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Tab, Qt::ShiftModifier);
  flushEvents();
  ASSERT_TRUE(edit(kPfB)->hasFocus());
  EXPECT_EQ(boxInView(kPfB).top(), 0);
  UiScale::setFactor(window.get(), 1);
}

TEST_F(PfCorrectionScreenTest, Screenshots) {
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_pf_correction_default").isEmpty());
  type(kPfB, "1.2");
  EXPECT_TRUE(field(kPfB)->invalid());
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_pf_correction_error").isEmpty());
}

}  // namespace
}  // namespace korvane
