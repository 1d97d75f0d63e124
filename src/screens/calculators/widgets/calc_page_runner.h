// What runs every calculator page: it holds the page's inputs, built once, above a result area.
// On every edit and choice it asks the page for its view of the current texts and choices,
// applies the inputs' states in place, writes back only the texts a choice rewrote, and fills
// the result area in order (caveat, drawing, headline, tiles, extras, method) or with the one
// message line. The method panel lives as long as results are shown, so an open panel stays
// open while the inputs change. While the focus is in the inputs the page never gets shorter:
// a message standing in for the results leaves their room empty below it, so the page does not
// move under the user while they type.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "calculators/calc_page.h"

class QVBoxLayout;

namespace korvane {

class CalcInput;
class ChoiceGroup;
class ChipRow;
class LabeledField;
class MethodPanel;
class SegmentedToggle;

class CalcPageRunner : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kResultGap = 16;  // between the elements of the result block
  static constexpr double kInputsGap = 20;  // between the inputs and the results

  // `evaluate` reads the runner's texts and the page's choices and returns the page's view
  // (a page's own view type, kept by the page, derives from CalcView).
  explicit CalcPageRunner(std::function<const CalcView&()> evaluate, QWidget* parent = nullptr);
  ~CalcPageRunner() override;

  // The column the page puts its choice bar, field grids and chips in, once.
  QVBoxLayout* inputs() const { return inputs_; }

  // A number field whose text the runner keeps under `id` (also its objectName); every edit
  // refreshes the page.
  LabeledField* field(const std::string& id, const QString& label, const QString& text);
  // Binds a text input built elsewhere (a unit field's box) under `id`; `apply` shows a state.
  void bindText(const std::string& id, CalcInput* input,
                std::function<void(const CalcInputState&)> apply);
  // Shows the states given for `id` on a choice or any other input.
  void bindState(const std::string& id, std::function<void(const CalcInputState&)> apply);
  // A toggle's options and selection follow the states given for `id`.
  void bindToggle(const std::string& id, SegmentedToggle* toggle);
  // A toggle's selection follows the page's `index` (kept by the page) after every edit: a tap
  // only reports the pick.
  void followIndex(const std::string& id, SegmentedToggle* toggle, const int& index);
  // A choice group whose pick runs `before` (which may rewrite texts while `index` still holds
  // the old pick), stores the pick in `index` and refreshes; its toggle is named `id` and
  // follows `index`.
  ChoiceGroup* indexChoice(const QString& name, const std::string& id, const QStringList& labels,
                           int& index, std::function<void(int)> before = {},
                           std::optional<double> minSegmentWidth = std::nullopt);
  // The chips of every view go to `row`.
  void bindChips(ChipRow* row);

  // A choice's callback: runs `handler` (which stores the choice and may rewrite texts with
  // setText), then refreshes the page.
  template <typename... Args>
  std::function<void(Args...)> onChoice(std::function<void(Args...)> handler) {
    return [this, handler = std::move(handler)](Args... args) {
      handler(args...);
      refresh();
    };
  }

  QString text(const std::string& id) const;
  std::string textUtf8(const std::string& id) const;
  // Rewrites a text (a preset or unit switch); its field shows it at the next refresh.
  void setText(const std::string& id, const QString& text);

  // The page's drawing for the present view, or nothing; a new widget each time.
  void setDrawing(std::function<QWidget*()> drawing) { drawing_ = std::move(drawing); }
  // Puts the drawing in `slot` (a place among the inputs) instead of the result area.
  void setDrawingSlot(QVBoxLayout* slot) { drawingSlot_ = slot; }
  // The result extras (a breakdown table and the like) for the present view.
  void setResultExtras(std::function<std::vector<QWidget*>()> extras) {
    extras_ = std::move(extras);
  }
  void setTileColumns(int columns) { tileColumns_ = columns; }

  // Builds the view anew and shows it; a page calls it once its inputs are in place.
  void refresh();

  QWidget* resultArea() const { return resultArea_; }
  // The shown method panel, or nothing while a message stands in for the results.
  MethodPanel* methodPanel() const { return panel_; }

 private:
  struct Binding {
    CalcInput* input = nullptr;  // a text input, or nothing for a choice
    std::function<void(const CalcInputState&)> apply;
  };

  void fillResults(const CalcView& view);
  bool inputsFocused() const;
  // Keeps the height the page has while the inputs hold the focus; lets it go once they lose it.
  void holdHeight();
  void followFocus(QWidget* now);

  std::function<const CalcView&()> evaluate_;
  std::function<QWidget*()> drawing_;
  QVBoxLayout* drawingSlot_ = nullptr;
  std::function<std::vector<QWidget*>()> extras_;
  int tileColumns_ = 4;
  QWidget* inputsBox_;
  QVBoxLayout* inputs_;
  QWidget* resultArea_;
  QVBoxLayout* results_;
  MethodPanel* panel_ = nullptr;
  ChipRow* chips_ = nullptr;
  std::map<std::string, Binding> bindings_;
  std::map<std::string, QString> texts_;
  std::set<std::string> rewritten_;
  int heldHeight_ = 0;
  int heldWidth_ = 0;
  QMetaObject::Connection focusWatch_;
};

}  // namespace korvane
