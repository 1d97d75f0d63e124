// The interface every device behaviour implements. Behaviours hold no fields: what they
// remember between ticks lives in the transient store or in "_" properties.
#pragma once

#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/models/snapshot.h"
#include "engine/models/solve_result.h"
#include "engine/state_delta.h"

namespace korvane {

class Behavior {
 public:
  virtual ~Behavior() = default;
  virtual std::string_view name() const = 0;
  virtual void apply(const Snapshot& snapshot, const SolveResult& result, StateDelta& delta,
                     const Clock& clock, TransientStore& store, double dt) const = 0;
};

// Declares a stateless behaviour class with its name.
#define KORVANE_BEHAVIOR(ClassName)                                                    \
  class ClassName final : public Behavior {                                            \
   public:                                                                             \
    std::string_view name() const override { return #ClassName; }                      \
    void apply(const Snapshot& snapshot, const SolveResult& result, StateDelta& delta, \
               const Clock& clock, TransientStore& store, double dt) const override;   \
  }

// The 24 behaviours in their fixed order.
const std::vector<const Behavior*>& behaviorList();

}  // namespace korvane
