#include "workspace/phone/sim_panel_mobile.h"

#include "workspace/sim_rows.h"

namespace korvane {

SimPanelMobile::SimPanelMobile(SimController& controller, QWidget* parent)
    : SimPanel(controller, SimRows::view(kMaxRows), parent,
               {.width = kWidth,
                .titleHeight = kHeaderHeight,
                .slideFraction = kSlideFraction,
                .showMs = kEnterMs,
                .sizeMs = kResizeMs,
                .foldWhenStopped = true}) {
  setObjectName("sim_panel_mobile");
}

}  // namespace korvane
