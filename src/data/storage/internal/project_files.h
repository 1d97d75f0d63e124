// The one place that names a project's files in its partition folder, so the local store, the
// cloud-mirrored store and the trash never spell a suffix of their own:
//   <projectId>.korvan                          the document
//   <projectId>.sync                            the cloud-mirrored store's sidecar
//   <projectId>.move                            a move of a document to projectId under way
//   <projectId>.local-backup-<epoch ms>.json    a conflict backup
//   trash/<epoch ms>-<projectId>/               a project deleted by sync
//   trash/<epoch ms>-<projectId>.kept/          a replaced text this device last synced
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "data/storage/save_storage.h"

namespace korvane::project_files {

inline const QString kDocumentSuffix = QStringLiteral(".korvan");
inline const QString kTrashFolder = QStringLiteral("trash");
using korvane::kMaxDocumentBytes;

QString documentName(const QString& projectId);
QString sidecarName(const QString& projectId);
QString moveRecordName(const QString& projectId);
QString backupName(const QString& projectId, std::int64_t epochMs);
QString trashEntryName(std::int64_t epochMs, const QString& projectId);
// No id holds a dot, so a kept text's entry is never a deleted project's.
inline const QString kKeptSuffix = QStringLiteral(".kept");
QString keptEntryName(std::int64_t epochMs, const QString& projectId);
// The time of a kept text's entry of projectId; none for any other name.
std::optional<std::int64_t> keptTimeOf(const QString& folderName, const QString& projectId);

// Whether the file name is one of a sidecar (any stem).
bool isSidecarName(QStringView fileName);
// Whether the file name is one of a move record (any stem).
bool isMoveRecordName(QStringView fileName);
// Whether the file name is one of a document (any stem).
bool isDocumentName(QStringView fileName);
// "<projectId>.local-backup-" at the start and ".json" at the end, by file name alone.
bool isBackupOf(const QString& fileName, const QString& projectId);
// The time in the name of a backup of projectId: exactly projectId, ".local-backup-", digits and
// ".json"; none for any other name. Digits too long for 64 bits read as 0.
std::optional<std::int64_t> backupTimeOf(const QString& fileName, const QString& projectId);
// The time in the name of a backup of any project; none when the digits do not fit 64 bits.
std::optional<std::int64_t> anyBackupTime(const QString& fileName);
// The time in a trash entry's folder name "<epoch ms>-<projectId>"; none for any other name.
std::optional<std::int64_t> trashTimeOf(const QString& folderName);

// A file's bytes decoded as a JSON object; none for anything else.
std::optional<nlohmann::ordered_json> parseJsonObject(const QByteArray& bytes);

// Test-only: whether pathIn behaves as on a folder that ignores case and keeps spelling (Windows,
// macOS). Off by default; set through setCaseIgnoringForTests.
inline std::atomic<bool> caseIgnoringForTests{false};
// Turns that on or off for the whole process; gives the setting it replaces.
bool setCaseIgnoringForTests(bool on);
// pathIn where case is ignored: the spelling of the folder's entry that matches fileName but for
// case (an exact match first); fileName itself when none does.
QString caseIgnoringPathIn(const QString& folder, const QString& fileName);

// The path of the file name spelled as given, for the one step that means the spelling itself: a
// rename that changes only the case of a name.
inline QString spelledPathIn(const QString& folder, const QString& fileName) {
  return folder + u'/' + fileName;
}
// The path of the file name in the folder: every path of the store's files is formed here, so
// the case-ignoring switch covers them all. Where case is ignored, the name opens, replaces and
// stats the entry that bears it in another case; a new name keeps the spelling given.
inline QString pathIn(const QString& folder, const QString& fileName) {
  if (caseIgnoringForTests.load(std::memory_order_relaxed)) [[unlikely]] {
    return caseIgnoringPathIn(folder, fileName);
  }
  return spelledPathIn(folder, fileName);
}
// The names of the regular files directly in a folder, in the file system's own order. Throws
// StorageError when the folder cannot be listed. The one door through which the store lists a
// folder.
std::vector<QString> regularFileNames(const QString& folder);
// Where case is ignored, the spelling each sync record bears, as the last listing of its folder
// saw it (every regularFileNames call keeps it) and the store's own writes and removes since
// changed it, so that reading one record never lists the folder again. Safe from any thread.
namespace record_spellings {
// Whether the record named fileName bears exactly that name; none when no listing or write since
// tells.
std::optional<bool> bearsExactly(const QString& folder, const QString& fileName);
// A record written under fileName: a new name keeps the spelling given; over an entry of another
// spelling, the one borne is unknown until the next listing.
void written(const QString& folder, const QString& fileName);
// A record removed.
void removed(const QString& folder, const QString& fileName);
}  // namespace record_spellings

// Test-only: runs at each listing of a folder by the store (regularFileNames and the few listings
// of other entries report through reportListing), on the thread that lists, given the folder; a
// test counts the listings of the UI thread with it. Off (null) by default.
inline std::atomic<void (*)(const QString& folder)> listingHookForTests{nullptr};
inline void reportListing(const QString& folder) {
  if (const auto hook = listingHookForTests.load()) [[unlikely]] {
    hook(folder);
  }
}

}  // namespace korvane::project_files
