// The wire size page on screen: typing refreshes the headline and tiles while the field keeps
// its focus, the standard and system choices show and hide their inputs, the cross-section's
// repaint rule, and shots.
#include "screens/calculators/pages/wire_size_screen.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "calc_page_fixture.h"
#include "screens/calculators/drawings/cable_xsec_viz.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/result_headline.h"
#include "support/ui/widget_testing.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Takes the wire size page through its inputs and checks the recommended size, the tiles and which
// fields are visible. The headline is read from the page's view, while other checks look at the
// widgets, so both the calculation and its display are covered. One test walks the keyboard focus
// through the window, and the painter test runs without a page.
class WireSizeScreenTest : public testing::CalcPageTest<WireSizeScreen> {
 protected:
  void SetUp() override {
    testing::CalcPageTest<WireSizeScreen>::SetUp();
    open("wire_size");
  }

  // Only for states with a result: it reads through results and headline without checking that
  // they exist.
  QString headline() const { return QString::fromStdString(page->view().results->headline->value); }
};

TEST_F(WireSizeScreenTest, TypingRefreshesTilesAndKeepsFocus) {
  EXPECT_EQ(tileValues(), (std::vector<QString>{QString::fromUtf8("16.0 mm²"),
                                                QString::fromUtf8("6.0 mm²"), "0.94", "68.1"}));
  EXPECT_NE(page->findChild<ResultHeadline*>(), nullptr);
  type("L", "200");
  EXPECT_TRUE(edit("L")->hasFocus());
  EXPECT_EQ(headline(), QString::fromUtf8("25.0 mm²"));
  // The longer run raises this size from 6.0 to 25.0, past the 16.0 of the first tile at the
  // defaults, and the headline moves up with it.
  EXPECT_EQ(tileValues()[1], QString::fromUtf8("25.0 mm²"));

  type("load", "600");
  EXPECT_TRUE(edit("load")->hasFocus());
  EXPECT_TRUE(tileValues().empty());
  EXPECT_EQ(page->findChild<CableXsecViz*>(), nullptr);
  // A load too large for an answer gives a warning message in place of results. The assert stops
  // the test before the next line reads through an empty message.
  ASSERT_TRUE(page->view().message);
  EXPECT_TRUE(page->view().message->warning);
}

TEST_F(WireSizeScreenTest, ChoicesShowTheirInputsAndSelectsTheirPicks) {
  EXPECT_TRUE(findByKey<QWidget>(page, "method")->isVisible());
  pick("standard", 1);
  EXPECT_FALSE(findByKey<QWidget>(page, "method")->isVisible());
  EXPECT_EQ(headline(), "4 AWG");

  auto* grouped = dynamic_cast<LabeledSelect<int>*>(findByKey<QWidget>(page, "grouped"));
  ASSERT_NE(grouped, nullptr);
  pickOption(grouped->select(), "2");
  EXPECT_EQ(grouped->select()->shownText(), "2");
  // Grouping two circuits costs one size: 4 AWG becomes 3 AWG, and the lower number is the thicker
  // wire.
  EXPECT_EQ(headline(), "3 AWG");

  EXPECT_TRUE(findByKey<QWidget>(page, "pf")->isVisible());
  pick("system", 0);
  EXPECT_FALSE(findByKey<QWidget>(page, "pf")->isVisible());

  auto* load = dynamic_cast<ComboField<QString>*>(findByKey<QWidget>(page, "load"));
  pickOption(load->unitSelect(), "kW");
  EXPECT_EQ(load->unit(), "kW");
  EXPECT_EQ(load->label(), QString::fromUtf8("Load — power (kW)"));
  // Changing the unit keeps the typed number, so 64 now counts as kW.
  EXPECT_EQ(edit("load")->text(), "64");
}

// Round the whole Tab chain from the first field: every stop is a control the user can see,
// never the page's scroll area, which would show nothing and do nothing.
TEST_F(WireSizeScreenTest, EveryTabStopIsAVisibleControl) {
  QWidget* start = edit("load");
  start->setFocus(Qt::TabFocusReason);
  int stops = 0;
  do {
    testing::pressKey(Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    // Must be an assert, because the lines below use the focused widget.
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(now), nullptr) << now->objectName().toStdString();
    EXPECT_TRUE(now->isVisible()) << now->objectName().toStdString();
  } while (QApplication::focusWidget() != start && ++stops < 100);
  EXPECT_LT(stops, 100);
}

TEST(XsecPainterTest, RepaintsOnlyOnAChange) {
  const XsecPainter base(16, "Cu");
  EXPECT_FALSE(base.shouldRepaint(XsecPainter(16, "Cu")));
  // Size and metal are changed separately, so each must trigger a repaint without the other.
  EXPECT_TRUE(base.shouldRepaint(XsecPainter(25, "Cu")));
  EXPECT_TRUE(base.shouldRepaint(XsecPainter(16, "Al")));
}

TEST_F(WireSizeScreenTest, Screenshots) {
  auto* viz = page->findChild<CableXsecViz*>();
  ASSERT_NE(viz, nullptr);
  QStringList labels;
  for (const DrawingLabel& l : viz->labels()) labels << l.text;
  // The drawing repeats the default result of 16.0 mm² in two of its texts, so both must follow
  // the size.
  EXPECT_EQ(labels, (QStringList{"CONDUCTOR", QString::fromUtf8("16.0 mm²"),
                                 QString::fromUtf8("Copper · 16.0 mm²"),
                                 "jacket + conductor (area to scale)"}));
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_wire_size_default").isEmpty());
  pick("standard", 1);
  EXPECT_FALSE(testing::grabToPng(window.get(), "calc_wire_size_nec").isEmpty());
}

}  // namespace
}  // namespace korvane
