// Runs a test's scope as on a folder that ignores case and keeps spelling (Windows, macOS): the
// store's file layer then opens, replaces and stats "<UPPER>.sync" when asked for "<lower>.sync",
// and a new name keeps the spelling given. On a folder that already ignores case (the run on a
// mounted case-ignoring folder) the switch is left alone, so the folder itself is what is tried.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include "data/storage/internal/project_files.h"

namespace korvane::testing {

// Whether the folder opens a file under its name in another case.
inline bool folderIgnoresCase(const QString& folder) {
  const QString probe = folder + QStringLiteral("/Case-Probe");
  QFile file(probe);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.close();
  const bool ignores = QFileInfo::exists(folder + QStringLiteral("/cASE-pROBE"));
  QFile::remove(probe);
  return ignores;
}

class CaseIgnoringFiles {
 public:
  // folder: one the test writes in (its temporary root).
  explicit CaseIgnoringFiles(const QString& folder)
      : onRealFolder_(folderIgnoresCase(folder)),
        before_(project_files::setCaseIgnoringForTests(!onRealFolder_ ||
                                                       project_files::caseIgnoringForTests)) {}
  ~CaseIgnoringFiles() { project_files::setCaseIgnoringForTests(before_); }
  CaseIgnoringFiles(const CaseIgnoringFiles&) = delete;
  CaseIgnoringFiles& operator=(const CaseIgnoringFiles&) = delete;

  // Whether the folder itself ignores case (the file layer's switch was not needed).
  bool onRealFolder() const { return onRealFolder_; }

 private:
  bool onRealFolder_;
  bool before_;
};

}  // namespace korvane::testing
