/*
 * Checks the painting of contactors, relays, the drive, solenoids and solid state relays in their
 * different states. Each case builds a component from a type, a set of properties and a state
 * word, paints its body, then probes single points for exact colours and looks up recorded texts.
 * Probe points are mostly written as fractions of the component's size, so they mirror the
 * proportions the painters use and must change along with them. The solenoid test computes its own
 * CSS easing curve to predict where the plunger stands. The closing sheet test saves pictures of
 * the same states for viewing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "canvas/component_render/svg_text.h"
#include "renderer_probe.h"
#include "support/canvas/contact_sheet.h"
#include "text_probe.h"

namespace korvane {
namespace {

using testing::component;
using testing::drawn;
using testing::expectText;
using testing::paintBody;
using testing::probe;

// Changes the width after the component is built, so that a test can tell parts that scale with
// the box from parts of fixed size.
CompInstance sized(std::string_view typeId, double w, std::string_view state) {
  CompInstance c = component(typeId, Json::object(), state);
  c.w = w;
  return c;
}

TEST(PaintContactor, OneContactTypesKeepTheirMainBodyAtAnyWidth) {
  for (const char* type : {"cont_1no", "cont_1nc"}) {
    for (const double w : {130.0, 200.0}) {
      for (const char* state : {"off", "on"}) {
        const QImage image = paintBody(sized(type, w, state));
        // The string_view makes this compare the characters; two plain char pointers would compare
        // addresses.
        const bool on = std::string_view(state) == "on";
        EXPECT_EQ(probe(image, 86, 108), 0xFF1E293Bu) << type << w;  // main body's right end
        // 0 is a fully transparent pixel, so it proves that nothing was painted here. x = 92 lies
        // just past the 88-unit main body.
        EXPECT_EQ(probe(image, 92, 12), 0u) << type << w;            // nothing above the aux box
        EXPECT_EQ(probe(image, 92, 108), 0u) << type << w;           // nor below it
        // The third pole's fixed contact bar sits at 0.7 of the 88-unit body.
        EXPECT_EQ(probe(image, 65, 50), on ? 0xFF16A34Au : 0xFF374151u) << type << w;
      }
    }
  }
  // The plain contactor spans its whole box, with no auxiliary contact.
  const QImage wide = paintBody(sized("cont_std", 130, "on"));
  // The same point is empty for the one-contact types above, which shows that this body follows
  // the box width.
  EXPECT_EQ(probe(wide, 92, 108), 0xFF1E293Bu);
  SvgTextRecorder texts;
  paintBody(sized("cont_std", 130, "on"));
  // Comparing the whole list also proves that no contact numbers such as 13 or 21 are drawn. The
  // caption is centred at 130 / 2 = 65.
  EXPECT_EQ(texts.texts(), QStringList{"A1 COIL A2"});
  EXPECT_EQ(texts.calls()[0].x, 65);
}

TEST(PaintContactor, AuxiliaryContactFollowsTheStateWord) {
  struct Case {
    const char* type;
    const char* state;
    bool energized;
    const char* from;
    const char* to;
    QRgb labels;
    QRgb bridgeAtOn;   // at 0.43h, where the pulled-in bridge lies
    QRgb bridgeAtOff;  // at 0.52h, where the resting bridge lies
  };
  const Case cases[] = {
      {"cont_1nc", "on", true, "21", "22", 0xFFEF4444, 0xFFEF4444, 0xFFFEF2F2},
      {"cont_1no", "on", true, "13", "14", 0xFF4ADE80, 0xFF4ADE80, 0xFFF0FDF4},
      {"cont_1nc", "off", false, "21", "22", 0xFF94A3B8, 0xFF1E293B, 0xFF475569},
      {"cont_1no", "off", false, "13", "14", 0xFF94A3B8, 0xFF1E293B, 0xFF475569},
      // Energized without the word "on" is still the idle look.
      {"cont_1nc", "off", true, "21", "22", 0xFF94A3B8, 0xFF1E293B, 0xFF475569},
      {"cont_1no", "", true, "13", "14", 0xFF94A3B8, 0xFF1E293B, 0xFF475569},
  };
  // Each case probes both bridge heights, 0.43 * 120 = 51.6 and 0.52 * 120 = 62.4. One must show
  // the bridge and the other its background, so a bridge drawn in both places or left behind would
  // fail.
  for (const Case& k : cases) {
    CompInstance c = component(k.type, Json::object(), k.state);
    c.energized = k.energized;
    SvgTextRecorder texts;
    const QImage image = paintBody(c);
    expectText(texts, k.from, k.labels);
    expectText(texts, k.to, k.labels);
    const bool on = std::string_view(k.state) == "on";
    EXPECT_EQ(probe(image, 109, 0.43 * 120), k.bridgeAtOn) << k.type << k.state;
    EXPECT_EQ(probe(image, 109, 0.52 * 120), k.bridgeAtOff) << k.type << k.state;
    expectText(texts, "A1 COIL A2", on ? 0xFF4ADE80 : 0xFF94A3B8);
  }
}

// The two bridges move in opposite directions when the block pulls in: the normally closed one
// goes down and opens, the normally open one goes up and closes. With the block off, both heights
// of each bridge are probed, so the background at the pulled position is known before the "on"
// image is checked there.
TEST(PaintAuxblock, BridgesAndDiagonal) {
  const QImage off = paintBody(component("cont_aux", Json::object(), "off"));
  const QImage on = paintBody(component("cont_aux", Json::object(), "on"));
  // NC bridge: resting at 0.76h, pulled to 0.82h and red.
  EXPECT_EQ(probe(off, 22, 69), 0xFF475569u);
  EXPECT_EQ(probe(off, 22, 73.5), 0xFF0F172Au);
  EXPECT_EQ(probe(on, 22, 73.5), 0xFFEF4444u);
  // NO bridge: resting at 0.22h, pulled up to 0.16h and green.
  EXPECT_EQ(probe(off, 22, 16), 0xFF0F172Au);
  EXPECT_EQ(probe(off, 22, 21), 0xFF475569u);
  EXPECT_EQ(probe(on, 22, 16), 0xFF4ADE80u);
  // The grey diagonal across the open NC contact, gone when on.
  EXPECT_EQ(probe(off, 31, 74.3), 0xFF475569u);
  // With the diagonal gone, the same pixel shows the dark red ground of the contact.
  EXPECT_EQ(probe(on, 31, 74.3), 0xFF450A0Au);
  // Outline.
  EXPECT_EQ(probe(off, 0.2, 44), 0xFF334155u);
  EXPECT_EQ(probe(on, 0.2, 44), 0xFF4ADE80u);

  SvgTextRecorder texts;
  paintBody(component("cont_aux", Json::object(), "on"));
  expectText(texts, "21", 0xFFFCA5A5);
  expectText(texts, "13", 0xFF86EFAC);
  expectText(texts, "AUX", 0xFF4ADE80);
}

TEST(PaintRelay, AcAndDcDifferOnlyInTitleAndAccent) {
  // Both types go through the same probes with the same expected colours; just the title and the
  // accent depend on dc. A difference in any other probed part would fail for one of them.
  for (const bool dc : {false, true}) {
    const char* type = dc ? "relay_dc" : "relay_ac";
    const QRgb accent = dc ? 0xFFF59E0B : 0xFF60A5FA;
    SvgTextRecorder texts;
    const QImage on = paintBody(component(type, Json::object(), "on"));
    const QImage off = paintBody(component(type, Json::object(), "off"));
    drawn(texts, dc ? "INT. RELAY DC" : "INT. RELAY AC");
    EXPECT_EQ(probe(on, 0.3, 54), accent) << type;
    EXPECT_EQ(probe(off, 0.3, 54), 0xFF374151u) << type;
    EXPECT_EQ(probe(on, 27.6, 48.6), accent) << type;  // common bar
    EXPECT_EQ(probe(off, 27.6, 48.6), 0xFF4B5563u) << type;
    EXPECT_EQ(probe(on, 0.2 * 120, 0.8 * 108), 0xFF1D4ED8u) << type;  // coil bar
    EXPECT_EQ(probe(off, 0.2 * 120, 0.8 * 108), 0xFF374151u) << type;
    // NO point green when on, NC point red when off (first contact set).
    EXPECT_EQ(probe(on, 0.27 * 120 - 0.072 * 120 - 2, 0.294 * 108), 0xFF22C55Eu) << type;
    EXPECT_EQ(probe(off, 0.27 * 120 - 0.072 * 120 - 2, 0.294 * 108), 0xFF374151u) << type;
    EXPECT_EQ(probe(off, 0.27 * 120 + 0.072 * 120 + 2, 0.294 * 108), 0xFFEF4444u) << type;
    EXPECT_EQ(probe(on, 0.27 * 120 + 0.072 * 120 + 2, 0.294 * 108), 0xFF374151u) << type;
  }
}

// The table fixes how the drive reads its properties. The output frequency is held between freqMin
// and freqMax, which count as 5 and 50 when missing or null, and the speed is its share of the
// maximum: 40 / 50 gives 80%. The drive runs only with the state "on", a live input and a
// frequency above 0. Running with no stored _vOutPh shows "0V", while a drive that is not running
// shows "---V".
TEST(PaintVfd, FrequencySpeedVoltageAndStatus) {
  struct Case {
    Json props;
    const char* state;
    const char* freq;
    const char* speed;
    const char* volts;
    QRgb voltsColor;
    const char* status;
    QRgb statusColor;
    QRgb outline;
  };
  constexpr QRgb kGrey = 0xFF64748B;
  const Json live = {{"_inputLive", true}};
  // Copies live and lays the case's own keys over it. A null value stays in the result as a key,
  // which lets a case test null apart from a missing property.
  const auto with = [&](Json extra) {
    Json all = live;
    for (const auto& [k, v] : extra.items()) all[k] = v;
    return all;
  };
  const Case cases[] = {
      {with({{"freqOut", 70}, {"freqMax", 60}}), "on", "60.0Hz", "100% spd", "0V", 0xFF4ADE80,
       "● RUN", 0xFF22C55E, 0xFF22C55E},
      {with({{"freqOut", 25}, {"freqMax", nullptr}, {"freqMin", nullptr}}), "on", "25.0Hz",
       "50% spd", "0V", 0xFF4ADE80, "● RUN", 0xFF22C55E, 0xFF22C55E},
      // A limit of 0 counts as 1 Hz.
      {with({{"freqOut", 25}, {"freqMax", 0}, {"freqMin", 0}}), "on", "1.0Hz", "100% spd", "0V",
       0xFF4ADE80, "● RUN", 0xFF22C55E, 0xFF22C55E},
      // A stored 0 stays 0 and stops the drive even with its input live.
      {with({{"freqOut", 0}, {"freqMin", 0}}), "on", "0.0Hz", "0% spd", "---V", 0xFF475569,
       "■ STOP", kGrey, 0xFF374151},
      {with({{"_vOutPh", 127}, {"freqOut", "40"}}), "on", "40.0Hz", "80% spd", "220V", 0xFF4ADE80,
       "● RUN", 0xFF22C55E, 0xFF22C55E},
      {Json{{"_vOutPh", 127}}, "on", "50.0Hz", "100% spd", "---V", 0xFF475569, "NO INPUT",
       0xFFEF4444, 0xFF374151},
      {Json{{"_inputLive", "true"}}, "on", "50.0Hz", "100% spd", "---V", 0xFF475569, "NO INPUT",
       0xFFEF4444, 0xFF374151},
      {with({{"_vOutPh", 127}}), "off", "50.0Hz", "100% spd", "---V", 0xFF475569, "■ STOP", kGrey,
       0xFF1E293B},
      // Below the minimum: raised to it.
      {with({{"freqOut", 2}}), "on", "5.0Hz", "10% spd", "0V", 0xFF4ADE80, "● RUN", 0xFF22C55E,
       0xFF22C55E},
  };
  for (const Case& k : cases) {
    SvgTextRecorder texts;
    const QImage image = paintBody(component("vfd", k.props, k.state));
    const std::string what = k.props.dump() + " " + k.state;
    drawn(texts, k.freq);
    drawn(texts, k.speed);
    expectText(texts, k.volts, k.voltsColor);
    expectText(texts, k.status, k.statusColor);
    EXPECT_EQ(probe(image, 0.3, 58), k.outline) << what;
    // The table uses the green outline for running cases alone, so it can stand in for a separate
    // flag.
    const bool running = k.outline == 0xFF22C55E;
    // The speed bar fills green while running, grey otherwise; output dots fade when stopped.
    if (std::string_view(k.freq) != "0.0Hz") {
      // Probed near the bar's left end, so that even the 10% case has filled this point. At 0 Hz
      // the bar is empty and its dark ground shows.
      EXPECT_EQ(probe(image, 0.1 * 84, 0.25 * 116), running ? 0xFF22C55Eu : 0xFF374151u) << what;
    } else {
      EXPECT_EQ(probe(image, 0.1 * 84, 0.25 * 116), 0xFF0F172Au) << what;
    }
    EXPECT_EQ(probe(image, 0.22 * 84, 0.75 * 116), 0xFFDC2626u) << what;
    // The input dot stays red in every case, but the output dot is red exactly when running. Its
    // faded colour is left open.
    EXPECT_EQ(probe(image, 0.22 * 84, 0.9 * 116) == 0xFFDC2626u, running) << what;
  }
}

// The plunger cap's top edge, found down the column at 0.38w.
double plungerTop(const QImage& image, const CompInstance& c, QRgb cap) {
  // The search from 0.2h to 0.5h covers both rest positions, 0.28h and 0.42h, in steps of one
  // image pixel. If the cap colour is not found the result is -1, far outside the tolerance.
  for (double y = 0.2 * c.h; y < 0.5 * c.h; y += 1.0 / testing::kProbeZoom) {
    if (probe(image, 0.38 * c.w, y) == cap) return y;
  }
  return -1;
}

// A CSS timing curve through (x1, y1) and (x2, y2), solved by bisection on its x.
double timing(double x1, double y1, double x2, double y2, double x) {
  // One coordinate of a cubic curve whose end points are fixed at 0 and 1; a and b are the two
  // control values. It serves for both x and y.
  const auto bez = [](double a, double b, double u) {
    return 3 * (1 - u) * (1 - u) * u * a + 3 * (1 - u) * u * u * b + u * u * u;
  };
  double lo = 0;
  double hi = 1;
  // CSS gives the progress as x, but the curve is a function of u, so u has to be searched for
  // first. Halving works because x rises with u for the control values used here, and 60 halvings
  // use up the precision of a double.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (bez(x1, x2, mid) < x ? lo : hi) = mid;
  }
  return bez(y1, y2, (lo + hi) / 2);
}

// Pulling in takes 150 ms on the ease-out curve and release takes 200 ms on ease-in, over a travel
// of 0.14 * 80 = 11.2 units. At 75 ms of pull-in the progress is 0.5 and the curve gives about
// 0.685, so the top is 33.6 - 11.2 * 0.685 = 25.9. Times past the end stay at the end position. A
// missing or unreadable time gives the rest position of the state word.
TEST(PaintSolenoid, PlungerFollowsTheAnimationValues) {
  const double h = 80;
  const double down = 0.42 * h;
  const double up = 0.28 * h;
  struct Case {
    Json props;
    const char* state;
    double top;
  };
  const Case cases[] = {
      {Json{{"_solElapsedMs", 75}, {"_solToOn", true}}, "on",
       down - 0.14 * h * timing(0, 0, 0.58, 1, 0.5)},
      {Json{{"_solElapsedMs", "75"}}, "on", down - 0.14 * h * timing(0, 0, 0.58, 1, 0.5)},
      {Json{{"_solElapsedMs", 150}, {"_solToOn", true}}, "on", up},
      {Json{{"_solElapsedMs", 900}}, "on", up},
      {Json{{"_solElapsedMs", 100}, {"_solToOn", false}}, "off",
       up + 0.14 * h * timing(0.42, 0, 1, 1, 0.5)},
      {Json{{"_solElapsedMs", 200}}, "off", down},
      {Json{{"_solElapsedMs", 0}}, "off", up},
      // The direction flag wins over the state word.
      {Json{{"_solElapsedMs", 0}, {"_solToOn", true}}, "off", down},
      {Json::object(), "on", up},
      {Json::object(), "off", down},
      {Json{{"_solElapsedMs", "soon"}}, "off", down},
  };
  for (const bool dc : {false, true}) {
    for (const Case& k : cases) {
      const CompInstance c = component(dc ? "sol_dc" : "sol_ac", k.props, k.state);
      const QImage image = paintBody(c);
      const bool on = std::string_view(k.state) == "on";
      // The cap's colour follows the state word even where _solToOn reverses the motion, so the
      // search colour is chosen from the state.
      EXPECT_NEAR(plungerTop(image, c, on ? 0xFFD1D5DB : 0xFF9CA3AF), k.top, 0.26)
          << k.props.dump() << " " << k.state;
    }
  }
}

TEST(PaintSolenoid, LooksAndLeads) {
  const QImage ac = paintBody(component("sol_ac", Json::object(), "on"));
  const QImage dc = paintBody(component("sol_dc", Json::object(), "on"));
  const QImage acOff = paintBody(component("sol_ac"));
  EXPECT_EQ(probe(ac, 48, 0.87 * 80), 0xFF16A34Au);  // the earth lead
  // The same point on the DC type shows the plain ground, since only the AC type has this lead.
  EXPECT_EQ(probe(dc, 48, 0.87 * 80), 0xFFF8FAFCu);
  EXPECT_EQ(probe(ac, 0.3, 40), 0xFF3B82F6u);
  EXPECT_EQ(probe(dc, 0.3, 40), 0xFFF59E0Bu);
  EXPECT_EQ(probe(acOff, 0.3, 40), 0xFFE2E8F0u);
  EXPECT_EQ(probe(acOff, 0.5 * 60 - 4, 0.21 * 80), 0xFFDC2626u);  // indicator
  EXPECT_EQ(probe(ac, 0.5 * 60 - 4, 0.21 * 80), 0xFF22C55Eu);

  SvgTextRecorder texts;
  // One recorder takes both paints: "OPEN" comes from the energized DC valve and "CLOSED" from the
  // idle AC one.
  paintBody(component("sol_dc", Json::object(), "on"));
  paintBody(component("sol_ac"));
  expectText(texts, "OPEN", 0xFFFBBF24);
  expectText(texts, "CLOSED", 0xFF94A3B8);
}

TEST(PaintSsrAndAutoRelay, StatesShowInTextsAndContacts) {
  for (const char* type : {"ssr_ac", "ssr_dc"}) {
    SvgTextRecorder texts;
    const QImage on = paintBody(component(type, Json::object(), "on"));
    EXPECT_EQ(probe(on, 78, 0.78 * 72), 0xFF22C55Eu);
    EXPECT_EQ(probe(on, 50, 0.49 * 72), 0xFF22C55Eu);  // LED
    // Index 4 is the first letter after "ssr_", 'a' or 'd'.
    drawn(texts, type[4] == 'a' ? "SSR AC" : "SSR DC");
    expectText(texts, "ON", 0xFF22C55E);
    // Drops the texts of the "on" paint, so the next check sees just the "off" one.
    texts.clear();
    const QImage off = paintBody(component(type));
    EXPECT_EQ(probe(off, 78, 0.78 * 72), 0xFFDC2626u);
    expectText(texts, "OFF", 0xFFF87171);
  }

  // The armature from 30 to 87 when on, to 87a when off.
  const QPointF t30(0.24 * 80, 0.72 * 88);
  const QPointF t87(0.76 * 80, 0.82 * 88);
  const QPointF t87a(0.76 * 80, 0.62 * 88);
  // The middle of each possible armature line: (40, 67.76) towards 87 and (40, 58.96) towards 87a.
  // They are 8.8 units apart, so each image must show the armature at one point and the plain
  // ground at the other.
  const QPointF toNo = (t30 + t87) / 2;
  const QPointF toNc = (t30 + t87a) / 2;
  SvgTextRecorder texts;
  const QImage on = paintBody(component("auto_rel", Json::object(), "on"));
  const QImage off = paintBody(component("auto_rel"));
  EXPECT_EQ(probe(on, toNo.x(), toNo.y()), 0xFF22C55Eu);
  EXPECT_EQ(probe(on, toNc.x(), toNc.y()), 0xFFF1F5F9u);
  EXPECT_EQ(probe(off, toNc.x(), toNc.y()), 0xFFCA8A04u);
  EXPECT_EQ(probe(off, toNo.x(), toNo.y()), 0xFFF1F5F9u);
  expectText(texts, "30↔87 (NO)", 0xFF22C55E);
  expectText(texts, "30↔87a (NC)", 0xFF94A3B8);
}

TEST(ControlSheet, EveryTypeInItsStates) {
  using testing::SheetCell;
  std::vector<SheetCell> cells;
  for (const char* type : {"cont_std", "cont_1no", "cont_1nc"}) {
    for (const char* state : {"off", "on"}) {
      cells.push_back(
          {sized(type, type[5] == 's' ? 88 : 130, state), 0, QString("%1 %2").arg(type, state)});
      cells.push_back({sized(type, 170, state), 0, QString("%1 %2 wide").arg(type, state)});
    }
  }
  for (const char* type : {"cont_aux", "relay_ac", "relay_dc", "ssr_ac", "ssr_dc", "auto_rel"}) {
    for (const char* state : {"off", "on"}) {
      cells.push_back(
          {component(type, Json::object(), state), 0, QString("%1 %2").arg(type, state)});
    }
  }
  // freqMin is 0 here so that the 0 Hz cell really shows a stopped drive; the default minimum
  // would raise it to 5 Hz.
  const Json live = {{"_inputLive", true}, {"_vOutPh", 127}, {"freqMin", 0}};
  cells.push_back({component("vfd"), 0, "vfd off"});
  cells.push_back({component("vfd", Json::object(), "on"), 0, "vfd no input"});
  // 70 lies above the default maximum, so that cell shows the frequency held at 50.
  for (const int hz : {0, 25, 50, 70}) {
    Json props = live;
    props["freqOut"] = hz;
    cells.push_back({component("vfd", props, "on"), 0, QString("vfd %1 Hz").arg(hz)});
  }
  for (const char* type : {"sol_ac", "sol_dc"}) {
    cells.push_back({component(type), 0, QString("%1 off").arg(type)});
    cells.push_back({component(type, Json::object(), "on"), 0, QString("%1 on").arg(type)});
    cells.push_back({component(type, {{"_solElapsedMs", 75}, {"_solToOn", true}}, "on"), 0,
                     QString("%1 75ms in").arg(type)});
    cells.push_back({component(type, {{"_solElapsedMs", 75}, {"_solToOn", false}}, "off"), 0,
                     QString("%1 75ms out").arg(type)});
  }
  testing::SheetOptions options;
  options.columns = 6;
  options.scale = 2.5;
  // Just the saving is checked; how the parts look is left to whoever opens the picture.
  EXPECT_FALSE(testing::saveContactSheet(cells, "canvas_control", options).isEmpty());

  // A few large, without terminal dots, to judge the small parts.
  std::vector<SheetCell> large = {
      {sized("cont_1nc", 130, "on"), 0, "cont_1nc on"},
      {component("cont_aux"), 0, "cont_aux off"},
      {component("cont_aux", Json::object(), "on"), 0, "cont_aux on"},
      {component("relay_dc", Json::object(), "on"), 0, "relay_dc on"},
      {component("auto_rel"), 0, "auto_rel off"},
      {component("ssr_ac", Json::object(), "on"), 0, "ssr_ac on"},
      {component("sol_ac", {{"_solElapsedMs", 75}, {"_solToOn", true}}, "on"), 0, "sol_ac 75ms"},
      {component("vfd", {{"_inputLive", true}, {"_vOutPh", 127}, {"freqOut", 25}}, "on"), 0,
       "vfd 25 Hz"},
  };
  testing::SheetOptions big;
  big.columns = 4;
  big.scale = 4;
  big.terminals = false;
  EXPECT_FALSE(testing::saveContactSheet(large, "canvas_control_large", big).isEmpty());
}

}  // namespace
}  // namespace korvane
