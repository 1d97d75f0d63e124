// The breaker sizing page's trip-curve sketch: log axes of multiples of In and seconds, the
// curve letter's magnetic band, the thermal curve down to it, and a dashed marker at the load
// or inrush multiple, with its labels.
#pragma once

#include <QString>

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class BreakerCurvePainter {
 public:
  static constexpr QSizeF kDesign{460, 240};

  BreakerCurvePainter(QString curve, int marker) : curve_(std::move(curve)), marker_(marker) {}

  void paint(QPainter& painter) const;
  bool shouldRepaint(const BreakerCurvePainter& previous) const {
    return curve_ != previous.curve_ || marker_ != previous.marker_;
  }

 private:
  QString curve_;
  int marker_;
};

class BreakerCurveViz : public ScaledDrawing {
  Q_OBJECT

 public:
  BreakerCurveViz(const QString& curve, int marker, int ratingA, QWidget* parent = nullptr);

  void setValues(const QString& curve, int marker, int ratingA);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  QString curve_;
  int marker_ = 1;
  int ratingA_ = 0;
  BreakerCurvePainter painter_{{}, 1};
};

}  // namespace korvane
