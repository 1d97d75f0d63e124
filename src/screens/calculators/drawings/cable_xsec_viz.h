// The wire size page's drawing: the recommended cable's cross-section, jacket and conductor in
// copper or aluminium tones, its area to scale up to a cap, with its size and material beside it.
#pragma once

#include <QString>

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class XsecPainter {
 public:
  static constexpr QSizeF kDesign{440, 206};

  XsecPainter(double areaMm2, QString material) : area_(areaMm2), material_(std::move(material)) {}

  void paint(QPainter& painter) const;
  bool shouldRepaint(const XsecPainter& previous) const {
    return area_ != previous.area_ || material_ != previous.material_;
  }

 private:
  double area_;
  QString material_;  // "Cu" in copper tones, anything else in aluminium tones
};

class CableXsecViz : public ScaledDrawing {
  Q_OBJECT

 public:
  CableXsecViz(const QString& sizeName, double areaMm2, const QString& material,
               QWidget* parent = nullptr);

  void setValues(const QString& sizeName, double areaMm2, const QString& material);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  QString sizeName_;
  double area_ = 0;
  QString material_;
  XsecPainter painter_{0, {}};
};

}  // namespace korvane
