// The resistor colour code page: a band pick redraws the drawing and the tiles, the band count
// rebuilds the selects, the marking view's messages, the band grid's columns by width, and
// screenshots of both views.
#include "screens/calculators/pages/resistor_color_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/resistor_viz.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_text.h"
#include "screens/calculators/widgets/color_swatch_bar.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/result_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "support/ui/widget_testing.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Builds the page through buildCalcScreen() and shows it in a real window, so visibility, taps and
// grabs work as on screen. The window takes over the built page; the page member only points at it
// and is valid while the window lives. The helpers flush events after each tap, so a test can read
// the new state straight away.
class ResistorPage : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<AppWindow>();
    auto built = buildCalcScreen("resistor_color");
    page = qobject_cast<ResistorColorScreen*>(built.get());
    // Checked before release(), so a page of the wrong type is still freed by its unique_ptr.
    ASSERT_NE(page, nullptr);
    window->setPage(built.release());
    window->resize(1000, 1100);
    window->show();
    flushEvents();
  }

  // Picks option `index` of a select through its menu, as a tap would.
  void pick(AppSelectBase* select, int index) {
    select->openMenu();
    flushEvents();
    testing::tap(select->menu()->findChildren<QWidget*>("app_select_item").at(index));
    flushEvents();
  }
  void tapSegment(SegmentedToggle* toggle, int index) {
    testing::tap(toggle->group()->sliderSegments().at(index));
    flushEvents();
  }
  SegmentedToggle* toggle(const char* key) { return findByKey<SegmentedToggle>(page, key); }
  ResistorViz* drawing() { return page->findChild<ResistorViz*>("resistor_viz"); }
  // Reads the values from the page's view, not from the tile widgets. It needs a view with
  // results, so the error cases check the message lines instead.
  QStringList tileValues() {
    QStringList out;
    for (const CalcResultTile& t : page->view().results->tiles) out << calcText(t.value);
    return out;
  }
  QWidget* results() { return page->runner()->resultArea(); }

  std::unique_ptr<AppWindow> window;
  ResistorColorScreen* page = nullptr;
};

TEST_F(ResistorPage, ABandPickRedrawsTheDrawingAndTheTiles) {
  ASSERT_NE(drawing(), nullptr);
  EXPECT_TRUE(drawing()->isVisible());
  const QImage before = drawing()->grab().toImage();
  // The starting bands read 1, 0 and × 100, which makes 1 kΩ. Changing the first digit to 4 gives
  // 40 × 100 = 4 kΩ.
  EXPECT_EQ(tileValues().at(0), "1 kΩ");
  ASSERT_EQ(page->bandFieldCount(), 4);

  pick(page->bandSelect(0)->selectBase(), 4);  // Yellow (4)
  EXPECT_EQ(page->state().cur[0], "yellow");
  EXPECT_EQ(tileValues().at(0), "4 kΩ");
  EXPECT_EQ(page->bandSelect(0)->select()->shownText(), "Yellow (4)");
  EXPECT_EQ(page->bandSwatch(0)->color(), QColor(0xF1, 0xC4, 0x0F));
  // The drawing is looked up again after the pick, as the refresh may have replaced the widget.
  ASSERT_NE(drawing(), nullptr);
  EXPECT_NE(drawing()->grab().toImage(), before);
  // The first band's centre now shows yellow.
  const QImage after = drawing()->grab().toImage();
  // The painter's coordinates assume a drawing 440 wide, so the band centre and the height 74 are
  // scaled by the real width before the pixel is read.
  const double k = drawing()->width() / 440.0;
  EXPECT_EQ(after.pixelColor(int(ResistorPainter::bandCentre(1, 4) * k), int(74 * k)),
            QColor(0xF1, 0xC4, 0x0F));
  // The drawing stands above the band selects.
  EXPECT_LT(drawing()->mapTo(page, QPoint(0, drawing()->height())).y(),
            page->bandSelect(0)->mapTo(page, QPoint(0, 0)).y());
}

TEST_F(ResistorPage, BandCountRebuildsTheSelectsWithTheirOptions) {
  // Segment 2 stands for six bands: three digits, then the multiplier with 12 options, the
  // tolerance with 8 and the temperature coefficient with 6. Only this last band feeds the third
  // tile, which goes from 100 to 50 with it.
  tapSegment(toggle("band_count_toggle"), 2);
  ASSERT_EQ(page->bandFieldCount(), 6);
  EXPECT_EQ(page->bandSelect(3)->selectBase()->labels().size(), 12);
  EXPECT_EQ(page->bandSelect(4)->selectBase()->labels().size(), 8);
  EXPECT_EQ(page->bandSelect(5)->selectBase()->labels().size(), 6);
  EXPECT_EQ(page->bandSelect(5)->selectBase()->labels().at(0), "Brown (100)");
  EXPECT_EQ(tileValues().at(2), "100");
  pick(page->bandSelect(5)->selectBase(), 1);  // Red (50)
  EXPECT_EQ(tileValues().at(2), "50");
  tapSegment(toggle("band_count_toggle"), 0);
  ASSERT_EQ(page->bandFieldCount(), 4);
  // With four bands the third one is the multiplier again, and it shows its starting red, × 100.
  EXPECT_EQ(page->bandSelect(2)->select()->shownText(), "Red (2)");
  // This moves the multiplier off red, so that the next tap has something to reset.
  pick(page->bandSelect(2)->selectBase(), 3);
  tapSegment(toggle("band_count_toggle"), 0);  // the present count again resets it
  EXPECT_EQ(page->state().cur[2], "red");
  EXPECT_EQ(tileValues().at(0), "1 kΩ");
}

TEST_F(ResistorPage, BandSelectsStandTwoByTwoNarrowAndThreeToARowWide) {
  FieldGrid* grid = page->bandGrid();
  // Three is the most columns the grid uses. cellsFor() gives the placement for a width without
  // resizing the window: at 700 the fourth cell wraps to a second row, at 400 the third already
  // does.
  EXPECT_EQ(grid->columns(), 3);
  const WrapPlacement wide = grid->cellsFor(700);
  ASSERT_EQ(wide.cells.size(), 4u);
  EXPECT_EQ(wide.cells[2].top(), wide.cells[0].top());
  EXPECT_GT(wide.cells[3].top(), wide.cells[0].top());
  const WrapPlacement narrow = grid->cellsFor(400);
  EXPECT_EQ(narrow.cells[1].top(), narrow.cells[0].top());
  EXPECT_GT(narrow.cells[2].top(), narrow.cells[0].top());
  EXPECT_EQ(narrow.cells[3].top(), narrow.cells[2].top());
}

TEST_F(ResistorPage, MarkingShowsBandsMessagesAndMarksBadValues) {
  tapSegment(toggle("mode_toggle"), 1);
  EXPECT_FALSE(page->bandGrid()->isVisible());
  EXPECT_TRUE(page->valueField()->isVisible());
  // The marking runs the other way, from value to bands: 4.7 kΩ is 4, 7 and × 100, so yellow,
  // violet and red, with gold for ±5 percent.
  EXPECT_EQ(tileValues(), (QStringList{"Yellow · Violet · Red · Gold", "4.7 kΩ", "±5"}));
  EXPECT_NE(drawing(), nullptr);

  QLineEdit* edit = page->valueField()->input()->edit();
  edit->setFocus();
  edit->selectAll();
  // 4750 needs three digits, but two digit bands offer only 4.7 or 4.8 kΩ. The page still draws
  // the nearest one and adds a message, so this is a notice and not an error.
  QTest::keyClicks(edit, "4750");
  flushEvents();
  auto lines = results()->findChildren<MsgLine*>();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0]->text(), "No exact band combination (nearest representable: 4.8 kΩ).");
  EXPECT_NE(drawing(), nullptr);
  EXPECT_FALSE(testing::grabToPng(window.get(), "resistor_color_marking").isEmpty());

  edit->selectAll();
  QTest::keyClicks(edit, "abc");
  flushEvents();
  EXPECT_TRUE(page->valueField()->invalid());
  EXPECT_EQ(drawing(), nullptr);
  // The message lines are fetched again after each entry, because the pointers from the previous
  // results may no longer be valid.
  lines = results()->findChildren<MsgLine*>();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0]->text(), "Enter a positive resistance.");

  edit->selectAll();
  // The exponent form is accepted as a number, so this reaches the range check and not the message
  // for bad input. Two digits with the largest multiplier end at 99 × 10^9, well below 10^12.
  QTest::keyClicks(edit, "1e12");
  flushEvents();
  EXPECT_EQ(results()->findChildren<MsgLine*>().at(0)->text(),
            "Value outside the colour code's range.");
  EXPECT_EQ(drawing(), nullptr);

  // Back to reading: the bands are as they were.
  tapSegment(toggle("mode_toggle"), 0);
  EXPECT_FALSE(page->valueField()->isVisible());
  EXPECT_EQ(tileValues().at(0), "1 kΩ");
  EXPECT_NE(drawing(), nullptr);
}

TEST_F(ResistorPage, ReadingViewScreenshot) {
  // The default bands give a plain reading without any message line.
  EXPECT_TRUE(results()->findChildren<MsgLine*>().isEmpty());
  EXPECT_FALSE(testing::grabToPng(window.get(), "resistor_color_reading").isEmpty());
  // At this width the page is grabbed in its narrow form, next to the wide one above.
  window->resize(420, 1300);
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(window.get(), "resistor_color_reading_420").isEmpty());
}

}  // namespace
}  // namespace korvane
