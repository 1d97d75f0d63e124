// A step to take once a widget has first been painted: the program logs when its first page is
// on screen and registers what the first screen did not need only then.
#pragma once

#include <functional>

class QWidget;

namespace korvane {

// Runs `step` once, after the first paint of `root` or of anything inside it has been delivered
// (queued, so the frame is finished first). Nothing runs when `root` goes before it is painted.
void afterFirstPaint(QWidget* root, std::function<void()> step);

}  // namespace korvane
