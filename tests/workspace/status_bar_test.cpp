/*
 * Checks what the status bar shows for a circuit: the component and wire counts, the state of the
 * simulation and the hint beside them. The fixture opens a page and finds the bar in it; the tests
 * then change the circuit, the driver's faults or the window size and read the bar's items back.
 * Items are read by position: components, wires, simulation.
 */
#include "workspace/status_bar.h"

#include <gtest/gtest.h>

#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Colours are written as alpha, red, green and blue, all opaque.
constexpr QRgb kGreen = 0xFF16A34A;
constexpr QRgb kGrey = 0xFFC8CDD6;
constexpr QRgb kRed = 0xFFDC2626;

class StatusBarTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    // Resized before open(), which gives the page the window's size at that moment.
    window->resize(1280, 720);
    open();
    nextFrame();
    bar = findByKey<QWidget>(page, "status_bar");
    ASSERT_NE(bar, nullptr);
  }
  // The cast is unchecked and relies on the key "status_bar" belonging to a StatusBar.
  SbarItemData item(std::size_t i) { return static_cast<StatusBar*>(bar)->item(i)->data(); }
  void expectItems(const SbarItemData& comps, const SbarItemData& wires, const SbarItemData& sim) {
    EXPECT_EQ(item(0), comps);
    EXPECT_EQ(item(1), wires);
    EXPECT_EQ(item(2), sim);
  }

  QWidget* bar = nullptr;
};

TEST_F(StatusBarTest, CountsComponentsAndWiresInTheirOwnWords) {
  expectItems({kGrey, "0 components"}, {kGrey, "0 wires"}, {kGrey, "Simulation stopped"});
  const std::string a = sim().placeComponent("bulb", 40, 40);
  expectItems({kGreen, "1 component"}, {kGrey, "0 wires"}, {kGrey, "Simulation stopped"});
  const std::string b = sim().placeComponent("bulb", 240, 40);
  WireData wire;
  wire.id = "w1";
  wire.from = {a, "N"};
  wire.to = {b, "L"};
  sim().addWire(wire);
  expectItems({kGreen, "2 components"}, {kGreen, "1 wire"}, {kGrey, "Simulation stopped"});
  // 26 times 1.25 is 32.5, rounded up to whole pixels.
  EXPECT_EQ(bar->height(), 33);  // 26 at 125 %
}

TEST_F(StatusBarTest, TheSimulationDotIsRedOnlyForAnErrorFault) {
  struct Case {
    std::vector<SimFault> faults;
    QRgb dot;
  };
  // In the last case the error follows a warning, so looking at the first fault alone would miss
  // it.
  const Case cases[] = {
      {{}, kGreen},
      {{SimFault{.message = "low voltage", .level = "warn"}}, kGreen},
      {{SimFault{.message = "low voltage", .level = "warn"},
        SimFault{.message = "short", .level = "err"}},
       kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults.size());
    driver->answer.faults = c.faults;
    sim().run();
    EXPECT_EQ(item(2), (SbarItemData{c.dot, "Running"}));
    sim().stop();
    EXPECT_EQ(item(2), (SbarItemData{kGrey, "Simulation stopped"}));
  }
}

// Only press, drag and release draws a wire: the hint names that gesture, and where the bar is
// short it is cut from its end with an ellipsis.
TEST_F(StatusBarTest, TheHintNamesTheGestureThatDrawsAWire) {
  const QString hint =
      QStringLiteral("Drag from library · Drag from a terminal to wire · Run = live simulation");
  struct Case {
    QSize window;
    double zoom;
  };
  for (const Case c : {Case{{956, 748}, 1}, Case{{1280, 748}, 1}, Case{{1920, 1080}, 1},
                       Case{{1280, 748}, 1.25}}) {
    SCOPED_TRACE(c.window.width() * c.zoom);
    UiScale::setFactor(window, c.zoom);
    window->resize(c.window);
    // The page does not follow the window by itself here, so it is resized by hand.
    page->setGeometry(window->rect());
    flushEvents();
    const QString shown = static_cast<StatusBar*>(bar)->shownHint();
    if (shown == hint) continue;
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    // Without its ellipsis, the shown text must be a beginning of the hint: "Drag from lib…" would
    // pass.
    EXPECT_TRUE(hint.startsWith(shown.chopped(1))) << shown.toStdString();
  }
  // The loop accepts a full or a cut hint at any size, so the widest window at scale 1 has to show
  // it whole.
  UiScale::setFactor(window, 1);
  window->resize(1920, 1080);
  page->setGeometry(window->rect());
  flushEvents();
  EXPECT_EQ(static_cast<StatusBar*>(bar)->shownHint(), hint);
}

}  // namespace
}  // namespace korvane
