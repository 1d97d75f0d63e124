/*
 * Checks the phase failure relay, the over/under voltage relay and the two transfer switches by
 * painting them and reading back texts, colours and pixels. device() builds a component with a
 * state and extra props, and paintBody() draws it while a SvgTextRecorder collects the text calls
 * in drawing order. Most tests run a table of inputs against an expected look, including words in
 * the wrong case and unknown ones, to fix which look is the fallback. Where a colour is
 * see-through, the expected value is blended here first and compared with nearColor(). The last
 * test saves a contact sheet.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/canvas/body_image.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::nearColor;
using testing::paintBody;

// Given props are laid over the catalog's, key by key, so keys that are not given keep their
// catalog value.
CompInstance device(std::string_view typeId, std::string_view state, Json props = Json::object()) {
  CompInstance c = createComponent(typeId, 0, 0);
  c.state = std::string(state);
  for (auto it = props.begin(); it != props.end(); ++it) c.props[it.key()] = it.value();
  return c;
}

// `color` at 0.7 over the contact panel's 0xFFF8FAFC.
QRgb barLook(QRgb color) {
  // Adding 0.5 before the cast rounds to nearest, as the values are not negative. Red 0x22 over
  // 0xF8 is 0.7 * 34 + 0.3 * 248 = 98.2, so 98.
  auto mix = [](int top, int under) { return static_cast<int>(0.7 * top + 0.3 * under + 0.5); };
  return qRgb(mix(qRed(color), 0xF8), mix(qGreen(color), 0xFA), mix(qBlue(color), 0xFC));
}

// Only the exact words "fault" and "off" give the fault look. Any other word, even "FAULT" or an
// empty state, falls back to OK, so a new state word would show as healthy unless it is added to
// the renderer.
TEST(MonitorRenderer, PhaseFailureFaultLookForFaultAndOff) {
  const struct {
    const char* state;
    bool fault;
  } cases[] = {{"fault", true}, {"off", true}, {"normal", false},
               {"", false},     {"on", false}, {"FAULT", false}};
  for (const auto& c : cases) {
    const CompInstance relay = device("phase_fail", c.state);
    const double w = relay.w;
    const double h = relay.h;
    SvgTextRecorder recorder;
    const auto image = paintBody(relay);
    // The whole list is compared, so an extra text or a change in drawing order fails too.
    EXPECT_EQ(recorder.texts(), (QStringList{c.fault ? "FAULT" : "OK", "COM", "NO", "NC"}))
        << c.state;
    EXPECT_EQ(recorder.find("NO")->color, QColor(c.fault ? 0xFF16A34A : 0xFF94A3B8)) << c.state;
    EXPECT_EQ(recorder.find("NC")->color, QColor(c.fault ? 0xFF94A3B8 : 0xFFDC2626)) << c.state;
    // The two bars swap looks: in a fault NO is lit green and NC goes grey, otherwise NC is lit
    // red and NO is grey.
    const QRgb noBar = image.at(0.9 * w, 0.58 * h);
    const QRgb ncBar = image.at(0.9 * w, 0.8 * h);
    EXPECT_TRUE(nearColor(noBar, barLook(c.fault ? 0xFF22C55E : 0xFFE2E8F0))) << c.state;
    EXPECT_TRUE(nearColor(ncBar, barLook(c.fault ? 0xFFE2E8F0 : 0xFFDC2626))) << c.state;
    EXPECT_EQ(image.at(0.05 * w, 0.05 * h), c.fault ? 0xFFFEF2F2u : 0xFFF0FDF4u) << c.state;
    EXPECT_EQ(image.at(0.7075 * w, 0.34 * h), 0xFF22C55Eu) << c.state;  // COM dot, always
  }
}

// What the voltage relay shows for a status: text, colour, outline width, NO and NC labels.
struct OvuvLook {
  const char* status;
  QRgb color;
  double outline;
  QRgb no;
  QRgb nc;
};

// The contact labels tell the looks apart: NORMAL lights NC in red, either fault lights NO in
// green, and NO INPUT leaves both grey. The two faults differ from each other only in text and
// main colour.
constexpr OvuvLook kNoInput{"NO INPUT", 0xFF475569, 1.5, 0xFF94A3B8, 0xFF94A3B8};
constexpr OvuvLook kNormal{"NORMAL", 0xFF22C55E, 1.5, 0xFF94A3B8, 0xFFDC2626};
constexpr OvuvLook kOverVoltage{"OV FAULT", 0xFFDC2626, 2, 0xFF22C55E, 0xFF94A3B8};
constexpr OvuvLook kUnderVoltage{"UV FAULT", 0xFFF59E0B, 2, 0xFF22C55E, 0xFF94A3B8};

// Status and reading are judged separately, so an empty status still shows 231V under NO INPUT.
// Status words must match exactly: "OV", "off" and true all end as NO INPUT. Readings round to
// whole volts, 262.5 to 263, and a text may have spaces around the number but no unit, so "231V"
// gives dashes. -0.4 must read 0V, without a minus sign.
TEST(MonitorRenderer, VoltageRelayShowsStatusAndReading) {
  const struct {
    Json props;
    const char* reading;
    OvuvLook look;
  } cases[] = {
      {Json::object(), "---", kNoInput},
      {{{"_ovuvStatus", ""}, {"_measV", 231}}, "231V", kNoInput},
      {{{"_ovuvStatus", "ok"}, {"_measV", 231}}, "231V", kNormal},
      {{{"_ovuvStatus", "ov"}, {"_measV", 262.5}}, "263V", kOverVoltage},
      {{{"_ovuvStatus", "uv"}, {"_measV", " 180.4 "}}, "180V", kUnderVoltage},
      {{{"_ovuvStatus", "off"}, {"_measV", 0}}, "0V", kNoInput},
      {{{"_ovuvStatus", "OV"}, {"_measV", "231V"}}, "---", kNoInput},
      {{{"_ovuvStatus", true}, {"_measV", true}}, "---", kNoInput},
      {{{"_measV", -0.4}}, "0V", kNoInput},
  };
  for (const auto& c : cases) {
    const CompInstance relay = device("ovuv", "normal", c.props);
    SvgTextRecorder recorder;
    const auto image = paintBody(relay);
    EXPECT_EQ(recorder.texts(),
              (QStringList{"Over/Under V", c.reading, c.look.status, "COM", "NO", "NC"}))
        << c.props.dump();
    EXPECT_EQ(recorder.find(c.look.status)->color, QColor(c.look.color)) << c.props.dump();
    EXPECT_EQ(recorder.find("NO")->color, QColor(c.look.no)) << c.props.dump();
    EXPECT_EQ(recorder.find("NC")->color, QColor(c.look.nc)) << c.props.dump();
    EXPECT_EQ(recorder.find(c.reading)->color, QColor(0xFF22D3EE));
    // The outline, and just inside it for the wider one.
    EXPECT_EQ(image.at(0.1, 0.5 * relay.h), c.look.color) << c.props.dump();
    // This fits a stroke centred on the body's edge: half of 1.5 reaches 0.75 inward and misses x
    // = 0.9, while half of 2 reaches 1 and covers it.
    EXPECT_EQ(image.at(0.9, 0.5 * relay.h) == c.look.color, c.look.outline == 2) << c.props.dump();
    // The status plate: the status colour at alpha 0x22 over the body.
    const QRgb plate = image.at(0.1 * relay.w, 0.63 * relay.h);
    // Integer blending with 0x22 = 34 parts of 255; the 127 rounds to nearest. Red 0xDC over 0xF8
    // gives (220 * 34 + 248 * 221 + 127) / 255 = 244.
    auto mix = [](int top, int under) { return (top * 0x22 + under * (255 - 0x22) + 127) / 255; };
    EXPECT_TRUE(
        nearColor(plate, qRgb(mix(qRed(c.look.color), 0xF8), mix(qGreen(c.look.color), 0xFA),
                              mix(qBlue(c.look.color), 0xFC))))
        << c.props.dump();
  }
}

// Only the status prop decides the look, so the whole picture must stay the same for any state
// word, even "trip" or "off".
TEST(MonitorRenderer, VoltageRelayIgnoresItsStateWord) {
  const Json props = {{"_ovuvStatus", "ok"}, {"_measV", 230}};
  const QImage normal = paintBody(device("ovuv", "normal", props)).image;
  for (const char* state : {"trip", "off", "", "on"}) {
    EXPECT_EQ(paintBody(device("ovuv", state, props)).image, normal) << state;
  }
}

// The x values are in the component's own units and hold for its catalog size; heights are given
// in the tests as shares of h.
struct AtsCase {
  const char* typeId;
  double mainX, genX;  // a point inside each panel, clear of text
  double mainTitle, genTitle;
};

constexpr AtsCase kAts[] = {{"ats3p", 5, 99, 46, 135}, {"ats1p", 5, 65, 27, 89}};

// "off" looks the same as "main", and every other word tried, including the empty one and "GEN",
// takes the generator look. The fallback here is the generator side, not a neutral picture.
TEST(MonitorRenderer, TransferSwitchHighlightsTheSelectedSource) {
  for (const AtsCase& ats : kAts) {
    for (const char* state : {"main", "off", "gen", "", "GEN", "both"}) {
      const bool mainLook = std::string_view(state) == "main" || std::string_view(state) == "off";
      const CompInstance sw = device(ats.typeId, state);
      const double h = sw.h;
      SvgTextRecorder recorder;
      const auto image = paintBody(sw);
      EXPECT_EQ(image.at(ats.mainX, 0.55 * h), mainLook ? 0xFFDBEAFEu : 0xFFF1F5F9u)
          << ats.typeId << " " << state;
      EXPECT_EQ(image.at(ats.genX, 0.55 * h), mainLook ? 0xFFF1F5F9u : 0xFFFEF9C3u)
          << ats.typeId << " " << state;
      // x = 2.2 lies on the left border of the main panel, which turns blue with the selection.
      EXPECT_EQ(image.at(2.2, 0.55 * h), mainLook ? 0xFF3B82F6u : 0xFFE2E8F0u)
          << ats.typeId << " " << state;
      EXPECT_EQ(
          image.at(ats.mainTitle, (std::string_view(ats.typeId) == "ats3p" ? 0.46 : 0.47) * h),
          mainLook ? 0xFF22C55Eu : 0xFFE2E8F0u)
          << ats.typeId << " " << state;
      const SvgTextCall* main = recorder.find("MAIN");
      const SvgTextCall* gen = recorder.find("GEN");
      // Both pointers are read below, so the test has to stop here if a label was not drawn.
      ASSERT_TRUE(main && gen);
      EXPECT_EQ(main->color, QColor(mainLook ? 0xFF1348D0 : 0xFF94A3B8)) << state;
      EXPECT_EQ(main->weight, mainLook ? 700 : 400) << state;
      EXPECT_EQ(gen->color, QColor(mainLook ? 0xFF94A3B8 : 0xFFCA8A04)) << state;
      EXPECT_EQ(gen->weight, mainLook ? 400 : 700) << state;
    }
  }
}

// Stretching the switch must not move its labels sideways: the x values are fixed numbers, while
// the heights checked below scale with h. The title is at 120, half the new width.
TEST(MonitorRenderer, TransferSwitchLabelsStayAtTheirWorldPositions) {
  CompInstance sw = device("ats3p", "gen");
  sw.w = 240;
  sw.h = 120;
  SvgTextRecorder recorder;
  paintBody(sw);
  QStringList texts;
  std::vector<double> xs;
  for (const SvgTextCall& call : recorder.calls()) {
    texts << call.text;
    xs.push_back(call.x);
  }
  EXPECT_EQ(texts, (QStringList{"ATS 3-Phase", "MAIN", "L1", "L2", "L3", "N", "GEN", "L1", "L2",
                                "L3", "N", "L1", "L2", "L3", "N"}));
  // Exact comparison of doubles works because these are whole numbers. The steps are not all
  // equal: the generator labels go 102, 124, 146 and then 166, so the last gap is 20 and not 22.
  EXPECT_EQ(xs, (std::vector<double>{120, 46, 10, 32, 54, 76, 135, 102, 124, 146, 166, 32, 66, 100,
                                     134}));
  // Calls are indexed in drawing order: 0 is the title, 1 to 5 MAIN and its labels, 6 to 10 GEN
  // and its labels, 11 to 14 the bottom row.
  EXPECT_DOUBLE_EQ(recorder.calls()[2].y, 0.63 * 120);
  EXPECT_DOUBLE_EQ(recorder.calls()[11].y, 0.88 * 120);
  EXPECT_EQ(recorder.calls()[7].color, QColor(0xFFCA8A04));
  EXPECT_TRUE(recorder.calls()[11].mono);

  // The recorder adds to what it holds, so the first switch's texts must go before the second is
  // painted.
  recorder.clear();
  paintBody(device("ats1p", "main"));
  EXPECT_EQ(recorder.texts(),
            (QStringList{"ATS 1-Phase", "MAIN", "L", "N", "GEN", "L", "N", "L", "N"}));
  EXPECT_EQ(recorder.calls()[2].x, 14);
  EXPECT_EQ(recorder.calls()[5].x, 76);
  EXPECT_EQ(recorder.calls()[8].x, 80);
}

TEST(ContactSheet, MonitorsAndTransferSwitches) {
  using testing::catalogCell;
  std::vector<testing::SheetCell> cells;
  // Props are added after catalogCell(), which takes none, and replace the catalog's values key by
  // key.
  auto add = [&](const char* type, const char* state, Json props, const QString& caption) {
    testing::SheetCell cell = catalogCell(type, state, 0, caption);
    for (auto it = props.begin(); it != props.end(); ++it) cell.component.props[it.key()] = *it;
    cells.push_back(std::move(cell));
  };
  add("phase_fail", "normal", Json::object(), "phase_fail normal");
  add("phase_fail", "off", Json::object(), "phase_fail off");
  add("ovuv", "normal", Json::object(), "ovuv no status");
  add("ovuv", "normal", {{"_ovuvStatus", "ok"}, {"_measV", 231}}, "ovuv ok 231");
  add("ovuv", "normal", {{"_ovuvStatus", "ov"}, {"_measV", 262}}, "ovuv ov 262");
  add("ovuv", "normal", {{"_ovuvStatus", "uv"}, {"_measV", 180}}, "ovuv uv 180");
  for (const char* type : {"ats3p", "ats1p"}) {
    for (const char* state : {"main", "gen", "off"}) {
      add(type, state, Json::object(), QString("%1 %2").arg(type, state));
    }
  }
  testing::SheetOptions options;
  // Six columns put the six relay cells in one row and the six transfer switch cells in the next.
  options.columns = 6;
  options.scale = 3;
  options.maxCellW = 180;
  EXPECT_FALSE(testing::saveContactSheet(cells, "renderers_monitor", options).isEmpty());
}

}  // namespace
}  // namespace korvane
