/*
 * Reads a folder tree into memory and reduces a document to a key that ignores its project id and
 * a trailing number in its name, so copies match wherever they lie.
 */
#include "partition_texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/storage/internal/project_files.h"

namespace korvane::testing {

std::map<QString, QByteArray> snapshotOf(const QString& folder) {
  std::map<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    // Links and files above 1 MiB are left out, so a text held only there counts as absent.
    if (!info.isFile() || info.isSymLink() || info.size() > 1024 * 1024) continue;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) files[QDir(folder).relativeFilePath(path)] = file.readAll();
  }
  return files;
}

QString nameBase(const QString& name) {
  // "Panel (2)" becomes "Panel"; "Panel (2) (3)" loses only its last number.
  static const QRegularExpression kNumbered(QStringLiteral(" \\(\\d+\\)$"));
  return QString(name).remove(kNumbered);
}

std::optional<std::string> contentKey(const QByteArray& bytes) {
  const auto doc = project_files::parseJsonObject(bytes);
  if (!doc || !doc->contains("name")) return std::nullopt;
  nlohmann::ordered_json copy = *doc;
  copy.erase("projectId");
  if (copy["name"].is_string()) {
    copy["name"] = nameBase(QString::fromStdString(copy["name"].get<std::string>())).toStdString();
  }
  return copy.dump();
}

}  // namespace korvane::testing
