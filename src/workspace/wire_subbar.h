// The state of the desktop wire-colour bar: the swatch it marks, the choice of a swatch (the
// colour of new wires, then the page's recolouring) and the marking of a selected wire's colour.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/notifier.h"

namespace korvane {

class SimController;
class WiringController;

class WireSubBarState {
 public:
  // The wire palette's names in the bar's order.
  static constexpr std::array<const char*, 7> kColorNames = {"default", "brown",  "blue", "green",
                                                             "red",     "yellow", "black"};

  // Follows the controller's scenes until destroyed. Both must outlive the state.
  WireSubBarState(WiringController& wiring, SimController& controller,
                  std::function<void(const std::string& color)> onSelect);
  WireSubBarState(const WireSubBarState&) = delete;
  WireSubBarState& operator=(const WireSubBarState&) = delete;

  // A swatch chosen: new wires get it, the on-select action runs, the bar marks it.
  void select(const std::string& name);

  // The marked swatch; notifies (the bar redraws) only when it changes.
  const std::string& selectedColor() const { return selected_.value(); }
  ValueNotifier<std::string>& selectedNotifier() { return selected_; }

 private:
  void onSimNotify();

  WiringController& wiring_;
  SimController& controller_;
  std::function<void(const std::string&)> onSelect_;
  ValueNotifier<std::string> selected_{"default"};
  Subscription simSub_;
};

}  // namespace korvane
