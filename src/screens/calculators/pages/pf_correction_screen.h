// The power-factor correction page: system, connection and known-values choices with six
// inputs over the power triangle, eight tiles and the method.
#pragma once

#include "calculators/pages/pf_correction_page.h"
#include "screens/calculators/calc_registry.h"
#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class CalcPageRunner;

// The triangle before correction (dashed) and after (solid) with the bank beside it; lengths in
// design units from the origin (60, 200).
class PfTrianglePainter {
 public:
  static constexpr QSizeF kDesign{460, 240};

  PfTrianglePainter(double pLen, double q1Len, double q2Len)
      : pLen_(pLen), q1Len_(q1Len), q2Len_(q2Len) {}
  void paint(QPainter& painter) const;
  bool shouldRepaint(const PfTrianglePainter& previous) const {
    return pLen_ != previous.pLen_ || q1Len_ != previous.q1Len_ || q2Len_ != previous.q2Len_;
  }

 private:
  double pLen_;
  double q1Len_;
  double q2Len_;
};

class PfTriangleViz : public ScaledDrawing {
  Q_OBJECT

 public:
  explicit PfTriangleViz(const PfTriangleDrawing& drawing, QWidget* parent = nullptr);
  void setDrawing(const PfTriangleDrawing& drawing);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  PfTriangleDrawing drawing_;
  PfTrianglePainter painter_{0, 0, 0};
};

class PfCorrectionScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit PfCorrectionScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const PfView& view() const { return view_; }

 private:
  const PfView& evaluate();
  // Picks a known-values mode and writes its two default texts, also for the present mode.
  void onMode(const QString& key);

  PfCorrectionState state_;
  PfView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
