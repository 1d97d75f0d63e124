/*
 * Asks the process-wide test source first and falls back to Qt's random UUID while that function
 * is empty.
 */
#include "core/uuid.h"

#include <QUuid>

namespace korvane {

QString newUuidV4() {
  if (const auto& source = uuidSourceForTests()) return source();
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::function<QString()>& uuidSourceForTests() {
  static std::function<QString()> source;
  return source;
}

}  // namespace korvane
