// The frame of a page's drawing: a rounded box with a 1-pixel border, light (white, soft border)
// or dark (0E1726, border 0A1019, a little more inner margin), holding the drawing centred and
// at most `maxWidth` wide. A drawing takes its height for its width (a fixed ratio of it).
#pragma once

#include <QWidget>

namespace korvane {

class VizContainer : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRadius = 16;
  static constexpr double kLightPadding = 14;
  static constexpr double kDarkPadding = 18;
  static constexpr QRgb kDarkFill = 0xFF0E1726;
  static constexpr QRgb kDarkBorder = 0xFF0A1019;

  VizContainer(QWidget* child, double maxWidth, bool dark = false, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  double maxWidth() const { return maxWidth_; }
  bool dark() const { return dark_; }
  // The drawing's rectangle inside a box `width` pixels wide.
  QRect childRect(int width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int padding() const;

  QWidget* child_;
  double maxWidth_;
  bool dark_;
};

}  // namespace korvane
