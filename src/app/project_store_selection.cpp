/*
 * Chooses the project store for the present user and publishes it in a holder. update() compares
 * the user's id with the last one seen; on a change it drops the old mirror, makes a new local
 * store and starts the file migrations, then publishes either the mirror's store or the local one.
 * The migrations are coroutines that may run on after update() and even after the selector, so
 * they share its State through a shared_ptr. A Completion in that State makes the naming migration
 * wait for the partition migration.
 */
#include "app/project_store_selection.h"

#include <exception>
#include <utility>

#include "core/completion.h"
#include "core/task_helpers.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/supabase_cloud_storage.h"
#include "platform/backend/auth_client.h"
#include "platform/key_value_store.h"
#include "services/auth_service.h"
#include "state/sim_session.h"

namespace korvane {

// ---- the stores of this device

namespace {

// Holds the cloud storage beside the composite store, because the composite gets it only at
// activation.
class DeviceMirror final : public CloudMirror {
 public:
  DeviceMirror(std::shared_ptr<CompositeSaveStorage> store, std::shared_ptr<CloudSaveStorage> cloud)
      : store_(std::move(store)), cloud_(std::move(cloud)) {}

  std::shared_ptr<SaveStorage> store() const override { return store_; }
  // The store starts local-only; activation attaches the backend and reconciles its rows.
  void activateCloud() override { fireAndForget(store_->activateCloud(cloud_)); }
  void startBackgroundSync() override { store_->startBackgroundSync(); }
  // Ends the store for good: the selector makes a new mirror instead of activating this one again.
  void deactivateCloud() override {
    store_->deactivateCloud();
    store_->dispose();
  }
  void drainIfOnline() override { fireAndForget(store_->drainIfOnline()); }

 private:
  std::shared_ptr<CompositeSaveStorage> store_;
  std::shared_ptr<CloudSaveStorage> cloud_;
};

}  // namespace

DeviceProjectStores::DeviceProjectStores(DeviceProjectStoresOptions options)
    : options_(std::move(options)) {}

std::shared_ptr<SaveStorage> DeviceProjectStores::makeLocal(std::optional<QString> userId) {
  // The store starts its backup clean-up itself.
  return std::make_shared<LocalSaveStorage>(std::move(userId), options_.local);
}

std::unique_ptr<CloudMirror> DeviceProjectStores::makeMirror(std::shared_ptr<SaveStorage> local) {
  // The local store has to be a LocalSaveStorage, as makeLocal() gives; for another kind the cast
  // yields null.
  auto localStore = std::dynamic_pointer_cast<LocalSaveStorage>(std::move(local));
  CompositeStoreOptions options;
  options.timers = options_.timers;
  options.clock = options_.local.clock;
  options.connectivity = options_.connectivity;
  if (AuthClient* auth = options_.authClient) {
    // The listener source keeps the bare pointer, so the auth client must outlive the composite
    // store.
    options.authStates = [auth](std::function<void(const AuthState&)> listener) {
      return auth->onAuthStateChange(std::move(listener));
    };
  }
  // Dereferences the client, so this may run only when canMirror() is true.
  auto cloud = std::make_shared<SupabaseCloudStorage>(*options_.client);
  auto store = std::make_shared<CompositeSaveStorage>(nullptr, std::move(localStore), options);
  return std::make_unique<DeviceMirror>(std::move(store), std::move(cloud));
}

QString DeviceProjectStores::rootDirectory() {
  return options_.local.root.isEmpty() ? LocalSaveStorage::rootDirectory() : options_.local.root;
}

QString DeviceProjectStores::folderOf(SaveStorage& local) { return local.localStore()->dir(); }

QCoro::Task<bool> DeviceProjectStores::migrateToPartition(QString root, QString userId) {
  return LocalSaveStorage::migrateToPartition(std::move(root), std::move(userId));
}

QCoro::Task<bool> DeviceProjectStores::migrateToUuidNaming(QString folder) {
  return LocalSaveStorage::migrateToUuidNaming(std::move(folder));
}

// ---- the selector

struct ProjectStoreSelector::State {
  AuthService& auth;
  ProjectStoreFactory& stores;
  KeyValueStore& prefs;
  StoreHolder& holder;

  // None stands both for "no user" and for "never updated", so update() also looks at localStore
  // to tell a first call.
  std::optional<QString> lastUserId;
  std::shared_ptr<SaveStorage> localStore;
  std::unique_ptr<CloudMirror> cloudStore;
  // The partition migration under way, which a naming migration waits for.
  std::shared_ptr<Completion<void>> partitionMigration;

  // Deactivates before letting go, since the holder may still share the store: releasing the
  // mirror alone would not stop its work.
  void dropCloudStore() {
    if (!cloudStore) return;
    cloudStore->deactivateCloud();
    cloudStore.reset();
  }
};

namespace {

using State = ProjectStoreSelector::State;

// Takes its arguments by value, as the coroutine can outlive the caller's. The flag is written
// only after the move, so a failed move is tried again at a later trigger.
QCoro::Task<void> runPartitionMigration(std::shared_ptr<State> state, QString userId) {
  if (state->prefs.readBool(prefkeys::kProjectsPartitionMigrated, false)) co_return;
  auto running = std::make_shared<Completion<void>>();
  // Set before the first suspension, so that a naming migration started right after this call
  // finds it and waits.
  state->partitionMigration = running;
  std::exception_ptr failure;
  try {
    auto moving = state->stores.migrateToPartition(state->stores.rootDirectory(), userId);
    co_await std::move(moving);
    auto marking = state->prefs.writeBool(prefkeys::kProjectsPartitionMigrated, true);
    co_await std::move(marking);
  } catch (...) {
    // The failure is kept until the State is tidied and the waiters are released; rethrown here,
    // it would leave them waiting for ever.
    failure = std::current_exception();
  }
  // Another migration may have put its own completion here meanwhile, and that one must stay.
  if (state->partitionMigration == running) state->partitionMigration.reset();
  // Waiters go on either way; the failure itself is this task's to pass on.
  running->complete();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> runUuidNamingMigration(std::shared_ptr<State> state) {
  // Files moved into the new partition get their names there, not in the root they left.
  if (auto running = state->partitionMigration) {
    auto waiting = running->wait();
    co_await std::move(waiting);
  }
  // Read after the wait, as another run may have finished the renaming in the meantime. The local
  // store is likewise looked up only now.
  if (state->prefs.readBool(prefkeys::kLocalStorageUuidNamingMigrated, false)) co_return;
  if (!state->localStore) co_return;
  auto renaming = state->stores.migrateToUuidNaming(state->stores.folderOf(*state->localStore));
  co_await std::move(renaming);
  // An exception from the renaming skips this mark, so the next new local store starts another
  // attempt.
  auto marking = state->prefs.writeBool(prefkeys::kLocalStorageUuidNamingMigrated, true);
  co_await std::move(marking);
}

// Each new local store starts the naming migration; once its flag is set, that run ends without
// touching files.
void replaceLocalStore(const std::shared_ptr<State>& state, std::optional<QString> userId) {
  state->localStore = state->stores.makeLocal(std::move(userId));
  fireAndForget(runUuidNamingMigration(state));
}

}  // namespace

ProjectStoreSelector::ProjectStoreSelector(AuthService& auth, ProjectStoreFactory& stores,
                                           KeyValueStore& prefs, StoreHolder* holder)
    : state_(std::make_shared<State>(
          State{auth, stores, prefs, holder ? *holder : activeStorageNotifier()})) {}

ProjectStoreSelector::~ProjectStoreSelector() = default;

void ProjectStoreSelector::update(AccountState /*accountState*/) {
  const auto user = state_->auth.currentUser();
  std::optional<QString> userId;
  if (user) userId = user->id;

  if (userId != state_->lastUserId) {
    // Runs only on the step from no user to a user: from none to "u1" it starts, from "u1" to "u2"
    // it does not. It must come before replaceLocalStore(), whose naming migration looks for the
    // completion set here.
    if (userId && !state_->lastUserId) fireAndForget(triggerMigration(*userId));
    state_->lastUserId = userId;
    // The old identity's mirror stops before the new identity's store exists.
    state_->dropCloudStore();
    replaceLocalStore(state_, userId);
  } else if (!state_->localStore) {
    replaceLocalStore(state_, std::nullopt);
  }

  if (userId && state_->stores.canMirror()) {
    // Repeated notifications for the same user keep the running mirror and its sync.
    if (state_->cloudStore) return;
    state_->cloudStore = state_->stores.makeMirror(state_->localStore);
    // Published before activation, so readers have the local data at once and need not wait for
    // the backend.
    state_->holder.setValue(state_->cloudStore->store());
    state_->cloudStore->activateCloud();
    state_->cloudStore->startBackgroundSync();
  } else {
    state_->dropCloudStore();
    state_->holder.setValue(state_->localStore);
  }
}

// Leaves the local store and the holder's value in place; migrations under way go on.
void ProjectStoreSelector::dispose() { state_->dropCloudStore(); }

const std::optional<QString>& ProjectStoreSelector::lastUserId() const {
  return state_->lastUserId;
}

std::shared_ptr<SaveStorage> ProjectStoreSelector::localStore() const { return state_->localStore; }

CloudMirror* ProjectStoreSelector::cloudStore() const { return state_->cloudStore.get(); }

QCoro::Task<void> ProjectStoreSelector::triggerMigration(QString userId) {
  // Hands over the shared State and not the selector itself, which may be gone before the task
  // ends.
  return runPartitionMigration(state_, std::move(userId));
}

QCoro::Task<void> ProjectStoreSelector::triggerUuidNamingMigration() {
  return runUuidNamingMigration(state_);
}

}  // namespace korvane
