// The UPS sizing page: redundancy and output power factor choices with six inputs over the
// load bar, the recommended module, eight tiles and the method.
#pragma once

#include "calculators/pages/ups_sizing_page.h"
#include "screens/calculators/calc_registry.h"
#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class CalcPageRunner;

// The track, the fill in the load's colour and the fixed 80 % mark.
class UpsLoadPainter {
 public:
  static constexpr QSizeF kDesign{460, 120};

  explicit UpsLoadPainter(double loadPct) : loadPct_(loadPct) {}
  void paint(QPainter& painter) const;
  // A NaN load always counts as changed.
  bool shouldRepaint(const UpsLoadPainter& previous) const {
    return !(loadPct_ == previous.loadPct_);
  }

 private:
  double loadPct_;
};

class UpsLoadViz : public ScaledDrawing {
  Q_OBJECT

 public:
  explicit UpsLoadViz(double loadPct, QWidget* parent = nullptr);
  void setLoad(double loadPct);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  double loadPct_ = 0;
  UpsLoadPainter painter_{0};
};

// The load level's colour: green, amber or red.
QColor upsLoadColor(double loadPct);

class UpsSizingScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit UpsSizingScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const UpsView& view() const { return view_; }

 private:
  const UpsView& evaluate();

  UpsSizingState state_;
  UpsView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
