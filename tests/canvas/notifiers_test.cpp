/*
 * Checks the notifiers for the viewport, the pending wire and the hovered terminal, and the
 * viewport's coordinate arithmetic. ViewportState is tested as a plain value first, then as the
 * state a ViewportNotifier holds. Tests that count notifications attach a Counter to a fresh
 * notifier, drive it, and compare the count with the steps that really changed its state, so a
 * missing call fails as surely as an extra one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "canvas/hover_notifier.h"
#include "canvas/pending_wire.h"
#include "canvas/viewport.h"

namespace korvane {
namespace {

// The listener captures this, so a Counter must stay where it was built while subscribed. Keep sub
// after count: count is then zero before the listener is registered, and sub is destroyed first.
struct Counter {
  explicit Counter(ChangeNotifier& n) : sub(n.addListener([this] { ++count; })) {}
  int count = 0;
  Subscription sub;
};

TEST(ViewportState, TextFormUsesDoubleForms) {
  EXPECT_EQ(ViewportState{}.toString(), "ViewportState(offset: (0.0, 0.0), scale: 1.0)");
  EXPECT_EQ((ViewportState{-12.5, 3, 0.25}).toString(),
            "ViewportState(offset: (-12.5, 3.0), scale: 0.25)");
}

TEST(ViewportState, CopyWithReplacesOnlyGivenValues) {
  const ViewportState s{1, 2, 3};
  EXPECT_EQ(s.copyWith({.offsetY = 9}), (ViewportState{1, 9, 3}));
  // A given zero replaces the value just as any other number does; only a field left out of the
  // braces keeps the old one.
  EXPECT_EQ(s.copyWith({.offsetX = 0, .scale = 0.5}), (ViewportState{0, 2, 0.5}));
  EXPECT_EQ(s.copyWith({}), s);
}

TEST(ViewportState, EqualStatesHashAlike) {
  const std::hash<ViewportState> hash;
  EXPECT_EQ(hash(ViewportState{1, 2, 3}), hash(ViewportState{1, 2, 3}));
  // The two equal states collapse into one. The other two hold the same numbers in another order
  // and must stay distinct, which leaves 3.
  std::unordered_set<ViewportState> set{{1, 2, 3}, {1, 2, 3}, {2, 1, 3}, {3, 2, 1}};
  EXPECT_EQ(set.size(), 3u);
}

TEST(ViewportState, ZoomKeepsTheWorldPointUnderTheFocus) {
  // At scale 1 the focus (100, 50) is also the world point, so at scale 2 the offset becomes 100 -
  // 100 * 2 = -100 and 50 - 50 * 2 = -50.
  const ViewportState fromOrigin = ViewportState{}.zoomedAbout({100, 50}, 2);
  EXPECT_EQ(fromOrigin, (ViewportState{-100, -50, 2}));

  const ViewportState moved{30, -20, 1.5};
  // A focus on the offset itself lies over world (0, 0), so only the scale changes.
  const ViewportState aboutOffset = moved.zoomedAbout({30, -20}, 0.4);
  EXPECT_EQ(aboutOffset, (ViewportState{30, -20, 0.4}));

  // The world point under an arbitrary focus stays under it.
  const Point focus{237, 81};
  const Point world = moved.screenToWorld(focus);
  const Point back = moved.zoomedAbout(focus, 2.7).worldToScreen(world);
  EXPECT_NEAR(back.x, focus.x, 1e-9);
  EXPECT_NEAR(back.y, focus.y, 1e-9);
}

TEST(ViewportState, ScreenToWorldAndBackReturnsThePoint) {
  for (double scale : {0.2, 0.75, 1.0, 1.3, 3.0}) {
    const ViewportState s{-41.5, 17.25, scale};
    for (const Point p : {Point{0, 0}, Point{123.4, -56.7}, Point{-999, 1e4}}) {
      const Point back = s.worldToScreen(s.screenToWorld(p));
      EXPECT_NEAR(back.x, p.x, 1e-9) << scale;
      EXPECT_NEAR(back.y, p.y, 1e-9) << scale;
    }
  }
  const ViewportState s{10, 20, 2};
  EXPECT_EQ(s.worldToScreen({5, 5}), (Point{20, 30}));
  EXPECT_EQ(s.screenToWorld({20, 30}), (Point{5, 5}));
}

TEST(ViewportNotifier, StartsAtTheOriginAtScaleOne) {
  EXPECT_EQ(ViewportNotifier().state(), (ViewportState{0, 0, 1}));
}

TEST(ViewportNotifier, SetClampsTheScale) {
  // NaN compares false with both bounds, so plain clamping cannot settle it and the expected scale
  // is 1. The offsets pass through untouched.
  const struct {
    double given, stored;
  } cases[] = {{5.0, 3.0},
               {0.1, 0.2},
               {0.2, 0.2},
               {3.0, 3.0},
               {1.7, 1.7},
               {-1, 0.2},
               {std::numeric_limits<double>::infinity(), 3.0},
               {std::numeric_limits<double>::quiet_NaN(), 1.0}};
  for (const auto& c : cases) {
    ViewportNotifier n;
    n.set({7, 8, c.given});
    EXPECT_EQ(n.state(), (ViewportState{7, 8, c.stored})) << c.given;
  }
}

TEST(ViewportNotifier, NotifiesOnlyOnARealChange) {
  ViewportNotifier n;
  Counter counter(n);
  n.set({0, 0, 1});
  EXPECT_EQ(counter.count, 0);
  n.set({5, 0, 1});
  EXPECT_EQ(counter.count, 1);
  // A scale that clamps to the held one is no change either.
  n.set({5, 0, 3});
  n.set({5, 0, 9});
  EXPECT_EQ(counter.count, 2);
}

TEST(PendingWireNotifier, IdleUpdateAndClearAreSilent) {
  PendingWireNotifier n;
  Counter counter(n);
  // With no wire begun there is nothing to move, and the update must not create one.
  n.update({1, 2}, WireEnd{"3", "A1"});
  n.clear();
  EXPECT_EQ(counter.count, 0);
  EXPECT_FALSE(n.state().has_value());
}

TEST(PendingWireNotifier, BeginUpdateClearLifecycle) {
  PendingWireNotifier n;
  Counter counter(n);
  n.begin({"1", "L"}, {10, 20}, "red");
  ASSERT_TRUE(n.pending());
  EXPECT_EQ(*n.state(), (PendingWireState{{"1", "L"}, {10, 20}, "red", std::nullopt}));

  n.update({30, 40}, WireEnd{"2", "N"});
  EXPECT_EQ(*n.state(), (PendingWireState{{"1", "L"}, {30, 40}, "red", WireEnd{"2", "N"}}));

  // A second begin replaces the pending wire and drops its snap target.
  n.begin({"5", "PE"}, {0, 0}, "green");
  EXPECT_EQ(*n.state(), (PendingWireState{{"5", "PE"}, {0, 0}, "green", std::nullopt}));
  EXPECT_EQ(counter.count, 3);

  n.clear();
  EXPECT_FALSE(n.pending());
  EXPECT_EQ(counter.count, 4);
}

TEST(HoverNotifier, NotifiesOnlyWhenTheTerminalChanges) {
  HoverNotifier n;
  Counter counter(n);
  EXPECT_FALSE(n.value().terminal.has_value());

  n.set(std::nullopt);
  n.clear();
  EXPECT_EQ(counter.count, 0);

  n.set(WireEnd{"4", "A1"});
  EXPECT_EQ(counter.count, 1);
  // Built from separate strings, so the terminals must compare by content for the second set to
  // stay silent.
  const WireEnd sameTerminal{std::string("4"), std::string("A1")};
  n.set(sameTerminal);
  EXPECT_EQ(counter.count, 1);

  n.set(WireEnd{"4", "A2"});
  EXPECT_EQ(counter.count, 2);
  n.clear();
  EXPECT_EQ(counter.count, 3);
  EXPECT_FALSE(n.value().terminal.has_value());
}

}  // namespace
}  // namespace korvane
