// The generator sizing page's drawing: running load, running with margin, the motor-start step
// and the chosen genset as four horizontal bars on one scale, each with its label and value.
#pragma once

#include <array>

#include "calculators/pages/generator_sizing_page.h"
#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class GenBarsPainter {
 public:
  static constexpr QSizeF kDesign{460, 150};
  static constexpr double kTop = 14;
  static constexpr double kPitch = 32;
  static constexpr double kBarLeft = 90;
  static constexpr double kBarSpan = 320;
  static constexpr double kBarHeight = 22;
  static constexpr double kLabelRight = 82;

  explicit GenBarsPainter(GenBars bars) : bars_(bars) {}

  // The four values in drawing order.
  std::array<double, 4> values() const {
    return {bars_.running, bars_.withMargin, bars_.step, bars_.genset};
  }
  // 1.1 × the largest value, or 1 when that is not above 0.
  double scaleMax() const;
  // Where bar i ends, in design units.
  double barEnd(int i) const;

  void paint(QPainter& painter) const;
  // A NaN value always counts as changed.
  bool shouldRepaint(const GenBarsPainter& previous) const;

 private:
  GenBars bars_;
};

class GenBarsViz : public ScaledDrawing {
  Q_OBJECT

 public:
  explicit GenBarsViz(GenBars bars, QWidget* parent = nullptr);

  void setBars(GenBars bars);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  GenBarsPainter painter_{{}};
};

}  // namespace korvane
