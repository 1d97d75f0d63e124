// The earthing conductor page's drawing: the protective conductor's cross-section (core and
// green/yellow sheath) sized by its area, with its size and material beside it.
#pragma once

#include <QString>

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class ConductorPainter {
 public:
  static constexpr QSizeF kDesign{440, 160};

  ConductorPainter(double mm2, QString material) : mm2_(mm2), material_(std::move(material)) {}

  void paint(QPainter& painter) const;
  bool shouldRepaint(const ConductorPainter& previous) const {
    return mm2_ != previous.mm2_ || material_ != previous.material_;
  }

 private:
  double mm2_;
  QString material_;  // "Cu", "Al", anything else drawn as steel
};

class ConductorViz : public ScaledDrawing {
  Q_OBJECT

 public:
  ConductorViz(double mm2, const QString& material, QWidget* parent = nullptr);

  void setValues(double mm2, const QString& material);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  double mm2_ = 0;
  QString material_;
  ConductorPainter painter_{0, {}};
};

}  // namespace korvane
