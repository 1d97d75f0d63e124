// The voltage drop page on screen: typing refreshes the tiles while the field keeps its focus,
// the cross-section field's selects, the AC-only inputs, the profile's repaint rule, and shots.
#include "screens/calculators/pages/voltage_drop_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "calc_page_fixture.h"
#include "screens/calculators/drawings/voltage_run_viz.h"
#include "screens/calculators/pages/csa_field.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/chip_row.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "support/ui/widget_testing.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Exercises the voltage drop page from its default run: tests type numbers or pick from selects
// and toggles, then compare tiles, chips, drawing labels and the page's state. Picks build on each
// other within a test, so the order of steps matters, above all where a unit or standard is
// switched and then switched back. The painter test works without the page.
class VoltageDropScreenTest : public testing::CalcPageTest<VoltageDropScreen> {
 protected:
  void SetUp() override {
    testing::CalcPageTest<VoltageDropScreen>::SetUp();
    open("voltage_drop");
  }
};

TEST_F(VoltageDropScreenTest, TypingRefreshesTilesAndKeepsFocus) {
  // The tiles agree with each other on a 400 V supply: 3.91 V is 0.98 % of it and leaves 396.1 V.
  EXPECT_EQ(tileValues(), (std::vector<QString>{"3.91", "0.98", "396.1", "177.7"}));
  ASSERT_EQ(page->findChild<ChipRow*>()->chips().size(), 4u);
  type("L", "200");
  EXPECT_TRUE(edit("L")->hasFocus());
  // The drop grows in proportion to the length, and 19.55 is five times the default 3.91.
  EXPECT_EQ(tileValues().front(), "19.55");

  type("T", "");
  EXPECT_TRUE(edit("T")->hasFocus());
  // An empty temperature clears everything derived from it: tiles, drawing and chips. The field
  // itself must survive that refresh, or the user would lose the cursor.
  EXPECT_TRUE(tileValues().empty());
  EXPECT_EQ(page->findChild<VoltageRunViz*>(), nullptr);
  EXPECT_TRUE(page->findChild<ChipRow*>()->chips().empty());
}

TEST_F(VoltageDropScreenTest, CrossSectionFieldOffersBothListsAndKeepsTheChoices) {
  auto* csa = findByKey<CsaField>(page, "csa");
  ASSERT_NE(csa, nullptr);
  EXPECT_EQ(csa->label(), "Cross-section");
  QStringList sizes = csa->sizeSelect()->labels();
  ASSERT_EQ(sizes.size(), 18);
  EXPECT_EQ(sizes.front(), QString::fromUtf8("1.5 mm²"));
  // Whole sizes keep one decimal, so pickOption needs the exact text, such as "25.0 mm²".
  EXPECT_EQ(sizes[2], QString::fromUtf8("4.0 mm²"));
  EXPECT_EQ(sizes.back(), QString::fromUtf8("500.0 mm²"));
  EXPECT_EQ(csa->awgSelect()->labels().size(), 16);
  EXPECT_EQ(csa->awgSelect()->labels().back(), "500 kcmil");
  EXPECT_EQ(csa->unitSelect()->width(), CsaField::kUnitWidth);
  EXPECT_EQ(csa->unitSelect()->height(), 40);
  // The size select fills what the unit select and an 8 pixel gap leave over, so the two end flush
  // with the field.
  EXPECT_EQ(csa->sizeSelect()->width() + 8 + CsaField::kUnitWidth, csa->width());

  pickOption(csa->sizeSelect(), QString::fromUtf8("25.0 mm²"));
  EXPECT_EQ(csa->sizeSelect()->shownText(), QString::fromUtf8("25.0 mm²"));
  EXPECT_DOUBLE_EQ(page->state().csaMm2, 25);

  pickOption(csa->unitSelect(), "AWG");
  EXPECT_TRUE(csa->awgSelect()->isVisible());
  EXPECT_FALSE(csa->sizeSelect()->isVisible());
  // The AWG list has its own choice and does not convert the 25 mm² picked before.
  EXPECT_EQ(csa->awgSelect()->shownText(), "14");
  pickOption(csa->awgSelect(), "4/0");
  EXPECT_EQ(csa->awgSelect()->shownText(), "4/0");
  // The calculation goes on in mm²: 4/0 AWG appears in the chip as 107.20.
  EXPECT_EQ(page->view().chips[2].at(1).text, "107.20");

  pickOption(csa->unitSelect(), QString::fromUtf8("mm²"));
  EXPECT_TRUE(csa->sizeSelect()->isVisible());
  // The metric choice was kept while AWG was showing, so switching back restores 25 in both the
  // select and the chip.
  EXPECT_EQ(csa->sizeSelect()->shownText(), QString::fromUtf8("25.0 mm²"));
  EXPECT_EQ(page->view().chips[2].at(1).text, "25.00");
}

TEST_F(VoltageDropScreenTest, DcHidesAcInputsAndSelectsShowTheirPicks) {
  pick("system", 0);
  EXPECT_FALSE(findByKey<QWidget>(page, "PF")->isVisible());
  EXPECT_FALSE(findByKey<QWidget>(page, "freq")->isVisible());
  EXPECT_EQ(page->view().results->method.size(), 7u);
  pick("system", 2);
  EXPECT_TRUE(findByKey<QWidget>(page, "freq")->isVisible());

  auto* parallel = dynamic_cast<LabeledSelect<int>*>(findByKey<QWidget>(page, "parallel"));
  ASSERT_NE(parallel, nullptr);
  pickOption(parallel->select(), "3");
  EXPECT_EQ(parallel->select()->shownText(), "3");
  EXPECT_EQ(page->state().parallel, 3);

  auto* load = dynamic_cast<ComboField<QString>*>(findByKey<QWidget>(page, "I"));
  pickOption(load->unitSelect(), "kW");
  EXPECT_EQ(load->unit(), "kW");
  EXPECT_EQ(load->label(), QString::fromUtf8("Load — power (kW)"));
  EXPECT_EQ(edit("I")->text(), "40");  // the number is kept and reinterpreted

  pick("standard", 2);
  pick("tier", 0);
  auto* tier = findByKey<SegmentedToggle>(page, "tier");
  EXPECT_EQ(tier->labels().front(), "Branch (3%)");
  // The badge takes its limit from the chosen tier, here 3 %.
  EXPECT_EQ(page->view().results->tiles[1].badge, "PASS ≤ 3%");
  pick("standard", 0);
  // The same position means another thing under each standard, so the label must be read again
  // after the switch.
  EXPECT_EQ(tier->labels().front(), "Lighting (3%)");
  EXPECT_EQ(tier->selected(), 0);  // the tier position stays
}

TEST(RunPainterTest, RepaintsOnlyOnAChange) {
  const RunPainter base(400, 396, 1, 5, true);
  EXPECT_FALSE(base.shouldRepaint(RunPainter(400, 396, 1, 5, true)));
  // The five checks each change one argument, so each value is shown to trigger a repaint by
  // itself.
  EXPECT_TRUE(base.shouldRepaint(RunPainter(401, 396, 1, 5, true)));
  EXPECT_TRUE(base.shouldRepaint(RunPainter(400, 395, 1, 5, true)));
  EXPECT_TRUE(base.shouldRepaint(RunPainter(400, 396, 2, 5, true)));
  EXPECT_TRUE(base.shouldRepaint(RunPainter(400, 396, 1, 3, true)));
  EXPECT_TRUE(base.shouldRepaint(RunPainter(400, 396, 1, 5, false)));
}

TEST_F(VoltageDropScreenTest, Screenshots) {
  auto* viz = page->findChild<VoltageRunViz*>();
  ASSERT_NE(viz, nullptr);
  QStringList labels;
  for (const DrawingLabel& l : viz->labels()) labels << l.text;
  // The order counts, since the lists are compared item by item. The last text starts with a true
  // minus sign, not a hyphen, which is why it goes through fromUtf8.
  EXPECT_EQ(labels, (QStringList{"source", "load", "limit 5%", "400.0V", "396.1V",
                                 QString::fromUtf8("−0.98%")}));
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_voltage_drop_default").isEmpty());

  pickOption(findByKey<CsaField>(page, "csa")->sizeSelect(), QString::fromUtf8("2.5 mm²"));
  type("L", "200");
  type("V", "230");
  // A run far over the limit: 121.5 V of 230 V is 52.83 %, which leaves 108.5 V.
  EXPECT_EQ(tileValues(), (std::vector<QString>{"121.5", "52.83", "108.5", "5.69"}));
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_voltage_drop_exceeds").isEmpty());
}

}  // namespace
}  // namespace korvane
