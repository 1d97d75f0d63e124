// A labelled select over code texts that a page's state keeps: a pick stores the chosen code
// into the state and refreshes the page, and every refresh shows the stored code again (a page
// may change it from elsewhere).
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "screens/calculators/widgets/labeled_select.h"

namespace korvane {

class CalcPageRunner;

using CodeOptions = std::vector<std::pair<QString, QString>>;  // (code, label)

// The select under `key` (also its objectName), bound to `*target`; its visibility follows the
// state given for `key`.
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

}  // namespace korvane
