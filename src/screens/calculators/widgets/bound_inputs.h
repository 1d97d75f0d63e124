// Inputs bound to a page's state through its runner: a choice group over an index, a labelled
// select over code texts, and rows of number fields over the state's texts. A pick stores into
// the state and refreshes the page; every refresh shows the stored value again (a page may
// change it from elsewhere) and the input's visibility from the state given for its key.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"

namespace korvane {

class ChoiceBar;
class ChoiceGroup;

using CodeOptions = std::vector<std::pair<QString, QString>>;  // (code, label)

// The select under `key` (also its objectName), bound to `*target`.
LabeledSelect<QString>* codeSelect(CalcPageRunner* runner, const char* key, const QString& label,
                                   std::string* target, const CodeOptions& options);

// The options of a constant table of rows with `value` and `label` texts.
template <typename Rows>
CodeOptions codeOptions(const Rows& rows) {
  CodeOptions out;
  for (const auto& row : rows) {
    out.emplace_back(QString::fromUtf8(row.value.data(), qsizetype(row.value.size())),
                     QString::fromUtf8(row.label.data(), qsizetype(row.label.size())));
  }
  return out;
}

// A choice group in `bar` whose toggle is `key`: a pick stores its index into `*target`, then
// runs `then` (a preset that rewrites texts) when given. The whole group hides with its state.
ChoiceGroup* indexChoice(CalcPageRunner* runner, ChoiceBar* bar, const char* key,
                         const QString& name, QStringList labels, int* target,
                         std::function<void(int)> then = {});

// One number field of a page: its key, label and the state's text it edits.
template <typename State>
struct TextFieldRow {
  const char* key;
  const char* label;  // UTF-8
  std::string State::*text;
};

// Adds the rows' fields to `grid`, each opening with the state's text.
template <typename State>
void addTextFields(CalcPageRunner* runner, FieldGrid* grid, const State& state,
                   std::span<const TextFieldRow<State>> rows) {
  for (const TextFieldRow<State>& row : rows) {
    grid->add(runner->field(row.key, QString::fromUtf8(row.label),
                            QString::fromStdString(state.*row.text)));
  }
}

// Copies the fields' present texts into the state.
template <typename State>
void readTextFields(const CalcPageRunner& runner, State& state,
                    std::initializer_list<std::span<const TextFieldRow<State>>> groups) {
  for (std::span<const TextFieldRow<State>> rows : groups) {
    for (const TextFieldRow<State>& row : rows) state.*row.text = runner.textUtf8(row.key);
  }
}

}  // namespace korvane
