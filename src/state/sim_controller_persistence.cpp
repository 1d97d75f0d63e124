// Loading and saving the open project through the controller's store, and the offer, restore
// and discard of a newer local backup of it.
#include <QCoro/QCoroTask>
#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/log.h"
#include "core/owner_guard.h"
#include "core/safe_path.h"
#include "core/task_helpers.h"
#include "core/utc_time.h"
#include "core/uuid.h"
#include "data/loaded_ids.h"
#include "data/project_serializer.h"
#include "engine/errors.h"
#include "engine/models/json_nesting.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"

namespace korvane {

namespace {

// A document's "savedAt": ISO-8601 with an offset as written by every store, else a local time
// without one; none when it reads as neither.
std::optional<QDateTime> readSavedAt(const QString& text) {
  if (const auto utc = UtcTime::parse(text)) return utc->toDateTime();
  const QDateTime local = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (local.isValid()) return local;
  return std::nullopt;
}

// Fails (FormatError, UnsupportedOperationError) before a load changes anything.
ProjectData decodeDocument(const QString& text) {
  return ProjectSerializer::decode(text.toStdString());
}

void raiseListRevision() { projectListRevision().setValue(projectListRevision().value() + 1); }

}  // namespace

SaveStorage& SimController::store() const {
  if (!storage_) throw StateError("The simulator has no project store");
  return *storage_;
}

// ---- opening --------------------------------------------------------------------------------

QCoro::Task<std::optional<MigrationReport>> SimController::loadProject(
    ProjectRef project, std::shared_ptr<const ProjectData> decodedBefore) {
  // A row read before the store moved its text to another id: the old id may name another
  // project now, so the page opens the moved one, read afresh.
  if (storage_) {
    while (const auto move = moveOfReference(storage_->movesSince(0), project)) {
      project = ProjectRef{move->newName, move->newId};
      project.movesSeen = move->count;
      decodedBefore = nullptr;
    }
  }
  // Taken before the read: a replacement after it is one the page has not seen.
  const std::uint64_t replacedBefore = storage_ ? storage_->replacedCount() : 0;
  if (decodedBefore) {
    MigrationReport report = applyDocument(*decodedBefore);
    storedAt_ = replacedBefore;
    co_return report;
  }
  OwnerGuard guard(this);
  std::shared_ptr<SaveStorage> keep = storage_;  // the store outlives a page closed meanwhile
  auto loading = store().load(project);
  const std::optional<QString> text = co_await std::move(loading);
  if (!text || !guard) co_return std::nullopt;
  MigrationReport report = applyDocument(decodeDocument(*text));
  storedAt_ = replacedBefore;
  co_return report;
}

QCoro::Task<MigrationReport> SimController::loadFromJson(QString text) {
  co_return applyDocument(decodeDocument(text));
}

MigrationReport SimController::applyDocument(ProjectData project) {
  if (running()) stop();
  undoStack_.clear();
  redoStack_.clear();
  // The file keeps its ids; the next save writes the fresh ones.
  if (const std::size_t renumbered = settleLoadedIds(project)) {
    logLine(
        QStringLiteral("sim.load"),
        QStringLiteral("%1 wire(s) took a fresh id: an earlier wire held theirs").arg(renumbered));
  }
  circuit_.replaceCircuit(std::move(project.comps), std::move(project.wires));
  circuit_.select(std::nullopt);  // the wire selection stays
  ++loadCount_;

  projectName_ = QString::fromStdString(project.name);
  projectNameNotifier_.setValue(projectName_);
  const std::optional<QString> projectId =
      project.projectId ? std::optional(QString::fromStdString(*project.projectId)) : std::nullopt;
  if (projectId && isRecordId(*projectId)) {
    overwriteProjectId_ = *projectId;
    setDirty(false);
  } else {
    // A document older than project ids, or with an id no file can carry (written by hand),
    // becomes a project of its own on its first save.
    overwriteProjectId_ = newUuidV4();
    setDirty(true);
  }
  flashProjectName(projectName_);
  repaint();
  checkForBackup();
  return std::move(project.report);
}

void SimController::followMoves() {
  if (!storage_ || disposed_) return;
  const QList<ProjectMove> moves = storage_->movesSince(movesSeen_);
  movesSeen_ = storage_->moveCount();
  bool moved = false;
  bool renamed = false;
  for (const ProjectMove& move : moves) {
    if (move.oldId != overwriteProjectId_) continue;
    // A move to the same id is a name the store gave the project: only the name changes.
    moved = moved || move.newId != move.oldId;
    renamed = true;
    overwriteProjectId_ = move.newId;
    projectName_ = move.newName;
  }
  if (!renamed) return;
  projectNameNotifier_.setValue(projectName_);
  if (!moved) {
    logLine(QStringLiteral("sim.load"),
            QStringLiteral("The store renamed the open project to '%1'").arg(*projectName_));
    return;
  }
  logLine(QStringLiteral("sim.load"),
          QStringLiteral("The open project moved to the id %1").arg(overwriteProjectId_));
  // The old id's backups are another project's now.
  checkForBackup();
}

void SimController::followReplaced() {
  if (!storage_ || disposed_) return;
  const QList<ProjectReplaced> replaced = storage_->replacedSince(replacedHeard_);
  replacedHeard_ = storage_->replacedCount();
  const bool ours = std::any_of(replaced.begin(), replaced.end(), [this](const auto& one) {
    return one.projectId == overwriteProjectId_;
  });
  if (!ours) return;
  logLine(QStringLiteral("sim.load"),
          QStringLiteral("Another device's text replaced the open project's here"));
  // What the page shows is this device's text, which the store keeps aside: saving it keeps the
  // other device's text in turn, and leaving asks first.
  setDirty(true);
  checkForBackup();
}

// ---- saving ---------------------------------------------------------------------------------

QCoro::Task<void> SimController::saveProject(QString name) {
  // The page's own project, as it follows it: a move of it is taken before any save.
  ProjectRef own{name, overwriteProjectId_};
  own.movesSeen = movesSeen_;
  own.replacedSeen = storedAt_;
  auto saving = saveAs(std::move(name), std::move(own), false);
  co_await std::move(saving);
}

QCoro::Task<void> SimController::saveProjectSilent() {
  if (!projectName_) co_return;
  auto saving = saveProject(*projectName_);
  co_await std::move(saving);
}

QCoro::Task<void> SimController::saveProjectAsNew(QString name,
                                                  std::optional<ProjectRef> overwrite) {
  ProjectRef target = overwrite ? *overwrite : ProjectRef{name, newUuidV4()};
  auto saving = saveAs(std::move(name), std::move(target), true);
  co_await std::move(saving);
}

QCoro::Task<void> SimController::saveAs(QString name, ProjectRef target, bool adoptId) {
  OwnerGuard guard(this);
  std::shared_ptr<SaveStorage> keep = storage_;
  // A row without an id (a document older than ids) is overwritten under a new one.
  if (!target.projectId) target.projectId = newUuidV4();
  const QString projectId = *target.projectId;
  const std::uint64_t replacedBefore = storage_ ? storage_->replacedCount() : 0;
  const std::string text = ProjectSerializer::encode(circuit_.components(), circuit_.wires(),
                                                     name.toStdString(), projectId.toStdString(),
                                                     std::chrono::microseconds(clock_->nowUs()));
  auto saving = store().save(std::move(target), QString::fromStdString(text));
  co_await std::move(saving);
  if (!guard) {
    raiseListRevision();  // the store changed, even though the page closed meanwhile
    co_return;
  }

  if (adoptId) overwriteProjectId_ = projectId;
  projectName_ = name;
  projectNameNotifier_.setValue(projectName_);
  storedAt_ = replacedBefore;
  // Another device's text that landed after the write is what is stored now.
  const QList<ProjectReplaced> since = keep->replacedSince(replacedBefore);
  setDirty(std::any_of(since.begin(), since.end(),
                       [&](const ProjectReplaced& one) { return one.projectId == projectId; }));
  raiseListRevision();
  flashProjectName(projectName_);
}

// ---- listing and deleting -------------------------------------------------------------------

QCoro::Task<QList<ProjectMeta>> SimController::listProjects() {
  std::shared_ptr<SaveStorage> keep = storage_;
  auto listing = store().list();
  co_return co_await std::move(listing);
}

QCoro::Task<QList<ProjectMeta>> SimController::listAllProjects() {
  std::shared_ptr<SaveStorage> keep = storage_;
  auto listing = store().listAll();
  co_return co_await std::move(listing);
}

QCoro::Task<void> SimController::deleteProject(ProjectRef project) {
  OwnerGuard guard(this);
  std::shared_ptr<SaveStorage> keep = storage_;
  auto removing = store().remove(project);
  co_await std::move(removing);
  raiseListRevision();
  if (!guard || disposed_ || project.projectId != overwriteProjectId_) co_return;
  // The open project is gone: its circuit, saved nowhere now, stays as an unnamed, unsaved one
  // whose next save makes a new project.
  projectName_ = std::nullopt;
  projectNameNotifier_.setValue(projectName_);
  overwriteProjectId_ = newUuidV4();
  setDirty(true);
}

// ---- backups --------------------------------------------------------------------------------

void SimController::checkForBackup() {
  if (!storage_) {
    backupOfferNotifier_.setValue(std::nullopt);
    return;
  }
  // Not awaited: the load is done before the search is.
  fireAndForget(offerBackup(overwriteProjectId_, storage_));
}

QCoro::Task<void> SimController::offerBackup(QString projectId,
                                             std::shared_ptr<SaveStorage> store) {
  OwnerGuard guard(this);
  // The id as the page followed it up to now: a later move of it makes the offer stale.
  const std::uint64_t movesSeen = movesSeen_;
  auto nextTurn = timers_->sleep(0);
  co_await std::move(nextTurn);
  if (!guard || disposed_) co_return;

  std::optional<BackupFound> found;
  try {
    auto search = store->findNewestBackup(projectId);
    found = co_await std::move(search);
  } catch (...) {
    co_return;  // a failed search offers nothing and changes nothing
  }
  if (!guard || disposed_) co_return;
  if (!found) {
    backupOfferNotifier_.setValue(std::nullopt);
    co_return;
  }

  const QByteArray bytes = found->text.toUtf8();
  const auto body = parseOutsideJson<nlohmann::ordered_json>(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!body.is_object()) co_return;
  const auto savedAtIt = body.find("savedAt");
  const auto nameIt = body.find("name");
  const bool hasSavedAt = savedAtIt != body.end() && !savedAtIt->is_null();
  const bool hasName = nameIt != body.end() && !nameIt->is_null();
  if ((hasSavedAt && !savedAtIt->is_string()) || (hasName && !nameIt->is_string())) co_return;

  std::optional<QDateTime> savedAt;
  if (hasSavedAt) savedAt = readSavedAt(QString::fromStdString(savedAtIt->get<std::string>()));
  backupOfferNotifier_.setValue(BackupRecoveryInfo{
      projectId,
      found->path,
      savedAt.value_or(QDateTime::fromMSecsSinceEpoch(clock_->nowMs())),
      hasName ? QString::fromStdString(nameIt->get<std::string>()) : QString(),
      projectName_.value_or(QString()),
      movesSeen,
  });
}

QCoro::Task<void> SimController::restoreBackup(std::optional<BackupRecoveryInfo> given) {
  if (!given) given = backupOfferNotifier_.value();
  if (!given || !storage_) co_return;
  const BackupRecoveryInfo offer = *given;
  OwnerGuard guard(this);
  std::shared_ptr<SaveStorage> keep = storage_;
  std::exception_ptr moved;
  try {
    // Through the store, as a save: counted, uploaded, and refused once a move since the offer
    // took the id (the backup is the old text's, not that of what the id names now).
    ProjectRef project{offer.currentName.isEmpty() ? offer.backupName : offer.currentName,
                       offer.projectId};
    project.movesSeen = offer.movesSeen;
    const std::uint64_t replacedBefore = storage_->replacedCount();
    auto restoring = storage_->restoreBackup(std::move(project), offer.backupPath);
    const QString text = co_await std::move(restoring);
    if (!guard) co_return;
    // The offer goes first: the load below looks for the next one (a newer backup kept
    // meanwhile), which must stand once it is found.
    backupOfferNotifier_.setValue(std::nullopt);
    applyDocument(decodeDocument(text));
    storedAt_ = replacedBefore;
    projectName_ = offer.backupName;
    projectNameNotifier_.setValue(projectName_);
    setDirty(true);
  } catch (const ProjectMovedError&) {
    moved = std::current_exception();
  } catch (...) {
    // The caller hears nothing, but a step may already have replaced the local document.
    const std::exception_ptr error = std::current_exception();
    logLine(QStringLiteral("sim.restoreBackup"), describeException(error));
    ErrorHooks::report(error);
  }
  // Rethrown outside the handler: a throw from a catch block of a coroutine corrupts the heap in
  // g++ 12.
  if (moved) std::rethrow_exception(moved);
}

QCoro::Task<void> SimController::discardBackup(std::optional<BackupRecoveryInfo> given) {
  if (!given) given = backupOfferNotifier_.value();
  if (!given) co_return;
  const BackupRecoveryInfo offer = *given;
  OwnerGuard guard(this);
  std::shared_ptr<SaveStorage> keep = storage_;
  if (storage_) {
    ProjectRef offered{offer.currentName.isEmpty() ? offer.backupName : offer.currentName,
                       offer.projectId};
    offered.movesSeen = offer.movesSeen;
    bool moved = false;
    try {
      auto deleting = storage_->discardBackup(std::move(offered), offer.backupPath);
      co_await std::move(deleting);
    } catch (const ProjectMovedError&) {
      // Its backups went with the text: those under the id now are another project's, and the
      // offer is simply dropped.
      moved = true;
    }
    if (!guard) co_return;
    if (!moved && backupOfferNotifier_.value() == offer) {
      backupOfferNotifier_.setValue(std::nullopt);
      checkForBackup();  // a newer backup kept meanwhile is offered next
      co_return;
    }
  }
  if (backupOfferNotifier_.value() == offer) backupOfferNotifier_.setValue(std::nullopt);
}

}  // namespace korvane
