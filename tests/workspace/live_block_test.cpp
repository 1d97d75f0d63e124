// The measured readings of the properties panel: the number format, the live block, the breaker
// and fuse status, a motor's estimated full-load current, and how the panel shows them.
#include "workspace/props_panel/live_block.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <limits>

#include "data/catalog/catalog.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "workspace/fmt_num.h"
#include "workspace/props_panel/keyed_column.h"
#include "workspace/props_panel/pbtn.h"
#include "workspace/props_panel/props_panel.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

LiveRowSpec row(const char* label, const char* value, QRgb color) {
  return {QString::fromUtf8(label), QString::fromUtf8(value), color};
}
WarnSpec warn(const char* text, WarnV variant) { return {QString::fromUtf8(text), variant}; }

SolveResult breakerAt(const std::string& id, double amps) {
  SolveResultFields f;
  f.breakerCurrents.set(id, amps);
  return SolveResult(std::move(f));
}

std::vector<LiveElement> status(const CompInstance& c, const SolveResult& r, bool running = true,
                                bool isFuse = false) {
  std::vector<LiveElement> out;
  addBreakerStatus(out, c, r, running, isFuse);
  return out;
}

TEST(FmtNumTest, ThreeDecimalsFromTheExactValueWithoutTrailingZeros) {
  struct Case {
    double x;
    const char* text;
  } const cases[] = {
      {0.0004, "0"},     {-0.0004, "-0"}, {2.5678, "2.568"}, {1.5, "1.5"},
      {12.340, "12.34"}, {2.0, "2"},      {0.0, "0"},        {-0.0, "0"},
      {-3.25, "-3.25"},  {1.0005, "1"},  // 1.000499999…: the binary value is below the tie
      {2.0005, "2.001"},                 // 2.000500000…2: above it
      {0.0005, "0.001"},  // 0.0005000000000000000104: a tie in decimal only, rounded up
      {kNaN, "--"},      {kInf, "--"},    {-kInf, "--"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmtNum(c.x), QString::fromUtf8(c.text)) << c.x;
}

// ---- breaker status ----

TEST(BreakerStatusTest, LoadDecidesTheMessageBarAndRow) {
  CompInstance mcb = createComponent("mcb1p", 0, 0);
  mcb.id = "b1";
  mcb.props["rating"] = 16.0;
  struct Case {
    double amps;
    std::vector<LiveElement> expected;
  } const cases[] = {
      {13,
       {warn("△ Near limit — 13.0A / 16.0A", WarnV::warn), BarSpec{81, kLiveAmber},
        row("LOAD", "81% of 16.0A", kLiveAmber)}},
      {40,
       {warn("⚠ OVERLOAD — 40.0A / 16.0A", WarnV::err), BarSpec{100, kLiveRed},
        row("LOAD", "200% of 16.0A", kLiveRed)}},
      // 12.8 A is exactly 80 %: not yet near the limit.
      {12.8,
       {warn("✓ 12.8A / 16.0A", WarnV::ok), BarSpec{80, kLiveGreen},
        row("LOAD", "80% of 16.0A", kLiveGreen)}},
      // 100 % is not an overload.
      {16,
       {warn("△ Near limit — 16.0A / 16.0A", WarnV::warn), BarSpec{100, kLiveAmber},
        row("LOAD", "100% of 16.0A", kLiveAmber)}},
      // No current: the message only.
      {0, {warn("✓ 0.0A / 16.0A", WarnV::ok)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status(mcb, breakerAt("b1", c.amps)), c.expected) << c.amps;
  }
}

TEST(BreakerStatusTest, TrippedBlownStoppedAndUnmeasured) {
  CompInstance mcb = createComponent("mcb1p", 0, 0);
  mcb.id = "b1";
  mcb.state = "trip";
  EXPECT_EQ(status(mcb, breakerAt("b1", 0)),
            std::vector<LiveElement>{warn("⚠ TRIPPED — click Reset to restore", WarnV::err)});
  EXPECT_EQ(status(mcb, breakerAt("b1", 0), true, true),
            std::vector<LiveElement>{warn("⚠ BLOWN — replace fuse", WarnV::err)});
  mcb.state = "on";
  EXPECT_TRUE(status(mcb, breakerAt("b1", 13), false).empty());
  EXPECT_TRUE(status(mcb, breakerAt("other", 13)).empty());
}

TEST(BreakerStatusTest, RatingDefaultsAndOddValues) {
  CompInstance mcb = createComponent("mcb1p", 0, 0);
  mcb.id = "b1";
  mcb.props.erase("rating");
  // Absent: 16, written as a floating-point text.
  EXPECT_EQ(std::get<WarnSpec>(status(mcb, breakerAt("b1", 4))[0]).text, "✓ 4.0A / 16.0A");
  // A text (only a hand-edited document holds one) counts as absent.
  mcb.props["rating"] = "32A";
  EXPECT_EQ(std::get<WarnSpec>(status(mcb, breakerAt("b1", 4))[0]).text, "✓ 4.0A / 16.0A");
  // An integer rating shows as a floating-point number; zero divides by 1.
  mcb.props["rating"] = 0;
  const auto zero = status(mcb, breakerAt("b1", 1.5));
  EXPECT_EQ(std::get<WarnSpec>(zero[0]).text, "⚠ OVERLOAD — 1.5A / 0.0A");
  EXPECT_EQ(std::get<LiveRowSpec>(zero[2]).value, "150% of 0.0A");
  mcb.props["rating"] = 6.5;
  EXPECT_EQ(std::get<WarnSpec>(status(mcb, breakerAt("b1", 1))[0]).text, "✓ 1.0A / 6.5A");
}

// ---- motor full-load current ----

TEST(MotorFlaTest, PropertiesThenCatalogueThenFallbacks) {
  struct Case {
    const char* type;
    Json props;
    const char* shown;
  } const cases[] = {
      {"mot3ph", {{"kW", 1.5}, {"V", 380}}, "2.9"},
      {"mot1ph", {{"kW", 1.5}, {"V", 220}}, "8.7"},
      {"mot3ph", {{"kW", 1.5}, {"V", 0}}, "--"},
      // A text kW takes the catalogue's 5.5 kW: 5500 / (380 × 1.732 × 0.85 × 0.92).
      {"mot3ph", {{"kW", "big"}, {"V", 380}}, "10.7"},
      // Texts in cosφ and eff take 0.85 and 0.92, which have no catalogue fallback.
      {"mot1ph", {{"kW", 1.5}, {"V", 220}, {"cosφ", "x"}, {"eff", "y"}}, "8.7"},
      {"mot1ph", {{"kW", 1.5}, {"V", 220}, {"cosφ", 1.0}, {"eff", 1.0}}, "6.8"},
  };
  for (const Case& c : cases) {
    CompInstance m = createComponent(c.type, 0, 0);
    for (const auto& [key, value] : c.props.items()) m.props[key] = value;
    EXPECT_EQ(fmtNum(calcMotorFLA(m)), QString::fromUtf8(c.shown)) << c.type << " " << c.props;
  }
  // A type the catalogue does not know, without settings: 1.5 kW at 380 V.
  CompInstance bare = createComponent("mot3ph", 0, 0);
  bare.defId = "mot_unknown";
  bare.props = Json::object();
  EXPECT_DOUBLE_EQ(calcMotorFLA(bare), 2.9);
}

// ---- the live block ----

class BuildLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    motor = createComponent("mot3ph", 0, 0);  // U V W
    motor.id = "m1";
  }
  SolveResult result(std::initializer_list<std::pair<const char*, double>> volts,
                     std::optional<CompPower> power = std::nullopt) {
    SolveResultFields f;
    for (const auto& [tid, v] : volts) f.nodeV.set(terminalKey("m1", tid), NodeV{.v = v});
    if (power) f.compPower.set("m1", *power);
    return SolveResult(std::move(f));
  }
  CompInstance motor;
};

TEST_F(BuildLiveTest, DeadWithoutVoltageLiveWithChipsInTerminalOrder) {
  EXPECT_EQ(buildLive(motor, result({})),
            std::vector<LiveElement>{row("POWER", "○ DEAD", kLiveRed)});
  // A zero voltage is not live.
  EXPECT_EQ(buildLive(motor, result({{"U", 0}})),
            std::vector<LiveElement>{row("POWER", "○ DEAD", kLiveRed)});
  const auto live = buildLive(motor, result({{"W", 219.6}, {"U", 230.4}, {"V", 0}}));
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0], LiveElement(row("POWER", "⚡ LIVE", kLiveGreen)));
  EXPECT_EQ(std::get<ChipsSpec>(live[1]).chips,
            (std::vector<LiveChip>{{"U", "230V"}, {"W", "220V"}}));
}

TEST_F(BuildLiveTest, LiveOnTwoOfFiveTerminalsGivesTwoChips) {
  CompInstance supply = createComponent("pwr3ph", 0, 0);  // L1 L2 L3 N PE
  supply.id = "m1";
  const auto live = buildLive(supply, result({{"L1", 230}, {"L3", 231}}));
  EXPECT_EQ(live[0], LiveElement(row("POWER", "⚡ LIVE", kLiveGreen)));
  EXPECT_EQ(std::get<ChipsSpec>(live.back()).chips,
            (std::vector<LiveChip>{{"L1", "230V"}, {"L3", "231V"}}));
}

TEST_F(BuildLiveTest, PowerEntryAddsCurrentPowerAndUtilisationByRating) {
  const CompPower p{.kw = 2.5678, .amps = 13};
  // The motor has no "rating": no bar.
  EXPECT_EQ(buildLive(motor, result({}, p)),
            (std::vector<LiveElement>{row("POWER", "○ DEAD", kLiveRed),
                                      row("CURRENT", "13 A", kLiveGreen),
                                      row("POWER", "2.568 kW", kLiveGreen)}));
  struct Case {
    Json rating;
    double amps;
    std::optional<BarSpec> bar;
    const char* util;
  } const cases[] = {
      {16.0, 13, BarSpec{81, kLiveAmber}, "81%"},
      {16.0, 12.8, BarSpec{80, kLiveGreen}, "80%"},
      {16.0, 40, BarSpec{100, kLiveAmber}, "100%"},
      {0, 5, BarSpec{100, kLiveAmber}, "100%"},  // the current stands in for the rating
      {-2, 0, BarSpec{0, kLiveGreen}, "0%"},     // nor any current: divided by 1
      {"16A", 13, std::nullopt, nullptr},        // a text rating is no rating
  };
  for (const Case& c : cases) {
    motor.props["rating"] = c.rating;
    const auto live = buildLive(motor, result({}, CompPower{.kw = 1, .amps = c.amps}));
    if (!c.bar) {
      EXPECT_EQ(live.size(), 3u) << c.rating;
      continue;
    }
    ASSERT_EQ(live.size(), 5u) << c.rating;
    EXPECT_EQ(live[3], LiveElement(*c.bar)) << c.rating;
    EXPECT_EQ(live[4], LiveElement(row("UTILISATION", c.util, c.bar->color))) << c.rating;
  }
}

TEST_F(BuildLiveTest, NotFiniteFiguresReadAsDashesAndABarOfNothing) {
  motor.props["rating"] = 16.0;
  const auto live = buildLive(motor, result({}, CompPower{.kw = kInf, .amps = kNaN}));
  EXPECT_EQ(std::get<LiveRowSpec>(live[1]).value, "-- A");
  EXPECT_EQ(std::get<LiveRowSpec>(live[2]).value, "-- kW");
  EXPECT_EQ(std::get<LiveRowSpec>(live[4]).value, "--%");
  EXPECT_EQ(P3Bar::fractionOf(std::get<BarSpec>(live[3]).value), 0);
}

// ---- widgets ----

class LiveWidgetsTest : public WidgetTest {};

TEST_F(LiveWidgetsTest, TheBarClampsAndSlidesToANewValueOverThreeHundredMilliseconds) {
  EXPECT_EQ(P3Bar::fractionOf(-5), 0);
  EXPECT_EQ(P3Bar::fractionOf(140), 1);
  EXPECT_EQ(P3Bar::fractionOf(kNaN), 0);

  P3Bar bar(BarSpec{20, kLiveGreen});
  EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.2);  // made at its value, without a slide
  anim::setDurationFactor(1);
  bar.set(BarSpec{80, kLiveAmber});
  QVariantAnimation* move = bar.findChild<QVariantAnimation*>();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->duration(), P3Bar::kMoveMs);
  move->pause();
  move->setCurrentTime(0);
  EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.2);
  move->setCurrentTime(150);
  EXPECT_GT(bar.shownFraction(), 0.2);
  EXPECT_LT(bar.shownFraction(), 0.8);
  move->setCurrentTime(300);
  EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.8);
}

TEST_F(LiveWidgetsTest, TheBlockRedrawsInPlaceSoTheBarKeepsItsWidget) {
  P3Live block;
  block.setElements({row("POWER", "⚡ LIVE", kLiveGreen), BarSpec{40, kLiveGreen}});
  QWidget* bar = block.column()->widgetFor("bar:0");
  ASSERT_NE(bar, nullptr);
  block.setElements({row("POWER", "⚡ LIVE", kLiveGreen), row("CURRENT", "9 A", kLiveGreen),
                     BarSpec{90, kLiveAmber}});
  EXPECT_EQ(block.column()->widgetFor("bar:0"), bar);
  EXPECT_EQ(static_cast<P3Bar*>(bar)->spec(), (BarSpec{90, kLiveAmber}));
  EXPECT_EQ(block.column()->keys(), (QStringList{"row:0", "row:1", "bar:0"}));
}

TEST_F(LiveWidgetsTest, ChipsShareEachLineAcrossTheWidthAndWrap) {
  LiveChips chips({{{"L1", "230V"}, {"L2", "230V"}, {"L3", "230V"}, {"N", "0V"}}});
  const auto wide = chips.chipRects(400);
  ASSERT_EQ(wide.size(), 4u);
  EXPECT_DOUBLE_EQ(wide.front().left(), 0);
  EXPECT_NEAR(wide.back().right(), 400, 0.01);
  for (const QRectF& r : wide) EXPECT_EQ(r.top(), 0);
  const auto narrow = chips.chipRects(int(std::ceil(wide[0].width() * 2 + 6)));
  EXPECT_EQ(narrow[1].top(), 0);
  EXPECT_GT(narrow[2].top(), 0);
  EXPECT_GT(chips.heightForWidth(60), chips.heightForWidth(400));
}

// ---- in the panel ----

class LiveBlockPageTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
    open();
    nextFrame();
  }
  PropsPanel& panel() { return *findByKey<PropsPanel>(page, "props_panel"); }
  P3Live* block() { return panel().findChild<P3Live*>("p3_live"); }
};

TEST_F(LiveBlockPageTest, TheBlockShowsWhileRunningAboveTheActions) {
  const std::string id = sim().placeComponent("bulb", 40, 40);
  sim().circuit().select(id);
  sim().repaint();
  EXPECT_EQ(block(), nullptr);
  sim().run();
  ASSERT_NE(block(), nullptr);
  const QStringList keys = panel().lowerBlock()->keys();
  EXPECT_LT(keys.indexOf("live:" + QString::fromStdString(id)), keys.indexOf("pgt:Actions"));
  // Nothing feeds the bulb.
  EXPECT_EQ(block()->elements(), std::vector<LiveElement>{row("POWER", "○ DEAD", kLiveRed)});
  sim().stop();
  flushEvents();
  EXPECT_FALSE(panel().lowerBlock()->keys().contains("live:" + QString::fromStdString(id)));
}

// A supply feeding a bulb through a breaker, run, with the breaker selected: the live block in
// the panel and the live rows over the canvas.
TEST_F(LiveBlockPageTest, PictureOfARunningCircuit) {
  const std::string supply = sim().placeComponent("pwr1ph", 40, 40);
  const std::string mcb = sim().placeComponent("mcb1p", 200, 200);
  const std::string lamp = sim().placeComponent("bulb", 320, 300);
  int n = 0;
  auto wire = [&](const std::string& a, const char* ta, const std::string& b, const char* tb) {
    WireData w;
    w.id = "w" + std::to_string(++n);
    w.from = {a, ta};
    w.to = {b, tb};
    sim().addWire(w);
  };
  wire(supply, "L", mcb, "T");
  wire(mcb, "B", lamp, "L");
  wire(lamp, "N", supply, "N");
  sim().togOn(mcb);
  sim().circuit().select(mcb);
  // What a solve of this circuit at 13 A would say.
  SolveResultFields& answer = driver->answer;
  answer.nodeV.set(terminalKey(mcb, "T"), NodeV{.v = 220});
  answer.nodeV.set(terminalKey(mcb, "B"), NodeV{.v = 219.6});
  answer.compPower.set(mcb, CompPower{.kw = 2.86, .amps = 13});
  answer.compPower.set(lamp, CompPower{.kw = 2.855, .amps = 13});
  for (const char* w : {"w1", "w2", "w3"}) {
    answer.wireEnergy.set(w, WireEnergy{.live = true, .flowing = true});
  }
  answer.breakerCurrents.set(mcb, 13);
  sim().run();
  flushEvents();
  ASSERT_NE(block(), nullptr);
  EXPECT_EQ(std::get<LiveRowSpec>(block()->elements()[0]).value, "⚡ LIVE");
  EXPECT_FALSE(grabToPng(page, "live_block_on_the_page").isEmpty());
  sim().stop();
}

// While the run goes on and the selection stays, a trip, a reset or a Turn ON changes the chips
// (one per live terminal) and the status, yet every button of the panel keeps its place: the
// live block keeps the room of a chip for every terminal, the status that of its bar and row.
TEST_F(LiveBlockPageTest, ButtonsKeepTheirPlaceThroughTripResetAndTurnOn) {
  struct Case {
    const char* type;
    std::vector<const char*> taps;  // in turn, each on the button so labelled
  };
  // (The overload relay's Reset waits for the engine's cooling, which the stand-in solve lacks.)
  const Case cases[] = {
      {"olr", {"⚠ Trip Overload"}},
      {"mcb1p", {"▶ Turn ON", "⚡ Trip Breaker", "↺ Reset Breaker", "▶ Turn ON"}},
      {"fuse3p", {"⚡ Blow Fuse", "↺ Reset Fuse", "⚡ Blow Fuse"}},
  };
  window->resize(1920, 1080);
  page->setGeometry(window->rect());
  for (const double zoom : {1.0, 1.25}) {
    UiScale::setFactor(window, zoom);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(zoom));
      const std::string id = sim().placeComponent(c.type, 40, 40);
      sim().circuit().select(id);
      // A tick's answer: a working device passes the supply to every terminal and 10 A; a
      // tripped or switched-off one leaves only its first terminal live.
      auto answerFor = [&] {
        const CompInstance& comp = *sim().circuit().byId(id);
        const bool passes = comp.state != "trip" && comp.state != "off";
        SolveResultFields f;
        int n = 0;
        for (const TermDef& t : comp.terms()) {
          if (passes || n++ == 0) f.nodeV.set(terminalKey(id, t.id), NodeV{.v = 230});
        }
        f.breakerCurrents.set(id, passes ? 10.0 : 0.0);
        driver->answer = std::move(f);
      };
      auto tick = [&] {
        for (int i = 0; i < 3; ++i) {
          answerFor();
          timers.advance(100);
          for (int j = 0; j < 4; ++j) flushEvents();
        }
      };
      // Where every button stands in the panel, with its label.
      auto buttons = [&] {
        std::vector<std::pair<QString, int>> out;
        KeyedColumn* lower = panel().lowerBlock();
        for (const QString& key : lower->keys()) {
          if (auto* b = dynamic_cast<Pbtn*>(lower->widgetFor(key))) {
            out.emplace_back(b->label(), b->mapTo(&panel(), QPoint(0, 0)).y());
          }
        }
        return out;
      };
      // The breaker starts switched off, so that Turn ON comes first.
      if (std::string(c.type) == "mcb1p" && sim().circuit().byId(id)->state == "on") {
        sim().togOn(id);
      }
      answerFor();
      sim().run();
      tick();
      ASSERT_NE(block(), nullptr);
      auto before = buttons();
      for (const char* label : c.taps) {
        SCOPED_TRACE(label);
        Pbtn* pressed = nullptr;
        for (const QString& key : panel().lowerBlock()->keys()) {
          auto* b = dynamic_cast<Pbtn*>(panel().lowerBlock()->widgetFor(key));
          if (b && b->label() == QString::fromUtf8(label)) pressed = b;
        }
        ASSERT_NE(pressed, nullptr);
        const std::string stateBefore = sim().circuit().byId(id)->state;
        tap(pressed);
        tick();
        EXPECT_NE(sim().circuit().byId(id)->state, stateBefore) << "the tap reached the button";
        const auto after = buttons();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
          EXPECT_EQ(after[i].second, before[i].second)
              << after[i].first.toStdString() << " (was " << before[i].first.toStdString() << ")";
        }
        before = after;
      }
      // The chips are still one per live terminal.
      const auto& elements = block()->elements();
      const auto* chips = std::get_if<ChipsSpec>(&elements.back());
      ASSERT_NE(chips, nullptr);
      const CompInstance& comp = *sim().circuit().byId(id);
      EXPECT_EQ(chips->chips.size(),
                comp.state == "trip" || comp.state == "off" ? 1u : comp.terms().size());
      sim().stop();
      sim().removeComponent(id);
      flushEvents();
    }
  }
}

// Pictures of the block near its limit and of a tripped breaker's status, at 100 % and 125 %.
TEST_F(LiveWidgetsTest, Screenshots) {
  for (double scale : {1.0, 1.25}) {
    QWidget frame;
    frame.setAutoFillBackground(true);
    frame.setPalette(QPalette(Qt::white));
    UiScale::setFactor(&frame, scale);
    auto* column = new QVBoxLayout(&frame);
    auto* near = new P3Live;
    column->addWidget(near);
    CompInstance mcb = createComponent("mcb1p", 0, 0);
    mcb.id = "b1";
    mcb.props["rating"] = 16.0;
    SolveResultFields f;
    f.nodeV.set(terminalKey("b1", mcb.terms()[0].id), NodeV{.v = 230});
    f.compPower.set("b1", CompPower{.kw = 2.99, .amps = 13});
    f.breakerCurrents.set("b1", 13);
    const SolveResult r(std::move(f));
    near->setElements(buildLive(mcb, r));
    auto* status = new KeyedColumn;
    std::vector<LiveElement> lines;
    addBreakerStatus(lines, mcb, r, true);
    mcb.state = "trip";
    addBreakerStatus(lines, mcb, breakerAt("b1", 0), true);
    status->setItems(liveElementItems("s:", lines));
    UiScale::bind(status, {.layoutSpacing = 6});
    column->addWidget(status);
    column->addStretch(1);
    frame.resize(UiScale::px(&frame, 195), UiScale::px(&frame, 260));
    frame.show();
    EXPECT_FALSE(
        grabToPng(&frame, QStringLiteral("live_block_%1").arg(int(scale * 100))).isEmpty());
  }
}

}  // namespace
}  // namespace korvane
