/*
 * Keeps the optional state of one drawn wire, changing it before notifying so listeners read the
 * new value.
 */
#include "canvas/pending_wire.h"

#include <utility>

namespace korvane {

void PendingWireNotifier::begin(WireEnd from, Point cursor, std::string colorName) {
  state_ = PendingWireState{std::move(from), cursor, std::move(colorName), std::nullopt};
  notifyListeners();
}

// A nullopt snapTarget drops the earlier snap; the start and colour stay from begin().
void PendingWireNotifier::update(Point cursor, std::optional<WireEnd> snapTarget) {
  if (!state_) return;
  state_->cursor = cursor;
  state_->snapTarget = std::move(snapTarget);
  notifyListeners();
}

void PendingWireNotifier::clear() {
  if (!state_) return;
  state_.reset();
  notifyListeners();
}

}  // namespace korvane
