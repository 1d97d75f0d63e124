// Fades the top and bottom edges of a scrolling page: the child is drawn through a vertical
// mask, transparent at the edges and opaque inside, with destination-in blending.
// Qt paints an opaque widget (one that fills its own background) past a parent's graphics
// effect, so the content must be see-through where it should fade: the page's background
// shows behind it anyway. A scroll area given as the child is made see-through here.
#pragma once

#include <QWidget>
#include <array>

namespace korvane {

// The mask's four stops for an area `height` high fading over `extent` at each end:
// 0, f, 1 − f, 1 with f = extent ÷ height kept within 0 … 0.5 (the fades meet in the middle of
// an area up to twice the extent high).
std::array<double, 4> edgeFadeStops(double extent, double height);

class EdgeFadeScroll : public QWidget {
 public:
  static constexpr double kDefaultExtent = 48;

  // Takes `child`, which fills the area.
  explicit EdgeFadeScroll(QWidget* child, double fadeExtent = kDefaultExtent,
                          QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  double fadeExtent() const { return extent_; }
  // The stops at the present height (in logical pixels).
  std::array<double, 4> stops() const;

 protected:
  bool event(QEvent* event) override;

 private:
  QWidget* child_;
  double extent_;
};

}  // namespace korvane
