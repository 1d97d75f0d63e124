// The relay setting page's time-current characteristic on dark: log grid of PSM and seconds,
// the relay's curve up to 100 s, and the operating point with its dashed guides and label.
#pragma once

#include "calculators/pages/relay_setting_page.h"
#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class TccPainter {
 public:
  static constexpr QSizeF kDesign{480, 300};

  explicit TccPainter(RelayDrawing drawing) : d_(std::move(drawing)) {}

  void paint(QPainter& painter) const;
  // Any change of standard, curve, multiplier, PSM or time; a NaN counts as changed.
  bool shouldRepaint(const TccPainter& previous) const;

 private:
  RelayDrawing d_;
};

class RelayTccViz : public ScaledDrawing {
  Q_OBJECT

 public:
  explicit RelayTccViz(const RelayDrawing& drawing, QWidget* parent = nullptr);

  void setValues(const RelayDrawing& drawing);
  std::vector<DrawingLabel> labels() const override { return {}; }

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  TccPainter painter_{RelayDrawing{}};
};

}  // namespace korvane
