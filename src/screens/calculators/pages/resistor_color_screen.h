// The resistor colour code page: the mode and band-count toggles, the drawing of the resistor,
// then either the band selects with the value they read, or the value field with the bands
// that mark it.
#pragma once

#include <vector>

#include "calculators/pages/resistor_color_page.h"
#include "screens/calculators/calc_registry.h"

class QVBoxLayout;

namespace korvane {

class CalcPageRunner;
class CalcScaffold;
class ColorSwatchBar;
class FieldGrid;
class SegmentedToggle;
template <typename T>
class ComboField;
template <typename T>
class LabeledSelect;

class ResistorColorScreen : public CalcScreen {
  Q_OBJECT

 public:
  static constexpr double kToggleGap = 18;
  static constexpr double kToggleRowGap = 12;
  static constexpr double kSectionGap = 18;  // between the toggles, drawing and inputs
  static constexpr double kDrawingWidth = 440;

  explicit ResistorColorScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  const ResistorColorState& state() const { return state_; }
  const ResistorView& view() const { return view_; }
  CalcPageRunner* runner() const { return runner_; }
  CalcScaffold* scaffold() const { return scaffold_; }
  FieldGrid* bandGrid() const { return bandGrid_; }
  // The select of band j (from 0) of the reading view.
  LabeledSelect<std::string>* bandSelect(int j) const { return bandSelects_.at(j); }
  ColorSwatchBar* bandSwatch(int j) const { return bandSwatches_.at(j); }
  int bandFieldCount() const { return int(bandSelects_.size()); }
  ComboField<double>* valueField() const { return valueField_; }

 private:
  void syncSections();
  void buildBandGrid();

  ResistorColorState state_;
  ResistorView view_;
  CalcScaffold* scaffold_;
  CalcPageRunner* runner_;
  SegmentedToggle* modeToggle_;
  SegmentedToggle* countToggle_;
  QWidget* drawingHolder_;
  QVBoxLayout* bandHolder_;
  QWidget* readingSection_;
  FieldGrid* bandGrid_ = nullptr;
  int builtCount_ = 0;
  std::vector<LabeledSelect<std::string>*> bandSelects_;
  std::vector<ColorSwatchBar*> bandSwatches_;
  FieldGrid* markingGrid_;
  ComboField<double>* valueField_;
};

}  // namespace korvane
