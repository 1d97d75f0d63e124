/*
 * Holds the process-wide simulator values in one function-local static. The accessors for the
 * store, the dirty flag and the list revision build their notifier on the first call and hand out
 * the same object afterwards, so listeners and writers meet on it. The save hook is a plain member
 * that callers assign through the returned reference.
 */
#include "state/sim_session.h"

#include <QCoro/QCoroTask>

#include "data/storage/local_save_storage.h"

namespace korvane {

namespace {

struct Session {
  QString documentsRoot;  // empty: the platform's documents folder
  std::unique_ptr<ValueNotifier<std::shared_ptr<SaveStorage>>> activeStorage;
  std::unique_ptr<ValueNotifier<bool>> dirty;
  SimSaveHook saveHook;
  std::unique_ptr<ValueNotifier<long long>> listRevision;
};

Session& session() {
  static Session s;
  return s;
}

}  // namespace

ValueNotifier<std::shared_ptr<SaveStorage>>& activeStorageNotifier() {
  Session& s = session();
  // documentsRoot is read only here, so a new root has no effect while a store notifier exists.
  if (!s.activeStorage) {
    // The constructor starts the backup clean-up of the guest partition.
    auto guest = std::make_shared<LocalSaveStorage>(std::nullopt,
                                                    LocalStoreOptions{.root = s.documentsRoot});
    s.activeStorage =
        std::make_unique<ValueNotifier<std::shared_ptr<SaveStorage>>>(std::move(guest));
  }
  return *s.activeStorage;
}

ValueNotifier<bool>& simIsDirty() {
  Session& s = session();
  if (!s.dirty) s.dirty = std::make_unique<ValueNotifier<bool>>(false);
  return *s.dirty;
}

SimSaveHook& simSaveHook() { return session().saveHook; }

ValueNotifier<long long>& projectListRevision() {
  Session& s = session();
  if (!s.listRevision) s.listRevision = std::make_unique<ValueNotifier<long long>>(0);
  return *s.listRevision;
}

// Destroys the notifiers, so references taken from the accessors before this call must not be used
// again.
void resetSimSessionForTests(const QString& documentsRoot) {
  Session& s = session();
  s.activeStorage.reset();
  s.dirty.reset();
  s.saveHook = nullptr;
  s.listRevision.reset();
  s.documentsRoot = documentsRoot;
}

}  // namespace korvane
