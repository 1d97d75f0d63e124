// The live simulation panel's rows: what a scene says in each section, the supply texts, and
// the rows as the panel shows them.
#include "workspace/sim_rows.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <functional>

#include "data/catalog/catalog.h"
#include "state/sim_controller.h"
#include "support/ui/paint_spy.h"
#include "ui/kit/ui_scale.h"
#include "workspace/canvas_stack.h"
#include "workspace/sim_panel.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Starts from the defaults createComponent gives the type, so props that are not passed keep their
// default values. Left out, `props` is a null Json rather than an object, and the loop is skipped.
CompInstance comp(const char* type, const char* id, const char* name, Json props = {}) {
  CompInstance c = createComponent(type, 0, 0);
  c.id = id;
  c.name = name;
  if (props.is_object()) {
    for (const auto& [key, value] : props.items()) c.props[key] = value;
  }
  return c;
}

SimSepSpec sep(const char* title) { return {QString::fromUtf8(title)}; }
SimRowSpec row(const char* label, const char* value, SimRowV v = SimRowV::ok) {
  return {QString::fromUtf8(label), QString::fromUtf8(value), v};
}

// Only a non-zero dead count turns a row to warn: network(2, 3) is "2" ok and "3" warn, while
// network(0, 0) is ok twice. Tests put this first because the Network section is there even for an
// empty scene.
std::vector<SimRowsEntry> network(int live, int dead) {
  return {sep("Network"), row("Live wires", std::to_string(live).c_str()),
          row("Dead wires", std::to_string(dead).c_str(), dead ? SimRowV::warn : SimRowV::ok)};
}

// Both lists are taken by value, so the result is built in the copy of `a` and the caller's lists
// stay as they were.
std::vector<SimRowsEntry> plus(std::vector<SimRowsEntry> a, std::vector<SimRowsEntry> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SimRowsOfTest, AnEmptyResultGivesTheNetworkAloneBothCountsOk) {
  EXPECT_EQ(simRowsOf(Scene{}), network(0, 0));
}

TEST(SimRowsOfTest, WiresAreLiveWhenLiveOrNeutralAndFlowing) {
  // Flowing is needed together with live or neutral. Only w1 and w2 meet that, and the other three
  // count as dead, hence network(2, 3).
  SolveResultFields f;
  f.wireEnergy.set("w1", WireEnergy{.live = true, .flowing = true});
  f.wireEnergy.set("w2", WireEnergy{.neutral = true, .flowing = true});
  f.wireEnergy.set("w3", WireEnergy{.live = true, .flowing = false});  // energised, no current
  f.wireEnergy.set("w4", WireEnergy{.flowing = true});                 // neither live nor neutral
  f.wireEnergy.set("w5", WireEnergy{});
  EXPECT_EQ(simRowsOf(Scene{.result = SolveResult(std::move(f))}), network(2, 3));

  // No live wire at all still leaves the live row ok; the single dead wire is what warns. The
  // first fields were moved away, so this case builds its own.
  SolveResultFields one;
  one.wireEnergy.set("w1", WireEnergy{});
  EXPECT_EQ(simRowsOf(Scene{.result = SolveResult(std::move(one))}), network(0, 1));
}

TEST(SimRowsOfTest, SourcesThatAreOnInListOrderWithTheirSupplyText) {
  Scene scene;
  scene.components = {
      comp("pwr3ph", "s1", "Main incomer"),
      comp("pwr1ph", "s2", "Off supply"),
      comp("battery", "s3", "UPS battery bank 12"),  // 19 characters
      comp("bulb", "b1", "Lamp"),
      comp("psu", "s4", "PSU", {{"outputV", 12}}),
      comp("generator", "s5", "Genset"),
  };
  // Being switched off removes s2 from the sources altogether, rather than showing it with a
  // warning.
  scene.components[1].state = "off";
  // With its V gone the battery must fall back to 12, which gives "12V DC" below. Its 19-character
  // name is also cut to 18 there, losing the final 2.
  scene.components[2].props.erase("V");
  EXPECT_EQ(simRowsOf(scene),
            plus(network(0, 0), {sep("Sources"), row("Main incomer", "380V 3Ph"),
                                 row("UPS battery bank 1", "12V DC"), row("PSU", "12V DC"),
                                 row("Genset", "380V 3Ph")}));
}

TEST(SimRowsOfTest, SupplyTexts) {
  struct Case {
    CompInstance c;
    const char* text;
  } const cases[] = {
      {comp("battery", "x", "", {{"V", 24}}), "24V DC"},
      {comp("battery", "x", "", {{"V", 12.0}}), "12.0V DC"},
      {comp("psu", "x", "", {{"outputV", "12"}}), "12V DC"},
      {comp("pwr1ph", "x", "", {{"voltage", "230V"}}), "230V 1Ph"},
      {comp("pwr3ph", "x", "", {{"voltage", "400V"}, {"phases", 3}}), "400V 3Ph"},
  };
  // The number's JSON type shows in the text: integer 24 gives "24V" but floating 12.0 gives
  // "12.0V". The batteries and the PSU have the V added, while a supply's voltage such as "230V"
  // already carries it and is used as it stands.
  for (const Case& c : cases) EXPECT_EQ(sourceLabel(c.c), QString::fromUtf8(c.text)) << c.text;

  // Without the setting: the battery's 12, the PSU's catalogue 24, the supply type's own phase
  // count and "?" for a missing voltage.
  CompInstance battery = comp("battery", "x", "");
  // Erasing one key leaves the component's other defaults in place, so each case tests a single
  // fallback. The three-phase supply, for example, still has its 380V and lacks only the phase
  // count.
  battery.props.erase("V");
  CompInstance psu = comp("psu", "x", "");
  psu.props.erase("outputV");
  CompInstance three = comp("pwr3ph", "x", "");
  three.props.erase("phases");
  CompInstance single = comp("pwr1ph", "x", "");
  // Here every prop goes, so voltage and phases are missing together: the voltage becomes "?" and
  // the 1 comes from the type.
  single.props = Json::object();
  EXPECT_EQ(sourceLabel(battery), "12V DC");
  EXPECT_EQ(sourceLabel(psu), "24V DC");
  EXPECT_EQ(sourceLabel(three), "380V 3Ph");
  EXPECT_EQ(sourceLabel(single), "? 1Ph");
}

TEST(SimRowsOfTest, LoadsInResultOrderWithoutInstrumentsOrStrangers) {
  Scene scene;
  scene.components = {comp("bulb", "b1", "Hall lamp"),
                      comp("ammeter", "a1", "A"),
                      comp("ct", "c1", "CT"),
                      comp("voltmeter", "v1", "V"),
                      comp("em1ph", "e1", "kWh"),
                      comp("em3ph", "e3", "kWh3"),
                      comp("mot3ph", "m1", "Borehole pump motor 2")};
  // The fields list m1 before b1, the reverse of the scene's components, so the expected rows show
  // that the order comes from the result. "gone" has a current but no component, and must give no
  // row.
  SolveResultFields f;
  for (const char* id : {"m1", "a1", "c1", "v1", "e1", "e3", "gone", "b1"}) {
    f.compPower.set(id, CompPower{.amps = 0.4348});
  }
  // Setting m1 a second time replaces its current but keeps its first place, so the motor still
  // leads the loads. The texts show the rounding: 0.4348 becomes "0.435A", and 11.5 stays "11.5A"
  // with no padding zeros.
  f.compPower.set("m1", CompPower{.amps = 11.5});
  scene.result = SolveResult(std::move(f));
  EXPECT_EQ(simRowsOf(scene), plus(network(0, 0), {sep("Loads"), row("Borehole pump moto", "11.5A"),
                                                   row("Hall lamp", "0.435A")}));
  EXPECT_EQ(compName(scene, "m1"), "Borehole pump moto");
  // An id with no component comes back as its own name, so a caller gets some text to show.
  EXPECT_EQ(compName(scene, "gone"), "gone");
}

TEST(SimRowsOfTest, FaultsInOrderWithTheirLevels) {
  SolveResultFields f;
  // Neither b1 nor m1 exists in this scene, and the faults are listed all the same. Their text is
  // not cut as names are: "Short circuit at MCB" has 20 characters and stays whole.
  f.faults = {{"b1", "Short circuit at MCB", "err"}, {"m1", "Motor overload", "warn"}};
  EXPECT_EQ(simRowsOf(Scene{.result = SolveResult(std::move(f))}),
            plus(network(0, 0), {sep("Faults"), SimFaultSpec{"Short circuit at MCB", "err"},
                                 SimFaultSpec{"Motor overload", "warn"}}));
}

class SimRowsWidgetTest : public WidgetTest {};

TEST_F(SimRowsWidgetTest, TheColumnScrollsBeyondThreeHundredAndTwentyPixels) {
  Scene scene;
  SolveResultFields f;
  f.faults = {{"b1", "Short circuit", "err"}, {"m1", "Overload", "warn"}};
  scene.result = SolveResult(std::move(f));
  SimRows few(scene);
  EXPECT_LT(few.heightForWidth(218), 320);
  // Below the cap the widget asks for exactly the height of its content, with no spare room.
  EXPECT_EQ(few.heightForWidth(218), few.contentHeight(218));
  const auto faults = few.widget()->findChildren<SimFaultRow*>();
  ASSERT_EQ(faults.size(), 2);
  // The faults were given as err, then warn, so these two colours also pin the order in which the
  // rows are made.
  EXPECT_EQ(faults[0]->color(), 0xFFEF4444u);
  EXPECT_EQ(faults[1]->color(), 0xFFF59E0Bu);

  // Each battery has its own id and is on, so it adds one source row; forty of them push the
  // content well past the cap.
  for (int i = 0; i < 40; ++i) {
    scene.components.push_back(comp("battery", ("s" + std::to_string(i)).c_str(), "Cell"));
  }
  QWidget holder;
  auto* many = new SimRows(scene, &holder);
  EXPECT_GT(many->contentHeight(218), 320);
  EXPECT_EQ(many->heightForWidth(218), 320);
  // The factor is set on the parent and must reach the rows through it. The cap scales too: 320 ×
  // 1.25 = 400, and the width asked for, 272, is 218 × 1.25 rounded down.
  UiScale::setFactor(&holder, 1.25);
  EXPECT_EQ(many->heightForWidth(272), 400);
}

// A supply and two loads running, the lamp drawing `lampAmps`; with `fault`, a fault too.
Scene loadsRunning(double lampAmps, bool fault = false) {
  Scene scene;
  scene.running = true;
  scene.components = {comp("pwr1ph", "s1", "Mains"), comp("bulb", "b1", "Hall lamp"),
                      comp("mot1ph", "m1", "Pump motor")};
  // No wire energies are set, so the network counts stay at 0 and 0. The motor's current is fixed,
  // which leaves the lamp's row as the only one that differs between two calls without a fault.
  SolveResultFields f;
  f.compPower.set("b1", CompPower{.amps = lampAmps});
  f.compPower.set("m1", CompPower{.amps = 3.2});
  if (fault) f.faults = {{"m1", "Pump motor: overload relay near trip", "warn"}};
  scene.result = SolveResult(std::move(f));
  return scene;
}

// Rows that exist but are hidden are passed over. Qt reports a child as visible only once its
// window is shown, so calling this before the holder's show() finds nothing.
SimRow* rowLabelled(const SimRows& rows, const QString& label) {
  for (SimRow* r : rows.column()->findChildren<SimRow*>()) {
    if (r->label() == label && r->isVisible()) return r;
  }
  return nullptr;
}

TEST_F(SimRowsWidgetTest, ALaterSceneUpdatesTheRowsInPlace) {
  QWidget holder;
  holder.resize(220, 400);
  auto* rows = new SimRows(loadsRunning(0.27), &holder);
  rows->setGeometry(0, 0, 220, 400);
  holder.show();
  flushEvents();
  // The baseline for the checks below: a scene that reuses its widgets must leave this count
  // unchanged.
  const int made = rows->column()->made();
  SimRow* lamp = rowLabelled(*rows, "Hall lamp");
  SimRow* motor = rowLabelled(*rows, "Pump motor");
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(motor, nullptr);
  // Created only after the first paint has been flushed, so that paint is not counted. The spy is
  // not reset between the steps; the zero checked after the first one means that what it holds
  // later comes from the changed reading.
  PaintSpy spy(rows);

  // Unchanged readings: every widget stays and nothing is repainted.
  rows->setScene(loadsRunning(0.27));
  flushEvents();
  EXPECT_EQ(rows->column()->made(), made);
  EXPECT_EQ(rowLabelled(*rows, "Hall lamp"), lamp);
  EXPECT_EQ(spy.paints, 0);

  // One reading changes: that row alone shows it.
  rows->setScene(loadsRunning(0.5));
  flushEvents();
  EXPECT_EQ(rows->column()->made(), made);
  // Read through the pointer taken before the update, which proves that the same widget now
  // carries the new text.
  EXPECT_EQ(lamp->value(), "0.5A");
  EXPECT_EQ(rowLabelled(*rows, "Pump motor"), motor);
  EXPECT_FALSE(spy.painted.isEmpty());
  EXPECT_TRUE(
      QRect(lamp->mapTo(rows, QPoint(0, 0)), lamp->size()).contains(spy.painted.boundingRect()));

  // A fault arrives: its heading and line are made, the rows above stay.
  rows->setScene(loadsRunning(0.5, true));
  flushEvents();
  EXPECT_EQ(rows->column()->made(), made + 2);
  EXPECT_EQ(rowLabelled(*rows, "Hall lamp"), lamp);
  EXPECT_EQ(rows->column()->findChildren<SimFaultRow*>().size(), 1);
}

TEST_F(SimRowsWidgetTest, RowsOfTheSameComponentsFollowWhateverChangedBeneathThem) {
  // A tick's scene shares the last one's components: the rows still follow a reading, a wire
  // count, a fault and a component changed in place, each time from the rows last made.
  const Scene first = loadsRunning(0.27);
  SolveResultFields flowing;
  flowing.compPower.set("b1", CompPower{.amps = 0.27});
  flowing.compPower.set("m1", CompPower{.amps = 3.2});
  flowing.wireEnergy.set("w1", WireEnergy{.live = true, .flowing = true});
  // This copy has to be taken before `flowing` is moved into its result below; afterwards there
  // would be nothing dependable left to copy.
  SolveResultFields still = flowing;
  still.wireEnergy.set("w1", WireEnergy{.live = true, .flowing = false});
  const SolveResult oneWireFlowing(std::move(flowing));
  const SolveResult oneWireStill(std::move(still));
  // The order of the cases matters, because one SimRows goes through them all while each change is
  // applied to a fresh copy of `first`. An empty change is therefore a step back: "the current
  // back" goes from 0.5 to 0.27. The -0 and 0 cases sit next to each other because the two compare
  // equal in C++, so a plain == would not notice the step between them.
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
  } const cases[] = {
      {"as it was", [](Scene&) {}},
      {"a current", [](Scene& s) { s.result = loadsRunning(0.5).result; }},
      {"the current back", [](Scene&) {}},
      {"a current of -0", [](Scene& s) { s.result = loadsRunning(-0.0).result; }},
      {"a current of 0", [](Scene& s) { s.result = loadsRunning(0.0).result; }},
      {"a wire flowing", [&](Scene& s) { s.result = oneWireFlowing; }},
      {"the wire still", [&](Scene& s) { s.result = oneWireStill; }},
      {"a fault", [](Scene& s) { s.result = loadsRunning(0.27, true).result; }},
      {"a load renamed", [](Scene& s) { s.components[1].name = "Porch lamp"; }},
      {"a supply off", [](Scene& s) { s.components[0].state = "off"; }},
      {"as it was again", [](Scene&) {}},
  };
  SimRows rows(first);
  for (const Case& c : cases) {
    Scene scene = first;
    c.change(scene);
    rows.setScene(scene);
    // simRowsOf works the rows out from nothing, so it is the reference that the updated rows must
    // match after every step.
    EXPECT_EQ(rows.entries(), simRowsOf(scene)) << c.what;
  }
}

// ---- on the page ----

class SimRowsPageTest : public SimulatorPageTest {
 protected:
  // The base SetUp comes first, since the window and page used here are inherited from it. The
  // frame that follows open() lets the page settle before a test looks at the panel.
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
    open();
    nextFrame();
  }
  SimPanel& panel() { return *page->canvasStack()->simPanel(); }
};

TEST_F(SimRowsPageTest, TheRunningPanelShowsTheScenesRows) {
  const std::string supply = sim().placeComponent("pwr1ph", 40, 40);
  sim().setLabel(supply, "Mains");
  sim().run();
  // The panel gives its rows out as a more general type, so the cast also checks that they really
  // are SimRows; the assertion stops the test before a null is used.
  auto* rows = dynamic_cast<SimRows*>(panel().rows());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->objectName(), "sim_rows");
  EXPECT_EQ(rows->entries(), plus(network(0, 0), {sep("Sources"), row("Mains", "220V 1Ph")}));
  // The panel's body takes the rows' height.
  EXPECT_EQ(panel().bodyHeight() * UiScale::of(&panel()),
            rows->heightForWidth(panel().width() - 2));
  sim().stop();
}

TEST_F(SimRowsPageTest, Screenshots) {
  Scene scene;
  scene.running = true;
  scene.components = {comp("pwr3ph", "s1", "Main incomer"), comp("battery", "s2", "Battery"),
                      comp("mot3ph", "m1", "Pump motor"), comp("bulb", "b1", "Hall lamp")};
  SolveResultFields f;
  f.wireEnergy.set("w1", WireEnergy{.live = true, .flowing = true});
  f.wireEnergy.set("w2", WireEnergy{.neutral = true, .flowing = true});
  f.wireEnergy.set("w3", WireEnergy{});
  f.compPower.set("m1", CompPower{.amps = 11.52});
  f.compPower.set("b1", CompPower{.amps = 0.4348});
  f.faults = {{"m1", "Pump motor: overload relay near trip", "warn"},
              {"b1", "Short circuit on Hall lamp", "err"}};
  scene.result = SolveResult(std::move(f));
  for (double scale : {1.0, 1.25}) {
    QWidget frame;
    frame.setAutoFillBackground(true);
    frame.setPalette(QPalette(Qt::white));
    UiScale::setFactor(&frame, scale);
    // The scene goes straight to the notifier, with no run or solve, before the panel is built and
    // measured.
    sim().notifier().update(scene);
    // The frame owns the panel and is destroyed at the end of each pass, so the two scales never
    // share widgets.
    auto* live = new SimPanel(sim(), SimRows::view(), &frame);
    live->move(UiScale::px(&frame, 10), UiScale::px(&frame, 10));
    frame.resize(live->width() + UiScale::px(&frame, 20), live->height() + UiScale::px(&frame, 20));
    frame.show();
    // Only checks that a picture was produced, as sim_rows_100 and sim_rows_125; its pixels are
    // not compared with anything.
    EXPECT_FALSE(grabToPng(&frame, QStringLiteral("sim_rows_%1").arg(int(scale * 100))).isEmpty());
  }
  // Puts an empty scene back, so the hand-made one does not stay in the controller once the frames
  // are gone.
  sim().notifier().update(Scene{});
}

}  // namespace
}  // namespace korvane
