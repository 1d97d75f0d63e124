// The voltage drop page's drawing: the voltage along the cable run from the source to the load,
// against the dashed limit line, blue while the drop passes and red when it exceeds the limit.
#pragma once

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class RunPainter {
 public:
  static constexpr QSizeF kDesign{540, 200};

  RunPainter(double sourceV, double loadV, double dropPct, double limitPct, bool pass)
      : sourceV_(sourceV), loadV_(loadV), dropPct_(dropPct), limitPct_(limitPct), pass_(pass) {}

  void paint(QPainter& painter) const;
  // Only the drop, the limit and the flag shape the picture, but every value decides.
  bool shouldRepaint(const RunPainter& previous) const {
    return sourceV_ != previous.sourceV_ || loadV_ != previous.loadV_ ||
           dropPct_ != previous.dropPct_ || limitPct_ != previous.limitPct_ ||
           pass_ != previous.pass_;
  }

 private:
  double sourceV_;
  double loadV_;
  double dropPct_;
  double limitPct_;
  bool pass_;
};

class VoltageRunViz : public ScaledDrawing {
  Q_OBJECT

 public:
  VoltageRunViz(double sourceV, double loadV, double dropPct, double limitPct, bool pass,
                QWidget* parent = nullptr);

  void setValues(double sourceV, double loadV, double dropPct, double limitPct, bool pass);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  double sourceV_ = 0;
  double loadV_ = 0;
  double dropPct_ = 0;
  double limitPct_ = 0;
  bool pass_ = true;
  RunPainter painter_{0, 0, 0, 0, true};
};

}  // namespace korvane
