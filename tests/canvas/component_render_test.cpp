/*
 * Checks the terminal and wire colour lookups, the table that leads from a type id to its paint
 * routine and argument, and the painting of the placeholder and terminal dots. The paint tests
 * draw one component into a transparent image with paintAtZoom and compare single pixels with
 * exact ARGB values. They use the type "nope", which has no route, so the placeholder gives the
 * dots a known background. The last test writes a picture of the whole catalogue and checks just
 * that it can be loaded again.
 */
#include "canvas/component_render/component_render.h"

#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "canvas/color_tokens.h"
#include "canvas/component_render/renderers.h"
#include "data/catalog/catalog.h"
#include "support/canvas/contact_sheet.h"

namespace korvane {
namespace {

TEST(ColorTokens, TerminalAndWireTables) {
  const std::pair<const char*, QRgb> terminals[] = {
      {"r", 0xFFDC2626},  {"g", 0xFF16A34A},  {"b", 0xFF2563EB}, {"y", 0xFFCA8A04},
      {"bk", 0xFF111827}, {"br", 0xFF92400E}, {"o", 0xFFEA580C}, {"gr", 0xFF6B7280},
      {"w", 0xFFFFFFFF},  {"zz", 0xFF6B7280}, {"", 0xFF6B7280},  {"R", 0xFF6B7280}};
  // Codes match exactly: "R", "zz" and the empty code all fall back to the grey of "gr", so a
  // capital letter does not give red.
  for (const auto& [code, color] : terminals) EXPECT_EQ(terminalDotColor(code), color) << code;

  const std::pair<const char*, QRgb> wires[] = {
      {"default", 0xFF64748B}, {"brown", 0xFF92400E},  {"blue", 0xFF1D4ED8},
      {"green", 0xFF15803D},   {"red", 0xFFDC2626},    {"yellow", 0xFFCA8A04},
      {"black", 0xFF111827},   {"purple", 0xFF64748B}, {"", 0xFF64748B}};
  // Blue and green differ from the terminal codes "b" and "g", so the two tables cannot be merged.
  for (const auto& [name, color] : wires) EXPECT_EQ(wireStrokeColor(name), color) << name;
}

// The two loops together prove a one-to-one match: no route is repeated or unknown to the
// catalogue, and no catalogue type lacks a route. The fixed 127 also catches a type dropped from
// both tables at once, so it must change with the catalogue.
TEST(RenderRoutes, EveryCatalogueTypeHasOneRoute) {
  std::set<std::string_view> seen;
  for (const RenderRoute& r : renderRoutes()) {
    EXPECT_TRUE(seen.insert(r.typeId).second) << "twice: " << r.typeId;
    EXPECT_TRUE(kCatalog.contains(r.typeId)) << "not in the catalogue: " << r.typeId;
  }
  for (const CompDef& def : kCatalog) {
    EXPECT_NE(findRenderRoute(def.id), nullptr) << def.id;
  }
  EXPECT_EQ(renderRoutes().size(), 127u);
  EXPECT_EQ(findRenderRoute("nope"), nullptr);
}

// Fn and Arg are deduced from the call and must be exact alternatives of the route's variants,
// hence the "sv" suffix on text arguments. The ASSERT lines come before std::get, which would
// throw on another alternative; they leave just this helper, so the caller's next checks still
// run.
template <typename Fn, typename Arg>
void expectRoute(std::string_view typeId, Fn routine, Arg arg) {
  const RenderRoute* r = findRenderRoute(typeId);
  ASSERT_NE(r, nullptr) << typeId;
  ASSERT_TRUE(std::holds_alternative<Fn>(r->routine)) << typeId;
  EXPECT_EQ(std::get<Fn>(r->routine), routine) << typeId;
  ASSERT_TRUE(std::holds_alternative<Arg>(r->arg)) << typeId;
  EXPECT_EQ(std::get<Arg>(r->arg), arg) << typeId;
}

TEST(RenderRoutes, ArgumentsFollowTheTypeId) {
  using namespace std::string_view_literals;
  // The DC pilot lights: "plt_blu" is the red one, "plt_yel" the green one.
  expectRoute("plt_blu", &paintPilot, "red"sv);
  expectRoute("plt_yel", &paintPilot, "green"sv);
  expectRoute("pb_blu", &paintPb, "blue"sv);
  expectRoute("pb_yel", &paintPb, "yellow"sv);
  expectRoute("cont_1nc", &paintContactor, "nc1"sv);
  expectRoute("timer_off", &timerDelay, "off-delay"sv);
  expectRoute("photo_npn", &paintPhotoelectric, "NPN"sv);
  expectRoute("trm_gr", &paintTerminal, "grey"sv);
  // An int and a bool are different alternatives here, so a count must be written 1 and a flag
  // true.
  expectRoute("fuse3p", &paintFuseNp, 3);
  expectRoute("mccb4p", &paintMccb, 4);
  expectRoute("em1ph", &paintEmeter, 1);
  expectRoute("tb2x6", &paintTermblock, 6);
  expectRoute("tower_l", &paintTowerLight, true);
  expectRoute("footnc", &paintFootswitch, true);
  expectRoute("float", &paintFloatswitch, false);
  expectRoute("level_nc", &paintLevelsensor, true);
  expectRoute("tx_stepup", &paintTransformer, true);
  expectRoute("sol_dc", &paintSolenoid, true);
  expectRoute("mot_vib", &paintMotor, std::monostate{});
  expectRoute("buzzer", &paintBuzzer, std::monostate{});
  expectRoute("bulb", &paintBulb, std::monostate{});
}

CompInstance box(std::string defId, double w, double h) {
  CompInstance c;
  c.id = "9";
  c.defId = std::move(defId);
  c.w = w;
  c.h = h;
  return c;
}

// Painted at 4 pixels per world unit, so probes land on wholly covered pixels.
constexpr int kZoom = 4;
QImage paintAtZoom(const CompInstance& c, bool terminals) {
  // The size is cut to whole units before it is scaled, so a fractional box would lose its edge.
  QImage image(static_cast<int>(c.w) * kZoom, static_cast<int>(c.h) * kZoom, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(kZoom, kZoom);
  if (terminals) {
    paintComponent(p, c);
  } else {
    paintComponentBody(p, c, 3.5);
  }
  return image;
}

TEST(PaintComponentBody, AnUnknownTypeDrawsThePlaceholder) {
  const QImage image = paintAtZoom(box("nope", 40, 30), false);
  EXPECT_EQ(image.pixel(20 * kZoom, 15 * kZoom), 0xFFF1F5F9u);      // fill
  EXPECT_EQ(image.pixel(2 * kZoom, 15 * kZoom), 0xFFC8CDD6u);       // left rim at x = 2
  // The stroke lies inside x = 38: pixel 38 * 4 - 1 = 151 covers 37.75 to 38, mirroring pixel 8 on
  // the left.
  EXPECT_EQ(image.pixel(38 * kZoom - 1, 15 * kZoom), 0xFFC8CDD6u);  // right rim at x = 38
  EXPECT_EQ(image.pixel(20 * kZoom, 2 * kZoom), 0xFFC8CDD6u);       // top rim
  EXPECT_EQ(qAlpha(image.pixel(1 * kZoom, 15 * kZoom)), 0);         // the margin stays clear
  EXPECT_EQ(qAlpha(image.pixel(2 * kZoom + 1, 2 * kZoom + 1)), 0);  // the rounded corner
}

TEST(PaintTerminals, UnknownCodesGetGreyDotsWithAWhiteRing) {
  CompInstance c = box("nope", 60, 30);
  c.terminals = std::make_shared<const std::vector<TermDef>>(
      std::vector<TermDef>{{"A", 15, 15, "zz", {}}, {"B", 45, 15, "", {}}});
  const QImage image = paintAtZoom(c, true);
  for (const double cx : {15.0, 45.0}) {
    const int x = static_cast<int>(cx) * kZoom;
    const int y = 15 * kZoom;
    EXPECT_EQ(image.pixel(x, y), 0xFF6B7280u) << cx;              // the dot
    EXPECT_EQ(image.pixel(x + 4 * kZoom, y), 0xFF6B7280u) << cx;  // still inside radius 5
    EXPECT_EQ(image.pixel(x + 6 * kZoom, y), 0xFFFFFFFFu) << cx;  // the ring at radius 6
    EXPECT_EQ(image.pixel(x, y - 6 * kZoom), 0xFFFFFFFFu) << cx;
    EXPECT_EQ(image.pixel(x + 8 * kZoom, y), 0xFFF1F5F9u) << cx;  // the body beyond it
  }
}

TEST(PaintTerminals, DotsTakeTheirCodesColour) {
  CompInstance c = box("nope", 30, 30);
  c.terminals =
      std::make_shared<const std::vector<TermDef>>(std::vector<TermDef>{{"L", 15, 15, "r", {}}});
  EXPECT_EQ(paintAtZoom(c, true).pixel(15 * kZoom, 15 * kZoom), 0xFFDC2626u);
}

TEST(PaintComponent, DrawsTheFirstFrame) {
  // The recorder must exist before the two paints. The first goes through paintComponent, which
  // draws at time 0; the second passes 3.5 straight to the body.
  RenderCallRecorder recorder;
  const CompInstance motor = createComponent("mot3ph", 0, 0);
  paintAtZoom(motor, true);
  paintAtZoom(motor, false);
  ASSERT_EQ(recorder.calls().size(), 2u);
  EXPECT_EQ(recorder.calls()[0].typeId, "mot3ph");
  EXPECT_EQ(recorder.calls()[0].t, 0);
  EXPECT_EQ(recorder.calls()[1].t, 3.5);
}

TEST(ContactSheet, AllCatalogueTypes) {
  std::vector<testing::SheetCell> cells;
  for (const CompDef& def : kCatalog) cells.push_back(testing::catalogCell(def.id));
  testing::SheetOptions options;
  options.columns = 12;
  options.scale = 1.5;
  const QString path = testing::saveContactSheet(cells, "canvas_all_types", options);
  ASSERT_FALSE(path.isEmpty());
  const QImage sheet(path);
  EXPECT_FALSE(sheet.isNull());
}

}  // namespace
}  // namespace korvane
