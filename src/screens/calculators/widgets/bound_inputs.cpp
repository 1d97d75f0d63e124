/*
 * Builds a select or a choice group whose pick writes straight into a page's own variable, and
 * registers a binding that copies the variable back into the widget on each refresh. Both go
 * through CalcPageRunner: onChoice wraps the store so that a refresh follows it, and bindState
 * supplies the copy back. The callbacks keep the raw `target` pointers, so the variables must live
 * as long as the widgets and the runner's bindings can run.
 */
#include "screens/calculators/widgets/bound_inputs.h"

#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/segmented_toggle.h"

namespace korvane {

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

ChoiceGroup* indexChoice(CalcPageRunner* runner, ChoiceBar* bar, const char* key,
                         const QString& name, QStringList labels, int* target,
                         std::function<void(int)> then) {
  auto* group = bar->add(new ChoiceGroup(
      name, std::move(labels), *target,
      runner->onChoice(std::function<void(int)>([target, then = std::move(then)](int i) {
        *target = i;
        // Runs after the store, so `then` already sees the new index, unlike the `before` of
        // CalcPageRunner::indexChoice. Texts it sets on the runner show in the refresh that
        // onChoice makes next.
        if (then) then(i);
      }))));
  SegmentedToggle* toggle = group->toggle();
  toggle->setObjectName(key);
  runner->bindState(key, [group, toggle, target](const CalcInputState& state) {
    if (toggle->selected() != *target) toggle->setSelected(*target);
    group->setVisible(state.shown);
  });
  return group;
}

}  // namespace korvane
