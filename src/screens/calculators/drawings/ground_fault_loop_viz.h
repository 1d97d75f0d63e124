// The ground-fault loop page's drawing: a source, the outgoing conductor to the fault, the
// return conductor, and a box with the loop impedance and the fault current in the verdict's
// colour. The painter writes every text itself, so there are no labels.
#pragma once

#include <QString>

#include "calculators/pages/ground_fault_page.h"
#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class GfLoopPainter {
 public:
  static constexpr QSizeF kDesign{500, 180};

  GfLoopPainter(double zs, double iFault, GfLoopColor tone, QString lineLabel, QString returnLabel)
      : zs_(zs),
        iFault_(iFault),
        tone_(tone),
        lineLabel_(std::move(lineLabel)),
        returnLabel_(std::move(returnLabel)) {}

  void paint(QPainter& painter) const;
  // Two NaNs count as different.
  bool shouldRepaint(const GfLoopPainter& previous) const {
    return !(zs_ == previous.zs_) || !(iFault_ == previous.iFault_) || tone_ != previous.tone_ ||
           lineLabel_ != previous.lineLabel_ || returnLabel_ != previous.returnLabel_;
  }

 private:
  double zs_;
  double iFault_;
  GfLoopColor tone_;
  QString lineLabel_;
  QString returnLabel_;
};

QColor gfLoopColor(GfLoopColor tone);

class GroundFaultLoopViz : public ScaledDrawing {
  Q_OBJECT

 public:
  GroundFaultLoopViz(double zs, double iFault, GfLoopColor tone, const QString& lineLabel,
                     const QString& returnLabel, QWidget* parent = nullptr);

  // Whether these values changed the picture.
  bool setValues(double zs, double iFault, GfLoopColor tone, const QString& lineLabel,
                 const QString& returnLabel);
  std::vector<DrawingLabel> labels() const override { return {}; }

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  GfLoopPainter painter_{0, 0, GfLoopColor::neutral, {}, {}};
};

}  // namespace korvane
