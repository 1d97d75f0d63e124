// A thin bar of one colour, 6 high with round ends, as wide as its parent gives it: the colour
// of a resistor band under its select.
#pragma once

#include <QColor>
#include <QWidget>

namespace korvane {

class ColorSwatchBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 6;

  explicit ColorSwatchBar(QColor color, QWidget* parent = nullptr);
  QColor color() const { return color_; }
  void setColor(QColor color);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

}  // namespace korvane
