// Which project store the projects screen and the simulator page use: the local partition of the
// current user (the guest partition "_guest" without one), mirrored to the backend while a
// backend session exists. The selector makes the stores, starts their background work and the
// two one-time file migrations, and publishes the store in force in activeStorageNotifier().
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/notifier.h"
#include "data/storage/local_save_storage.h"
#include "ui/prefs/prefs.h"

namespace korvane {

class AuthClient;
class AuthService;
class BackendClient;
class ConnectivityMonitor;
class KeyValueStore;
class SaveStorage;
class TimerSource;

// A cloud-mirrored store as the selector drives it.
class CloudMirror {
 public:
  virtual ~CloudMirror() = default;
  virtual std::shared_ptr<SaveStorage> store() const = 0;
  // Reconciles with the backend; started, never awaited, its outcome ignored.
  virtual void activateCloud() = 0;
  virtual void startBackgroundSync() = 0;
  virtual void deactivateCloud() = 0;
  // Runs a drain pass of the upload queue when online; started, never awaited.
  virtual void drainIfOnline() {}
};

// What the selector makes and the file maintenance it runs, in one place so that tests see each
// creation and each step.
class ProjectStoreFactory {
 public:
  virtual ~ProjectStoreFactory() = default;
  // The local store of the user's partition (none: the guest partition), its backup clean-up
  // started.
  virtual std::shared_ptr<SaveStorage> makeLocal(std::optional<QString> userId) = 0;
  // False when no backend is configured: then no store is ever mirrored.
  virtual bool canMirror() const = 0;
  virtual std::unique_ptr<CloudMirror> makeMirror(std::shared_ptr<SaveStorage> local) = 0;

  virtual QString rootDirectory() = 0;
  // The folder of a store that makeLocal() made.
  virtual QString folderOf(SaveStorage& local) = 0;
  virtual QCoro::Task<bool> migrateToPartition(QString root, QString userId) = 0;
  virtual QCoro::Task<bool> migrateToUuidNaming(QString folder) = 0;
};

struct DeviceProjectStoresOptions {
  LocalStoreOptions local;          // the documents root (tests: a temporary folder)
  BackendClient* client = nullptr;  // none: local stores only
  // Its sign-ins and token renewals re-arm uploads that failed for authentication; none: they
  // wait until the store is replaced.
  AuthClient* authClient = nullptr;
  ConnectivityMonitor* connectivity = nullptr;  // none: no drain on regained connectivity
  TimerSource* timers = nullptr;                // none: the system's
};

// The stores of this device: LocalSaveStorage partitions and, with a backend client, the
// CompositeSaveStorage over SupabaseCloudStorage that mirrors one.
class DeviceProjectStores final : public ProjectStoreFactory {
 public:
  explicit DeviceProjectStores(DeviceProjectStoresOptions options = {});

  std::shared_ptr<SaveStorage> makeLocal(std::optional<QString> userId) override;
  bool canMirror() const override { return options_.client != nullptr; }
  std::unique_ptr<CloudMirror> makeMirror(std::shared_ptr<SaveStorage> local) override;
  QString rootDirectory() override;
  QString folderOf(SaveStorage& local) override;
  QCoro::Task<bool> migrateToPartition(QString root, QString userId) override;
  QCoro::Task<bool> migrateToUuidNaming(QString folder) override;

 private:
  DeviceProjectStoresOptions options_;
};

using StoreHolder = ValueNotifier<std::shared_ptr<SaveStorage>>;

class ProjectStoreSelector {
 public:
  // The borrowed collaborators must outlive the selector and its running migrations. holder
  // none: activeStorageNotifier().
  ProjectStoreSelector(AuthService& auth, ProjectStoreFactory& stores, KeyValueStore& prefs,
                       StoreHolder* holder = nullptr);
  ~ProjectStoreSelector();
  ProjectStoreSelector(const ProjectStoreSelector&) = delete;
  ProjectStoreSelector& operator=(const ProjectStoreSelector&) = delete;

  // Chooses again after an account service notification or a change of the stored account state
  // (which plays no part in the choice). Slow work is started, never awaited; a failing migration
  // reaches the error hooks.
  void update(AccountState accountState);
  // Deactivates the cloud store (the root view's end).
  void dispose();

  const std::optional<QString>& lastUserId() const;
  std::shared_ptr<SaveStorage> localStore() const;
  CloudMirror* cloudStore() const;

  // Moves the loose files of the projects root into the user's partition, once per installation.
  QCoro::Task<void> triggerMigration(QString userId);
  // Names the local store's files after their project ids, once per installation; waits for a
  // partition migration under way, then works on the store in force by then.
  QCoro::Task<void> triggerUuidNamingMigration();

  // What the selector shares with its running migrations.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace korvane
