// A fixed vertical gap between a page's input blocks, following the UI scale.
#pragma once

class QWidget;

namespace korvane {

QWidget* pageGap(double logicalHeight);

}  // namespace korvane
