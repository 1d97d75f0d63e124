#include <gtest/gtest.h>

#include "canvas/hover_notifier.h"
#include "canvas/pending_wire.h"

namespace korvane {
namespace {

struct Counter {
  explicit Counter(ChangeNotifier& n) : sub(n.addListener([this] { ++count; })) {}
  int count = 0;
  Subscription sub;
};

TEST(PendingWireNotifier, IdleUpdateAndClearAreSilent) {
  PendingWireNotifier n;
  Counter counter(n);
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
