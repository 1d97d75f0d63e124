// The wire being drawn: its start terminal, the pointer and the terminal it would snap to.
#pragma once

#include <optional>
#include <string>

#include "core/notifier.h"
#include "engine/models/component.h"
#include "engine/models/wire.h"

namespace korvane {

struct PendingWireState {
  WireEnd from;
  Point cursor;  // world coordinates
  std::string colorName;
  std::optional<WireEnd> snapTarget;
  friend bool operator==(const PendingWireState&, const PendingWireState&) = default;
};

// Written only by the wiring controller; a wire is being drawn exactly while state() holds one.
class PendingWireNotifier : public ChangeNotifier {
 public:
  const std::optional<PendingWireState>& state() const { return state_; }
  bool pending() const { return state_.has_value(); }

  // Replaces any pending wire; always notifies.
  void begin(WireEnd from, Point cursor, std::string colorName);
  // Only while a wire is pending.
  void update(Point cursor, std::optional<WireEnd> snapTarget);
  // Only while a wire is pending.
  void clear();

 private:
  std::optional<PendingWireState> state_;
};

}  // namespace korvane
