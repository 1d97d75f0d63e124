#include "core/safe_path.h"

namespace korvane {

bool isSafePathComponent(QStringView text) {
  if (text.isEmpty() || text == u"." || text == u"..") return false;
  for (const QChar c : text) {
    if (c == u'/' || c == u'\\' || c == u':') return false;
  }
  return true;
}

}  // namespace korvane
