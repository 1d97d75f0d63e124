// What of the local store only the cloud-mirrored store uses: the steps below its interface that
// tell what they did, the moves of a project to another id, the reads off the UI thread, and the
// sync records, conflict backups and trash entries the mirroring writes. Reached through this
// door only, so the local store's own face stays the interface other layers use.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/storage/local_save_storage.h"

namespace korvane {

class LocalStoreSyncAccess {
 public:
  using WrittenProject = LocalSaveStorage::WrittenProject;
  using NamingTurn = LocalSaveStorage::NamingTurn;
  using BetweenReads = LocalSaveStorage::BetweenReads;

  explicit LocalStoreSyncAccess(LocalSaveStorage& store) : store_(store) {}

  // ---- the steps below the interface (each documented at LocalSaveStorage)
  QCoro::Task<ProjectListing> listEvery(BetweenReads between = {}) {
    return store_.listEvery(std::move(between));
  }
  using BackupRead = LocalSaveStorage::BackupRead;
  QCoro::Task<QString> write(QString text, std::optional<ProjectRef> as = std::nullopt,
                             std::shared_ptr<const nlohmann::ordered_json> decoded = nullptr) {
    return store_.write(std::move(text), std::move(as), std::move(decoded));
  }
  QCoro::Task<BackupRead> readBackup(QString projectId, QString backupPath) {
    return store_.readBackup(std::move(projectId), std::move(backupPath));
  }
  QCoro::Task<void> deleteBackupsUpTo(QString projectId, QString backupPath) {
    return store_.deleteBackupsUpTo(std::move(projectId), std::move(backupPath));
  }
  QCoro::Task<std::optional<QString>> loadOffThread(ProjectRef project) {
    return store_.loadOffThread(std::move(project));
  }
  static std::optional<QString> readOnPool(const QString& folder, const ProjectRef& project) {
    return LocalSaveStorage::readOnPool(folder, project);
  }
  QCoro::Task<QString> removeProject(ProjectRef project) {
    return store_.removeProject(std::move(project));
  }
  QCoro::Task<WrittenProject> renameProject(ProjectRef project, QString newName) {
    return store_.renameProject(std::move(project), std::move(newName));
  }
  QCoro::Task<WrittenProject> duplicateProject(ProjectRef project,
                                               std::function<void()> stillWanted = {}) {
    return store_.duplicateProject(std::move(project), std::move(stillWanted));
  }
  QCoro::Task<NamingTurn> takeNamingTurn() { return store_.takeNamingTurn(); }
  const QStringList& namesGiven() const { return store_.namesGiven_; }

  // ---- moves of a project's document
  QCoro::Task<std::optional<QString>> moveToOwnId(QString projectId, std::optional<QString> newName,
                                                  QString digest) {
    return store_.moveToOwnId(std::move(projectId), std::move(newName), std::move(digest));
  }
  QCoro::Task<bool> moveToId(QString fromId, QString toId, QString digest) {
    return store_.moveToId(std::move(fromId), std::move(toId), std::move(digest));
  }
  QCoro::Task<QStringList> finishStoppedMoves(QStringList ids) {
    return store_.finishStoppedMoves(std::move(ids));
  }
  bool hasDocumentEntry(const QString& projectId) const {
    return store_.hasDocumentEntry(projectId);
  }

  // ---- sync records
  std::optional<QByteArray> readSidecar(const QString& projectId) const {
    return store_.readSidecar(projectId);
  }
  std::optional<QByteArray> readCaseTwinRecord(const QString& projectId) const {
    return store_.readCaseTwinRecord(projectId);
  }
  QCoro::Task<QHash<QString, QByteArray>> readSidecarsOffThread() {
    return store_.readSidecarsOffThread();
  }
  void writeSidecar(const QString& projectId, const QByteArray& bytes) {
    store_.writeSidecar(projectId, bytes);
  }
  void deleteSidecar(const QString& projectId) { store_.deleteSidecar(projectId); }
  void deleteOwnRecord(const QString& projectId) { store_.deleteOwnRecord(projectId); }
  void deleteRetiredSidecar(const QString& oldId, const QHash<QString, QByteArray>& records) {
    store_.deleteRetiredSidecar(oldId, records);
  }

  // ---- conflict backups and the trash
  void writeBackup(const QString& projectId, const QString& text) {
    store_.writeBackup(projectId, text);
  }
  QCoro::Task<void> moveToTrashById(QString projectId,
                                    std::optional<QString> keptText = std::nullopt) {
    return store_.moveToTrashById(std::move(projectId), std::move(keptText));
  }
  void keepInTrash(const QString& projectId, const QString& text) {
    store_.keepInTrash(projectId, text);
  }
  void keepReplacedInTrash(const QString& projectId, const QString& text) {
    store_.keepReplacedInTrash(projectId, text);
  }

 private:
  LocalSaveStorage& store_;
};

}  // namespace korvane
