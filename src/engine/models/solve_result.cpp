/*
 * Builds solve results as handles to immutable, shared containers. Copying a result copies
 * pointers rather than maps, which lets withFaults attach a tick's findings cheaply. Both
 * constructors fill all six pointers, because the accessors dereference them without a check.
 */
#include "engine/models/solve_result.h"

namespace korvane {

namespace {
template <class T>
std::shared_ptr<const T> sharedEmpty() {
  // Made once per type T, on the first call; later calls hand out the same object.
  static const auto kEmpty = std::make_shared<const T>();
  return kEmpty;
}
}  // namespace

SolveResult::SolveResult()
    : nodeV_(sharedEmpty<OrderedMap<NodeV>>()),
      compPower_(sharedEmpty<OrderedMap<CompPower>>()),
      wireEnergy_(sharedEmpty<OrderedMap<WireEnergy>>()),
      motorRotation_(sharedEmpty<OrderedMap<std::optional<std::string>>>()),
      faults_(sharedEmpty<std::vector<SimFault>>()),
      breakerCurrents_(sharedEmpty<OrderedMap<double>>()) {}

// The maps are moved out of the by-value f. Empty faults or breaker currents take the shared empty
// container, which spares an allocation.
SolveResult::SolveResult(SolveResultFields f)
    : nodeV_(std::make_shared<const OrderedMap<NodeV>>(std::move(f.nodeV))),
      compPower_(std::make_shared<const OrderedMap<CompPower>>(std::move(f.compPower))),
      wireEnergy_(std::make_shared<const OrderedMap<WireEnergy>>(std::move(f.wireEnergy))),
      motorRotation_(std::make_shared<const OrderedMap<std::optional<std::string>>>(
          std::move(f.motorRotation))),
      faults_(f.faults.empty()
                  ? sharedEmpty<std::vector<SimFault>>()
                  : std::make_shared<const std::vector<SimFault>>(std::move(f.faults))),
      breakerCurrents_(f.breakerCurrents.empty() ? sharedEmpty<OrderedMap<double>>()
                                                 : std::make_shared<const OrderedMap<double>>(
                                                       std::move(f.breakerCurrents))) {}

SolveResult SolveResult::withFaults(std::vector<SimFault> faults,
                                    OrderedMap<double> breakerCurrents) const {
  // Copies the pointers; replacing two of them below leaves this result as it was.
  SolveResult out = *this;
  out.faults_ = std::make_shared<const std::vector<SimFault>>(std::move(faults));
  out.breakerCurrents_ = std::make_shared<const OrderedMap<double>>(std::move(breakerCurrents));
  return out;
}

}  // namespace korvane
