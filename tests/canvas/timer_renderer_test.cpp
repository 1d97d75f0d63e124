/*
 * Checks how the timer components are painted and how two helpers, camTerminals and parseHm,
 * behave when called directly. A component is built from a type, props and an optional state word
 * and painted by paintBody; colours are then read with probe, or with onCircle for dials, and
 * texts come from an SvgTextRecorder that must exist before the painting. Props that begin with an
 * underscore carry the running state, the others the settings. The time switch tests also keep a
 * FixedTimeSwitchClock alive while painting, so hands and texts do not depend on the real time.
 */
#include "canvas/component_render/timer_renderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>

#include "canvas/component_render/svg_text.h"
#include "renderer_probe.h"
#include "support/canvas/contact_sheet.h"
#include "support/canvas/fixed_time_switch_clock.h"
#include "support/fake_clock.h"
#include "text_probe.h"

namespace korvane {
namespace {

using testing::component;
using testing::drawn;
using testing::expectText;
using testing::paintBody;
using testing::probe;

constexpr QRgb kGreen = 0xFF22C55E;
constexpr QRgb kRed = 0xFFEF4444;
// The bare part of a dial's ring. A progress probe expects either this or the arc's own colour,
// with nothing between.
constexpr QRgb kRing = 0xFF334155;
constexpr QRgb kGrey = 0xFF475569;

// The pixel on a circle at `turns` of a full turn clockwise from 12 o'clock.
QRgb onCircle(const QImage& image, QPointF centre, double r, double turns) {
  // Screen y grows downward, so subtracting the cosine puts 0 at the top, and the positive sine
  // makes it run clockwise: 0.25 is 3 o'clock.
  const double a = turns * 2 * std::numbers::pi;
  return probe(image, centre.x() + r * std::sin(a), centre.y() - r * std::cos(a));
}

// `color` at `alpha` over an opaque `base`, as the raster engine blends it.
bool blendedOver(QRgb pixel, QRgb color, double alpha, QRgb base) {
  // Works out one channel without rounding. Red at 0.7 over 0xFF450A0A gives 239 * 0.7 + 69 * 0.3
  // = 188, and the caller accepts 2 either way, since the raster engine works in whole steps. The
  // result must also be fully opaque.
  const auto mix = [&](int c, int b) { return c * alpha + b * (1 - alpha); };
  return std::abs(qRed(pixel) - mix(qRed(color), qRed(base))) <= 2 &&
         std::abs(qGreen(pixel) - mix(qGreen(color), qGreen(base))) <= 2 &&
         std::abs(qBlue(pixel) - mix(qBlue(color), qBlue(base))) <= 2 && qAlpha(pixel) == 255;
}

// The delay timers' dial: centre (0.5w, 0.38h), radius 0.18w, in a 96 × 96 box.
const QPointF kDelayCentre(48, 0.38 * 96);
// Gives 17.28 units, the middle of the ring's line, where progress arc and bare ring can be told
// apart by colour.
constexpr double kDelayR = 0.18 * 96;

TEST(TimerDelay, CountingShowsRemainingTimeAndProgress) {
  SvgTextRecorder texts;
  // The text is rounded to one decimal while the arc uses the full figure.
  const QImage image = paintBody(component("timer_on", {{"timeS", 5}, {"_timerRemain", 3.44}}));
  expectText(texts, "3.4s", kGreen);
  // 1 − 3.44 / 5 = 0.312 of a turn.
  for (const double turns : {0.02, 0.15, 0.29}) {
    EXPECT_EQ(onCircle(image, kDelayCentre, kDelayR, turns), kGreen) << turns;
  }
  // The probes stop at 0.29 and start again at 0.34, which keeps them clear of the arc's end at
  // 0.312, where its edge would mix the colours.
  for (const double turns : {0.34, 0.6, 0.9}) {
    EXPECT_EQ(onCircle(image, kDelayCentre, kDelayR, turns), kRing) << turns;
  }
}

TEST(TimerDelay, RemainingTimeReadings) {
  struct Case {
    Json remain;
    const char* state;
    const char* text;
    QRgb color;
    double filledTo;  // turns of the progress arc
  };
  // No case sets timeS, so the setting is the default: 2.5 s left filling half a turn makes it 5
  // s. A count above zero wins over the state word. Zero, a negative count, null or a word that is
  // no number means nothing is counting, and then the state decides between a full ring with ON
  // and an empty one with "--".
  const Case cases[] = {
      {Json("2.5"), "off", "2.5s", kGreen, 0.5},
      {Json("soon"), "off", "--", kGrey, 0},
      {Json("soon"), "on", "ON", kGreen, 1},
      {Json(0), "on", "ON", kGreen, 1},
      {Json(nullptr), "off", "--", kGrey, 0},
      {Json(0), "off", "--", kGrey, 0},
      {Json(-1), "off", "--", kGrey, 0},
      // More left than the whole setting: the count shows, the arc stays empty.
      {Json(9), "off", "9.0s", kGreen, 0},
  };
  for (const Case& k : cases) {
    SvgTextRecorder texts;
    const QImage image = paintBody(component("timer_on", {{"_timerRemain", k.remain}}, k.state));
    expectText(texts, k.text, k.color);
    for (const double turns : {0.1, 0.4, 0.6, 0.9}) {
      // The margin of 0.02 keeps a probe off the arc's end. With filledTo 0.5 the turns 0.1 and
      // 0.4 lie below 0.48 and must be green; with 1 all four do, and with 0 none does.
      EXPECT_EQ(onCircle(image, kDelayCentre, kDelayR, turns),
                turns < k.filledTo - 0.02 ? kGreen : kRing)
          << k.remain.dump() << " " << k.state << " at " << turns;
    }
  }
}

TEST(TimerDelay, ContactsOutlineAndStartButton) {
  struct Case {
    const char* type;
    const char* state;
    const char* contacts;
    const char* contactState;
    QRgb stateColor;
    QRgb outline;
  };
  // The same state word means opposite things for the contacts: "on" opens the normally closed
  // pair of timer_off and closes the normally open pair of timer_on. The contact legend keeps its
  // colour in both states, while the state text and the outline fall back to greys when off.
  const Case cases[] = {
      {"timer_off", "on", "NCx2", "OPEN", kRed, kRed},
      {"timer_off", "off", "NCx2", "CLOSED", kGrey, 0xFF374151},
      {"timer_on", "on", "NOx2", "CLOSED", kGreen, kGreen},
      {"timer_on", "off", "NOx2", "OPEN", kGrey, 0xFF374151},
  };
  for (const Case& k : cases) {
    SvgTextRecorder texts;
    const QImage image = paintBody(component(k.type, Json::object(), k.state));
    const bool offDelay = std::string_view(k.type) == "timer_off";
    expectText(texts, k.contacts, offDelay ? kRed : kGreen);
    expectText(texts, k.contactState, k.stateColor);
    drawn(texts, offDelay ? "OFF-DELAY" : "ON-DELAY");
    // A probe 0.3 units in from the left edge, halfway down the 96-unit box, lands on the outline
    // itself.
    EXPECT_EQ(probe(image, 0.3, 48), k.outline) << k.type << k.state;
  }

  // Only a real boolean true dims the start button; the string "true" leaves it ready to press.
  for (const Json& running : {Json(true), Json(false), Json("true")}) {
    SvgTextRecorder texts;
    const QImage image = paintBody(component("timer_on", {{"_timerRunning", running}}));
    // The type is tested first because get<bool> is meant for a boolean value, and one of the
    // cases is a string.
    const bool dim = running.is_boolean() && running.get<bool>();
    expectText(texts, "▶", dim ? 0xFF94A3B8 : 0xFFFFFFFF);
    EXPECT_EQ(probe(image, 0.3 * 96, 0.8 * 96), dim ? 0xFF374151u : 0xFF1D4ED8u) << running;
  }
}

// The cyclic timer's box is 72 × 92: bar from x 4.32, 63.36 long, y 16.56 to 24.84.
constexpr double kBarX = 0.06 * 72;
// All the bar's probes and the expected text place are worked out from this width, so a change to
// the bar's layout in the renderer has to be repeated here.
constexpr double kBarW = 0.88 * 72;
constexpr double kBarMid = 0.225 * 92;
const QPointF kCycCentre(36, 46);
constexpr double kCycR = 0.2 * 72;

TEST(TimerCyclic, PhaseBarSplitsInProportion) {
  SvgTextRecorder texts;
  const QImage image = paintBody(component("timer_cyc", {{"tonS", 5}, {"toffS", 3}}));
  // The on share is 5 / (5 + 3) = 0.625, which puts the border at 4.32 + 39.6 = 43.92. The two
  // probes sit close on either side of it to pin the place down.
  const double split = kBarX + kBarW * 0.625;
  EXPECT_EQ(probe(image, split - 0.5, kBarMid), 0xFF14532Du);
  EXPECT_EQ(probe(image, split + 0.3, kBarMid), 0xFF450A0Au);
  expectText(texts, "ON 5s", 0xFF4ADE80);
  expectText(texts, "OFF 3s", 0xFFF87171);
  // Each label is centred on its own segment, here at 4.32 + 39.6 / 2 = 24.12.
  EXPECT_DOUBLE_EQ(drawn(texts, "ON 5s")->x, kBarX + kBarW * 0.625 / 2);

  // A time of 0 is raised to 0.1 s, so neither segment can vanish and the total that divides the
  // bar cannot be zero. The off time shows that a numeric string is accepted.
  texts.clear();
  paintBody(component("timer_cyc", {{"tonS", 0}, {"toffS", "2.5"}}));
  drawn(texts, "ON 0.1s");
  drawn(texts, "OFF 2.5s");
}

TEST(TimerCyclic, IdleWhenNotRunningWhateverTheState) {
  for (const Json& running : {Json(false), Json("true"), Json(nullptr)}) {
    SvgTextRecorder texts;
    // Phase, remaining time and state word all say "on" here, to prove that none of them matters
    // unless _cycRunning is the boolean true.
    const QImage image = paintBody(component(
        "timer_cyc", {{"_cycRunning", running}, {"_cycPhase", "on"}, {"_cycRemain", 2}}, "on"));
    expectText(texts, "--", kGrey);
    expectText(texts, "IDLE", kGrey);
    EXPECT_EQ(probe(image, 0.3, 46), 0xFF374151u);
    EXPECT_EQ(probe(image, kBarX + 2, kBarMid), 0xFF14532Du);  // no overlay
    // The ring stays bare even though 2 s are given as remaining.
    for (const double turns : {0.1, 0.25, 0.5, 0.75}) {
      EXPECT_EQ(onCircle(image, kCycCentre, kCycR, turns), kRing) << turns;
    }
  }
}

TEST(TimerCyclic, RunningPhaseOverlayAndRing) {
  // Off phase, 1.5 of 3 s left: the left half of the off segment and half a turn, in red.
  SvgTextRecorder texts;
  const QImage off = paintBody(component(
      "timer_cyc", {{"_cycRunning", true}, {"_cycPhase", "off"}, {"_cycRemain", 1.5}}, "on"));
  // Bar and ring run in opposite senses: the overlay grows from the segment's left as time passes,
  // while the ring shows what is left. The off segment starts at 43.92 and is 23.76 long, so half
  // of it, 11.88, is covered.
  const double offStart = kBarX + kBarW * 0.625;
  const double offW = kBarW * 0.375;
  EXPECT_TRUE(blendedOver(probe(off, offStart + 0.25 * offW, kBarMid), kRed, 0.7, 0xFF450A0A));
  EXPECT_EQ(probe(off, offStart + 0.75 * offW, kBarMid), 0xFF450A0Au);
  EXPECT_EQ(probe(off, kBarX + 2, kBarMid), 0xFF14532Du);
  EXPECT_EQ(onCircle(off, kCycCentre, kCycR, 0.25), kRed);
  EXPECT_EQ(onCircle(off, kCycCentre, kCycR, 0.75), kRing);
  EXPECT_EQ(probe(off, 0.3, 46), kRed);
  expectText(texts, "1.5s", kRed);
  expectText(texts, "OFF", kRed);

  // On phase with 4 of 5 s left: a fifth of the on segment, four fifths of a turn, in green.
  texts.clear();
  // The remaining time is a string this time and must be read as the number 4.
  const QImage on = paintBody(component(
      "timer_cyc", {{"_cycRunning", true}, {"_cycPhase", "on"}, {"_cycRemain", "4"}}, "on"));
  // The segment is 39.6 long and one second of five has passed, so the overlay ends 7.92 in. The
  // probes at 3.96 and 11.88 lie on either side of that.
  const double onW = kBarW * 0.625;
  EXPECT_TRUE(blendedOver(probe(on, kBarX + 0.1 * onW, kBarMid), kGreen, 0.7, 0xFF14532D));
  EXPECT_EQ(probe(on, kBarX + 0.3 * onW, kBarMid), 0xFF14532Du);
  EXPECT_EQ(onCircle(on, kCycCentre, kCycR, 0.7), kGreen);
  EXPECT_EQ(onCircle(on, kCycCentre, kCycR, 0.9), kRing);
  expectText(texts, "4.0s", kGreen);
  expectText(texts, "ON", kGreen);

  // The on phase with the state word off is the off look: the output is not on.
  texts.clear();
  // The green look needs both the phase and the state word to be on; the first painting above had
  // the opposite mismatch and was red as well. With no _cycRemain the count reads 0.0s.
  paintBody(component("timer_cyc", {{"_cycRunning", true}, {"_cycPhase", "on"}}, "off"));
  expectText(texts, "OFF", kRed);
  expectText(texts, "0.0s", kRed);
}

TEST(TimerImpulse, KnobAndTexts) {
  for (const char* state : {"on", "off", ""}) {
    const bool on = std::string_view(state) == "on";
    SvgTextRecorder texts;
    const QImage image = paintBody(component("timer_imp", Json::object(), state));
    const double y = 0.395 * 92;
    // The knob's centre stays 0.075 of the height, 6.9 units, inside the track's ends: 61.2 - 6.9
    // = 54.3 on the right and 10.8 + 6.9 = 17.7 on the left, mirror places in a box 72 wide.
    const double right = 0.85 * 72 - 0.075 * 92;
    const double left = 0.15 * 72 + 0.075 * 92;
    EXPECT_EQ(probe(image, on ? right : left, y), on ? kGreen : kGrey) << state;
    // The end the knob has left must show the track, whose own colour also changes with the state.
    EXPECT_EQ(probe(image, on ? left : right, y), on ? 0xFF14532Du : 0xFF1C1917u) << state;
    expectText(texts, on ? "ON" : "OFF", on ? kGreen : kRed);
    drawn(texts, on ? "COM↔NO" : "COM↔NC");
    // The terminal legends are there in both states; only the line naming the closed contact
    // changes.
    for (const char* label : {"A1", "S1", "A2", "COM", "NO", "NC"}) drawn(texts, label);
  }
}

TEST(CamTerminals, LegendPlaces) {
  // A box of 100 by 100 lets the expected places be read as percentages of width and height. The
  // image is only something to paint on: its pixels are never read, so it needs no fill.
  QImage image(100, 100, QImage::Format_ARGB32);
  QPainter p(&image);
  SvgTextRecorder texts;
  camTerminals(p, 100, 100);
  // An ASSERT and not an EXPECT, because the checks below pick calls by index and need all six in
  // this order.
  ASSERT_EQ(texts.texts(), (QStringList{"A1", "S1", "A2", "COM", "NO", "NC"}));
  const SvgTextCall& com = texts.calls()[3];
  EXPECT_DOUBLE_EQ(com.x, 16);
  EXPECT_DOUBLE_EQ(com.y, 99);
  EXPECT_EQ(com.size, 5.5);
  EXPECT_TRUE(com.mono);
  EXPECT_EQ(com.color.rgba(), 0xFF92400Eu);
  EXPECT_EQ(texts.calls()[1].color.rgba(), 0xFFEAB308u);
}

TEST(ParseHm, WholeNumbersOrZero) {
  // Hours and minutes are read apart, so a bad part becomes 0 and leaves the other intact: "ab:30"
  // gives 0 and 30. A part must be a whole number from end to end, which is why "8.5" and " 8"
  // give 0 and not 8. Figures too large for an int also give 0, a missing minute part is 0, and
  // anything after a second colon is ignored.
  const std::pair<const char*, std::pair<int, int>> cases[] = {
      {"18:00", {18, 0}},
      {"08:30", {8, 30}},
      {"7", {7, 0}},
      {"", {0, 0}},
      {":", {0, 0}},
      {"ab:30", {0, 30}},
      {"8:xx", {8, 0}},
      {"8.5:00", {0, 0}},
      {" 8:00", {0, 0}},
      {"12:05:33", {12, 5}},
      {"99999999999999999999:00", {0, 0}},
      {"07:99999999999999999999", {7, 0}},
  };
  for (const auto& [text, hm] : cases) EXPECT_EQ(parseHm(text), hm) << text;
}

// The time switch's face in its 80 × 96 box: centre (40, 31.68), radius 17.6.
const QPointF kTswCentre(40, 0.33 * 96);
// Gives 17.6; windowAt probes 1.1 units beyond this, at 18.7, to miss the ring.
constexpr double kTswR = 0.22 * 80;

// Whether the on window covers the clock position at `hours` (a twelve-hour dial): probed just
// outside the face's ring, where the window lies over the dark panel alone (away from 12
// o'clock, where the face reaches above the panel).
bool windowAt(const QImage& image, double hours) {
  // Dividing by 12 turns a clock position into a share of the dial: 3 o'clock is 0.25 of a turn.
  const QRgb pixel = onCircle(image, kTswCentre, kTswR + 1.1, hours / 12);
  // The bare panel means no window. Any other colour has to be the translucent green over that
  // panel, or the check below fails; the function still returns true then, so the stray colour is
  // reported by its own message.
  if (pixel == 0xFF0F172Au) return false;
  EXPECT_TRUE(blendedOver(pixel, kGreen, 0.55, 0xFF0F172A)) << hours << " " << std::hex << pixel;
  return true;
}

TEST(TimerTimeSwitch, OnWindow) {
  // Has to stay in scope for the whole loop: it fixes the time that every painting below sees.
  const testing::FixedTimeSwitchClock clock(7, 5);
  struct Case {
    Json props;
    std::vector<double> covered;
    std::vector<double> uncovered;
    const char* onShown;
  };
  // The window is drawn by clock position, clockwise from the on time to the off time. 08:00 to
  // 17:30 passes 12 o'clock and ends at 5:30, so 5.2 is covered and 6.2 is not. The defaults go
  // right round the dial. An empty on time counts as the default 18:00, whereas "7" and the
  // overlong figure are shown as written but placed through their parsed hours, 7 and 0.
  const Case cases[] = {
      {Json::object(), {1.5, 3.5, 5.5, 6.5, 8.5, 10.5}, {}, "18:00"},
      {Json{{"onTime", "08:00"}, {"offTime", "17:30"}},
       {8.5, 10.5, 1.5, 3.5, 5.2},
       {6.2, 7.3},
       "08:00"},
      {Json{{"onTime", ""}}, {1.5, 2.5, 6.5, 9.5}, {}, "18:00"},
      {Json{{"onTime", "7"}}, {7.5, 9.5, 1.5, 5.5}, {6.4}, "7"},
      {Json{{"onTime", "99999999999999999999:00"}, {"offTime", "03:00"}},
       {1.5, 2.5},
       {4.5, 9.5},
       "99999999999999999999:00"},
  };
  for (const Case& k : cases) {
    SvgTextRecorder texts;
    const QImage image = paintBody(component("timer_tsw", k.props));
    for (const double hours : k.covered) EXPECT_TRUE(windowAt(image, hours)) << k.props << hours;
    for (const double hours : k.uncovered) {
      EXPECT_FALSE(windowAt(image, hours)) << k.props << hours;
    }
    // The on time is centred at 0.38 of the width, 30.4 units; `drawn` has already reported a
    // failure if the text is absent, so the branch only guards the pointer.
    if (const SvgTextCall* shown = drawn(texts, k.onShown)) {
      EXPECT_DOUBLE_EQ(shown->x, 0.38 * 80);
      EXPECT_EQ(shown->color.rgba(), kGreen);
    }
  }
}

// The status word of the time switch, the last text on the status panel's line.
SvgTextCall statusText(const SvgTextRecorder& texts) {
  // Found by place, since the word itself is what the tests want to check. The comparison of
  // doubles is exact, so a shift of the panel's line or column in the renderer must be repeated
  // here.
  for (const SvgTextCall& call : texts.calls()) {
    if (call.x == 0.72 * 80 && call.y == 0.875 * 96) return call;
  }
  // Does not stop the test; the empty call returned afterwards makes the caller's comparisons fail
  // too.
  ADD_FAILURE() << "no status text";
  return {};
}

TEST(TimerTimeSwitch, HandsAndTextsFollowTheClock) {
  const testing::FixedTimeSwitchClock clock(19, 5);
  SvgTextRecorder texts;
  const QImage image = paintBody(component("timer_tsw", Json::object(), "on"));
  // The text keeps the 24-hour form although the dial shows only twelve hours.
  expectText(texts, "19:05", 0xFF94A3B8);
  EXPECT_EQ(statusText(texts).text, "ON");
  EXPECT_EQ(statusText(texts).color.rgba(), kGreen);
  // Hour hand at 7:05 on the dial, minute hand at one o'clock.
  EXPECT_EQ(onCircle(image, kTswCentre, 6, (7 + 5 / 60.0) / 12), 0xFFE2E8F0u);
  // The minute hand is probed 12 units out and the hour hand at 6. Five minutes is 5 / 60 = 0.083
  // of a turn; the probe at a quarter turn shows that the face is bare away from the hands.
  EXPECT_EQ(onCircle(image, kTswCentre, 12, 5 / 60.0), 0xFF94A3B8u);
  EXPECT_EQ(onCircle(image, kTswCentre, 12, 0.25), 0xFF0F172Au);
  EXPECT_EQ(probe(image, 0.1 * 80, 0.85 * 96), 0xFF14532Du);
  EXPECT_EQ(probe(image, 0.3, 48), kGreen);

  texts.clear();
  // The fixed clock is still in force; only the missing "on" changes the status word, the panel
  // and their colours.
  const QImage off = paintBody(component("timer_tsw"));
  EXPECT_EQ(statusText(texts).text, "OFF");
  EXPECT_EQ(statusText(texts).color.rgba(), kRed);
  EXPECT_EQ(probe(off, 0.1 * 80, 0.85 * 96), 0xFF1C1917u);
}

TEST(TimerSheet, EveryTimerInItsStates) {
  const testing::FixedTimeSwitchClock clock(7, 5);
  using testing::SheetCell;
  std::vector<SheetCell> cells;
  for (const char* type : {"timer_on", "timer_off"}) {
    cells.push_back({component(type), 0, QString("%1 idle").arg(type)});
    // The off-delay timer is given the state "on" while it counts, because such a timer holds its
    // output until the delay has run out.
    cells.push_back({component(type, {{"_timerRemain", 3.44}, {"_timerRunning", true}},
                               type == std::string_view("timer_off") ? "on" : "off"),
                     0, QString("%1 3.44 s left").arg(type)});
    cells.push_back({component(type, Json::object(), "on"), 0, QString("%1 done").arg(type)});
  }
  cells.push_back({component("timer_cyc"), 0, "cyclic idle"});
  cells.push_back({component("timer_cyc",
                             {{"_cycRunning", true}, {"_cycPhase", "on"}, {"_cycRemain", 4}}, "on"),
                   0, "cyclic on 4 s left"});
  cells.push_back(
      {component("timer_cyc", {{"_cycRunning", true}, {"_cycPhase", "off"}, {"_cycRemain", 1.5}},
                 "off"),
       0, "cyclic off 1.5 s left"});
  // An on share of 0.1 / 10.1, about 1 % of the bar, shows how the narrowest segment and its label
  // look.
  cells.push_back({component("timer_cyc", {{"tonS", 0}, {"toffS", 10}}), 0, "cyclic 0.1/10"});
  cells.push_back({component("timer_imp"), 0, "impulse off"});
  cells.push_back({component("timer_imp", Json::object(), "on"), 0, "impulse on"});
  cells.push_back({component("timer_tsw"), 0, "tsw defaults"});
  cells.push_back({component("timer_tsw", {{"onTime", "08:00"}, {"offTime", "17:30"}}, "on"), 0,
                   "tsw 08:00-17:30"});
  // The last two cells show an empty on time and one without minutes, the forms the window test
  // covers with probes.
  cells.push_back({component("timer_tsw", {{"onTime", ""}}), 0, "tsw \"\""});
  cells.push_back({component("timer_tsw", {{"onTime", "7"}}), 0, "tsw \"7\""});
  testing::SheetOptions options;
  options.columns = 6;
  options.scale = 3;
  // Nothing here judges the pictures; the test fails only when saving gives back an empty result.
  EXPECT_FALSE(testing::saveContactSheet(cells, "canvas_timers", options).isEmpty());
}

}  // namespace
}  // namespace korvane
