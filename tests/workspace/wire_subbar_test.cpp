/*
 * Tests the bar of wire colours on a full simulator page: which swatch is marked, what a tap
 * changes, how swatches grow and when the key hint appears. Two values are kept apart throughout,
 * the colour of a wire already in the circuit and the colour the wiring controller gives to the
 * next one. The tests set up a selection first, because it decides which of them a tap reaches.
 */
#include "workspace/wire_subbar.h"

#include <gtest/gtest.h>

#include <QEnterEvent>

#include "interaction/canvas_controller.h"
#include "interaction/wiring_controller.h"
#include "state/sim_controller.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

class WireSubBarTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
    open();
    nextFrame();
  }
  WcoSwatch* swatch(const char* name) {
    // The cast is unchecked, so the key must belong to a WcoSwatch.
    return static_cast<WcoSwatch*>(findByKey(page, QStringLiteral("wco_%1").arg(name)));
  }
  // Collects the names in kWireColors order, so comparing with a one-element list also catches a
  // missing or second mark.
  std::vector<std::string> marked() {
    std::vector<std::string> names;
    for (const WcoData& c : kWireColors) {
      if (swatch(c.name)->isSelected()) names.push_back(c.name);
    }
    return names;
  }
  // The wire's id is fixed at w1, so call this once per test; the bulbs get their ids from the
  // simulator.
  std::string wiredPair(const std::string& color) {
    const std::string a = sim().placeComponent("bulb", 40, 40);
    const std::string b = sim().placeComponent("bulb", 240, 40);
    WireData wire;
    wire.id = "w1";
    wire.from = {a, "N"};
    wire.to = {b, "L"};
    wire.color = color;
    sim().addWire(wire);
    return wire.id;
  }
  const std::string& nextWireColor() { return page->state().wiringController().currentColor(); }
};

TEST_F(WireSubBarTest, ASwatchTapRecolorsTheSelectedWireAndSetsTheNextWiresColour) {
  for (const WcoData& c : kWireColors) ASSERT_NE(swatch(c.name), nullptr) << c.name;
  EXPECT_EQ(marked(), std::vector<std::string>{"default"});
  EXPECT_DOUBLE_EQ(swatch("default")->targetScale(), 1.25);

  const std::string wire = wiredPair("green");
  sim().selectWire(wire);
  tap(swatch("red"));
  EXPECT_EQ(sim().circuit().wires().front().color, "red");
  EXPECT_EQ(nextWireColor(), "red");
  EXPECT_EQ(marked(), std::vector<std::string>{"red"});

  // With a component selected, only the colour of new wires.
  page->state().canvasController().selectComponent(sim().circuit().components().front().id);
  tap(swatch("brown"));
  EXPECT_EQ(sim().circuit().wires().front().color, "red");
  EXPECT_EQ(nextWireColor(), "brown");
  EXPECT_EQ(marked(), std::vector<std::string>{"brown"});
}

TEST_F(WireSubBarTest, SelectingABlueWireMovesOnlyTheHighlight) {
  const std::string wire = wiredPair("blue");
  sim().selectWire(wire);
  EXPECT_EQ(marked(), std::vector<std::string>{"blue"});
  // Selecting marks the wire's own colour, but the next wire keeps default until a swatch is
  // tapped.
  EXPECT_EQ(nextWireColor(), "default");
}

TEST_F(WireSubBarTest, SwatchesGrowWhenHoveredUnlessSelected) {
  WcoSwatch* green = swatch("green");
  EXPECT_DOUBLE_EQ(green->targetScale(), 1.0);
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(green, &enter);
  EXPECT_DOUBLE_EQ(green->targetScale(), 1.2);
  // No leave event was sent, so the swatch goes from the hover scale 1.2 to 1.25 because selection
  // takes precedence.
  tap(green);
  EXPECT_DOUBLE_EQ(green->targetScale(), 1.25);
}

TEST_F(WireSubBarTest, TheKeyHintShowsFromTwoHundredAndTwentyWide) {
  auto* holder = new QWidget(window);
  // The bar lives on the stack and is destroyed before the window deletes holder; its destructor
  // detaches it from holder, which prevents a second delete.
  WireSubBar bar(page->wireBar(), holder);
  for (const auto& [width, shown] : {std::pair{219, false}, std::pair{220, true}}) {
    SCOPED_TRACE(width);
    bar.setGeometry(0, 0, width, 40);
    holder->show();
    flushEvents();
    EXPECT_EQ(bar.showsHint(), shown);
  }
  EXPECT_TRUE(WireSubBar::hintText().startsWith("Del=Delete · Ctrl+Z=Undo"));
}

}  // namespace
}  // namespace korvane
