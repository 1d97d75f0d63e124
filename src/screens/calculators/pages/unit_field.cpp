/*
 * Builds a number field with a unit select for a page: a pick is written through the caller's
 * pointer, and the bound callback shows the validity and the unit found there.
 */
#include "screens/calculators/pages/unit_field.h"

#include "screens/calculators/widgets/calc_page_runner.h"

namespace korvane {

ComboField<QString>* unitField(CalcPageRunner* runner, const char* key, const QString& label,
                               const QString& text, std::string* unit,
                               std::initializer_list<const char*> units) {
  std::vector<ComboField<QString>::Item> items;
  for (const char* u : units) items.push_back({u, u});
  auto* field = new ComboField<QString>(
      label, text, {}, QString::fromStdString(*unit), items,
      runner->onChoice(std::function<void(const QString&)>(
          [unit](const QString& picked) { *unit = picked.toStdString(); })));
  field->setObjectName(key);
  runner->bindText(key, field->input(), [field, unit](const CalcInputState& s) {
    field->setInvalid(s.invalid);
    // The caller's string is read again at this point, so a unit changed by other code of the page
    // shows in the select too.
    field->setUnit(QString::fromStdString(*unit));
  });
  return field;
}

}  // namespace korvane
