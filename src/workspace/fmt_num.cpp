#include "workspace/fmt_num.h"

#include <cmath>
#include <string>

#include "engine/number_text.h"

namespace korvane {

QString fmtNum(double x) {
  if (!std::isfinite(x)) return QStringLiteral("--");
  // toFixed drops the sign of a value that rounds to zero; measured values keep it, so that a
  // tiny reverse current still reads as one.
  std::string text = toFixed(std::fabs(x), 3);
  if (x < 0) text.insert(text.begin(), '-');
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return QString::fromStdString(text);
}

}  // namespace korvane
