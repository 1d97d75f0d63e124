// The few threads that share the work of one frame with the UI thread.
#pragma once

#include <QRect>
#include <functional>

class QImage;
class QPainter;

namespace korvane {

// How many parts a frame's work may be cut into: the UI thread and the frame threads.
int frameParts();

// Runs `work(part)` for every part below `parts` (at most frameParts()) and returns once all
// have. No part is bound to a thread: the frame threads are woken first, the calling thread claims
// one part, leaves the rest to them for about as long as that part took, and then claims whatever
// is still unclaimed, so any part may run on any of them and one thread may run several. Called on
// a frame thread, it runs every part there. A part that throws ends only itself: once every part
// has ended, the lowest such part's exception is thrown again on the calling thread.
void runInParts(int parts, const std::function<void(int part)>& work);

// Cuts [0, count) into `parts` runs of about equal length and runs `work(begin, end)` for each,
// as runInParts does; an empty run is left out.
void runInRanges(int count, int parts, const std::function<void(int begin, int end)>& work);

// Fewer pixels than this are not worth handing to another thread.
inline constexpr int kLeastPartPixels = 40'000;

// Paints `picture` in bands of rows, one to each part: `paint(painter, band)` gets a painter
// that reaches only the band, already translated so that it paints in the whole picture's pixels
// (its pixel ratio aside; combine any transform with it). Pictures of fewer than `leastPixels`
// are painted in one band, on the calling thread.
void paintInBands(QImage& picture, const std::function<void(QPainter& p, QRect band)>& paint,
                  int leastPixels = kLeastPartPixels);

}  // namespace korvane
