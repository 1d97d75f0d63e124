// A page's number field with a unit select, on the page runner: the page keeps the unit as a
// code text, and switching it never converts the number in the field.
#pragma once

#include <QString>
#include <initializer_list>
#include <string>

#include "screens/calculators/widgets/combo_field.h"

namespace korvane {

class CalcPageRunner;

// The field under `key` (its objectName too); each unit is its own label. `unit` outlives the
// field; a pick stores into it and refreshes the page.
ComboField<QString>* unitField(CalcPageRunner* runner, const char* key, const QString& label,
                               const QString& text, std::string* unit,
                               std::initializer_list<const char*> units);

}  // namespace korvane
