// The red circle with a delete glyph that floats over a tapped wire; a tap on it deletes the
// wire. The canvas stack places it.
#pragma once

#include <QWidget>
#include <functional>

namespace korvane {

class WireDeleteBubble : public QWidget {
 public:
  static constexpr double kDiameter = 43;
  static constexpr QRgb kFill = 0xFFEF4444;

  explicit WireDeleteBubble(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
};

}  // namespace korvane
