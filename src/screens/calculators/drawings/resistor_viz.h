// The resistor colour code page's drawing: a resistor with its leads and its colour bands.
#pragma once

#include <string>
#include <vector>

#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class ResistorPainter {
 public:
  static constexpr QSizeF kDesign{440, 150};

  explicit ResistorPainter(std::vector<std::string> bands) : bands_(std::move(bands)) {}

  // Paints in design units.
  void paint(QPainter& painter) const;
  bool shouldRepaint(const ResistorPainter& previous) const { return bands_ != previous.bands_; }
  // The centre of band i of n (from 1), design units.
  static double bandCentre(int i, int n) { return 120 + 200 / (n + 1.5) * i; }

 private:
  std::vector<std::string> bands_;
};

class ResistorViz : public ScaledDrawing {
  Q_OBJECT

 public:
  explicit ResistorViz(std::vector<std::string> bands, QWidget* parent = nullptr);

  void setBands(std::vector<std::string> bands);
  std::vector<DrawingLabel> labels() const override { return {}; }

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  ResistorPainter painter_{{}};
};

}  // namespace korvane
