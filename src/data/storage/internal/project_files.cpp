/*
 * Builds and takes apart the names of a project's files, and lists the folders that hold them.
 * Builders join an id, a fixed mark and a time; their counterparts check the mark and read the
 * time back from the digits, giving none where the shape does not fit. regularFileNames reads a
 * folder and hands the names to a process-wide table of record spellings, which the functions of
 * record_spellings then query and adjust under one mutex. That table knows nothing of a folder
 * until a listing of it has succeeded.
 */
#include "data/storage/internal/project_files.h"

#include <QHash>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/log.h"
#include "data/storage/internal/digit_text.h"
#include "data/storage/save_storage.h"
#include "engine/models/json_nesting.h"

namespace korvane::project_files {
namespace {

const QString kSidecarSuffix = QStringLiteral(".sync");
const QString kMoveRecordSuffix = QStringLiteral(".move");
const QString kBackupMark = QStringLiteral(".local-backup-");
const QString kBackupSuffix = QStringLiteral(".json");

// The record spellings of each folder listed, by the name's lower-case form.
struct Spellings {
  std::mutex mutex;
  // Folder path, then lower-case record name, then the name as borne. The path is compared as
  // text, so callers must spell a folder the same way each time.
  QHash<QString, QHash<QString, QString>> byFolder;
};

Spellings& spellings() {
  static Spellings s;
  return s;
}

// Replaces all that was kept for the folder, so records gone since the last listing drop out. The
// new table is built before the lock is taken, which is then held just for the swap. Of two names
// differing only in case, the later in the list is kept.
void keepListing(const QString& folder, const std::vector<QString>& names) {
  QHash<QString, QString> records;
  for (const QString& name : names) {
    if (isSidecarName(name) || isMoveRecordName(name)) records.insert(name.toLower(), name);
  }
  Spellings& s = spellings();
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.byFolder.insert(folder, std::move(records));
}

}  // namespace

namespace record_spellings {

std::optional<bool> bearsExactly(const QString& folder, const QString& fileName) {
  Spellings& s = spellings();
  // Held until the return: the iterators point into the shared table, which another thread's
  // listing may replace.
  const std::lock_guard<std::mutex> lock(s.mutex);
  const auto listed = s.byFolder.constFind(folder);
  if (listed == s.byFolder.constEnd()) return std::nullopt;
  const auto borne = listed->constFind(fileName.toLower());
  if (borne == listed->constEnd()) return std::nullopt;
  // With "AB.sync" listed, asking for "ab.sync" finds the same key but another spelling, so the
  // answer is false, not none.
  return *borne == fileName;
}

void written(const QString& folder, const QString& fileName) {
  Spellings& s = spellings();
  const std::lock_guard<std::mutex> lock(s.mutex);
  const auto listed = s.byFolder.find(folder);
  if (listed == s.byFolder.end()) return;
  const QString key = fileName.toLower();
  const auto borne = listed->constFind(key);
  if (borne == listed->constEnd()) {
    listed->insert(key, fileName);
  } else if (*borne != fileName) {
    listed->remove(key);
  }
}

void removed(const QString& folder, const QString& fileName) {
  Spellings& s = spellings();
  const std::lock_guard<std::mutex> lock(s.mutex);
  const auto listed = s.byFolder.find(folder);
  // Drops the entry whatever its spelling, so the next write of that name counts as new and sets
  // the spelling.
  if (listed != s.byFolder.end()) listed->remove(fileName.toLower());
}

}  // namespace record_spellings

QString documentName(const QString& projectId) { return projectId + kDocumentSuffix; }

QString sidecarName(const QString& projectId) { return projectId + kSidecarSuffix; }

QString moveRecordName(const QString& projectId) { return projectId + kMoveRecordSuffix; }

QString backupName(const QString& projectId, std::int64_t epochMs) {
  return projectId + kBackupMark + QString::number(epochMs) + kBackupSuffix;
}

QString trashEntryName(std::int64_t epochMs, const QString& projectId) {
  return QString::number(epochMs) + u'-' + projectId;
}

QString keptEntryName(std::int64_t epochMs, const QString& projectId) {
  return trashEntryName(epochMs, projectId) + kKeptSuffix;
}

std::optional<std::int64_t> keptTimeOf(const QString& folderName, const QString& projectId) {
  if (!folderName.endsWith(kKeptSuffix)) return std::nullopt;
  const auto time = trashTimeOf(folderName);
  // Rebuilding the whole name and comparing it rejects another project's entry, and also a time
  // with leading zeros: "007-ab.kept" can't equal a name made from a number.
  if (!time || folderName != keptEntryName(*time, projectId)) return std::nullopt;
  return time;
}

bool isSidecarName(QStringView fileName) { return fileName.endsWith(kSidecarSuffix); }

bool isMoveRecordName(QStringView fileName) { return fileName.endsWith(kMoveRecordSuffix); }

bool isDocumentName(QStringView fileName) { return fileName.endsWith(kDocumentSuffix); }

bool isBackupOf(const QString& fileName, const QString& projectId) {
  // Looser than backupTimeOf: what stands between mark and suffix is not checked, so
  // "ab.local-backup-x.json" passes here and has no time there.
  return fileName.startsWith(projectId + kBackupMark) && fileName.endsWith(kBackupSuffix);
}

std::optional<std::int64_t> backupTimeOf(const QString& fileName, const QString& projectId) {
  // For id "ab" the digits start at 2 + 14 = 16; "ab.local-backup-1700.json" has 25 characters,
  // leaving 25 - 16 - 5 = 4 for "1700".
  const qsizetype start = projectId.size() + kBackupMark.size();
  if (!isBackupOf(fileName, projectId) || fileName.size() < start + kBackupSuffix.size()) {
    return std::nullopt;
  }
  const QStringView digits =
      QStringView(fileName).mid(start, fileName.size() - start - kBackupSuffix.size());
  if (!storage_text::allAsciiDigits(digits)) return std::nullopt;
  return storage_text::readDigitRun(digits).value_or(0);
}

std::optional<std::int64_t> anyBackupTime(const QString& fileName) {
  if (!fileName.endsWith(kBackupSuffix)) return std::nullopt;
  const QStringView stem = QStringView(fileName).chopped(kBackupSuffix.size());
  // The id is unknown, so the digits are found from the end backwards, and the mark must stand
  // right before them.
  qsizetype firstDigit = stem.size();
  while (firstDigit > 0 && storage_text::isAsciiDigit(stem[firstDigit - 1])) --firstDigit;
  if (firstDigit == stem.size() || !stem.first(firstDigit).endsWith(kBackupMark)) {
    return std::nullopt;
  }
  return storage_text::readDigitRun(stem.mid(firstDigit));
}

std::optional<std::int64_t> trashTimeOf(const QString& folderName) {
  // The first dash ends the time, so an id may hold dashes itself: "1700-ab-cd" gives 1700. A kept
  // entry's name is read too, which keptTimeOf relies on.
  const qsizetype dash = folderName.indexOf(u'-');
  const QStringView digits = QStringView(folderName).left(dash);
  if (dash <= 0 || !storage_text::allAsciiDigits(digits)) return std::nullopt;
  return storage_text::readDigitRun(digits);
}

std::optional<nlohmann::ordered_json> parseJsonObject(const QByteArray& bytes) {
  nlohmann::ordered_json doc = parseOutsideJson<nlohmann::ordered_json>(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!doc.is_object()) return std::nullopt;
  return doc;
}

bool setCaseIgnoringForTests(bool on) { return caseIgnoringForTests.exchange(on); }

QString caseIgnoringPathIn(const QString& folder, const QString& fileName) {
  namespace fs = std::filesystem;
  if (fileName.contains(u'/')) return spelledPathIn(folder, fileName);
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder.toStdU16String()), ec);
  std::optional<QString> other;
  // An unreadable folder skips or ends the loop without an error, and the name falls back to what
  // was found so far, or to the one given.
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const QString name = QString::fromStdU16String(it->path().filename().u16string());
    if (name == fileName) return spelledPathIn(folder, fileName);
    // The first in name order, so that twins planted by a test resolve the same way every time.
    if (name.compare(fileName, Qt::CaseInsensitive) == 0 && (!other || name < *other)) {
      other = name;
    }
  }
  return spelledPathIn(folder, other.value_or(fileName));
}

std::vector<QString> regularFileNames(const QString& folder) {
  namespace fs = std::filesystem;
  const auto failed = [&](const std::error_code& ec) {
    // The path goes to the log only: it holds the home folder and the account's user id.
    const QString reason = QString::fromStdString(ec.message());
    logLine(QStringLiteral("local_store"),
            QStringLiteral("Cannot list the folder ") + folder + QStringLiteral(": ") + reason);
    throw StorageError(
        (QStringLiteral("The projects folder could not be listed: ") + reason).toStdString());
  };
  reportListing(folder);
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder.toStdU16String()), ec);
  if (ec) failed(ec);
  std::vector<QString> names;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    // An entry whose type cannot be read is left out instead of failing the whole listing, hence
    // an error code apart from ec.
    std::error_code typeError;
    if (it->is_regular_file(typeError)) {
      names.push_back(QString::fromStdU16String(it->path().filename().u16string()));
    }
  }
  // A failed increment also ends the loop, so without this check a partial list would pass for a
  // complete one. Throwing before keepListing leaves the earlier spellings in place.
  if (ec) failed(ec);
  keepListing(folder, names);
  return names;
}

}  // namespace korvane::project_files
