// The power page's drawing: the power triangle of the entered power factor, its real, reactive
// and apparent sides in their colours, the angle mark and the letters and words beside them.
#pragma once

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class PowerTrianglePainter {
 public:
  static constexpr QSizeF kDesign{420, 300};

  PowerTrianglePainter(double cosPhi, double sinPhi) : cos_(cosPhi), sin_(sinPhi) {}

  void paint(QPainter& painter) const;
  bool shouldRepaint(const PowerTrianglePainter& previous) const {
    return cos_ != previous.cos_ || sin_ != previous.sin_;
  }

 private:
  double cos_;
  double sin_;
};

class PowerTriangleViz : public ScaledDrawing {
  Q_OBJECT

 public:
  PowerTriangleViz(double cosPhi, double sinPhi, QWidget* parent = nullptr);

  void setValues(double cosPhi, double sinPhi);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  double cos_ = 1;
  double sin_ = 0;
  PowerTrianglePainter painter_{1, 0};
};

}  // namespace korvane
