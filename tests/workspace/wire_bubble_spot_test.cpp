/*
 * Checks where the bubble for a tapped wire is placed: at the tap itself, or further along the
 * wire when a component lies beneath and there is room. A fixture builds the circuit once, and a
 * table of cases varies the breaker's rotation, the view and the area. The expected result is
 * worked out in screen coordinates from the breaker's box, apart from the distance to the wire,
 * which is measured in the world.
 */
#include "workspace/wire_bubble_spot.h"

#include <gtest/gtest.h>

#include <QRectF>

#include "canvas/viewport.h"
#include "data/catalog/catalog.h"
#include "interaction/canvas_controller.h"
#include "interaction/hit_geometry.h"

namespace korvane {
namespace {

// Two bulbs joined by a wire, and a breaker laid across the wire's middle.
struct SpotFixture {
  SpotFixture() {
    CompInstance a = createComponent("bulb", 40, 40);
    a.id = "a";
    CompInstance b = createComponent("bulb", 400, 40);
    b.id = "b";
    wire.id = "w";
    wire.from = {"a", "N"};
    wire.to = {"b", "L"};
    from = CanvasController::termWorldPos(a, *a.terminal("N"));
    to = CanvasController::termWorldPos(b, *b.terminal("L"));
    middle = {(from.x + to.x) / 2, (from.y + to.y) / 2};
    CompInstance mcb = createComponent("mcb1p", 0, 0);
    mcb.id = "m";
    mcb.x = middle.x - mcb.w / 2;
    mcb.y = middle.y - mcb.h / 2;
    // The tests reach the breaker as comps[2], so this order must stay.
    comps = {a, b, mcb};
  }
  const CompInstance& breaker() const { return comps[2]; }

  std::vector<CompInstance> comps;
  WireData wire;
  Point from, to, middle;
};

TEST(WireBubbleSpotTest, OnAComponentItMovesAlongTheWireWhenThereIsRoom) {
  const SpotFixture f;
  const double radius = 27.5;
  struct Case {
    const char* what;
    bool onBreaker;
    int rot;
    ViewportState view;
    std::optional<QSizeF> area;
    bool moves;
  };
  // In the last case the offsets bring the wire's middle to (200, 150), the centre of the 400 by
  // 300 area, at zoom 8.
  const Case cases[] = {
      {"bare wire", false, 0, {}, QSizeF(800, 600), false},
      {"on the breaker", true, 0, {}, QSizeF(800, 600), true},
      {"turned breaker, zoomed and panned", true, 90, {30, -10, 1.5}, QSizeF(1200, 600), true},
      {"no bound known", true, 0, {}, std::nullopt, true},
      // Zoomed in so far that the breaker spans nearly the whole area.
      {"no room in the area",
       true,
       0,
       {200 - 8 * f.middle.x, 150 - 8 * f.middle.y, 8},
       QSizeF(400, 300),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rotation is set on a copy, as the fixture is const and shared by the cases; beneath points
    // into this copy, which must not grow afterwards.
    std::vector<CompInstance> comps = f.comps;
    comps[2].rot = c.rot;
    const CompInstance* beneath = c.onBreaker ? &comps[2] : nullptr;
    const Point at{f.middle.x + 3, f.middle.y};
    const Point spot = wireBubbleSpot(
        {.components = comps, .wire = f.wire, .beneath = beneath, .view = c.view, .area = c.area},
        at, radius);
    const Point tapped = c.view.worldToScreen(at);
    if (!c.moves) {
      EXPECT_EQ(spot, tapped);
      continue;
    }
    // Clear of the breaker's box as it shows (turned), on the wire, and inside the area.
    const CompInstance& m = comps[2];
    // A quarter turn swaps width and height about an unchanged centre: at 90, 90 % 180 is not 0,
    // so half the width comes from m.h.
    const double halfW = (c.rot % 180 == 0 ? m.w : m.h) / 2;
    const double halfH = (c.rot % 180 == 0 ? m.h : m.w) / 2;
    const Point tl = c.view.worldToScreen({m.x + m.w / 2 - halfW, m.y + m.h / 2 - halfH});
    const Point br = c.view.worldToScreen({m.x + m.w / 2 + halfW, m.y + m.h / 2 + halfH});
    const QRectF box(QPointF(tl.x, tl.y), QPointF(br.x, br.y));
    const QRectF circle(spot.x - radius, spot.y - radius, 2 * radius, 2 * radius);
    // The bubble counts as its bounding square, stricter than the circle, while the box shrinks by
    // one pixel a side so that rounding or mere contact passes.
    EXPECT_FALSE(box.adjusted(1, 1, -1, -1).intersects(circle));
    EXPECT_LT(wireDistance(c.view.screenToWorld(spot), f.from, f.to), 1);
    // The nearer way out: the tap was right of the middle.
    EXPECT_GT(spot.x, tapped.x);
    if (c.area) {
      EXPECT_LE(spot.x + radius, c.area->width());
    }
  }
}

}  // namespace
}  // namespace korvane
