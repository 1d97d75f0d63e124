// The catalogue type that the user picked in the component library for placing with a click on
// the canvas, or none. One per simulator page; the controller does not use it.
#pragma once

#include <optional>
#include <string>

#include "core/notifier.h"

namespace korvane {

class PendingPlacementNotifier : public ValueNotifier<std::optional<std::string>> {
 public:
  PendingPlacementNotifier() : ValueNotifier(std::nullopt) {}

  // Notifies only when a type was pending.
  void clear() { setValue(std::nullopt); }
};

}  // namespace korvane
