// The busbar page's drawing: the chosen bars of one phase stacked to scale, with their size,
// material and a caption; the painter writes these texts itself, so there are no labels.
#pragma once

#include <QString>

#include "calculators/pages/circuit_drawings.h"
#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class BarPainter {
 public:
  static constexpr QSizeF kDesign{440, 170};

  BarPainter(Bar bar, int count, QString material)
      : bar_(bar), count_(count), material_(std::move(material)) {}

  void paint(QPainter& painter) const;
  bool shouldRepaint(const BarPainter& previous) const {
    return bar_ != previous.bar_ || count_ != previous.count_ || material_ != previous.material_;
  }

 private:
  Bar bar_;
  int count_;
  QString material_;  // "Cu" copper, anything else aluminium
};

class BusbarViz : public ScaledDrawing {
  Q_OBJECT

 public:
  BusbarViz(Bar bar, int count, const QString& material, QWidget* parent = nullptr);

  void setValues(Bar bar, int count, const QString& material);
  std::vector<DrawingLabel> labels() const override { return {}; }

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  BarPainter painter_{{0, 0}, 0, {}};
};

}  // namespace korvane
