/*
 * Gives a project's document and its backups another id on disk: files are renamed to names that
 * are free, and the document is rewritten to name the new id. Texts are compared by documentDigest
 * of the decoded bytes, so results of fileDigest and backupsOf can be checked against later reads.
 * Nothing here locks passMutex; the caller has to hold it across its whole sequence of steps.
 */
#include "data/storage/internal/document_steps.h"

#include <QFile>
#include <QFileInfo>

#include "core/log.h"
#include "core/own_folder.h"
#include "core/regular_file.h"
#include "data/storage/internal/file_write.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/sync_sidecar.h"

namespace korvane::document_steps {

using project_files::documentName;
using project_files::pathIn;

// Built on first use, which the language makes thread-safe. The mutex is not recursive, so a
// thread holding it must not lock it again.
std::mutex& passMutex() {
  static std::mutex mutex;
  return mutex;
}

bool moveToFreeName(const QString& folder, const QString& fromName, const QString& toName) {
  // A change of case alone: where case is ignored the target "exists" as the file itself, and
  // QFile::rename knows that case. Its target is the new spelling, not the entry found under it.
  const bool caseOnly = fromName != toName && fromName.compare(toName, Qt::CaseInsensitive) == 0;
  const QString to =
      caseOnly ? project_files::spelledPathIn(folder, toName) : pathIn(folder, toName);
  // An early answer only: QFile::rename itself refuses an existing target, so a file appearing in
  // between is not overwritten.
  if (!caseOnly && QFileInfo::exists(to)) return false;
  beforeFileOperation();
  return QFile::rename(pathIn(folder, fromName), to);
}

// The ordered type keeps the members in place: an existing projectId changes where it stands, a
// missing one goes to the end.
QByteArray withId(nlohmann::ordered_json doc, const QString& id,
                  const std::optional<QString>& name) {
  doc["projectId"] = id.toStdString();
  if (name) doc["name"] = name->toStdString();
  return QByteArray::fromStdString(doc.dump());
}

QByteArray rewriteWithId(const QString& target, nlohmann::ordered_json doc, const QString& id,
                         const std::optional<QString>& name, const QDateTime& modified) {
  QByteArray bytes = withId(std::move(doc), id, name);
  writeReplacing(target, bytes);
  QFile file(target);
  // The replaced file carries a new time, so the old one is set again. ReadWrite opens without
  // truncating. A failure here is not reported, as the text is already written.
  if (modified.isValid() && file.open(QIODevice::ReadWrite)) {
    file.setFileTime(modified, QFileDevice::FileModificationTime);
  }
  return bytes;
}

nlohmann::ordered_json movedText(const QString& target, const nlohmann::ordered_json& readBefore) {
  RegularFileRead read = readRegularFile(target, {"a project", project_files::kMaxDocumentBytes});
  auto doc = read.ok() ? project_files::parseJsonObject(read.bytes) : std::nullopt;
  return doc ? std::move(*doc) : readBefore;
}

std::optional<nlohmann::ordered_json> readHolding(const QString& path, const QString& id,
                                                  const std::optional<QString>& digest) {
  if (isLink(path)) return std::nullopt;
  RegularFileRead read = readRegularFile(path, {"a project", project_files::kMaxDocumentBytes});
  auto doc = read.ok() ? project_files::parseJsonObject(read.bytes) : std::nullopt;
  if (!doc) return std::nullopt;
  const auto held = doc->find("projectId");
  // The type is checked before the value because get<std::string>() throws on anything but a
  // string.
  if (held == doc->end() || !held->is_string() || held->get<std::string>() != id.toStdString()) {
    return std::nullopt;
  }
  if (digest && documentDigest(QString::fromUtf8(read.bytes)) != *digest) return std::nullopt;
  return doc;
}

bool hasDocumentEntry(const QString& folder, const QString& id) {
  const QString path = pathIn(folder, documentName(id));
  // QFileInfo::exists follows links and is false when the link's target is gone, so the link is
  // asked about first.
  return isLink(path) || QFileInfo::exists(path);
}

// The text is not parsed, so a file with broken JSON still has a digest.
std::optional<QString> fileDigest(const QString& path) {
  if (isLink(path)) return std::nullopt;
  const RegularFileRead read =
      readRegularFile(path, {"a project", project_files::kMaxDocumentBytes});
  if (!read.ok()) return std::nullopt;
  return documentDigest(QString::fromUtf8(read.bytes));
}

// The result can serve as the only argument of moveBackups, which then passes over backups added
// or changed since.
QMap<QString, QString> backupsOf(const QString& folder, const QString& fromId) {
  QMap<QString, QString> backups;
  for (const QString& fileName : project_files::regularFileNames(folder)) {
    if (!project_files::isBackupOf(fileName, fromId)) continue;
    if (const auto digest = fileDigest(pathIn(folder, fileName))) backups.insert(fileName, *digest);
  }
  return backups;
}

// Only a failed move makes the result false: links and files that only rules out do not count, and
// with no backups it is true. The loop goes on after a failure, so one taken name does not hold
// back the rest.
bool moveBackups(const QString& folder, const QString& fromId, const QString& toId,
                 const std::optional<QMap<QString, QString>>& only) {
  bool all = true;
  for (const QString& fileName : project_files::regularFileNames(folder)) {
    if (!project_files::isBackupOf(fileName, fromId)) continue;
    const QString from = pathIn(folder, fileName);
    if (isLink(from)) continue;  // not this store's: it holds no text of the project
    // A file written under the name since is not the text that moved.
    if (only && (!only->contains(fileName) || fileDigest(from) != only->value(fileName))) continue;
    // Swaps the leading id and keeps the rest: from "p1" to "p22", mid(2) drops "p1" and what
    // follows it is put behind "p22".
    const QString toName = toId + fileName.mid(fromId.size());
    if (!moveToFreeName(folder, fileName, toName)) {
      logLine(QStringLiteral("local_store"),
              QStringLiteral("A backup stays under the id its text left: ") + fileName);
      all = false;
    }
  }
  return all;
}

}  // namespace korvane::document_steps
