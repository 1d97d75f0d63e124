// The phone layout's live panel: the desktop panel's card, 180 wide at the canvas's top right,
// folded until its header is tapped, its rows scrolling past 356 high.
#pragma once

#include "workspace/sim_panel.h"

namespace korvane {

class SimPanelMobile : public SimPanel {
 public:
  static constexpr double kWidth = 180;
  static constexpr double kHeaderHeight = 42;
  static constexpr double kMaxRows = 356;
  static constexpr int kEnterMs = 250;
  static constexpr int kResizeMs = 300;
  static constexpr double kSlideFraction = 0.08;

  explicit SimPanelMobile(SimController& controller, QWidget* parent = nullptr);

  bool expanded() const { return !collapsed(); }
};

}  // namespace korvane
