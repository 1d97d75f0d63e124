// The terminal under the mouse.
#pragma once

#include <optional>

#include "core/notifier.h"
#include "engine/models/wire.h"

namespace korvane {

struct HoverState {
  std::optional<WireEnd> terminal;
  friend bool operator==(const HoverState&, const HoverState&) = default;
};

// Terminals compare by component id and terminal id, so setting the held one again is silent.
class HoverNotifier : public ValueNotifier<HoverState> {
 public:
  void set(std::optional<WireEnd> terminal) { setValue(HoverState{std::move(terminal)}); }
  void clear() { set(std::nullopt); }
};

}  // namespace korvane
