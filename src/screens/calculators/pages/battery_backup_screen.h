// The battery backup page: chemistry choice and nine fields over the runtime gauge, the
// headline, eight tiles and the method.
#pragma once

#include "calculators/pages/battery_backup_page.h"
#include "screens/calculators/calc_registry.h"
#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class CalcPageRunner;

class GaugePainter {
 public:
  static constexpr QSizeF kDesign{300, 170};

  GaugePainter(double hours, QString text) : hours_(hours), text_(std::move(text)) {}
  void paint(QPainter& painter) const;
  // A NaN runtime always counts as changed.
  bool shouldRepaint(const GaugePainter& previous) const {
    return !(hours_ == previous.hours_) || text_ != previous.text_;
  }

 private:
  double hours_;
  QString text_;
};

// The Peukert runtime on a 0..8 h half circle, with its text.
class RuntimeGaugeViz : public ScaledDrawing {
  Q_OBJECT

 public:
  RuntimeGaugeViz(double hours, const QString& text, QWidget* parent = nullptr);
  void setValues(double hours, const QString& text);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  QString text_;
  GaugePainter painter_{0, {}};
};

class BatteryBackupScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit BatteryBackupScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const BatteryView& view() const { return view_; }

 private:
  const BatteryView& evaluate();

  BatteryBackupState state_;
  BatteryView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
