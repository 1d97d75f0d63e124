// Where a test makes its temporary folder: under KORVANE_TEST_TMP_PARENT when it is set (a run on a
// mounted folder of another kind, such as one that ignores case), else under the system's.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace korvane::testing {

inline QString testTempTemplate() {
  const QByteArray parent = qgetenv("KORVANE_TEST_TMP_PARENT");
  return (parent.isEmpty() ? QDir::tempPath() : QFile::decodeName(parent)) +
         QStringLiteral("/korvane-test-XXXXXX");
}

}  // namespace korvane::testing
