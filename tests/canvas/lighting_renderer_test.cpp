/*
 * Checks the looks of the fluorescent tube, bulb, LED tube, fluorescent starter and inductive
 * ballast. The flicker curve is tested first as a plain function of time, then through painted
 * pixels at moments taken from that curve. Pixels are probed at fixed body coordinates, unlike
 * fractions of the size, so a change of a body's geometry means choosing new points. Captions and
 * ratings are read from a text recorder created before the paint. A contact sheet of the looks
 * closes the file.
 */
#include "canvas/component_render/lighting_renderer.h"

#include <gtest/gtest.h>

#include <tuple>

#include "canvas/component_render/svg_text.h"
#include "renderer_probe.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

using testing::component;
using testing::paintBody;
using testing::probe;

TEST(FluoroOpacity, FollowsTheEasedCycleOfSixTenthsOfASecond) {
  const std::pair<double, double> cases[] = {
      {0, 1.0},
      {0.6, 1.0},
      {1.2, 1.0},
      {0.21, 0.08},
      {0.39, 0.85},
      {0.51, 0.05},
      {168, 1.0},
      {-0.21, 0.85},
      // Halfway through a segment the symmetric ease is halfway between its key values.
      {0.105, 0.54},
      {0.3, 0.465}};
  for (const auto& [t, k] : cases) EXPECT_NEAR(fluoroOpacityFromPhase(t), k, 1e-6) << t;
  // Eased, not linear: a quarter into the first segment it has fallen less than a quarter.
  EXPECT_GT(fluoroOpacityFromPhase(0.0525), 1.0 - 0.92 * 0.25);
}

// The tube's fill, away from the arc line, the end caps and the caption.
QRgb tubeFill(const CompInstance& c, double t) { return probe(paintBody(c, t), 38, 17.5); }

// The state is "off" while the tube flickers, yet its fill is a colour of its own, neither the off
// nor the on fill. The flag therefore takes precedence over the state word.
TEST(PaintFluorescent, FadesOnlyWhileFlickerIsTrue) {
  const CompInstance flickering = component("fluoro", {{"_flicker", true}}, "off");
  EXPECT_EQ(tubeFill(flickering, 0), 0xFFDCFCE7u);
  EXPECT_EQ(tubeFill(flickering, 0.6), 0xFFDCFCE7u);
  // At 8 % the tube's colour barely tints the box fill under it.
  const QRgb faded = tubeFill(flickering, 0.21);
  // Blends one channel of the tube at 8 % over the box fill. For red that is 248 + (220 - 248) *
  // 0.08 = 245.76; the tolerance of 1.5 leaves room for rounding.
  const auto mix = [](int under, int over) { return under + (over - under) * 0.08; };
  EXPECT_NEAR(qRed(faded), mix(0xF8, 0xDC), 1.5);
  EXPECT_NEAR(qGreen(faded), mix(0xFA, 0xFC), 1.5);
  EXPECT_NEAR(qBlue(faded), mix(0xFC, 0xE7), 1.5);

  // Only the boolean true flickers: anything else draws the plain off look at full strength.
  for (const Json& value : {Json("true"), Json(1), Json(false), Json(nullptr)}) {
    // Probed at 0.21 s, where a real flicker would be down to 8 %, so a value wrongly taken as
    // true could not go unnoticed.
    EXPECT_EQ(tubeFill(component("fluoro", {{"_flicker", value}}, "off"), 0.21), 0xFFE2E8F0u)
        << value.dump();
  }
  EXPECT_EQ(tubeFill(component("fluoro", {}, "off"), 0.21), 0xFFE2E8F0u);
  EXPECT_EQ(tubeFill(component("fluoro", {}, "on"), 0.21), 0xFFF0FDF4u);
}

TEST(PaintFluorescent, CaptionFollowsTheLook) {
  const std::tuple<const char*, Json, QRgb> cases[] = {
      {"on", Json::object(), 0xFF16A34A},
      {"off", Json::object(), 0xFF64748B},
      {"", Json::object(), 0xFF64748B},
      {"off", Json{{"_flicker", true}}, 0xFF16A34A},
  };
  // A flickering tube has the caption colour of a lit one although its state is "off". The paint
  // is at time 0, where the flicker is at full strength.
  for (const auto& [state, props, color] : cases) {
    SvgTextRecorder texts;
    paintBody(component("fluoro", props, state), 0);
    const SvgTextCall* caption = texts.find("Fluoro.");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->color.rgba(), color) << state << props.dump();
  }
}

TEST(PaintBulb, GlobeAndRaysFollowTheStateWord) {
  // Right of the glow disc and the filament, away from the highlight on the left.
  const double gx = 22 + 0.5 * 14.52;
  const double gy = 20.16 - 0.3 * 14.52;
  const double rayX = 22 + 14.52 + 5.5;  // the ray at 0 degrees
  const QImage on = paintBody(component("bulb", {}, "on"));
  EXPECT_EQ(probe(on, gx, gy), 0xFFFEF08Au);
  EXPECT_GT(qAlpha(probe(on, rayX, 20.16)), 150);
  // Only the exact word "on" lights the bulb; "ON" and "fault" must look like "off". An alpha of 0
  // at the ray's place means that no ray is drawn there, not merely a pale one.
  for (const char* state : {"off", "", "ON", "fault"}) {
    const QImage off = paintBody(component("bulb", {}, state));
    EXPECT_EQ(probe(off, gx, gy), 0xFFE2E8F0u) << state;
    EXPECT_EQ(qAlpha(probe(off, rayX, 20.16)), 0) << state;
  }
}

TEST(PaintLedTube, LitOnlyWhenOn) {
  // Inside the tube below the white band.
  EXPECT_EQ(probe(paintBody(component("ledtube", {}, "on")), 38, 27.5), 0xFFFEF9C3u);
  EXPECT_EQ(probe(paintBody(component("ledtube", {}, "off")), 38, 27.5), 0xFFE2E8F0u);
}

// The dot compares with the exact string "done": capitals, the boolean true and null all leave it
// grey.
TEST(PaintFlStarter, DotIsGreenOnlyWhenTheCycleIsDone) {
  const std::pair<Json, QRgb> cases[] = {
      {Json("done"), 0xFF22C55E}, {Json("closing"), 0xFF94A3B8}, {Json("open"), 0xFF94A3B8},
      {Json("DONE"), 0xFF94A3B8}, {Json(true), 0xFF94A3B8},      {Json(nullptr), 0xFF94A3B8},
  };
  for (const auto& [phase, color] : cases) {
    // The state word the starter switches while closing does not change the picture.
    const CompInstance c = component("fl_starter", {{"_stPhase", phase}}, "on");
    EXPECT_EQ(probe(paintBody(c), 22, 31.2), color) << phase.dump();
  }
  // With no phase given the dot is grey as well.
  EXPECT_EQ(probe(paintBody(component("fl_starter")), 22, 31.2), 0xFF94A3B8u);
}

// A number and a string give the same text, while an empty string and null fall back to 36W.
TEST(PaintInductiveBallast, RatingText) {
  const std::pair<Json, const char*> cases[] = {
      {Json(58), "58W"}, {Json("58"), "58W"}, {Json(""), "36W"}, {Json(nullptr), "36W"}};
  for (const auto& [watts, text] : cases) {
    SvgTextRecorder texts;
    paintBody(component("i_ballast", {{"W", watts}}));
    EXPECT_NE(texts.find(text), nullptr)
        << watts.dump() << " " << texts.texts().join("|").toStdString();
  }
  CompInstance missing = component("i_ballast");
  // Erased, not just left out of the call, so the key is surely absent even if the component is
  // created with a rating.
  missing.props.erase("W");
  SvgTextRecorder texts;
  paintBody(missing);
  const SvgTextCall* rating = texts.find("36W");
  ASSERT_NE(rating, nullptr);
  EXPECT_TRUE(rating->mono);
  EXPECT_EQ(rating->weight, 700);
  EXPECT_EQ(rating->color.rgba(), 0xFF4B5563u);
}

// The flicker cells show the cycle at full strength, at its first low point, and at 0.4 s, just
// past the 0.85 peak. Only the saving of the sheet is checked.
TEST(LightingSheet, EveryLookOfTheLampsAndTheFittingParts) {
  const Json flicker = {{"_flicker", true}};
  std::vector<testing::SheetCell> cells = {
      {component("bulb", {}, "on"), 0, "bulb on"},
      {component("bulb", {}, "off"), 0, "bulb off"},
      {component("ledtube", {}, "on"), 0, "ledtube on"},
      {component("ledtube", {}, "off"), 0, "ledtube off"},
      {component("fluoro", {}, "off"), 0, "fluoro off"},
      {component("fluoro", {}, "on"), 0, "fluoro on"},
      {component("fluoro", flicker, "off"), 0, "flicker t=0"},
      {component("fluoro", flicker, "off"), 0.21, "flicker t=0.21"},
      {component("fluoro", flicker, "off"), 0.4, "flicker t=0.4"},
      {component("i_ballast"), 0, "ballast"},
      {component("i_ballast", {{"W", 58}}), 0, "ballast 58"},
      {component("fl_starter"), 0, "starter none"},
      {component("fl_starter", {{"_stPhase", "closing"}}, "on"), 0, "closing"},
      {component("fl_starter", {{"_stPhase", "open"}}), 0, "open"},
      {component("fl_starter", {{"_stPhase", "done"}}), 0, "done"},
  };
  testing::SheetOptions options;
  options.columns = 5;
  options.scale = 3;
  EXPECT_FALSE(testing::saveContactSheet(cells, "canvas_lighting", options).isEmpty());
}

}  // namespace
}  // namespace korvane
