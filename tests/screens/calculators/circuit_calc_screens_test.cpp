// The Ohm's law and power pages: typing updates the tiles and the drawing while the field keeps
// focus, the mode toggle keeps each mode's texts, and screenshots of each mode at 100 % and
// 125 %.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "screens/calculators/calc_registry.h"
#include "screens/calculators/drawings/ohm_circuit_viz.h"
#include "screens/calculators/drawings/power_triangle_viz.h"
#include "screens/calculators/pages/ohms_law_screen.h"
#include "screens/calculators/pages/power_screen.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_text.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/method_panel.h"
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

// Tests call open() first: the window it stores is what the other helpers search, and they look
// widgets up afresh on each call instead of keeping pointers.
class CircuitCalcScreens : public testing::WidgetTest {
 protected:
  template <typename Screen>
  Screen* open(const char* id, double scale = 1.0, QSize size = {1000, 1100}) {
    // Replacing the window destroys the one from an earlier open(), so a screen pointer from
    // before must not be used after this.
    window = std::make_unique<AppWindow>();
    UiScale::setFactor(window.get(), scale);
    auto page = buildCalcScreen(id);
    // The cast gives null for an unknown id or another page type. A failed EXPECT does not end the
    // function, so each test asserts on the returned pointer itself.
    auto* screen = qobject_cast<Screen*>(page.get());
    EXPECT_NE(screen, nullptr);
    window->setPage(page.release());
    window->resize(size);
    window->show();
    // Keyboard focus needs an active window; the hasFocus() checks after typing rely on this.
    QApplication::setActiveWindow(window.get());
    flushEvents();
    return screen;
  }

  // Joins value and unit, as in "6.00 W", so a comparison also catches a changed unit prefix or
  // tile order. An empty result means that no tile exists.
  std::vector<std::string> tiles() const {
    std::vector<std::string> out;
    for (ResultTile* t : window->findChildren<ResultTile*>()) {
      out.push_back(t->tile().value + " " + t->tile().unit);
    }
    return out;
  }

  // Gives null when no field has the id. A field of a hidden mode is still found.
  QLineEdit* edit(const char* id) const {
    auto* field = findByKey<LabeledField>(window.get(), id);
    return field ? field->input()->edit() : nullptr;
  }

  // Sends real key events, so the page also sees the emptied field and each partial text: 0.8
  // passes through "0" and "0." on the way.
  void type(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    flushEvents();
  }

  void pick(SegmentedToggle* toggle, int index) {
    const auto segments = toggle->group()->sliderSegments();
    // A failed assertion leaves only this helper, and the test goes on. A negative index becomes a
    // huge size_t and fails here too.
    ASSERT_GT(segments.size(), std::size_t(index));
    testing::tap(segments[index]);
    flushEvents();
  }

  void openMethod(CalcPageRunner* runner) {
    ASSERT_NE(runner->methodPanel(), nullptr);
    testing::tap(runner->methodPanel()->header());
    flushEvents();
  }

  std::unique_ptr<AppWindow> window;
};

TEST_F(CircuitCalcScreens, OhmsLawTypingUpdatesTilesAndDrawing) {
  auto* page = open<OhmsLawScreen>("ohms_law");
  ASSERT_NE(page, nullptr);
  // 12 V and 0.5 A give 12 / 0.5 = 24 Ω and 12 × 0.5 = 6 W; with 2 A below they become 6 Ω and 24
  // W.
  EXPECT_EQ(tiles(), (std::vector<std::string>{"12.00 V", "0.500 A", "24.00 Ω", "6.00 W"}));
  QLineEdit* current = edit("dc_I");
  ASSERT_NE(current, nullptr);
  type(current, "2");
  EXPECT_EQ(tiles(), (std::vector<std::string>{"12.00 V", "2.00 A", "6.00 Ω", "24.00 W"}));
  EXPECT_TRUE(current->hasFocus());
  auto* viz = findByKey<OhmCircuitViz>(window.get(), "ohm_circuit_viz");
  ASSERT_NE(viz, nullptr);
  bool found = false;
  for (const DrawingLabel& l : viz->labels()) found |= l.text == "R = 6.00 Ω";
  EXPECT_TRUE(found);

  // A third value replaces the results with the amber message, still typing.
  type(edit("dc_R"), "5");
  EXPECT_TRUE(tiles().empty());
  auto* msg = page->runner()->resultArea()->findChild<MsgLine*>();
  ASSERT_NE(msg, nullptr);
  EXPECT_TRUE(msg->warn());
  EXPECT_TRUE(edit("dc_R")->hasFocus());
}

TEST_F(CircuitCalcScreens, OhmsLawModesKeepTheirTexts) {
  auto* page = open<OhmsLawScreen>("ohms_law");
  ASSERT_NE(page, nullptr);
  type(edit("dc_V"), "9");
  pick(page->toggle(), 1);
  EXPECT_EQ(page->state().mode, OhmsLawState::kAc);
  EXPECT_FALSE(edit("dc_V")->isVisible());
  EXPECT_TRUE(edit("ac_PF")->isVisible());
  EXPECT_EQ(tiles().size(), 6u);
  type(edit("ac_PF"), "1.2");
  EXPECT_TRUE(findByKey<LabeledField>(window.get(), "ac_PF")->invalid());
  pick(page->toggle(), 0);
  EXPECT_EQ(edit("dc_V")->text(), "9");
  EXPECT_EQ(tiles()[0], "9.00 V");
  pick(page->toggle(), 1);
  // The text above 1 was marked invalid, yet it survives the switch to the other mode and back.
  EXPECT_EQ(edit("ac_PF")->text(), "1.2");
}

TEST_F(CircuitCalcScreens, PowerTypingUpdatesTilesAndDrawing) {
  auto* page = open<PowerScreen>("power");
  ASSERT_NE(page, nullptr);
  // The power factor 0.8 splits 11.5 kVA into 11.5 × 0.8 = 9.2 kW and 11.5 × 0.6 = 6.9 kVAR; acos
  // 0.8 is 36.9°.
  EXPECT_EQ(tiles(), (std::vector<std::string>{"9.20 kW", "6.90 kVAR", "11.5 kVA", "36.9 °"}));
  QLineEdit* pf = edit("PF");
  ASSERT_NE(pf, nullptr);
  type(pf, "1");
  EXPECT_EQ(tiles(), (std::vector<std::string>{"11.5 kW", "0.00 VAR", "11.5 kVA", "0.00 °"}));
  EXPECT_TRUE(pf->hasFocus());
  ASSERT_NE(findByKey<PowerTriangleViz>(window.get(), "power_triangle_viz"), nullptr);
  type(pf, "1.5");
  EXPECT_TRUE(findByKey<LabeledField>(window.get(), "PF")->invalid());
  // A power factor above 1 has no angle, so the drawing is removed and not left showing the last
  // valid triangle.
  EXPECT_EQ(findByKey<PowerTriangleViz>(window.get(), "power_triangle_viz"), nullptr);
  type(pf, "0.8");

  pick(page->toggle(), 1);
  // Both modes use the same field V: its label changes and its text stays, unlike the Ohm's law
  // page with its separate dc_ and ac_ fields.
  EXPECT_EQ(findByKey<LabeledField>(window.get(), "V")->label(), "Line Voltage (V)");
  EXPECT_EQ(edit("V")->text(), "230");
  EXPECT_EQ(edit("PF")->text(), "0.8");
  pick(page->toggle(), 0);
  EXPECT_EQ(findByKey<LabeledField>(window.get(), "V")->label(), "Voltage (V)");
}

TEST_F(CircuitCalcScreens, Screenshots) {
  for (double scale : {1.0, 1.25}) {
    const int pct = int(scale * 100);
    for (int mode : {0, 1}) {
      // Each open() starts a new page in the first mode, so only mode 1 needs a pick. The window
      // grows with the scale; 1250 × 1.25 = 1562.5 is cut to 1562.
      auto* ohm = open<OhmsLawScreen>("ohms_law", scale, {int(1000 * scale), int(1250 * scale)});
      ASSERT_NE(ohm, nullptr);
      if (mode == 1) pick(ohm->toggle(), 1);
      openMethod(ohm->runner());
      EXPECT_FALSE(
          testing::grabToPng(window.get(), QString("calc_ohms_law_%1_%2").arg(mode).arg(pct))
              .isEmpty());
      // This open() destroys the window that holds the Ohm's law page, so ohm must not be used
      // below.
      auto* power = open<PowerScreen>("power", scale, {int(1000 * scale), int(1250 * scale)});
      ASSERT_NE(power, nullptr);
      if (mode == 1) pick(power->toggle(), 1);
      openMethod(power->runner());
      EXPECT_FALSE(testing::grabToPng(window.get(), QString("calc_power_%1_%2").arg(mode).arg(pct))
                       .isEmpty());
    }
  }
}

}  // namespace
}  // namespace korvane
