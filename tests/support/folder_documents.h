// What a folder of the stores keeps, read as a user who goes looking for a lost text would.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <nlohmann/json.hpp>

namespace korvane::testing {

// Whether any file under folder, its subfolders (the trash) included, holds the document text
// as JSON: its members in any order, its bytes in any layout.
inline bool anyFileHoldsDocument(const QString& folder, const QString& text) {
  const nlohmann::json wanted = nlohmann::json::parse(text.toStdString());
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly) &&
        nlohmann::json::parse(file.readAll().toStdString(), nullptr, false) == wanted) {
      return true;
    }
  }
  return false;
}

}  // namespace korvane::testing
