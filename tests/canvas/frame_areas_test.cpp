#include "canvas/frame_areas.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <algorithm>
#include <memory>
#include <string>

#include "canvas/wire_painter.h"

namespace korvane {
namespace {

// Two boxes of an unknown type joined by one wire, running; `flowing` is the wire's state.
Scene pair(bool flowing, double secondX = 200) {
  Scene scene;
  for (const auto& [id, x] : {std::pair<std::string, double>{"a", 0}, {"b", secondX}}) {
    CompInstance c;
    c.id = id;
    c.defId = "test";
    c.x = x;
    c.y = 0;
    c.w = 40;
    c.h = 50;
    c.terminals = std::make_shared<const std::vector<TermDef>>(
        std::vector<TermDef>{{"t", 20, 50, "r"}});
    scene.components.push_back(std::move(c));
  }
  scene.wires.push_back({"w", {"a", "t"}, {"b", "t"}});
  SolveResultFields fields;
  fields.wireEnergy.set("w", WireEnergy{.live = true, .v = 230, .flowing = flowing});
  scene.result = SolveResult(std::move(fields));
  scene.running = true;
  return scene;
}

using Areas = std::optional<std::vector<QRectF>>;

std::string shape(const Areas& areas) {
  if (!areas) return "whole view";
  return std::to_string(areas->size()) + " areas";
}

TEST(ChangedAreas, SharedScenesAnswerAsTheScenesThemselves) {
  // The answer for two shared scenes is remembered for a few pairs: asked in any order, and after
  // scenes ended and new ones took their place, it is the answer for those very scenes.
  auto flowing = std::make_shared<const Scene>(pair(true));
  auto still = std::make_shared<const Scene>(pair(false));
  auto moved = std::make_shared<const Scene>(pair(true, 260));
  auto check = [](const std::shared_ptr<const Scene>& a, const std::shared_ptr<const Scene>& b,
                  const char* what) {
    const Areas plain = changedAreas(*a, *b);
    const Areas shared = changedAreas(a, b);
    EXPECT_EQ(shape(shared), shape(plain)) << what;
    if (plain && shared) {
      EXPECT_EQ(*shared, *plain) << what;
    }
  };
  EXPECT_EQ(shape(changedAreas(*flowing, *flowing)), "0 areas");
  EXPECT_EQ(shape(changedAreas(*flowing, *still)), "1 areas");
  EXPECT_EQ(shape(changedAreas(*flowing, *moved)), "whole view");
  for (int round = 0; round < 2; ++round) {
    check(flowing, still, "flow stopped");
    check(flowing, moved, "box moved");
    check(still, flowing, "flow started");
    check(flowing, flowing, "the same scene");
  }
  // A scene that ended and one made right after (often at its address) are not the same.
  for (int i = 0; i < 8; ++i) {
    still.reset();
    still = std::make_shared<const Scene>(pair(i % 2 == 0, i % 3 == 0 ? 260 : 200));
    check(flowing, still, "a new scene after an ended one");
  }
  EXPECT_EQ(shape(changedAreas(nullptr, flowing)), "whole view");
}

// Whether the boxes cover the curve between a and b, and each box lies on it.
::testing::AssertionResult coverCurve(const std::vector<QRectF>& boxes, QPointF a, QPointF b) {
  const QPainterPath curve = buildWirePath(a, b);
  for (int i = 0; i <= 100; ++i) {
    const QPointF at = curve.pointAtPercent(i / 100.0);
    const bool covered =
        std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& r) { return r.contains(at); });
    if (!covered) return ::testing::AssertionFailure() << "point " << i << "% not covered";
  }
  const QPolygonF line = curve.toFillPolygon();
  for (const QRectF& r : boxes) {
    if (std::none_of(line.begin(), line.end(), [&](const QPointF& p) { return r.contains(p); })) {
      return ::testing::AssertionFailure() << "a box off the curve";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ClockAreas, FlowingWiresAreCoveredWhereTheirEndsAreNow) {
  // The same wire, asked for again and again as its far end moves and comes back: the boxes
  // follow the ends, never an earlier place of the wire of that id.
  const QPointF from(20, 50);
  const std::vector<QRectF> first = clockAreas(pair(true));
  EXPECT_TRUE(coverCurve(first, from, QPointF(220, 50)));
  for (const double x : {260.0, 200.0, -300.0, 260.0}) {
    EXPECT_TRUE(coverCurve(clockAreas(pair(true, x)), from, QPointF(x + 20, 50))) << x;
  }
  EXPECT_EQ(clockAreas(pair(true)), first);
  EXPECT_TRUE(clockAreas(pair(false)).empty());
  // Two wires between the same ends are each covered.
  Scene twice = pair(true);
  twice.wires.push_back({"w2", {"a", "t"}, {"b", "t"}});
  SolveResultFields fields;
  for (const char* id : {"w", "w2"}) {
    fields.wireEnergy.set(id, WireEnergy{.live = true, .v = 230, .flowing = true});
  }
  twice.result = SolveResult(std::move(fields));
  EXPECT_EQ(clockAreas(twice).size(), 2 * first.size());
}

TEST(ClockAreas, ScenesThatMoveTheSamePartsShareTheirAreas) {
  // The canvas keeps a tick's clock areas when the new scene moves what the old one moved: that
  // must hold exactly when the areas are the same.
  auto make = [](bool flowing, double volts, bool running) {
    Scene s = pair(flowing);
    SolveResultFields fields;
    fields.wireEnergy.set("w", WireEnergy{.live = true, .v = volts, .flowing = flowing});
    s.result = SolveResult(std::move(fields));
    s.running = running;
    return std::make_shared<const Scene>(std::move(s));
  };
  const struct {
    const char* what;
    std::shared_ptr<const Scene> before, after;
    bool same;
  } cases[] = {
      {"another reading, still flowing", make(true, 230, true), make(true, 220, true), true},
      {"the flow stops", make(true, 230, true), make(false, 230, true), false},
      {"the flow starts", make(false, 230, true), make(true, 230, true), false},
      {"the run stops", make(true, 230, true), make(true, 230, false), false},
      {"stopped, another reading", make(true, 230, false), make(false, 0, false), true},
      {"no scene before", nullptr, make(true, 230, true), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameClockParts(c.before, c.after), c.same) << c.what;
    if (c.before && c.same) {
      EXPECT_EQ(clockAreas(*c.before), clockAreas(*c.after)) << c.what;
    }
  }
}

}  // namespace
}  // namespace korvane
