// The generator fuel page's drawing: a tank filled to the share of a day it lasts, with the
// runtime (or "mains supply") under it.
#pragma once

#include <QString>

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class TankPainter {
 public:
  static constexpr QSizeF kDesign{300, 160};
  static constexpr QRectF kTank{110, 20, 80, 110};

  TankPainter(double level, QString text) : level_(level), text_(std::move(text)) {}

  // The fuel's height in design units: the level held to 0..1 of the tank.
  double fuelHeight() const;

  void paint(QPainter& painter) const;
  // A NaN level always counts as changed.
  bool shouldRepaint(const TankPainter& previous) const {
    return !(level_ == previous.level_) || text_ != previous.text_;
  }

 private:
  double level_;
  QString text_;
};

class FuelTankViz : public ScaledDrawing {
  Q_OBJECT

 public:
  FuelTankViz(double level, const QString& text, QWidget* parent = nullptr);

  void setValues(double level, const QString& text);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  QString text_;
  TankPainter painter_{0, {}};
};

}  // namespace korvane
