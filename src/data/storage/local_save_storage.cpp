#include "data/storage/local_save_storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <algorithm>
#include <utility>
#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/posix_fd.h"
#endif

#include "core/log.h"
#include "core/off_thread.h"
#include "core/own_folder.h"
#include "core/owner_only_modes.h"
#include "core/regular_file.h"
#include "core/safe_path.h"
#include "core/utc_time.h"
#include "core/uuid.h"
#include "data/storage/internal/document_steps.h"
#include "data/storage/internal/file_write.h"
#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/project_moves.h"
#include "data/storage/internal/sync_record_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/clock.h"
#include "engine/errors.h"
#include "engine/models/json_nesting.h"

namespace korvane {
namespace {

using Json = nlohmann::ordered_json;

using project_files::anyBackupTime;
using project_files::backupName;
using project_files::backupTimeOf;
using project_files::documentName;
using project_files::isBackupOf;
using project_files::isDocumentName;
using project_files::kDocumentSuffix;
using project_files::kTrashFolder;
using project_files::parseJsonObject;
using project_files::pathIn;
using project_files::regularFileNames;
using project_files::trashTimeOf;

const QString kGuestPartition = QStringLiteral("_guest");
const QString kLogTag = QStringLiteral("local_store");

const char* const kInvalidJson = "save() received invalid JSON";
const char* const kMissingProjectId =
    "save() requires projectId in JSON body — assign UUID upstream before saving";

QString notFound(const QString& name) { return QStringLiteral("Project not found: ") + name; }

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

// A store failure as the user reads it names no path, which holds the home folder and the
// account's user id: the log has the path.
[[noreturn]] void fail(const QString& text) { throw StorageError(text.toStdString()); }

// Why a folder could not be made, said without its path.
QString whyNoFolder(const QString& path) {
  QFileInfo above(QFileInfo(path).absoluteFilePath());
  while (!above.exists() && !above.isRoot()) above = QFileInfo(above.absolutePath());
  if (!above.isDir()) return QStringLiteral("a file stands where a folder should be");
  if (!above.isWritable()) return QStringLiteral("there is no permission to write there");
  return QStringLiteral("the system refused it");
}

// The folder (described as what) could not be made: logged with its path, raised without.
[[noreturn]] void failToCreate(const char* what, const QString& path) {
  const QString text =
      QStringLiteral("%1 could not be created: %2").arg(QLatin1StringView(what), whyNoFolder(path));
  logLine(QStringLiteral("local_store"), text + QStringLiteral(" (") + path + u')');
  fail(text);
}

// A failure on a project's file as the user reads it: the project by its name, never by a path,
// which holds the home folder and the account's user id.
[[noreturn]] void failOnProject(const QString& name, const char* done, const QString& reason) {
  throw StorageError(QStringLiteral("The project \"%1\" could not be %2: %3")
                         .arg(name, QLatin1StringView(done), reason)
                         .toStdString());
}

bool folderExists(const QString& path) { return QFileInfo(path).isDir(); }

// A document only when it is a regular file within the size cap: a FIFO, a device or a huge file
// dropped among the projects must neither hang a listing nor exhaust the memory.
std::optional<QByteArray> readBytes(const QString& path) {
  RegularFileRead read = readRegularFile(path, {"a project", LocalSaveStorage::kMaxDocumentBytes});
  if (!read.ok()) return std::nullopt;
  return std::move(read.bytes);
}

// The file decoded as a JSON object; none when it cannot be read or is not one.
std::optional<Json> readObject(const QString& path, QByteArray* bytesOut = nullptr) {
  auto bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  auto doc = parseJsonObject(*bytes);
  if (doc && bytesOut) *bytesOut = std::move(*bytes);
  return doc;
}

QByteArray encode(const Json& doc) { return QByteArray::fromStdString(doc.dump()); }

// Deletes every backup of projectId in the folder; a file that cannot be deleted is left.
void deleteBackupFiles(const QString& folder, const QString& projectId) {
  for (const QString& fileName : regularFileNames(folder)) {
    if (isBackupOf(fileName, projectId)) QFile::remove(pathIn(folder, fileName));
  }
}

// The entry's own modification time in epoch ms (a link's own, not its target's); none when the
// system does not say.
std::optional<std::int64_t> ownModifiedMs(const QString& path) {
#ifdef Q_OS_WIN
  const QDateTime modified = QFileInfo(path).lastModified();
  if (!modified.isValid()) return std::nullopt;
  return modified.toMSecsSinceEpoch();
#else
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return static_cast<std::int64_t>(info.st_mtime) * 1000;
#endif
}

// An entry of a clean-up is old when the time in its name and its own modification time are
// both before the cut-off: a name written while the clock was wrong (1970) or a file restored
// with an old time alone never gets a fresh entry purged.
bool olderThan(std::int64_t nameTime, const QString& path, std::int64_t cutoff) {
  if (nameTime >= cutoff) return false;
  const auto modified = ownModifiedMs(path);
  return modified && *modified < cutoff;
}

// A path as the log shows it: relative to the program's folder (the root's parent), which says
// all a reader needs without the user's name that the full path carries.
QString shownPath(const QString& root, const QString& path) {
  const QString shown = QDir(QFileInfo(root).path()).relativeFilePath(path);
  return shown == u'.' ? QFileInfo(path).fileName() : shown;
}

// Deletes the trash entries older than the cut-off; anything else there is left alone. An entry
// that is a link goes as a link, and a trash that is itself a link is not touched: this store
// made neither.
void purgeTrash(const QString& trash, std::int64_t cutoff, const QString& root) {
#ifdef Q_OS_WIN
  if (isLink(trash)) {
    logLine(kLogTag, QStringLiteral("The trash folder is a link; it is not purged: ") +
                         shownPath(root, trash));
    return;
  }
  const QDir folder(trash);
  const QStringList entries =
      folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString& name : entries) {
    const auto time = trashTimeOf(name);
    const QString path = pathIn(trash, name);
    if (!time || !olderThan(*time, path, cutoff) || !(QFileInfo(path).isDir() || isLink(path))) {
      continue;
    }
    if (!removeWithoutFollowingLinks(path)) {
      logLine(kLogTag, QStringLiteral("A trash entry could not be deleted in full: ") + name);
    }
  }
#else
  // Opened once, refusing a link, and walked from that descriptor: a trash swapped for a link
  // after it was looked at is never entered.
  const PosixFd folder(::open(QFile::encodeName(trash).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      logLine(kLogTag, QStringLiteral("The trash folder is a link; it is not purged: ") +
                           shownPath(root, trash));
    }
    return;
  }
  for (const std::string& entry : entryNamesOf(folder.get())) {
    const QString name = QFile::decodeName(entry.c_str());
    const auto time = trashTimeOf(name);
    struct stat info {};
    if (!time || *time >= cutoff ||
        ::fstatat(folder.get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    const bool old = static_cast<std::int64_t>(info.st_mtime) * 1000 < cutoff;
    if (!old || !(S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode))) continue;
    if (!removeEntryWithoutFollowingLinks(folder.get(), entry)) {
      logLine(kLogTag, QStringLiteral("A trash entry could not be deleted in full: ") + name);
    }
  }
#endif
}

// A folder of the store that is a link leads outside the program's own folders: nothing is
// moved into it or deleted through it.
void refuseLinkedFolder(const QString& path, const QString& root, const char* what) {
  if (!isLink(path)) return;
  const QString text =
      QStringLiteral("%1 is a link, so nothing is moved through it").arg(QLatin1StringView(what));
  logLine(kLogTag, text + QStringLiteral(": ") + shownPath(root, path));
  fail(text);  // its text may reach the sync's reports
}

}  // namespace

LocalSaveStorage::LocalSaveStorage(std::optional<QString> userId, LocalStoreOptions options)
    : userId_(std::move(userId)),
      root_(std::move(options.root)),
      clock_(options.clock ? options.clock : &systemClock()) {
  if (userId_ && !isRecordId(*userId_)) {
    throw ArgumentError("LocalSaveStorage: the user id is not a safe folder name");
  }
  // Looked up once: each look-up reads the platform's folder settings again.
  if (root_.isEmpty()) {
    try {
      root_ = rootDirectory();
    } catch (const StorageError&) {
      // Each operation meets the failure by looking again.
    }
  }
  startBackupCleanup();
}

LocalSaveStorage::~LocalSaveStorage() = default;

QString LocalSaveStorage::rootDirectory() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) throw StorageError("The documents folder is unknown");
  return documents + QStringLiteral("/korvan/projects");
}

QString LocalSaveStorage::dir() const {
  const QString folder = partitionPath();
  if (const auto linked = linkedOwnFolder()) {
    const QString text =
        QStringLiteral("The projects folder is a link, so the program does not use it");
    logLine(kLogTag, text + QStringLiteral(": ") + shownPath(rootPath(), *linked));
    fail(text);
  }
  if (!makeOwnerOnlyPath(folder)) failToCreate("The projects folder", folder);
  return folder;
}

std::optional<QString> LocalSaveStorage::linkedOwnFolder() const {
  const QString root = rootPath();
  for (const QString& folder : {QFileInfo(root).path(), root, partitionPath()}) {
    if (isLink(folder)) return folder;
  }
  return std::nullopt;
}

// ---- documents ----------------------------------------------------------------------------

namespace {

// The name a document holds; none when "name" is not text.
std::optional<QString> nameOf(const Json& doc) {
  const auto it = doc.find("name");
  if (it == doc.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get_ref<const std::string&>());
}

// A write names the project it is for: a text carrying another id would replace another
// project's file. A text without a text "projectId" is left to writeDocument's refusals.
void refuseAnotherProjectsText(const ProjectRef& project, const Json& doc) {
  const auto id = doc.find("projectId");
  if (id == doc.end() || !id->is_string()) return;
  if (project.projectId && project.projectId->toStdString() == id->get_ref<const std::string&>()) {
    return;
  }
  const QString shown =
      project.name.isEmpty() ? project.projectId.value_or(QString()) : project.name;
  throw ArgumentError(
      QStringLiteral("The text to save is not the project \"%1\"; nothing was saved")
          .arg(shown)
          .toStdString());
}

}  // namespace

std::optional<LocalSaveStorage::FoundProject> LocalSaveStorage::openById(
    const QString& projectId) const {
  if (!isRecordId(projectId)) return std::nullopt;
  return openIn(dir(), projectId);
}

std::optional<LocalSaveStorage::FoundProject> LocalSaveStorage::openIn(const QString& folder,
                                                                       const QString& projectId) {
  const QString path = pathIn(folder, documentName(projectId));
  QByteArray bytes;
  auto doc = readObject(path, &bytes);
  if (!doc) return std::nullopt;
  // A file put there by hand may claim another id: it is not this project until the next
  // listing gives it a name of its own.
  const auto id = doc->find("projectId");
  if (id == doc->end() || !id->is_string() ||
      id->get_ref<const std::string&>() != projectId.toStdString()) {
    return std::nullopt;
  }
  return FoundProject{projectId, std::move(*doc), std::move(bytes)};
}

std::optional<LocalSaveStorage::FoundProject> LocalSaveStorage::open(const ProjectRef& project) {
  if (project.projectId) return openById(*project.projectId);
  const auto id = folder_pass::resolveName(dir(), project.name);
  return id ? openById(*id) : std::nullopt;
}

LocalSaveStorage::FoundProject LocalSaveStorage::openOrThrow(const ProjectRef& project) {
  auto found = open(project);
  if (!found) throwNotFound(project);
  return std::move(*found);
}

QCoro::Task<std::optional<QString>> LocalSaveStorage::moveToOwnId(QString projectId,
                                                                  std::optional<QString> newName,
                                                                  QString digest) {
  const QString folder = dir();
  // The work holds nothing of the store, which may go before it ends.
  auto moving = runOffThread<std::optional<QString>>([folder, projectId, newName, digest] {
    return project_moves::moveToOwnId(folder, projectId, newName, digest);
  });
  auto moved = co_await std::move(moving);
  if (moved && newName) namesGiven_.append(*newName);
  co_return moved;
}

QCoro::Task<bool> LocalSaveStorage::moveToId(QString fromId, QString toId, QString digest) {
  const QString folder = dir();
  auto moving = runOffThread<bool>([folder, fromId, toId, digest] {
    return project_moves::moveToId(folder, fromId, toId, digest);
  });
  co_return co_await std::move(moving);
}

QCoro::Task<QStringList> LocalSaveStorage::finishStoppedMoves(QStringList ids) {
  const QString folder = dir();
  auto finishing = runOffThread<QStringList>(
      [folder, ids] { return project_moves::finishStoppedMoves(folder, ids); });
  co_return co_await std::move(finishing);
}

bool LocalSaveStorage::hasDocumentEntry(const QString& projectId) const {
  return isRecordId(projectId) && document_steps::hasDocumentEntry(dir(), projectId);
}

void LocalSaveStorage::throwNotFound(const ProjectRef& project) const {
  // Named as the user knows it: a row's display name, not the id behind it, nor a path.
  const QString shown =
      project.name.isEmpty() ? project.projectId.value_or(QString()) : project.name;
  if (project.projectId && hasDocumentEntry(*project.projectId)) {
    throw StorageError(
        QStringLiteral("The file of \"%1\" is there but cannot be read, so nothing was done")
            .arg(shown)
            .toStdString());
  }
  throw ArgumentError(notFound(shown).toStdString());
}

QCoro::Task<ProjectListing> LocalSaveStorage::listEvery(BetweenReads between) {
  const QString folder = dir();
  auto reading = folder_pass::listFolderOffThread(folder);
  folder_pass::ScannedListing read = co_await std::move(reading);
  if (!between) co_return std::move(read.listing);
  auto running = between(read.listing.rows);
  co_await std::move(running);
  auto rereading = folder_pass::listFolderOffThread(folder, std::move(read.scan));
  folder_pass::ScannedListing after = co_await std::move(rereading);
  co_return std::move(after.listing);
}

QCoro::Task<ProjectListing> LocalSaveStorage::listWithNotes(DeviceRows /*deviceRows*/) {
  auto reading = listEvery();
  ProjectListing listing = co_await std::move(reading);
  if (listing.rows.size() > kListLimit) listing.rows.resize(kListLimit);
  co_return listing;
}

QCoro::Task<QList<ProjectMeta>> LocalSaveStorage::list() {
  auto reading = listWithNotes();
  ProjectListing found = co_await std::move(reading);
  co_return std::move(found.rows);
}

QCoro::Task<QList<ProjectMeta>> LocalSaveStorage::listAll() {
  auto reading = listEvery();
  ProjectListing found = co_await std::move(reading);
  co_return std::move(found.rows);
}

QCoro::Task<std::optional<QString>> LocalSaveStorage::load(ProjectRef project) {
  auto found = open(project);
  if (!found) co_return std::nullopt;
  co_return QString::fromUtf8(found->bytes);
}

QCoro::Task<std::optional<QString>> LocalSaveStorage::loadOffThread(ProjectRef project) {
  const QString folder = dir();
  // The work holds nothing of the store, which may go before it ends.
  auto reading = runOffThread<std::optional<QString>>(
      [folder, project] { return readOnPool(folder, project); });
  co_return co_await std::move(reading);
}

std::optional<QString> LocalSaveStorage::readOnPool(const QString& folder,
                                                    const ProjectRef& project) {
  const auto id =
      project.projectId ? project.projectId : folder_pass::resolveName(folder, project.name);
  const auto found = id && isRecordId(*id) ? openIn(folder, *id) : std::nullopt;
  if (const auto hook = pooledReadHookForTests.load()) [[unlikely]] {
    hook(project.projectId.value_or(QString()));
  }
  return found ? std::optional<QString>(QString::fromUtf8(found->bytes)) : std::nullopt;
}

// The whole write happens here without a suspension, so two writers never interleave and a
// reader sees the old or the new document, never a partial one.
QString LocalSaveStorage::writeDocument(const QByteArray& bytes, const Json& doc) {
  const auto id = doc.find("projectId");
  if (id == doc.end() || id->is_null()) throw StateError(kMissingProjectId);
  if (!id->is_string()) throw FormatError("save() requires projectId to be text");
  const QString projectId = QString::fromStdString(id->get_ref<const std::string&>());
  // An id that would reach outside the partition folder names no document.
  if (!isRecordId(projectId)) throw StateError(kMissingProjectId);
  // A listing skips a larger file: written, the project would vanish from every list.
  if (bytes.size() > kMaxDocumentBytes) {
    throw StorageError(QStringLiteral("The project is too large to save (%1 MB; at most %2 MB)")
                           .arg((bytes.size() + (1 << 20) - 1) >> 20)
                           .arg(kMaxDocumentBytes >> 20)
                           .toStdString());
  }

  const QString target = pathIn(dir(), documentName(projectId));
  try {
    const QString temp = writeTempFile(target, bytes);
    try {
      replaceFile(temp, target);
    } catch (...) {
      QFile::remove(temp);  // a failed save, rename or duplicate leaves nothing behind
      throw;
    }
  } catch (const FileWriteError& error) {
    logLine(kLogTag, QStringLiteral("Cannot write ") + documentName(projectId) +
                         QStringLiteral(": ") + error.reason());
    failOnProject(nameOf(doc).value_or(projectId), "written", error.reason());
  }
  return projectId;
}

void LocalSaveStorage::replaceFile(const QString& from, const QString& to) {
  renameReplacing(from, to);
}

QCoro::Task<void> LocalSaveStorage::save(ProjectRef project, QString text) {
  auto writing = write(std::move(text), std::move(project));
  co_await std::move(writing);
}

QCoro::Task<QString> LocalSaveStorage::write(QString text, std::optional<ProjectRef> as,
                                             std::shared_ptr<const Json> decoded) {
  const QByteArray bytes = text.toUtf8();
  if (!decoded) {
    decoded = std::make_shared<const Json>(parseOutsideJson<Json>(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  }
  if (!decoded->is_object()) throw ArgumentError(kInvalidJson);
  if (as) refuseAnotherProjectsText(*as, *decoded);
  co_return writeDocument(bytes, *decoded);
}

QCoro::Task<void> LocalSaveStorage::remove(ProjectRef project) {
  auto removing = removeProject(std::move(project));
  co_await std::move(removing);
}

QCoro::Task<QString> LocalSaveStorage::removeProject(ProjectRef project) {
  const FoundProject found = openOrThrow(project);
  const QString folder = dir();
  const QString name = nameOf(found.doc).value_or(found.projectId);
  const QString path = pathIn(folder, documentName(found.projectId));
  beforeFileOperation();
  QFile file(path);
  if (!file.remove()) failOnProject(name, "deleted", file.errorString());
  // Where case is ignored, the record's name also opens another spelling's record, which may be
  // another project's: only the entry bearing exactly this id's name goes.
  try {
    sync_record_files::remove(folder, found.projectId);
  } catch (const StorageError& error) {
    failOnProject(name, "deleted in full", QString::fromUtf8(error.what()));
  }
  if (sync_record_files::exists(folder, found.projectId)) {
    // No record, a folder say, stands under the name, where the id's next record would go.
    failOnProject(name, "deleted in full", QStringLiteral("its sync record stays"));
  }
  deleteBackupFiles(folder, found.projectId);
  co_return found.projectId;
}

QCoro::Task<void> LocalSaveStorage::rename(ProjectRef project, QString newName) {
  auto renaming = renameProject(std::move(project), std::move(newName));
  co_await std::move(renaming);
}

QCoro::Task<LocalSaveStorage::WrittenProject> LocalSaveStorage::renameProject(ProjectRef project,
                                                                              QString newName) {
  FoundProject found = openOrThrow(project);
  found.doc["name"] = newName.toStdString();
  const QByteArray bytes = encode(found.doc);
  writeDocument(bytes, found.doc);
  namesGiven_.append(newName);
  co_return WrittenProject{found.projectId, newName, QString::fromUtf8(bytes)};
}

QCoro::Task<QString> LocalSaveStorage::duplicate(ProjectRef project) {
  auto copying = duplicateProject(std::move(project));
  const WrittenProject copy = co_await std::move(copying);
  co_return copy.name;
}

LocalSaveStorage::NamingTurn::~NamingTurn() {
  if (!mine_) return;  // moved from
  // The next turn starts on the next pass of the event loop, not inside whatever ends this one.
  auto mine = std::move(mine_);
  if (auto* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        app, [mine] { mine->complete(); }, Qt::QueuedConnection);
  } else {
    mine->complete();
  }
}

QCoro::Task<LocalSaveStorage::NamingTurn> LocalSaveStorage::takeNamingTurn() {
  auto previous = std::exchange(namingTail_, std::make_shared<Completion<void>>());
  NamingTurn turn(namingTail_);
  if (previous) {
    auto waiting = previous->wait();
    co_await std::move(waiting);
  }
  co_return turn;
}

QCoro::Task<LocalSaveStorage::WrittenProject> LocalSaveStorage::duplicateProject(
    ProjectRef project, std::function<void()> stillWanted) {
  auto turning = takeNamingTurn();
  const NamingTurn turn = co_await std::move(turning);
  // The names taken, read off the UI thread; the project itself is read after that wait.
  auto reading = folder_pass::documentNamesOffThread(dir());
  const QStringList names = co_await std::move(reading);
  if (stillWanted) stillWanted();
  FoundProject copy = openOrThrow(project);
  const QString newName = computeDuplicateName(nameOf(copy.doc).value_or(project.name), names);
  const QString copyId = newUuidV4();
  copy.doc["name"] = newName.toStdString();
  copy.doc["projectId"] = copyId.toStdString();
  copy.doc["savedAt"] = UtcTime::now(*clock_).toIsoString().toStdString();
  const QByteArray bytes = encode(copy.doc);
  writeDocument(bytes, copy.doc);
  namesGiven_.append(newName);
  co_return WrittenProject{copyId, newName, QString::fromUtf8(bytes)};
}

// ---- side files of the cloud-mirrored store -----------------------------------------------

std::optional<QByteArray> LocalSaveStorage::readSidecar(const QString& projectId) const {
  return sync_record_files::read(dir(), projectId);
}

std::optional<QByteArray> LocalSaveStorage::readCaseTwinRecord(const QString& projectId) const {
  return sync_record_files::readCaseTwin(dir(), projectId);
}

QCoro::Task<QHash<QString, QByteArray>> LocalSaveStorage::readSidecarsOffThread() {
  const QString folder = dir();
  auto reading = runOffThread<QHash<QString, QByteArray>>(
      [folder] { return sync_record_files::readAll(folder); });
  co_return co_await std::move(reading);
}

void LocalSaveStorage::writeSidecar(const QString& projectId, const QByteArray& bytes) {
  sync_record_files::write(dir(), projectId, bytes);
}

void LocalSaveStorage::deleteSidecar(const QString& projectId) {
  // Only the regular file under the exact name goes: a link planted there, or where case is
  // ignored another spelling's record, stays.
  if (isRecordId(projectId)) sync_record_files::remove(dir(), projectId);
}

void LocalSaveStorage::deleteOwnRecord(const QString& projectId) {
  sync_record_files::remove(dir(), projectId);
}

void LocalSaveStorage::deleteRetiredSidecar(const QString& oldId,
                                            const QHash<QString, QByteArray>& records) {
  const auto derived = derivedProjectId(oldId);
  if (!derived || !isSafePathComponent(oldId)) return;
  const QString folder = dir();
  // Where case is ignored, "<UPPER>.sync" and the new "<upper>.sync" are one file: the listing
  // then shows only one spelling of it, and it stays. A record written since the listing is not
  // in it, and keeps the old one too, until the next.
  if (!records.contains(oldId) ||
      (QFileInfo::exists(pathIn(folder, project_files::sidecarName(*derived))) &&
       !records.contains(*derived))) {
    return;
  }
  sync_record_files::remove(folder, oldId);
}

namespace {

// A backup name of the project in the folder that no backup bears yet, stamped time or the first
// free millisecond after it: a second backup made in the same millisecond never replaces the
// first, and the later one still reads as the newer. Anything else under the name is no backup
// to keep, and the write meets it.
QString freeBackupPath(const QString& folder, const QString& projectId, std::int64_t time) {
  QString path = pathIn(folder, backupName(projectId, time));
  while (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
    path = pathIn(folder, backupName(projectId, ++time));
  }
  return path;
}

// A name for a new entry of the project's in the trash that no entry bears yet, so that what an
// earlier entry keeps is never replaced (two in one millisecond take the next one's time).
QString freeTrashEntryName(const QString& trash, const QString& projectId, std::int64_t time) {
  QString name = project_files::trashEntryName(time, projectId);
  while (QFileInfo::exists(pathIn(trash, name)) || QFileInfo(pathIn(trash, name)).isSymLink()) {
    name = project_files::trashEntryName(++time, projectId);
  }
  return name;
}

}  // namespace

void LocalSaveStorage::writeBackup(const QString& projectId, const QString& text) {
  if (!isRecordId(projectId)) throw StorageError("no backup file can be named for the project");
  const QByteArray bytes = text.toUtf8();
  try {
    writeReplacing(freeBackupPath(dir(), projectId, clock_->nowMs()), bytes);
  } catch (const FileWriteError& error) {
    const auto doc = parseJsonObject(bytes);
    failOnProject((doc ? nameOf(*doc) : std::nullopt).value_or(projectId), "backed up",
                  error.reason());
  }
}

// ---- conflict backups ---------------------------------------------------------------------

QString LocalSaveStorage::rootPath() const { return root_.isEmpty() ? rootDirectory() : root_; }

QString LocalSaveStorage::partitionPath() const {
  return pathIn(rootPath(), userId_.value_or(kGuestPartition));
}

namespace {

// The newest offered backup of the project in the folder (findNewestBackup's rule), for work on
// the pool.
std::optional<BackupFound> newestBackupIn(const QString& folder, const QString& projectId,
                                          std::int64_t cutoff) {
  std::optional<std::int64_t> newest;
  QString newestName;
  for (const QString& fileName : regularFileNames(folder)) {
    const auto time = backupTimeOf(fileName, projectId);
    // A backup planted as a link holds whatever it points at, never an earlier version.
    if (time && (!newest || *time > *newest) && !isLink(pathIn(folder, fileName))) {
      newest = time;
      newestName = fileName;
    }
  }
  if (!newest || *newest < cutoff) return std::nullopt;
  const QString path = pathIn(folder, newestName);
  QByteArray bytes;
  if (!readObject(path, &bytes)) return std::nullopt;
  return BackupFound{QString::fromUtf8(bytes), path};
}

bool hasBackupIn(const QString& folder, const QString& projectId) {
  const auto names = regularFileNames(folder);
  return std::any_of(names.begin(), names.end(), [&](const QString& fileName) {
    return isBackupOf(fileName, projectId) && !isLink(pathIn(folder, fileName));
  });
}

}  // namespace

QCoro::Task<std::optional<BackupFound>> LocalSaveStorage::findNewestBackup(QString projectId) {
  const QString folder = partitionPath();
  if (!isRecordId(projectId) || !folderExists(folder) || linkedOwnFolder()) co_return std::nullopt;
  const std::int64_t cutoff = clock_->nowMs() - kBackupOfferMs;
  auto finding = runOffThread<std::optional<BackupFound>>(
      [folder, projectId, cutoff] { return newestBackupIn(folder, projectId, cutoff); });
  co_return co_await std::move(finding);
}

QCoro::Task<bool> LocalSaveStorage::hasBackupFor(QString projectId) {
  const QString folder = partitionPath();
  if (!isRecordId(projectId) || !folderExists(folder) || linkedOwnFolder()) co_return false;
  auto asking = runOffThread<bool>([folder, projectId] { return hasBackupIn(folder, projectId); });
  co_return co_await std::move(asking);
}

QCoro::Task<void> LocalSaveStorage::deleteBackupsFor(QString projectId) {
  const QString folder = partitionPath();
  if (!isRecordId(projectId) || !folderExists(folder) || linkedOwnFolder()) co_return;
  auto deleting = runOffThread<bool>([folder, projectId] {
    deleteBackupFiles(folder, projectId);
    return true;
  });
  co_await std::move(deleting);
}

namespace {

// The backup's file name when backupPath is a backup of the project directly in the folder, and
// no link; none otherwise.
std::optional<QString> ownBackupName(const QString& folder, const QString& projectId,
                                     const QString& backupPath) {
  const QFileInfo file(backupPath);
  if (!isRecordId(projectId) || QFileInfo(file.path()) != QFileInfo(folder) ||
      !isBackupOf(file.fileName(), projectId) || isLink(backupPath)) {
    return std::nullopt;
  }
  return file.fileName();
}

constexpr const char* kNotThisProjectsBackup = "The backup to restore is not one of this project's";

}  // namespace

QCoro::Task<LocalSaveStorage::BackupRead> LocalSaveStorage::readBackup(QString projectId,
                                                                       QString backupPath) {
  const QString folder = dir();
  // Only a backup this store wrote for the project: a path from elsewhere names no backup of it.
  const auto fileName = ownBackupName(folder, projectId, backupPath);
  if (!fileName) throw ArgumentError(kNotThisProjectsBackup);
  const QString path = pathIn(folder, *fileName);
  struct Decoded {
    bool read = false;
    std::optional<Json> doc;
    QByteArray bytes;
  };
  // Read and decoded once, off the UI thread, under the nesting limit: a backup nested too deep
  // to copy or write out is no project.
  auto reading = runOffThread<Decoded>([path] {
    Decoded decoded;
    auto bytes = readBytes(path);
    if (!bytes) return decoded;
    decoded.read = true;
    decoded.doc = parseJsonObject(*bytes);
    decoded.bytes = std::move(*bytes);
    return decoded;
  });
  Decoded decoded = co_await std::move(reading);
  if (!decoded.read) {
    // The path goes to the log only: it holds the home folder and the account's user id.
    logLine(kLogTag, QStringLiteral("Cannot read the backup ") + path);
    throw StorageError("The backup of the project could not be read");
  }
  if (!decoded.doc) {
    logLine(kLogTag, QStringLiteral("The backup is no project document: ") + path);
    throw StorageError(
        "The backup of the project could not be read: it is not a project this version can open");
  }
  // A backup that moved with its text (the text went to a fresh id) still holds the id it was
  // written under: its name proved it this project's, so it is restored as this project.
  Json& doc = *decoded.doc;
  if (doc.value("projectId", Json()) != Json(projectId.toStdString())) {
    doc["projectId"] = projectId.toStdString();
    const QString text = QString::fromStdString(doc.dump());
    co_return BackupRead{text, std::make_shared<const Json>(std::move(doc))};
  }
  co_return BackupRead{QString::fromUtf8(decoded.bytes),
                       std::make_shared<const Json>(std::move(doc))};
}

QCoro::Task<void> LocalSaveStorage::deleteBackupsUpTo(QString projectId, QString backupPath) {
  const QString folder = dir();
  const auto fileName = ownBackupName(folder, projectId, backupPath);
  const auto offeredTime = fileName ? backupTimeOf(*fileName, projectId) : std::nullopt;
  if (!offeredTime) throw ArgumentError(kNotThisProjectsBackup);
  auto deleting = runOffThread<bool>([folder, projectId, offered = *offeredTime] {
    for (const QString& name : regularFileNames(folder)) {
      // A backup made since the offer was read is newer, and is offered next.
      const auto time = backupTimeOf(name, projectId);
      if (time && *time <= offered) QFile::remove(pathIn(folder, name));
    }
    return true;
  });
  co_await std::move(deleting);
}

QCoro::Task<QString> LocalSaveStorage::restoreBackup(ProjectRef project, QString backupPath) {
  const QString id = project.projectId.value_or(QString());
  auto reading = readBackup(id, backupPath);
  const BackupRead backup = co_await std::move(reading);
  // The text the backup replaces is kept first: a restore is never the last step of a loss.
  if (const auto current = openById(id); current && current->bytes != backup.text.toUtf8()) {
    keepReplacedInTrash(id, QString::fromUtf8(current->bytes));
  }
  auto writing = write(backup.text, project, backup.doc);
  co_await std::move(writing);
  auto deleting = deleteBackupsUpTo(id, std::move(backupPath));
  co_await std::move(deleting);
  co_return backup.text;
}

QCoro::Task<void> LocalSaveStorage::discardBackup(ProjectRef project, QString backupPath) {
  auto deleting = deleteBackupsUpTo(project.projectId.value_or(QString()), std::move(backupPath));
  co_await std::move(deleting);
}

namespace {

// Moves the files into the trash entry, the kept bytes written there first when keptPath is
// given. On a failure what moved goes back, so the project stays as it was, and the reason is
// given (without a path).
std::optional<QString> moveIntoTrashEntry(const QString& entry, const std::vector<QString>& paths,
                                          const QString& keptPath, const QByteArray& keptBytes,
                                          const QString& root) {
  std::vector<QString> moved;
  std::optional<QString> reason;
  try {
    if (!keptPath.isEmpty()) writeReplacing(keptPath, keptBytes);
    for (const QString& path : paths) {
      renameReplacing(path, pathIn(entry, QFileInfo(path).fileName()));
      moved.push_back(path);
    }
  } catch (const FileWriteError& error) {
    reason = error.reason();
  } catch (const StorageError& error) {
    reason = QString::fromUtf8(error.what());
  }
  if (!reason) return std::nullopt;
  for (const QString& path : moved) {
    try {
      renameReplacing(pathIn(entry, QFileInfo(path).fileName()), path);
    } catch (const StorageError&) {
      logLine(kLogTag, QStringLiteral("A file stays in the trash: ") + shownPath(root, path));
    }
  }
  return reason;
}

}  // namespace

QCoro::Task<void> LocalSaveStorage::moveToTrashById(QString projectId,
                                                    std::optional<QString> keptText) {
  if (!isRecordId(projectId)) co_return;  // no file can carry such an id
  const auto found = openById(projectId);
  const QString folder = partitionPath();
  std::vector<QString> paths;
  if (found) paths.push_back(pathIn(folder, documentName(projectId)));
  if (folderExists(folder)) {
    for (const QString& fileName : regularFileNames(folder)) {
      if (isBackupOf(fileName, projectId)) paths.push_back(pathIn(folder, fileName));
    }
  }
  if (paths.empty() && !keptText) co_return;
  refuseLinkedFolder(folder, rootPath(), "The projects folder");
  const std::int64_t now = clock_->nowMs();
  const QString entryName = freeTrashEntryName(trashDir(), projectId, now);
  const QString entry = newTrashEntry(entryName);
  // The kept text under a name none of the moved backups bears, so neither replaces the other.
  std::int64_t keptTime = now;
  while (std::any_of(paths.begin(), paths.end(), [&](const QString& path) {
    return QFileInfo(path).fileName() == backupName(projectId, keptTime);
  })) {
    ++keptTime;
  }
  // Written only once the entry is there: a trash that cannot be used leaves no file behind.
  const auto failure = moveIntoTrashEntry(
      entry, paths, keptText ? pathIn(entry, backupName(projectId, keptTime)) : QString(),
      keptText ? keptText->toUtf8() : QByteArray(), rootPath());
  if (!failure) co_return;
  QDir(trashDir()).rmdir(entryName);  // only when nothing is left in it
  std::optional<QString> name;
  if (found) {
    name = nameOf(found->doc);
  } else if (const auto kept = keptText ? parseJsonObject(keptText->toUtf8()) : std::nullopt) {
    name = nameOf(*kept);
  }
  failOnProject(name.value_or(projectId), "moved to the trash", *failure);
}

void LocalSaveStorage::keepInTrash(const QString& projectId, const QString& text) {
  if (!isRecordId(projectId)) return;  // no file can carry such an id
  const std::int64_t now = clock_->nowMs();
  const QString entry = newTrashEntry(project_files::keptEntryName(now, projectId));
  writeReplacing(pathIn(entry, backupName(projectId, now)), text.toUtf8());
  // Only once the new copy is there: the project's earlier copy of the same UTC day goes, and of
  // the rest the newest kKeptPerProject stay. A deleted project's entries are never among them.
  const QString trash = trashDir();
  std::vector<std::int64_t> kept;
  project_files::reportListing(trash);
  for (const QString& name : QDir(trash).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const auto time = project_files::keptTimeOf(name, projectId);
    if (time && *time != now && !isLink(pathIn(trash, name))) kept.push_back(*time);
  }
  std::sort(kept.begin(), kept.end(), std::greater<>());
  constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
  int left = kKeptPerProject - 1;
  for (const std::int64_t time : kept) {
    const bool sameDay = time / kDayMs == now / kDayMs;
    if (!sameDay && left-- > 0) continue;
    if (!removeWithoutFollowingLinks(
            pathIn(trash, project_files::keptEntryName(time, projectId)))) {
      logLine(kLogTag, QStringLiteral("A kept text could not be deleted in full: ") +
                           project_files::keptEntryName(time, projectId));
    }
  }
}

void LocalSaveStorage::keepReplacedInTrash(const QString& projectId, const QString& text) {
  if (!isRecordId(projectId)) return;  // no file can carry such an id
  const std::int64_t now = clock_->nowMs();
  const QString entry = newTrashEntry(freeTrashEntryName(trashDir(), projectId, now));
  writeReplacing(pathIn(entry, backupName(projectId, now)), text.toUtf8());  // a new, empty entry
}

QString LocalSaveStorage::newTrashEntry(const QString& entryName) const {
  const QString root = rootPath();
  const QString trash = trashDir();
  refuseLinkedFolder(trash, root, "The trash folder");
  const QString entry = pathIn(trash, entryName);
  if (!makeOwnerOnlyPath(entry)) failToCreate("The trash folder", entry);
  refuseLinkedFolder(entry, root, "The trash folder");
  return entry;
}

QString LocalSaveStorage::trashDir() const { return pathIn(partitionPath(), kTrashFolder); }

void LocalSaveStorage::startBackupCleanup() const {
  QString folder;
  QString root;
  std::int64_t cutoff = 0;
  std::int64_t trashCutoff = 0;
  try {
    folder = dir();
    root = rootPath();
    cutoff = clock_->nowMs() - kBackupPurgeMs;
    trashCutoff = clock_->nowMs() - kTrashKeepMs;
  } catch (...) {
    return;  // the clean-up never reports; the next operation meets the same failure
  }
  auto purge = [folder, root, cutoff, trashCutoff] {
    if (isLink(folder)) {
      logLine(kLogTag, QStringLiteral("The partition folder is a link; it is not cleaned up: ") +
                           shownPath(root, folder));
      return;
    }
    try {
      for (const QString& fileName : regularFileNames(folder)) {
        const auto time = anyBackupTime(fileName);
        const QString path = pathIn(folder, fileName);
        if (time && olderThan(*time, path, cutoff)) QFile::remove(path);
      }
      purgeTrash(pathIn(folder, kTrashFolder), trashCutoff, root);
    } catch (...) {
    }
  };
  // The creator does not wait, and the UI thread never walks the folder: from the next turn of
  // the event loop the purge runs on the thread pool.
  if (auto* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        app, [purge] { QThreadPool::globalInstance()->start(purge); }, Qt::QueuedConnection);
  } else {
    purge();
  }
}

// ---- the folder tree ----------------------------------------------------------------------

namespace {

// The root's loose documents and sidecars into the partition (migrateToPartition's rule); whether
// any moved. FileWriteError when a file cannot be moved.
bool moveIntoPartition(const QString& root, const QString& target, std::int64_t now) {
  bool moved = false;
  for (const QString& fileName : regularFileNames(root)) {
    if (!isDocumentName(fileName) && !project_files::isSidecarName(fileName)) continue;
    if (!moved && !makeOwnerOnlyPath(target)) failToCreate("The projects folder", target);
    const QString from = pathIn(root, fileName);
    const QString to = pathIn(target, fileName);
    if (!QFileInfo::exists(to)) {
      renameReplacing(from, to);
      moved = true;
      continue;
    }
    // The partition has a file of that name already (from another device's pull, or an earlier
    // run): the newer one is kept, and of two documents the other becomes a conflict backup.
    const bool rootIsNewer = ownModifiedMs(from).value_or(0) > ownModifiedMs(to).value_or(0);
    if (fileName.endsWith(kDocumentSuffix)) {
      const QString stem = fileName.chopped(kDocumentSuffix.size());
      const QString backup = pathIn(target, backupName(stem, now));
      renameReplacing(rootIsNewer ? to : from, backup);
      if (rootIsNewer) renameReplacing(from, to);
      moved = true;
    } else if (rootIsNewer) {
      renameReplacing(from, to);  // a sidecar records a time the program can ask again
      moved = true;
    }
    // An older sidecar in the root stays where it is.
  }
  return moved;
}

}  // namespace

QCoro::Task<bool> LocalSaveStorage::migrateToPartition(QString root, QString userId,
                                                       const Clock* clock) {
  if (!isRecordId(userId)) {
    throw ArgumentError("migrateToPartition: the user id is not a safe folder name");
  }
  const QString target = pathIn(root, userId);
  // Files move only between the program's own folders, never through a link. A failure: the
  // move is tried again at the next start.
  for (const QString& folder : {QFileInfo(root).path(), root, target}) {
    if (isLink(folder)) refuseLinkedFolder(folder, root, "The projects folder");
  }
  if (!folderExists(root)) co_return false;
  const std::int64_t now = (clock ? clock : &systemClock())->nowMs();
  bool moved = false;
  // Thrown outside the handler: a throw from a catch block of a coroutine corrupts the heap in
  // g++ 12.
  std::optional<QString> failure;
  try {
    moved = moveIntoPartition(root, target, now);
  } catch (const FileWriteError& error) {
    failure = error.reason();
  }
  if (failure) {
    fail(QStringLiteral("A project could not be moved into the account's projects folder: ") +
         *failure);
  }
  co_return moved;
}

QCoro::Task<bool> LocalSaveStorage::migrateToUuidNaming(QString folder) {
  return folder_pass::bringIntoForm(std::move(folder));
}

QCoro::Task<void> LocalSaveStorage::deletePartitionFor(QString userId,
                                                       std::optional<QString> rootOverride) {
  // "", "..", "a/../.." and the like would reach the root or beyond it.
  if (!isRecordId(userId)) co_return;
  const QString root = rootOverride ? *rootOverride : rootDirectory();
  const QString folder = pathIn(root, userId);
  // A partition folder that is a link loses the link only: what it points at is not ours.
  const bool linked = isLink(folder);
  if (linked) {
    logLine(kLogTag, QStringLiteral("The partition folder is a link; only the link is deleted"));
  }
  if ((linked || folderExists(folder)) && !removeWithoutFollowingLinks(folder)) {
    logLine(kLogTag, QStringLiteral("The partition could not be deleted in full: ") + folder);
    fail(QStringLiteral("The projects folder could not be deleted in full"));
  }
  co_return;
}

int LocalSaveStorage::narrowFolderModes(std::optional<QString> rootOverride) {
  const QFileInfo root(QDir::cleanPath(rootOverride ? *rootOverride : rootDirectory()));
  return narrowFoldersToOwnerOnly(root.path(),
                                  {root.fileName(), QStringLiteral("*"), kTrashFolder});
}

ValueNotifier<SyncStatusMap>& LocalSaveStorage::staticSyncNotifier() {
  static ValueNotifier<SyncStatusMap> notifier;
  return notifier;
}

void LocalSaveStorage::resetStaticSyncNotifierForTests() { staticSyncNotifier().setValue({}); }

}  // namespace korvane
