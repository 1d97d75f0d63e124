// A child with the computed emphasis over it: a dashed rounded outline (DashedBorderPainter)
// painted on top of the child, repainted only when its colour changes.
#pragma once

#include <QColor>
#include <QWidget>

#include "screens/calculators/calc_theme.h"

namespace korvane {

class DashedRRect : public QWidget {
  Q_OBJECT

 public:
  DashedRRect(QWidget* child, QColor color, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  QColor color() const { return painter_.color(); }
  void setColor(const QColor& color);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Overlay;

  QWidget* child_;
  Overlay* overlay_;
  DashedBorderPainter painter_;
};

}  // namespace korvane
