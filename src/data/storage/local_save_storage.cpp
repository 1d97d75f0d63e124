#include "data/storage/local_save_storage.h"

#include "engine/clock.h"

namespace korvane {

struct LocalSaveStorage::FoundProject {};

LocalSaveStorage::LocalSaveStorage(std::optional<QString> userId, LocalStoreOptions options)
    : userId_(std::move(userId)), root_(options.root), clock_(options.clock) {}
LocalSaveStorage::~LocalSaveStorage() = default;

QCoro::Task<QList<ProjectMeta>> LocalSaveStorage::list() { co_return {}; }
QCoro::Task<QList<ProjectMeta>> LocalSaveStorage::listAll() { co_return {}; }
QCoro::Task<std::optional<QString>> LocalSaveStorage::load(QString) { co_return std::nullopt; }
QCoro::Task<void> LocalSaveStorage::save(QString, QString) { co_return; }
QCoro::Task<void> LocalSaveStorage::remove(QString) { co_return; }
QCoro::Task<void> LocalSaveStorage::rename(QString, QString) { co_return; }
QCoro::Task<QString> LocalSaveStorage::duplicate(QString name) { co_return name; }
QCoro::Task<void> LocalSaveStorage::deleteFile(QString) { co_return; }
QString LocalSaveStorage::dir() const { return root_; }
QCoro::Task<std::optional<BackupFound>> LocalSaveStorage::findNewestBackup(QString) {
  co_return std::nullopt;
}
QCoro::Task<bool> LocalSaveStorage::hasBackupFor(QString) { co_return false; }
QCoro::Task<void> LocalSaveStorage::deleteBackupsFor(QString) { co_return; }
QString LocalSaveStorage::rootDirectory() { return {}; }
QCoro::Task<bool> LocalSaveStorage::migrateToPartition(QString, QString) { co_return false; }
QCoro::Task<bool> LocalSaveStorage::migrateToUuidNaming(QString) { co_return false; }
QCoro::Task<void> LocalSaveStorage::deletePartitionFor(QString, std::optional<QString>) {
  co_return;
}
ValueNotifier<SyncStatusMap>& LocalSaveStorage::staticSyncNotifier() {
  static ValueNotifier<SyncStatusMap> notifier;
  return notifier;
}
void LocalSaveStorage::resetStaticSyncNotifierForTests() { staticSyncNotifier().setValue({}); }
void LocalSaveStorage::replaceFile(const QString&, const QString&) {}

}  // namespace korvane
