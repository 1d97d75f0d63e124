// The short-circuit page's one-line diagram: grid, transformer, cable impedance and the fault,
// with the shown current and its label set over the picture beside the fault.
#pragma once

#include <QString>

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

// The fixed part of the diagram; it never changes.
class SldPainter {
 public:
  static constexpr QSizeF kDesign{520, 170};

  void paint(QPainter& painter) const;
  bool shouldRepaint(const SldPainter&) const { return false; }
};

class ShortCircuitViz : public ScaledDrawing {
  Q_OBJECT

 public:
  static constexpr double kTextBoxWidth = 120;

  ShortCircuitViz(double ka, const QString& label, QWidget* parent = nullptr);

  void setValues(double ka, const QString& label);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  double ka_ = 0;
  QString label_;
  SldPainter painter_;
};

}  // namespace korvane
