#include "data/storage/internal/sync_record_files.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "core/own_folder.h"
#include "core/regular_file.h"
#include "core/safe_path.h"
#include "data/storage/internal/file_write.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "data/storage/save_storage.h"

namespace korvane::sync_record_files {
namespace {

using project_files::pathIn;
using project_files::regularFileNames;
using project_files::sidecarName;

bool listedIn(const std::vector<QString>& names, const QString& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the folder's entry found under name, which is there, bears exactly that name.
bool bearsExactName(const QString& folder, const QString& name) {
#ifndef Q_OS_WIN
  // Where the folder tells case apart, the name opened is the name borne: the same name in the
  // other case is then missing, or another entry.
  QString otherCase = name;
  for (QChar& c : otherCase) c = c.isUpper() ? c.toLower() : c.toUpper();
  if (otherCase == name) return true;
  struct stat exact {};
  struct stat other {};
  if (::lstat(QFile::encodeName(pathIn(folder, name)).constData(), &exact) != 0) return false;
  if (::lstat(QFile::encodeName(pathIn(folder, otherCase)).constData(), &other) != 0 ||
      exact.st_ino != other.st_ino || exact.st_dev != other.st_dev) {
    return true;
  }
#endif
  // The spelling the last listing saw: reading one record never lists the folder.
  if (const auto known = project_files::record_spellings::bearsExactly(folder, name)) return *known;
  return listedIn(regularFileNames(folder), name);
}

// A listed record read by the rule: no link, a regular file within the cap.
std::optional<QByteArray> readListed(const QString& path) {
  // This store never makes a link: one planted here records whatever it points at. A FIFO in
  // its place must not stop the program.
  if (isLink(path)) return std::nullopt;
  RegularFileRead read = readRegularFile(path, {"a sync sidecar", kMaxSidecarBytes});
  if (!read.ok()) return std::nullopt;
  return std::move(read.bytes);
}

// The record under exactly that name, by the rule.
std::optional<QByteArray> readNamed(const QString& folder, const QString& name) {
  const QString path = pathIn(folder, name);
  if (isLink(path) || !QFileInfo(path).isFile() || !bearsExactName(folder, name)) {
    return std::nullopt;
  }
  return readListed(path);
}

// Removes the entry bearing exactly that name: a file of any kind, unopened, or a link as a link,
// never what it points at; a folder stays.
void removeNamed(const QString& folder, const QString& name) {
  const QString path = pathIn(folder, name);
  // A link planted under the name goes as a link, never through it; whatever else is no folder
  // (a FIFO, say) goes unopened.
  const QFileInfo entry(path);
  if ((!isLink(path) && (!entry.exists() || entry.isDir())) || !bearsExactName(folder, name)) {
    return;
  }
  beforeFileOperation();
  QFile file(path);
  if (!file.remove()) {
    throw StorageError((QStringLiteral("A sync record could not be removed: ") + file.errorString())
                           .toStdString());
  }
  project_files::record_spellings::removed(folder, name);
}

}  // namespace

std::optional<QByteArray> read(const QString& folder, const QString& projectId) {
  if (!isSafePathComponent(projectId)) return std::nullopt;
  return readNamed(folder, sidecarName(projectId));
}

std::optional<QByteArray> readMove(const QString& folder, const QString& projectId) {
  if (!isSafePathComponent(projectId)) return std::nullopt;
  return readNamed(folder, project_files::moveRecordName(projectId));
}

std::optional<QByteArray> readCaseTwin(const QString& folder, const QString& projectId) {
  if (!isRecordId(projectId)) return std::nullopt;
  const QString name = sidecarName(projectId);
  const QString path = pathIn(folder, name);
  if (isLink(path) || !QFileInfo(path).isFile() || bearsExactName(folder, name)) {
    return std::nullopt;
  }
  auto bytes = readListed(path);
  const auto sidecar = bytes ? parseSidecar(*bytes) : std::nullopt;
  if (!sidecar || sidecar->projectId == projectId ||
      derivedProjectId(sidecar->projectId) != projectId ||
      !isSafePathComponent(sidecar->projectId) ||
      !bearsExactName(folder, sidecarName(sidecar->projectId))) {
    return std::nullopt;
  }
  return bytes;
}

bool exists(const QString& folder, const QString& projectId) {
  if (!isSafePathComponent(projectId)) return false;
  const QString name = sidecarName(projectId);
  const QString path = pathIn(folder, name);
  return (isLink(path) || QFileInfo::exists(path)) && bearsExactName(folder, name);
}

QHash<QString, QByteArray> readAll(const QString& folder) {
  QHash<QString, QByteArray> records;
  const qsizetype suffix = sidecarName(QString()).size();
  for (const QString& fileName : regularFileNames(folder)) {
    if (!project_files::isSidecarName(fileName)) continue;
    const QString id = fileName.chopped(std::min(suffix, fileName.size()));
    if (!isSafePathComponent(id)) continue;
    if (auto bytes = readListed(pathIn(folder, fileName))) records.insert(id, std::move(*bytes));
  }
  return records;
}

void write(const QString& folder, const QString& projectId, const QByteArray& bytes) {
  if (!isRecordId(projectId)) return;
  writeReplacing(pathIn(folder, sidecarName(projectId)), bytes);
  project_files::record_spellings::written(folder, sidecarName(projectId));
}

void recordReId(const QString& folder, const QString& oldId, const QString& newId) {
  if (!isRecordId(newId)) return;
  const auto oldBytes = read(folder, oldId);
  const auto oldSidecar = oldBytes ? parseOwnSidecar(*oldBytes, oldId) : std::nullopt;
  std::optional<ReIdRecord> held;
  if (const auto bytes = read(folder, newId)) held = parseReIdRecord(*bytes, newId);
  if (held && held->oldId == oldId && held->continued) {
    // Written by a step stopped before the old sidecar went: it goes now, once it is the one
    // the record holds.
    if (oldSidecar && encodeSidecar(*oldSidecar) == encodeSidecar(*held->continued)) {
      remove(folder, oldId);
    }
    return;
  }
  write(folder, newId, encodeReIdRecord(newId, oldId, oldSidecar));
  if (oldSidecar) remove(folder, oldId);
}

void remove(const QString& folder, const QString& projectId) {
  if (!isSafePathComponent(projectId)) return;
  removeNamed(folder, sidecarName(projectId));
}

void writeMove(const QString& folder, const QString& projectId, const QByteArray& bytes) {
  if (!isRecordId(projectId)) return;
  writeReplacing(pathIn(folder, project_files::moveRecordName(projectId)), bytes);
  project_files::record_spellings::written(folder, project_files::moveRecordName(projectId));
}

void removeMove(const QString& folder, const QString& projectId) {
  if (!isSafePathComponent(projectId)) return;
  removeNamed(folder, project_files::moveRecordName(projectId));
}

QStringList moveIdsIn(const std::vector<QString>& fileNames) {
  QStringList ids;
  for (const QString& fileName : fileNames) {
    if (!project_files::isMoveRecordName(fileName)) continue;
    const QString id = fileName.chopped(project_files::moveRecordName(QString()).size());
    if (isRecordId(id)) ids.append(id);
  }
  return ids;
}

}  // namespace korvane::sync_record_files
