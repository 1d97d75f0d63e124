/*
 * Paints the step-down and step-up transformers and the DC chopper into images and checks the look
 * that a given set of properties produces. A test gives component() the live, error and voltage
 * properties, hands the result to paintBody(), then compares single pixels for frame and dot
 * colours and the recorded text calls for wording, colour and position. The recorder is not passed
 * to paintBody(), so it has to be constructed before the paint it is to observe. The last test
 * checks no pixels or texts: it gathers the states into one contact sheet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "canvas/component_render/svg_text.h"
#include "renderer_probe.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::component;
using testing::paintBody;
using testing::probe;

// A missing text gives 0, which is fully transparent. The colours expected here have alpha 0xFF,
// so an absent text fails the comparison instead of passing by accident.
QRgb textColor(const SvgTextRecorder& texts, const char* text) {
  const SvgTextCall* call = texts.find(text);
  return call ? call->color.rgba() : 0;
}

// Left edge of the frame, below the primary's top lead and left of its bottom one.
constexpr double kFrameX = 0.3;
constexpr double kFrameY = 50;

TEST(PaintTransformer, NeverSolvedIsIdleGrey) {
  for (const char* type : {"tx_stepdown", "tx_stepup"}) {
    SvgTextRecorder texts;
    const QImage image = paintBody(component(type));
    EXPECT_EQ(probe(image, kFrameX, kFrameY), 0xFFE2E8F0u) << type;
    EXPECT_EQ(probe(image, 36, 36.8), 0xFF374151u) << type;  // the status dot
    EXPECT_EQ(textColor(texts, "--V"), 0xFF475569u) << type;
    // The string_view makes this a comparison of characters; comparing the two char pointers would
    // test addresses. The match picks the idle secondary text, 380V for step-up and 220V for
    // step-down.
    const SvgTextCall* secondary =
        texts.find(std::string_view(type) == "tx_stepup" ? "380V" : "220V");
    // This must be an ASSERT because the pointer is dereferenced just below.
    ASSERT_NE(secondary, nullptr) << type;
    EXPECT_EQ(secondary->color.rgba(), 0xFF475569u);
    EXPECT_DOUBLE_EQ(secondary->x, 0.77 * 72);
  }
  // With no "secondary" property at all, the step-down still shows 220V.
  CompInstance unrated = component("tx_stepdown");
  unrated.props.erase("secondary");
  SvgTextRecorder texts;
  paintBody(unrated);
  EXPECT_NE(texts.find("220V"), nullptr);
  EXPECT_NE(texts.find("Step↓Dn"), nullptr);
}

// The error outranks the live primary: frame, dot and X1 turn red and ERR takes the place of the
// 220V secondary text. The primary reading stays blue and shows the measured 110.
TEST(PaintTransformer, DirectionErrorShowsRedWithTheMeasuredInput) {
  SvgTextRecorder texts;
  const QImage image = paintBody(component("tx_stepdown", {{"_primaryLive", true},
                                                           {"_dirError", true},
                                                           {"_secondaryLive", false},
                                                           {"_vinActual", 110}}));
  EXPECT_EQ(probe(image, kFrameX, kFrameY), 0xFFEF4444u);
  EXPECT_EQ(probe(image, 36, 36.8), 0xFFEF4444u);
  EXPECT_EQ(textColor(texts, "ERR"), 0xFFEF4444u);
  EXPECT_EQ(texts.find("220V"), nullptr);
  EXPECT_EQ(textColor(texts, "110V"), 0xFF60A5FAu);
  EXPECT_EQ(textColor(texts, "X1"), 0xFFEF4444u);
}

TEST(PaintTransformer, LiveLooks) {
  {  // primary live, secondary not yet allowed: amber
    SvgTextRecorder texts;
    const QImage image =
        paintBody(component("tx_stepup", {{"_primaryLive", true}, {"_vinActual", 220}}));
    EXPECT_EQ(probe(image, kFrameX, kFrameY), 0xFFF59E0Bu);
    EXPECT_EQ(probe(image, 36, 36.8), 0xFFF59E0Bu);
    // On a step-up, 220V is the measured primary and 380V the secondary. In the step-down block
    // below, 220V is the secondary, so the same text is expected in another colour.
    EXPECT_EQ(textColor(texts, "220V"), 0xFF60A5FAu);
    EXPECT_EQ(textColor(texts, "380V"), 0xFF475569u);
    EXPECT_NE(texts.find("Step↑Up"), nullptr);
  }
  {  // working: green secondary
    SvgTextRecorder texts;
    const QImage image = paintBody(component(
        "tx_stepdown", {{"_primaryLive", true}, {"_secondaryLive", true}, {"_vinActual", 379.5}}));
    EXPECT_EQ(probe(image, kFrameX, kFrameY), 0xFF22C55Eu);
    EXPECT_EQ(probe(image, 36, 36.8), 0xFF22C55Eu);
    // A fractional reading keeps its decimals: 379.5 is not rounded to 380V.
    EXPECT_EQ(textColor(texts, "379.5V"), 0xFF60A5FAu);
    EXPECT_EQ(textColor(texts, "220V"), 0xFF4ADE80u);
    EXPECT_EQ(textColor(texts, "X1"), 0xFFF97316u);
    EXPECT_EQ(textColor(texts, "X2"), 0xFF3B82F6u);
  }
}

TEST(PaintTransformer, PrimaryReadingWithoutAUsableVoltage) {
  // A value with no text of its own (not finite) shows as the default 0 would.
  for (const Json& v : {Json(0), Json(-5), Json("abc"), Json(std::nan("")),
                        Json(std::numeric_limits<double>::infinity())}) {
    // A fresh recorder for each value keeps a "?V" from an earlier paint from satisfying this
    // check.
    SvgTextRecorder texts;
    paintBody(component("tx_stepdown", {{"_primaryLive", true}, {"_vinActual", v}}));
    EXPECT_NE(texts.find("?V"), nullptr) << v.dump();
  }
  // A flag counts only as the boolean true.
  SvgTextRecorder texts;
  // The string "true" leaves the primary dead, so the reading is "--V" even though 380 is a usable
  // voltage.
  paintBody(component("tx_stepdown", {{"_primaryLive", "true"}, {"_vinActual", 380}}));
  EXPECT_NE(texts.find("--V"), nullptr);
}

TEST(PaintDcChopper, OutputReadingWhenLive) {
  // Numeric strings are read as numbers, while "abc" and NaN fall back to 24. Whole values print
  // without a decimal part, so 36.0 gives "36V".
  const std::pair<Json, const char*> cases[] = {{Json("12.5"), "12.5V"},     {Json(12.5), "12.5V"},
                                                {Json("abc"), "24V"},        {Json(5), "5V"},
                                                {Json(std::nan("")), "24V"}, {Json(36.0), "36V"}};
  for (const auto& [out, text] : cases) {
    SvgTextRecorder texts;
    const QImage image = paintBody(
        component("dc_chopper", {{"_outputLive", true}, {"_vinV", 48}, {"outputV", out}}));
    EXPECT_EQ(textColor(texts, text), 0xFF4ADE80u) << out.dump();
    EXPECT_NE(texts.find("η≈95%"), nullptr);
    EXPECT_EQ(probe(image, 0.3, 36), 0xFF22C55Eu);
  }
}

// A set outputV is not enough to show it: without _outputLive the output reads "---", the
// efficiency text is absent and the frame stays grey, while the input still shows its 48V.
TEST(PaintDcChopper, InputWithoutOutput) {
  SvgTextRecorder texts;
  const QImage image = paintBody(component("dc_chopper", {{"_vinV", 48}, {"outputV", "12.5"}}));
  const SvgTextCall* in = texts.find("48V");
  ASSERT_NE(in, nullptr);
  EXPECT_DOUBLE_EQ(in->x, 0.25 * 80);
  EXPECT_EQ(in->color.rgba(), 0xFF60A5FAu);
  const SvgTextCall* out = texts.find("---");
  ASSERT_NE(out, nullptr);
  EXPECT_DOUBLE_EQ(out->x, 0.75 * 80);
  EXPECT_EQ(out->color.rgba(), 0xFF475569u);
  EXPECT_EQ(texts.find("12.5V"), nullptr);
  EXPECT_EQ(texts.find("η≈95%"), nullptr);
  EXPECT_EQ(probe(image, 0.3, 36), 0xFFE2E8F0u);

  // A second recorder counts this paint alone. With no input voltage either, both readings are
  // "---", hence 2.
  SvgTextRecorder idle;
  paintBody(component("dc_chopper"));
  EXPECT_EQ(idle.texts().count("---"), 2);
}

TEST(ConversionSheet, TransformersAndChopperInEachState) {
  std::vector<testing::SheetCell> cells;
  for (const char* type : {"tx_stepdown", "tx_stepup"}) {
    // Each type gets a primary voltage that suits its direction: 220 to step up, 380 to step down.
    const double vin = std::string_view(type) == "tx_stepup" ? 220 : 380;
    cells.push_back({component(type), 0, QString(type) + " idle"});
    cells.push_back(
        {component(type, {{"_primaryLive", true}, {"_vinActual", vin}}), 0, "primary live"});
    cells.push_back(
        {component(type, {{"_primaryLive", true}, {"_secondaryLive", true}, {"_vinActual", vin}}),
         0, "working"});
    cells.push_back({component(type, {{"_primaryLive", true},
                                      {"_dirError", true},
                                      {"_secondaryLive", false},
                                      {"_vinActual", 110}}),
                     0, "direction error"});
  }
  cells.push_back({component("dc_chopper"), 0, "chopper idle"});
  cells.push_back({component("dc_chopper", {{"_vinV", 48}}), 0, "input only"});
  cells.push_back(
      {component("dc_chopper", {{"_vinV", 48}, {"_outputLive", true}, {"outputV", "12.5"}}), 0,
       "live"});
  testing::SheetOptions options;
  // Each transformer type adds four cells, so four columns give it a row of its own, and the three
  // chopper cells fill the last row.
  options.columns = 4;
  options.scale = 3;
  // The check is that a non-empty result comes back; the pictures themselves are not compared with
  // anything.
  EXPECT_FALSE(testing::saveContactSheet(cells, "canvas_conversion", options).isEmpty());
}

}  // namespace
}  // namespace korvane
