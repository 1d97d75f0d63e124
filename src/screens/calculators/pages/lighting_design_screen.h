// The lighting design page: units and space-type choices with ten fields in two captioned grids
// over the fixture grid drawing, the fixture count, the tiles and the method.
#pragma once

#include "calculators/pages/lighting_design_page.h"
#include "screens/calculators/calc_registry.h"
#include "screens/calculators/drawings/scaled_drawing.h"

class QPainter;

namespace korvane {

class CalcPageRunner;

// The room, dark with a lighter outline, and one amber fixture per grid place.
class FixtureGridPainter {
 public:
  static constexpr QSizeF kDesign{440, 240};

  explicit FixtureGridPainter(const FixtureGrid& grid) : grid_(grid) {}
  void paint(QPainter& painter) const;
  bool shouldRepaint(const FixtureGridPainter& previous) const {
    return grid_.rows != previous.grid_.rows || grid_.cols != previous.grid_.cols ||
           grid_.length != previous.grid_.length || grid_.width != previous.grid_.width;
  }
  // The room's rectangle in design units, centred.
  QRectF room() const;

 private:
  FixtureGrid grid_;
};

class FixtureGridViz : public ScaledDrawing {
  Q_OBJECT

 public:
  explicit FixtureGridViz(const FixtureGrid& grid, QWidget* parent = nullptr);
  void setGrid(const FixtureGrid& grid);
  std::vector<DrawingLabel> labels() const override;

 protected:
  void paintPicture(QPainter& painter) const override { painter_.paint(painter); }

 private:
  FixtureGrid grid_;
  FixtureGridPainter painter_{FixtureGrid{}};
};

class LightingDesignScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit LightingDesignScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const LightingView& view() const { return view_; }

 private:
  const LightingView& evaluate();
  void setSpace(int index);
  void switchUnits(int index);

  LightingDesignState state_;
  LightingView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
