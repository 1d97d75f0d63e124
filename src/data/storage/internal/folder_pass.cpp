#include "data/storage/internal/folder_pass.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <mutex>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "core/log.h"
#include "core/off_thread.h"
#include "core/own_folder.h"
#include "core/regular_file.h"
#include "core/safe_path.h"
#include "core/utc_time.h"
#include "core/uuid.h"
#include "data/storage/internal/document_steps.h"
#include "data/storage/internal/document_summary.h"
#include "data/storage/internal/file_write.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/project_moves.h"
#include "data/storage/internal/sync_record_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"

namespace korvane {
namespace folder_pass {

// One document file of a partition as a listing reads it.
struct ScannedDocument {
  QString fileName;
  DocumentSummary summary;
  UtcTime savedAt;
  bool link = false;  // the entry is a link (this store never makes one)

  // The id the document holds when it follows the id rule; none for any other.
  std::optional<QString> ruleId() const {
    if (!summary.projectId) return std::nullopt;
    const QString id = QString::fromStdString(*summary.projectId);
    if (!isRecordId(id)) return std::nullopt;
    return id;
  }
  // In the one form every by-id operation relies on: "<id>.korvan" holding that id.
  bool named() const {
    const auto id = ruleId();
    return id && fileName == project_files::documentName(*id);
  }
};

// What a file looked like when it was read: where the file system keeps it, its size and its
// times. A write through a temporary file gives the name another file; an edit in place moves its
// times on.
struct FileStamp {
  std::int64_t node = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct FolderScan {
  std::vector<ScannedDocument> documents;
  QStringList tooLarge;     // file names skipped as larger than the cap
  QStringList unreadable;   // file names that could not be read or decoded as a document
  QStringList moveRecords;  // the ids of the move records (sync_record_files.h) there
  // Every document file above as it looked before it was read.
  QHash<QString, FileStamp> stamps;
};

}  // namespace folder_pass

namespace {

using folder_pass::FileStamp;
using folder_pass::FolderScan;
using folder_pass::ScannedDocument;

using project_files::documentName;
using project_files::isDocumentName;
using project_files::pathIn;
using project_files::regularFileNames;

using document_steps::moveBackups;
using document_steps::moveToFreeName;

const QString kPassLogTag = QStringLiteral("local_store");

// Writes the line once per text in this process: a listing repeated every few seconds does not
// repeat it.
void logOnce(const QString& text) {
  static QMutex mutex;
  static QSet<QString> logged;
  {
    QMutexLocker lock(&mutex);
    if (logged.contains(text)) return;
    logged.insert(text);
  }
  logLine(kPassLogTag, text);
}

// A link out of form is never a project: whatever it points at is not this store's to change.
bool actedOn(const ScannedDocument& document) { return !document.link || document.named(); }

// None when the file cannot be looked at (gone meanwhile): it is read, as a file without one.
std::optional<FileStamp> stampOf(const QString& path) {
#ifdef Q_OS_WIN
  const QFileInfo info(path);
  if (!info.exists()) return std::nullopt;
  return FileStamp{0, info.size(), info.lastModified().toMSecsSinceEpoch() * 1'000'000,
                   info.metadataChangeTime().toMSecsSinceEpoch() * 1'000'000};
#else
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  const auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  return FileStamp{static_cast<std::int64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
                   ns(info.st_mtim), ns(info.st_ctim)};
#endif
}

// What an earlier scan found, by file name, for a scan that reads only the changed files again.
class EarlierScan {
 public:
  explicit EarlierScan(const FolderScan* before) : before_(before) {
    if (!before_) return;
    for (std::size_t i = 0; i < before_->documents.size(); ++i) {
      documentAt_.insert(before_->documents[i].fileName, i);
    }
  }
  // Whether the earlier scan looked at the file.
  bool saw(const QString& fileName) const { return before_ && before_->stamps.contains(fileName); }
  // Takes what was found for the file when it still looks the same; whether it did.
  bool reuse(const QString& fileName, const FileStamp& stamp, FolderScan& scan) const {
    if (!before_) return false;
    const auto seen = before_->stamps.constFind(fileName);
    if (seen == before_->stamps.constEnd() || !(*seen == stamp)) return false;
    if (const auto at = documentAt_.constFind(fileName); at != documentAt_.constEnd()) {
      scan.documents.push_back(before_->documents[*at]);
    } else if (before_->tooLarge.contains(fileName)) {
      scan.tooLarge.append(fileName);
    } else if (before_->unreadable.contains(fileName)) {
      scan.unreadable.append(fileName);
    } else {
      return false;
    }
    scan.stamps.insert(fileName, stamp);
    return true;
  }

 private:
  const FolderScan* before_;
  QHash<QString, std::size_t> documentAt_;
};

FolderScan scanFolder(const QString& folder, const FolderScan* before = nullptr) {
  FolderScan scan;
  const EarlierScan earlier(before);
  const std::vector<QString> fileNames = regularFileNames(folder);
  scan.moveRecords = sync_record_files::moveIdsIn(fileNames);
  for (const QString& fileName : fileNames) {
    if (!isDocumentName(fileName)) continue;
    const QString path = pathIn(folder, fileName);
    // Taken before the read: a change while it is read shows at the next comparison. A file the
    // earlier scan saw is looked at first, to be read again only when it changed; any other
    // takes the read's own look at the file, before its bytes (a look less for each file).
    const auto stamp = earlier.saw(fileName) ? stampOf(path) : std::nullopt;
    if (stamp && earlier.reuse(fileName, *stamp, scan)) continue;
    RegularFileRead read = readRegularFile(path, {"a project", project_files::kMaxDocumentBytes});
    // readRegularFile logs what it could not read; a file gone meanwhile is no document.
    if (read.status == RegularFileRead::Status::missing) continue;
    scan.stamps.insert(
        fileName,
        stamp ? *stamp : FileStamp{read.node, read.size, read.modifiedNs, read.changedNs});
    if (read.status == RegularFileRead::Status::tooLarge) scan.tooLarge.append(fileName);
    if (!read.ok()) {
      if (read.status != RegularFileRead::Status::tooLarge) scan.unreadable.append(fileName);
      continue;
    }
    auto summary = readDocumentSummary(std::string_view(read.bytes.constData(), read.bytes.size()));
    if (!summary) {
      logOnce(
          QStringLiteral("A document file does not decode as a project, so it is not listed: ") +
          fileName);
      scan.unreadable.append(fileName);
      continue;
    }
    std::optional<UtcTime> savedAt;
    if (summary->savedAt) savedAt = UtcTime::parse(QString::fromStdString(*summary->savedAt));
    if (!savedAt) savedAt = UtcTime::fromDateTime(QFileInfo(path).lastModified());
    scan.documents.push_back({fileName, std::move(*summary), *savedAt, isLink(path)});
  }
  return scan;
}

// Gives the document the id in a file of its own, and the name when given; its content otherwise
// stays ("savedAt" too). Moved first, then rewritten: a failure between the two leaves one file
// at its new name that still holds the id it had, never a second copy. The next pass derives the
// same name for it (idForMisfit) and finishes the step here, rewriting it where it is. takeBackups:
// the file is the old id's own (or such a step resumed), so the old id's backups go with it,
// before the rewrite, so that a step stopped among them is resumed too.
bool giveId(const QString& folder, const ScannedDocument& document, const QString& id,
            const std::optional<QString>& name = std::nullopt, bool takeBackups = false) {
  const QString path = pathIn(folder, document.fileName);
  RegularFileRead read = readRegularFile(path, {"a project", project_files::kMaxDocumentBytes});
  auto doc = read.ok() ? project_files::parseJsonObject(read.bytes) : std::nullopt;
  if (!doc) return false;
  const QString targetName = documentName(id);
  // A document without "savedAt" is listed by its file's time: the new file keeps it.
  const QDateTime modified = QFileInfo(path).lastModified();
  if (document.fileName != targetName && !moveToFreeName(folder, document.fileName, targetName)) {
    return false;
  }
  // Formed after the move: where case is ignored, the name found before it was the old spelling.
  const QString target = pathIn(folder, targetName);
  // The record of the re-id goes down before the text names the new id: a pass stopped in
  // between finds it and finishes the step under the same id (idForMisfit).
  if (document.summary.projectId) {
    const QString oldId = QString::fromStdString(*document.summary.projectId);
    if (derivedProjectId(oldId)) sync_record_files::recordReId(folder, oldId, id);
    if (takeBackups && oldId != id && isSafePathComponent(oldId)) moveBackups(folder, oldId, id);
  }
  document_steps::rewriteWithId(target, document_steps::movedText(target, *doc), id, name,
                                modified);
  logLine(kPassLogTag, QStringLiteral("A document got an id of its own: ") + document.fileName +
                           QStringLiteral(" -> ") + documentName(id));
  return true;
}

// The id a document out of form gets: its own id when it follows the rule and nobody holds it,
// else a fresh random one (no id, a copy of a held id, an id outside the rule). An id outside
// the rule is never taken to the id derived from it here: that id may be another project's on
// the backend (a case twin, an id crafted to derive it), so the sync moves the document there
// only once proven (sync_sidecar.h). A file already under a fresh name holding such an id is a
// re-id stopped after its record went down: it finishes under that name.
QString idForMisfit(const QString& folder, const ScannedDocument& document,
                    const QSet<QString>& held) {
  if (!document.summary.projectId || document.ruleId()) return newUuidV4();
  const QString oldId = QString::fromStdString(*document.summary.projectId);
  if (!derivedProjectId(oldId)) return newUuidV4();
  const QString stem = document.fileName.chopped(project_files::kDocumentSuffix.size());
  if (!isRecordId(stem) || held.contains(stem)) return newUuidV4();
  const auto bytes = sync_record_files::read(folder, stem);
  const auto record = bytes ? parseReIdRecord(*bytes, stem) : std::nullopt;
  return record && record->oldId == oldId && record->pendingAt(stem) ? stem : newUuidV4();
}

// Brings one document into the form "<id>.korvan" holding a rule-following id that no other
// file holds (held: the ids taken so far, to which its own is added). Gives that id; none when
// the file is a link (this store did not make it, so it is never acted on) or cannot be moved.
std::optional<QString> bringFileIntoForm(const QString& folder, const ScannedDocument& document,
                                         QSet<QString>& held) {
  const QString path = pathIn(folder, document.fileName);
  if (isLink(path)) return std::nullopt;
  try {
    const auto id = document.ruleId();
    if (id && !held.contains(*id) && moveToFreeName(folder, document.fileName, documentName(*id))) {
      held.insert(*id);
      logLine(kPassLogTag, QStringLiteral("A document was named after its id: ") +
                               document.fileName + QStringLiteral(" -> ") + documentName(*id));
      return id;
    }
    const QString fresh = idForMisfit(folder, document, held);
    // The old id's backups go with the file that was that id's own, never with a copy: only an
    // id outside the rule can leave every file here, as no file can hold it.
    const bool ownFile =
        document.summary.projectId && !document.ruleId() &&
        (document.fileName == documentName(QString::fromStdString(*document.summary.projectId)) ||
         document.fileName == documentName(fresh));
    if (!giveId(folder, document, fresh, std::nullopt, ownFile)) return std::nullopt;
    held.insert(fresh);
    return fresh;
  } catch (const StorageError&) {
    return std::nullopt;  // this file stays as it is; the next pass tries again
  }
}

// The ids of the documents already in form.
QSet<QString> heldIds(const FolderScan& scan) {
  QSet<QString> held;
  for (const ScannedDocument& document : scan.documents) {
    if (document.named()) held.insert(*document.ruleId());
  }
  return held;
}

// Brings every document of the scan into form: the file already so named keeps its id, else the
// newest document holding it; every other document (no id, an id outside the rule, or one
// another file holds) gets an id of its own (idForMisfit). Nothing is deleted; a link is left
// alone. Whether any file changed.
bool normalizeScan(const QString& folder, const FolderScan& scan) {
  QSet<QString> held = heldIds(scan);
  std::vector<const ScannedDocument*> misfits;
  for (const ScannedDocument& document : scan.documents) {
    if (!document.named()) misfits.push_back(&document);
  }
  std::stable_sort(
      misfits.begin(), misfits.end(),
      [](const ScannedDocument* a, const ScannedDocument* b) { return a->savedAt > b->savedAt; });
  bool changed = false;
  for (const ScannedDocument* document : misfits) {
    changed = bringFileIntoForm(folder, *document, held).has_value() || changed;
  }
  return changed;
}

// Whether the pass has a document to move: one out of form that is no link.
bool hasMisfits(const FolderScan& scan) {
  return std::any_of(scan.documents.begin(), scan.documents.end(),
                     [](const ScannedDocument& d) { return !d.named() && !d.link; });
}

ProjectListing listingOf(const FolderScan& scan) {
  ProjectListing listing;
  listing.notes.tooLarge = scan.tooLarge;
  listing.notes.tooLarge.sort();
  for (const ScannedDocument& document : scan.documents) {
    if (!document.named()) {
      // Only a link stays out of form, or a file the pass could not bring into form (the next
      // pass tries it again): each is named.
      if (document.link) {
        listing.notes.links.append(document.fileName);
      } else {
        logOnce(QStringLiteral("A document could not be given an id of its own, so it is not "
                               "listed: ") +
                document.fileName);
        listing.notes.unreadable.append(document.fileName);
      }
      continue;
    }
    ProjectMeta row;
    row.name = QString::fromStdString(document.summary.name);
    row.savedAt = document.savedAt;
    row.components = document.summary.components;
    row.wires = document.summary.wires;
    row.projectId = document.ruleId();
    listing.rows.append(std::move(row));
  }
  listing.notes.links.sort();
  listing.notes.unreadable.append(scan.unreadable);
  listing.notes.unreadable.sort();
  std::stable_sort(listing.rows.begin(), listing.rows.end(),
                   [](const ProjectMeta& a, const ProjectMeta& b) {
                     return compareProjectsByActivity(a, b) < 0;
                   });
  return listing;
}

}  // namespace

namespace folder_pass {

ScannedListing listFolder(const QString& folder, const FolderScan* before) {
  const std::lock_guard<std::mutex> pass(document_steps::passMutex());
  auto scan = std::make_shared<FolderScan>(scanFolder(folder, before));
  // Files that appeared since the last listing get their own id before any row can act on them.
  // Read again after any try: a step stopped halfway may have moved a file all the same.
  if (hasMisfits(*scan)) {
    normalizeScan(folder, *scan);
    scan = std::make_shared<FolderScan>(scanFolder(folder, scan.get()));
  }
  // A move stopped halfway, or whose backups could not all go with it, tries again at each
  // listing: until they moved, the id they left could bring them to another project.
  if (!scan->moveRecords.isEmpty())
    project_moves::finishRecordedMovesLocked(folder, scan->moveRecords);
  ProjectListing listing = listingOf(*scan);
  return {std::move(listing), std::move(scan)};
}

QCoro::Task<ScannedListing> listFolderOffThread(QString folder,
                                                std::shared_ptr<const FolderScan> before) {
  // The work holds nothing of the store, which may go before it ends.
  auto pass =
      runOffThread<ScannedListing>([folder, before] { return listFolder(folder, before.get()); });
  co_return co_await std::move(pass);
}

QCoro::Task<QStringList> documentNamesOffThread(QString folder) {
  auto reading = runOffThread<QStringList>([folder] {
    QStringList names;
    for (const ScannedDocument& document : scanFolder(folder).documents) {
      if (actedOn(document)) names.append(QString::fromStdString(document.summary.name));
    }
    return names;
  });
  co_return co_await std::move(reading);
}

std::optional<QString> resolveName(const QString& folder, const QString& name) {
  const std::lock_guard<std::mutex> pass(document_steps::passMutex());
  const std::string wanted = name.toStdString();
  const FolderScan scan = scanFolder(folder);
  const ScannedDocument* match = nullptr;
  for (const ScannedDocument& document : scan.documents) {
    if (document.summary.name != wanted || !actedOn(document)) continue;
    if (match) throw ArgumentError(severalNamedMessage(name).toStdString());
    match = &document;
  }
  if (!match) return std::nullopt;
  if (match->named()) return match->ruleId();
  // Not in its own file yet (a copy, a file written by hand): the operation must act on this
  // file, never on the file of the id written inside it, so it first gets a file of its own.
  QSet<QString> held = heldIds(scan);
  const auto id = bringFileIntoForm(folder, *match, held);
  if (!id) {
    // Named as the user knows it; the file's name is in the log.
    logLine(kPassLogTag,
            QStringLiteral("A document could not be given its own name: ") + match->fileName);
    throw StorageError(QStringLiteral("The project \"%1\" could not be given a file of its own, "
                                      "so nothing was done")
                           .arg(name)
                           .toStdString());
  }
  return id;
}

QCoro::Task<bool> bringIntoForm(QString folder) {
  // Off the UI thread, as a listing's pass: the shell starts it while the first page paints.
  auto pass = runOffThread<bool>([folder] {
    if (!QFileInfo(folder).isDir()) return false;
    const std::lock_guard<std::mutex> held(document_steps::passMutex());
    const FolderScan scan = scanFolder(folder);
    const bool changed = hasMisfits(scan) && normalizeScan(folder, scan);
    if (!scan.moveRecords.isEmpty())
      project_moves::finishRecordedMovesLocked(folder, scan.moveRecords);
    return changed;
  });
  co_return co_await std::move(pass);
}

}  // namespace folder_pass
}  // namespace korvane
