// The Ohm's law page's drawing: a loop with the source (a battery, or a sine disc in AC), the
// lamp lit by the power, the ammeter and the voltmeter, with the four values centred around it.
#pragma once

#include <QString>

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class OhmCircuitPainter {
 public:
  static constexpr QSizeF kDesign{440, 220};

  OhmCircuitPainter(QString mode, double glow) : mode_(std::move(mode)), glow_(glow) {}

  // Paints in design units.
  void paint(QPainter& painter) const;
  bool shouldRepaint(const OhmCircuitPainter& previous) const {
    return mode_ != previous.mode_ || glow_ != previous.glow_;
  }

 private:
  QString mode_;  // "AC" draws the sine source, anything else the battery
  double glow_;
};

class OhmCircuitViz : public ScaledDrawing {
  Q_OBJECT

 public:
  OhmCircuitViz(double volts, double amps, double ohms, double watts, const QString& mode,
                QWidget* parent = nullptr);

  void setValues(double volts, double amps, double ohms, double watts, const QString& mode);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  double volts_ = 0, amps_ = 0, ohms_ = 0, watts_ = 0;
  OhmCircuitPainter painter_{"DC", 0.12};
};

}  // namespace korvane
