// The VFD speed page on screen: typing and choices refresh the tiles while the field keeps its
// focus, the mode swaps the shown field, the painters repaint only on a change, and shots.
#include "screens/calculators/pages/vfd_speed_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "screens/calculators/calc_registry.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/result_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "support/ui/widget_testing.h"
#include "ui/widgets/app_select.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// Builds the VFD page through the calculator registry and puts it in a window owned by the
// fixture, instead of using the shared calculator fixture. Tests act on the real widgets and flush
// events before reading, so that the rebuilt results are in place. Expected values come from the
// tiles or from the page's view. The painter test stands apart and compares painter objects
// without a window.
class VfdSpeedScreenTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    testing::WidgetTest::SetUp();
    auto built = buildCalcScreen("vfd_speed");
    page = dynamic_cast<VfdSpeedScreen*>(built.get());
    // A failed check here ends SetUp, and GoogleTest then skips the test body, so tests can use
    // page without checking it. It also comes before release(), while the smart pointer still owns
    // the screen.
    ASSERT_NE(page, nullptr);
    // After release() the smart pointer no longer owns the screen, and page stays as a plain
    // pointer that must not be deleted here.
    window.setPage(built.release());
    window.resize(1000, 1400);
    window.show();
    flushEvents();
  }

  std::vector<std::string> tileValues() const {
    std::vector<std::string> out;
    // Reads the tile widgets on screen, not the view, so an empty list means that no tiles are
    // shown.
    for (ResultTile* t : page->runner()->resultArea()->findChildren<ResultTile*>()) {
      out.push_back(t->tile().value);
    }
    return out;
  }

  QLineEdit* edit(const char* key) {
    auto* field = findByKey<LabeledField>(page, key);
    // Gives null for an unknown key, so a caller can assert on it before typing.
    return field ? field->input()->edit() : nullptr;
  }

  AppWindow window;
  VfdSpeedScreen* page = nullptr;
};

TEST_F(VfdSpeedScreenTest, TypingRefreshesTilesAndKeepsFocus) {
  EXPECT_EQ(tileValues().front(), "900");
  QLineEdit* fout = edit("fout");
  ASSERT_NE(fout, nullptr);
  fout->setFocus();
  fout->selectAll();
  QTest::keyClicks(fout, "55");
  flushEvents();
  EXPECT_TRUE(fout->hasFocus());
  // Speed follows frequency: 30 Hz gives 900, which is 30 rpm per Hz, so 55 Hz gives 1650.
  EXPECT_EQ(tileValues().front(), "1650");
  EXPECT_EQ(page->view().results->tiles[4].value, "Field weakening");
  EXPECT_NE(page->findChild<VfdCurveViz*>(), nullptr);

  // Nothing is selected this time, so the x lands after the digits and the field holds "55x". The
  // box accepts the letter, and the page marks the field invalid.
  QTest::keyClicks(fout, "x");
  flushEvents();
  EXPECT_TRUE(fout->hasFocus());
  EXPECT_TRUE(tileValues().empty());
  EXPECT_EQ(page->findChild<VfdDialViz*>(), nullptr);
  EXPECT_TRUE(findByKey<LabeledField>(page, "fout")->invalid());
}

TEST_F(VfdSpeedScreenTest, ModeSwapsTheShownFieldAndKeepsTexts) {
  auto* toggle = findByKey<SegmentedToggle>(page, "mode");
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(findByKey<LabeledField>(page, "nout")->isVisible());
  testing::tap(toggle->group()->sliderSegments().at(1));
  flushEvents();
  EXPECT_EQ(toggle->selected(), 1);  // a tap only reports; the page shows its choice
  EXPECT_TRUE(findByKey<LabeledField>(page, "nout")->isVisible());
  EXPECT_FALSE(findByKey<LabeledField>(page, "fout")->isVisible());
  EXPECT_EQ(page->view().results->method.size(), 7u);
  testing::tap(toggle->group()->sliderSegments().at(0));
  flushEvents();
  // Each field keeps its own text while hidden, so going there and back changes neither number.
  EXPECT_EQ(edit("fout")->text(), "30");
  EXPECT_EQ(edit("nout")->text(), "900");
}

TEST_F(VfdSpeedScreenTest, PickedPolesAndBaseFrequencyShowInTheirSelects) {
  const auto selectOf = [this](const char* key) {
    return dynamic_cast<LabeledSelect<int>*>(findByKey<QWidget>(page, key));
  };
  const auto pickIn = [&](const char* key, const QString& label) {
    AppSelectBase* select = selectOf(key)->select();
    // The menu has to be open, and its events handled, before its items can be looked up.
    select->openMenu();
    flushEvents();
    for (auto* item : select->menu()->findChildren<QWidget*>("app_select_item")) {
      // A label that matches no item taps nothing; the value checks at the end of the test would
      // then fail.
      if (item->property("label").toString() == label) testing::tap(item);
    }
    flushEvents();
  };
  ASSERT_NE(selectOf("poles"), nullptr);
  ASSERT_NE(selectOf("base_hz"), nullptr);
  pickIn("poles", "6");
  pickIn("base_hz", "60");
  EXPECT_EQ(selectOf("poles")->value(), 6);
  EXPECT_EQ(selectOf("base_hz")->value(), 60);
}

TEST(VfdPainters, RepaintOnlyOnAChange) {
  const VfdDialPainter dial(900, 1800);
  EXPECT_FALSE(dial.shouldRepaint(VfdDialPainter(900, 1800)));
  EXPECT_TRUE(dial.shouldRepaint(VfdDialPainter(901, 1800)));
  EXPECT_TRUE(dial.shouldRepaint(VfdDialPainter(900, 1500)));
  const VfdCurvePainter curve(50, 30, 60);
  EXPECT_FALSE(curve.shouldRepaint(VfdCurvePainter(50, 30, 60)));
  // Each line changes one argument only, so a field left out of the comparison shows up by itself.
  EXPECT_TRUE(curve.shouldRepaint(VfdCurvePainter(60, 30, 60)));
  EXPECT_TRUE(curve.shouldRepaint(VfdCurvePainter(50, 31, 60)));
  EXPECT_TRUE(curve.shouldRepaint(VfdCurvePainter(50, 30, 70)));
}

TEST_F(VfdSpeedScreenTest, Screenshots) {
  EXPECT_FALSE(testing::grabToPng(&window, "calc_vfd_speed_default").isEmpty());
  QLineEdit* slip = edit("slip");
  slip->setFocus();
  slip->selectAll();
  QTest::keyClicks(slip, "100");
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(&window, "calc_vfd_speed_error").isEmpty());
}

}  // namespace
}  // namespace korvane
