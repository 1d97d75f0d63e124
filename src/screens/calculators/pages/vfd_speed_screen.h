// The VFD speed page: mode toggle, poles and base-frequency selects and five number fields over
// the speed dial, the V/f curve, eight tiles and the method.
#pragma once

#include "calculators/pages/vfd_speed_page.h"
#include "screens/calculators/calc_registry.h"
#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class CalcPageRunner;

class VfdDialPainter {
 public:
  static constexpr QSizeF kDesign{300, 170};

  VfdDialPainter(double speed, double fullScale) : speed_(speed), fullScale_(fullScale) {}
  void paint(QPainter& painter) const;
  bool shouldRepaint(const VfdDialPainter& previous) const {
    return speed_ != previous.speed_ || fullScale_ != previous.fullScale_;
  }

 private:
  double speed_;
  double fullScale_;
};

// The speed over the dial; full scale 120 × maximum frequency ÷ poles.
class VfdDialViz : public ScaledDrawing {
  Q_OBJECT

 public:
  VfdDialViz(double speed, double fullScale, QWidget* parent = nullptr);
  void setValues(double speed, double fullScale);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  double speed_ = 0;
  VfdDialPainter painter_{0, 0};
};

class VfdCurvePainter {
 public:
  static constexpr QSizeF kDesign{440, 150};

  VfdCurvePainter(double baseHz, double f, double fmax) : baseHz_(baseHz), f_(f), fmax_(fmax) {}
  void paint(QPainter& painter) const;
  bool shouldRepaint(const VfdCurvePainter& previous) const {
    return baseHz_ != previous.baseHz_ || f_ != previous.f_ || fmax_ != previous.fmax_;
  }

 private:
  double baseHz_;
  double f_;
  double fmax_;
};

// The V/f characteristic with the base and operating frequencies marked.
class VfdCurveViz : public ScaledDrawing {
  Q_OBJECT

 public:
  VfdCurveViz(double baseHz, double f, double fmax, QWidget* parent = nullptr);
  void setValues(double baseHz, double f, double fmax);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  double baseHz_ = 0;
  double f_ = 0;
  double fmax_ = 0;
  VfdCurvePainter painter_{0, 0, 0};
};

class VfdSpeedScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit VfdSpeedScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const VfdView& view() const { return view_; }

 private:
  const VfdView& evaluate();

  VfdSpeedState state_;
  VfdView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
