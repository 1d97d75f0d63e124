// A Gaussian blur approximated by three box blurs: the widths of the boxes, and the blur of a
// premultiplied picture in place (the canvas's backdrops and the shell's soft shadows).
#pragma once

#include <QImage>
#include <array>

namespace korvane {

// Widths of three boxes whose repeated blur approximates a Gaussian of `sigma`.
std::array<int, 3> boxesForGauss(double sigma);

// A σ-sigma Gaussian approximated by three box blurs, on a premultiplied ARGB image in place;
// with `parts` above 1 its lines are shared among the frame threads (runInParts).
void boxBlur(QImage& image, double sigma, int parts = 1);

}  // namespace korvane
