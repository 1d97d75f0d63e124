// The simulation controller's test fixture: a controller on a fake clock and fake timers with a
// solve step that records its calls, and access to the controller's private steps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_hooks.h"
#include "data/catalog/catalog.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"

namespace korvane {

// Reaches the controller's private steps and lists, which the persistence and operating actions
// use and these tests check.
class SimControllerTestAccess {
 public:
  static std::size_t undoDepth(const SimController& c) { return c.undoStack_.size(); }
  static std::size_t redoDepth(const SimController& c) { return c.redoStack_.size(); }
  static void setDirty(SimController& c, bool flag) { c.setDirty(flag); }
  static void flash(SimController& c, QString name) { c.flashProjectName(std::move(name)); }
  static TransientStore& store(SimController& c) { return c.transientStore_; }
  static void startCountdown(SimController& c, TimerSource& timers) {
    c.countdownTimer_ = timers.repeating(50, [] {});
  }
  static bool countingDown(const SimController& c) {
    return c.countdownTimer_ && c.countdownTimer_->isActive();
  }
};

namespace testing {

using Access = SimControllerTestAccess;

// A solve step that records what it is asked and answers what the test sets up.
class RecordingDriver final : public SolveDriver {
 public:
  struct Call {
    double dt;
    TransientStore* store;
  };
  std::vector<Call> calls;
  SolveResultFields answer;
  std::function<void()> during;  // runs inside the solve (an error, a nested request)

  TickResult solve(const Snapshot&, const Clock&, TransientStore& store, double dt) override {
    calls.push_back({dt, &store});
    if (during) during();
    return TickResult{SolveResult(answer)};
  }
  std::vector<double> dts() const {
    std::vector<double> out;
    for (const Call& c : calls) out.push_back(c.dt);
    return out;
  }
};

class SimControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSimSessionForTests();
    resetIdCountersForTest();
    auto owned = std::make_unique<RecordingDriver>();
    driver = owned.get();
    SimControllerOptions options;
    options.driver = std::move(owned);
    options.clock = &clock;
    options.timers = &timers;
    sim = std::make_unique<SimController>(makeStorage(), std::move(options));
    publishes = sim->notifier().addListener([this] { ++published; });
  }
  // The controller's store; none unless a suite needs one.
  virtual std::shared_ptr<SaveStorage> makeStorage() { return nullptr; }

  void TearDown() override {
    sim.reset();
    timers.runOut();  // the closed controller's detached steps (a backup offer) end
    ErrorHooks::resetForTests();
    resetSimSessionForTests();
  }

  // A component of the type at (x, y), placed without an undo entry.
  std::string add(std::string_view type, double x = 0, double y = 0) {
    CompInstance c = createComponent(type, x, y);
    std::string id = c.id;
    sim->addComponent(std::move(c));
    return id;
  }
  CompInstance& comp(const std::string& id) { return *sim->circuit().byId(id); }
  const Json& prop(const std::string& id, const char* key) { return comp(id).props.at(key); }
  void markClean() { Access::setDirty(*sim, false); }

  FakeClock clock;
  FakeTimerSource timers{&clock};
  RecordingDriver* driver = nullptr;
  std::unique_ptr<SimController> sim;
  Subscription publishes;
  int published = 0;
};

}  // namespace testing
}  // namespace korvane
