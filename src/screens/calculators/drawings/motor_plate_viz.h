// The motor page's drawing: a fixed nameplate (the motor disc, the plate and its divider) with
// the rating on the left half and the full-load currents on the right.
#pragma once

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

// The same picture for every input.
class PlatePainter {
 public:
  static constexpr QSizeF kDesign{480, 180};
  static constexpr QRectF kPlate{QPointF(138, 40), QPointF(454, 140)};
  static constexpr double kDivider = 320;
  // The texts keep this far inside the plate's edges and off the divider, as the rating's left
  // edge does from the plate's.
  static constexpr double kTextMargin = 18;

  void paint(QPainter& painter) const;
  bool shouldRepaint(const PlatePainter&) const { return false; }
};

class MotorPlateViz : public ScaledDrawing {
  Q_OBJECT

 public:
  MotorPlateViz(double kw, double hp, double volts, double flc, double tableFlc, int phases,
                QWidget* parent = nullptr);

  void setValues(double kw, double hp, double volts, double flc, double tableFlc, int phases);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { PlatePainter().paint(painter); }

 private:
  double kw_ = 0, hp_ = 0, volts_ = 0, flc_ = 0, tableFlc_ = 0;
  int phases_ = 3;
};

}  // namespace korvane
