// Drawing wires between terminals: which terminal lies under the pointer, the wire being drawn
// (kept in the page's pending-wire notifier, from which the canvas draws it) and which terminal
// pairs may be joined. Driven by method calls with points in the canvas's own (screen)
// coordinates.
#pragma once

#include <optional>
#include <string>

#include "engine/models/component.h"
#include "engine/models/wire.h"

namespace korvane {

class PendingWireNotifier;
class SimController;
class ViewportNotifier;

class WiringController {
 public:
  // How near a terminal must be, in screen pixels, for a drawn wire to snap to it.
  static constexpr double kSnapRadius = 20;

  // All three must outlive the controller.
  WiringController(SimController& controller, ViewportNotifier& viewport,
                   PendingWireNotifier& pendingWire);

  // The nearest terminal strictly within `radius` screen pixels of the screen point, skipping
  // `exclude`; of two at the same distance the one met first (component order, then terminal
  // order). The radius stays the same on screen whatever the zoom.
  std::optional<WireEnd> hitTestTerminal(
      Point screen, double radius, const std::optional<WireEnd>& exclude = std::nullopt) const;

  // Begins a wire at an existing terminal, replacing any wire being drawn.
  void startWire(const WireEnd& end);
  // Only while a wire is being drawn.
  void updateWire(Point screen);
  // Adds the wire when the release lies on a terminal that may be joined to the start; ends the
  // drawing in every case, without a message.
  void completeWire(Point screen);
  void cancel();

  // Two different terminals not yet joined by a wire, and on one component only a contactor's
  // seal-in link between its auxiliary contact and its coil.
  bool canConnect(const WireEnd& a, const WireEnd& b) const;

  // The wire colour name that new wires get; "default" at first. The colour bars set it.
  const std::string& currentColor() const { return currentColor_; }
  void setCurrentColor(std::string name) { currentColor_ = std::move(name); }

 private:
  bool sealInAllowed(const WireEnd& a, const WireEnd& b) const;
  const TermDef* findTerminal(const WireEnd& end) const;

  SimController& controller_;
  ViewportNotifier& viewport_;
  PendingWireNotifier& pendingWire_;
  std::string currentColor_ = "default";
};

}  // namespace korvane
