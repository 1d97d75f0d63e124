/*
 * Ties a select to a string held elsewhere: a pick writes the string, and the callback bound under
 * the key copies it back into the select.
 */
#include "screens/calculators/widgets/code_select.h"

#include "screens/calculators/widgets/calc_page_runner.h"

namespace korvane {

// Both callbacks keep the raw `target` pointer, so the string must stay at the same address for as
// long as they can run.
LabeledSelect<QString>* codeSelect(CalcPageRunner* runner, const char* key, const QString& label,
                                   std::string* target, const CodeOptions& options) {
  std::vector<LabeledSelect<QString>::Item> items;
  for (const auto& [value, text] : options) items.push_back({value, text});
  auto* select = new LabeledSelect<QString>(
      label, QString::fromStdString(*target), std::move(items),
      runner->onChoice(std::function<void(const QString&)>(
          [target](const QString& value) { *target = value.toStdString(); })));
  select->setObjectName(key);
  runner->bindState(key, [select, target](const CalcInputState& state) {
    select->setValue(QString::fromStdString(*target));
    select->setVisible(state.shown);
  });
  return select;
}

}  // namespace korvane
