#include "workspace/terminal_tooltip.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "canvas/hover_notifier.h"
#include "canvas/viewport.h"
#include "data/catalog/catalog.h"
#include "state/circuit_state.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// A tooltip over a circuit of a start push button (terminals labelled "13 NO" and "14 NO") at
// the origin and a contactor (terminals without labels) to its right, on fake timers.
class TerminalTooltipTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    CompInstance button = createComponent("pb_grn", 0, 0);
    button.id = "pb";
    circuit.addComponent(button);
    CompInstance contactor = createComponent("cont_std", 200, 0);
    contactor.id = "k1";
    circuit.addComponent(contactor);
    area = std::make_unique<QWidget>();
    area->resize(600, 400);
    tooltip = new TerminalTooltip(hover, viewport, circuit, longPress, &timers, area.get());
    area->show();
  }

  bool showing() const { return tooltip->isVisible(); }
  // The label's top-left corner in the area's logical pixels.
  QPointF topLeft() const { return tooltip->placement().value().topLeft; }

  const WireEnd no13{"pb", "13"};
  const WireEnd no14{"pb", "14"};
  const WireEnd coilA1{"k1", "A1"};

  HoverNotifier hover;
  ViewportNotifier viewport;
  CircuitState circuit;
  ValueNotifier<std::optional<WireEnd>> longPress;
  FakeTimerSource timers;
  std::unique_ptr<QWidget> area;
  TerminalTooltip* tooltip = nullptr;
};

TEST_F(TerminalTooltipTest, HoverShowsTheLabelAfterHalfASecondOnOneTerminal) {
  EXPECT_TRUE(tooltip->testAttribute(Qt::WA_TransparentForMouseEvents));
  hover.set(no13);
  timers.advance(499);
  EXPECT_FALSE(showing());
  timers.advance(1);
  EXPECT_TRUE(showing());
  EXPECT_EQ(tooltip->text(), "13 NO");
  EXPECT_FALSE(tooltip->fromLongPress());

  // Off every terminal: gone at once.
  hover.clear();
  EXPECT_FALSE(showing());
  EXPECT_EQ(tooltip->shownTerminal(), std::nullopt);
}

TEST_F(TerminalTooltipTest, FastMovesAcrossTerminalsShowNothing) {
  for (const WireEnd& t : {no13, no14, coilA1, no13}) {
    hover.set(t);
    timers.advance(300);
    EXPECT_FALSE(showing());
  }
  timers.advance(200);
  EXPECT_TRUE(showing());
  EXPECT_EQ(tooltip->text(), "13 NO");
}

TEST_F(TerminalTooltipTest, TheOldLabelStaysUntilTheNewTerminalsHalfSecond) {
  hover.set(no13);
  timers.advance(500);
  hover.set(coilA1);
  timers.advance(499);
  EXPECT_TRUE(showing());
  EXPECT_EQ(tooltip->text(), "13 NO");
  timers.advance(1);
  EXPECT_EQ(tooltip->text(), "Terminal A1");
  // Hovering the terminal that a long press labelled starts nothing.
  longPress.setValue(no14);
  hover.set(no14);
  EXPECT_EQ(timers.pendingCount(), 0);
  EXPECT_TRUE(tooltip->fromLongPress());
  EXPECT_EQ(tooltip->text(), "14 NO");
}

TEST_F(TerminalTooltipTest, ALongPressShowsAtOnceAndNeverAboveFourPixels) {
  // The button's "13" (11, 0 in its box) shows at screen (100, 20).
  viewport.set({.offsetX = 89, .offsetY = 20, .scale = 1});
  longPress.setValue(no13);
  EXPECT_TRUE(showing());
  EXPECT_TRUE(tooltip->fromLongPress());
  EXPECT_EQ(topLeft(), QPointF(70, 4));  // not 20 - 34 = -14

  viewport.set({.offsetX = 89, .offsetY = 100, .scale = 2});
  EXPECT_EQ(topLeft(), QPointF(100 - 30 + 11, 100 - 34));  // 34 above at any zoom

  // A hover a little lower in the view sits 11 per unit of scale plus 28 above the terminal.
  longPress.setValue(std::nullopt);
  EXPECT_FALSE(showing());
  hover.set(no13);
  timers.advance(500);
  EXPECT_FALSE(tooltip->fromLongPress());
  EXPECT_EQ(topLeft(), QPointF(22 + 89 - 30, 100 - 50));
}

TEST_F(TerminalTooltipTest, TheLabelMovesWithTheViewAndStandsAtTheAreasScale) {
  UiScale::setFactor(area.get(), 1.25);
  viewport.set({.offsetX = 100, .offsetY = 200, .scale = 1});
  longPress.setValue(coilA1);  // the contactor's A1 at (200, 90) in the world
  EXPECT_EQ(topLeft(), QPointF(300 - 30, 290 - 34));
  EXPECT_EQ(tooltip->pos(), QPoint(qRound(270 * 1.25), qRound(256 * 1.25)));
  viewport.set({.offsetX = 40, .offsetY = 200, .scale = 1});
  EXPECT_EQ(tooltip->pos().x(), qRound(210 * 1.25));
}

TEST_F(TerminalTooltipTest, TheLabelGoesWithItsComponentAtTheNextRedraw) {
  longPress.setValue(coilA1);
  ASSERT_TRUE(showing());
  circuit.removeComponent("k1");
  viewport.set({.offsetX = 5, .offsetY = 0, .scale = 1});
  EXPECT_FALSE(showing());
  EXPECT_EQ(tooltip->placement(), std::nullopt);
}

}  // namespace
}  // namespace korvane
