// The few threads that share the work of one frame with the UI thread.
#pragma once

#include <functional>

namespace korvane {

// How many parts a frame's work may be cut into: the UI thread and the frame threads.
int frameParts();

// Runs `work(part)` for every part below `parts` (at most frameParts()), part 0 on the calling
// thread and the others on the frame threads, and returns once all have.
void runInParts(int parts, const std::function<void(int part)>& work);

}  // namespace korvane
