/*
 * Drives the selector through changes of the current user and checks which project store it
 * publishes, in what order it takes its steps and when the two one-time migrations run. evaluate()
 * sets the user on the fake account service and calls update(); the selector then asks
 * RecordingStores for stores, mirrors and migrations, which add their lines to the shared
 * `events`, and publishes the result through the holder, whose listener counts notifications.
 * Flags in the preferences remember a finished migration. Unless a test holds one back with the
 * gate, migrations started by update() are over when it returns, so the lists can be compared at
 * once.
 */
#include "app/project_store_selection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

#include "core/completion.h"
#include "core/error_hooks.h"
#include "data/storage/composite_save_storage.h"
#include "services/auth_service.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

// The account service as the selector reads it: only the current user.
class FakeAuth : public AuthService {
 public:
  // Empty means that nobody is signed in.
  std::optional<QString> userId;

  std::optional<AuthUser> currentUser() const override {
    if (!userId) return std::nullopt;
    AuthUser user;
    user.id = *userId;
    return user;
  }
};

// Every step the selector takes, as one line each in `events`.
class RecordingStores final : public ProjectStoreFactory {
 public:
  // The list is held by reference and has to outlive this object; the mirrors made below write to
  // the same one.
  RecordingStores(QString root, QStringList& events) : root_(std::move(root)), events_(events) {}

  // False makes canMirror() refuse, which leaves the selector with the local store alone.
  bool backend = true;
  // Set: the migration waits for it. Throwing: the migration fails.
  std::shared_ptr<Completion<void>> partitionGate;
  // Checked after the gate and after the start line is written, so a failing run leaves "partition
  // migration u1" without the line that says done.
  bool partitionThrows = false;
  bool namingThrows = false;

  // Makes a real local store under the temporary root. No user gives the partition "_guest", so
  // the lines read "local _guest" and "cleanup _guest", while "u1" gives "local u1" and "cleanup
  // u1".
  std::shared_ptr<SaveStorage> makeLocal(std::optional<QString> userId) override {
    auto store = std::make_shared<LocalSaveStorage>(userId, LocalStoreOptions{.root = root_});
    const QString partition = userId.value_or(QStringLiteral("_guest"));
    // The local store starts its backup clean-up as it is made.
    events_ << "local " + partition << "cleanup " + partition;
    return store;
  }

  bool canMirror() const override { return backend; }

  std::unique_ptr<CloudMirror> makeMirror(std::shared_ptr<SaveStorage> local) override {
    // Numbers the mirrors in the order they are made, so "deactivate 1" after a change of user is
    // clearly the old one.
    const int n = ++mirrors_;
    events_ << QStringLiteral("mirror %1 over %2").arg(n).arg(partitionOf(*local));
    return std::make_unique<Mirror>(n, local, events_);
  }

  QString rootDirectory() override { return root_; }
  QString folderOf(SaveStorage& local) override { return local.localStore()->dir(); }

  QCoro::Task<bool> migrateToPartition(QString root, QString userId) override {
    // A root other than the factory's own adds a suffix to the line, which makes the comparison in
    // the test fail.
    events_ << "partition migration " + userId + (root == root_ ? "" : " in another root");
    // Suspends here until the test completes the gate. The parameters are taken by value, so the
    // coroutine has its own copies when it resumes.
    if (partitionGate) {
      auto gate = partitionGate->wait();
      co_await std::move(gate);
    }
    if (partitionThrows) throw std::runtime_error("disk full");
    events_ << "partition migration done";
    co_return true;
  }

  QCoro::Task<bool> migrateToUuidNaming(QString folder) override {
    // Writes only the last part of the path, since the temporary root differs from run to run.
    events_ << "naming migration " + QDir(folder).dirName();
    if (namingThrows) throw std::runtime_error("unreadable folder");
    co_return true;
  }

 private:
  // Wraps the given local store in a real composite store whose other part is null. The cloud
  // steps do nothing but write their line, so no test needs a network.
  class Mirror final : public CloudMirror {
   public:
    Mirror(int n, std::shared_ptr<SaveStorage> local, QStringList& events)
        : n_(n),
          store_(std::make_shared<CompositeSaveStorage>(
              nullptr, std::dynamic_pointer_cast<LocalSaveStorage>(local))),
          events_(events) {}
    std::shared_ptr<SaveStorage> store() const override { return store_; }
    void activateCloud() override { events_ << QStringLiteral("activate %1").arg(n_); }
    void startBackgroundSync() override { events_ << QStringLiteral("sync %1").arg(n_); }
    void deactivateCloud() override { events_ << QStringLiteral("deactivate %1").arg(n_); }

   private:
    int n_;
    std::shared_ptr<CompositeSaveStorage> store_;
    QStringList& events_;
  };

  // Asks the store itself for its user, so "mirror 1 over u1" proves which local store the
  // selector handed over.
  static QString partitionOf(SaveStorage& store) {
    return store.localStore()->userId().value_or(QStringLiteral("_guest"));
  }

  QString root_;
  QStringList& events_;
  int mirrors_ = 0;
};

class ProjectStoreSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Failing migrations reach the platform hook; here they are collected.
    ErrorHooks::setHandler(
        [this](std::exception_ptr error) { hookErrors << describeException(error); });
  }
  // The handler points to this fixture and must not outlive it.
  void TearDown() override { ErrorHooks::resetForTests(); }

  QTemporaryDir dir;
  // The holder starts with a guest store of its own, as the process-wide one does.
  StoreHolder holder{std::make_shared<LocalSaveStorage>(
      std::nullopt, LocalStoreOptions{.root = dir.filePath("initial")})};
  QStringList events;
  QStringList hookErrors;
  FakeAuth auth;
  testing::FakeKeyValueStore prefs;
  RecordingStores stores{dir.path(), events};
  // Declared after everything it is given. Members are destroyed in reverse order, so the selector
  // goes before the services, the factory and the holder it works with.
  ProjectStoreSelector selector{auth, stores, prefs, &holder};
  int notifications = 0;
  Subscription counting = holder.addListener([this] { ++notifications; });

  // The user has to be in place before update() reads it. Clearing the list and the counter first
  // limits each expectation to this one evaluation. The account state is the same each time, so
  // only the user id makes a difference.
  void evaluate(std::optional<QString> userId) {
    auth.userId = std::move(userId);
    events.clear();
    notifications = 0;
    selector.update(AccountState::guest);
  }

  // Starts both migrations directly, without an evaluation that would also choose a store.
  void runMigrations() {
    testing::runSync(selector.triggerMigration("u1"));
    testing::runSync(selector.triggerUuidNamingMigration());
  }

  std::shared_ptr<SaveStorage> published() const { return holder.value(); }
  // A flag that was never written reads as false, the same as a migration that has not finished.
  bool flag(const char* key) const { return prefs.readBool(key, false); }

  void givenGuestStart() { evaluate(std::nullopt); }
  // Begins without a user so that the sign-in is a later change. The naming migration is thereby
  // already spent on the guest folder, and only the lines of the second evaluation remain in
  // `events`.
  void givenSignedIn(const QString& userId) {
    givenGuestStart();
    evaluate(userId);
  }
};

TEST_F(ProjectStoreSelectorTest, AFirstStartWithoutUserPublishesTheGuestPartitionOnce) {
  // when
  evaluate(std::nullopt);

  // then
  EXPECT_EQ(events, (QStringList{"local _guest", "cleanup _guest", "naming migration _guest"}));
  // The holder's initial store is replaced in a single step.
  EXPECT_EQ(notifications, 1);
  auto* local = dynamic_cast<LocalSaveStorage*>(published().get());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->userId(), std::nullopt);
  // A backend is available here, yet without a user no mirror is made and the local store itself
  // is published.
  EXPECT_EQ(published(), selector.localStore());
  EXPECT_EQ(selector.cloudStore(), nullptr);
  EXPECT_EQ(selector.lastUserId(), std::nullopt);
  EXPECT_TRUE(flag(prefkeys::kLocalStorageUuidNamingMigrated));
  EXPECT_FALSE(flag(prefkeys::kProjectsPartitionMigrated));

  // A second evaluation publishes the same store again, which notifies nobody.
  evaluate(std::nullopt);
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(notifications, 0);
}

TEST_F(ProjectStoreSelectorTest, AGuestSessionAfterStartMigratesAndPublishesTheMirror) {
  givenGuestStart();

  // when
  evaluate("u1");

  // then: the naming migration ran at the first start; its flag keeps it from running again
  EXPECT_EQ(events, (QStringList{"partition migration u1", "partition migration done", "local u1",
                                 "cleanup u1", "mirror 1 over u1", "activate 1", "sync 1"}));
  EXPECT_TRUE(flag(prefkeys::kProjectsPartitionMigrated));
  // One notification only: the local store of u1 is not published on its own before the mirror
  // takes over.
  EXPECT_EQ(notifications, 1);
  ASSERT_NE(selector.cloudStore(), nullptr);
  EXPECT_EQ(published(), selector.cloudStore()->store());
  EXPECT_NE(dynamic_cast<CompositeSaveStorage*>(published().get()), nullptr);
  // The mirror has to wrap the selector's own local store, not a second one opened on the same
  // partition.
  EXPECT_EQ(published()->localStore(), selector.localStore().get());
  EXPECT_EQ(selector.lastUserId(), "u1");
}

TEST_F(ProjectStoreSelectorTest, TheSameUserAgainCreatesAndPublishesNothing) {
  givenSignedIn("u1");
  const auto mirror = published();

  evaluate("u1");

  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(notifications, 0);
  // Compares the pointers: an equal store made anew would not pass.
  EXPECT_EQ(published(), mirror);
}

TEST_F(ProjectStoreSelectorTest, AnotherUserDeactivatesTheOldMirrorBeforeItsStoreExists) {
  givenSignedIn("u1");

  evaluate("u2");

  // No partition migration: only the first user after none gets one.
  EXPECT_EQ(events, (QStringList{"deactivate 1", "local u2", "cleanup u2", "mirror 2 over u2",
                                 "activate 2", "sync 2"}));
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(published()->localStore()->userId(), "u2");
}

TEST_F(ProjectStoreSelectorTest, ALostSessionPublishesANewGuestStore) {
  givenSignedIn("u1");

  evaluate(std::nullopt);

  // No migration runs: there is no user whose partition could be filled, and the naming flag was
  // set at the first start.
  EXPECT_EQ(events, (QStringList{"deactivate 1", "local _guest", "cleanup _guest"}));
  EXPECT_EQ(selector.cloudStore(), nullptr);
  EXPECT_EQ(published(), selector.localStore());
  // The cast to a reference throws if a composite store is still published, which fails the test.
  EXPECT_EQ(dynamic_cast<LocalSaveStorage&>(*published()).userId(), std::nullopt);
  EXPECT_EQ(notifications, 1);

  // A new guest afterwards counts as a first user again; its migration ran once already.
  evaluate("g2");
  EXPECT_EQ(events,
            (QStringList{"local g2", "cleanup g2", "mirror 2 over g2", "activate 2", "sync 2"}));
}

TEST_F(ProjectStoreSelectorTest, WithoutBackendTheLocalGuestsPartitionIsPublished) {
  stores.backend = false;

  evaluate("local-guest-1");  // the account service's local guest

  // The partition migration does not depend on a backend. The naming migration shows up here
  // because no guest start came before to use it up.
  EXPECT_EQ(events, (QStringList{"partition migration local-guest-1", "partition migration done",
                                 "local local-guest-1", "cleanup local-guest-1",
                                 "naming migration local-guest-1"}));
  EXPECT_EQ(selector.cloudStore(), nullptr);
  EXPECT_EQ(published(), selector.localStore());
  EXPECT_EQ(published()->localStore()->userId(), "local-guest-1");
}

TEST_F(ProjectStoreSelectorTest, TheNamingMigrationWaitsForTheRunningPartitionMigration) {
  stores.partitionGate = std::make_shared<Completion<void>>();

  // A first start that finds a user at once: both migrations start together.
  evaluate("u1");
  // The store is made, mirrored and activated while the partition migration still waits at the
  // gate. The naming migration has no line yet, as it waits for the other one to end.
  EXPECT_EQ(events, (QStringList{"partition migration u1", "local u1", "cleanup u1",
                                 "mirror 1 over u1", "activate 1", "sync 1"}));
  EXPECT_FALSE(flag(prefkeys::kProjectsPartitionMigrated));

  events.clear();
  // Completing the gate resumes the waiting coroutine within this call, so both migrations are
  // over when the next line compares the list.
  stores.partitionGate->complete();

  EXPECT_EQ(events, (QStringList{"partition migration done", "naming migration u1"}));
  EXPECT_TRUE(flag(prefkeys::kProjectsPartitionMigrated));
  EXPECT_TRUE(flag(prefkeys::kLocalStorageUuidNamingMigrated));
}

TEST_F(ProjectStoreSelectorTest, AFailingMigrationLeavesItsFlagUnsetAndReachesTheHook) {
  stores.partitionThrows = true;
  stores.namingThrows = true;

  evaluate("u1");

  EXPECT_FALSE(flag(prefkeys::kProjectsPartitionMigrated));
  EXPECT_FALSE(flag(prefkeys::kLocalStorageUuidNamingMigrated));
  // The second entry shows that the naming migration runs even though the one it waited for
  // failed.
  EXPECT_EQ(hookErrors, (QStringList{"disk full", "unreadable folder"}));
  // The store is published all the same.
  ASSERT_NE(selector.cloudStore(), nullptr);
  EXPECT_EQ(published(), selector.cloudStore()->store());

  // Started again later, each runs again and sets its flag once it finished.
  stores.partitionThrows = false;
  stores.namingThrows = false;
  events.clear();
  // With both flags still unset, each migration starts from the beginning. Since `events` was
  // cleared, the list below holds this second run alone.
  EXPECT_NO_THROW(runMigrations());
  EXPECT_EQ(events, (QStringList{"partition migration u1", "partition migration done",
                                 "naming migration u1"}));
  EXPECT_TRUE(flag(prefkeys::kProjectsPartitionMigrated));
  EXPECT_TRUE(flag(prefkeys::kLocalStorageUuidNamingMigrated));
}

TEST_F(ProjectStoreSelectorTest, DisposeDeactivatesTheMirror) {
  givenSignedIn("u1");

  selector.dispose();

  // Only the last line counts, because the steps of the sign-in are still in the list.
  EXPECT_EQ(events.last(), "deactivate 1");
  EXPECT_EQ(selector.cloudStore(), nullptr);
}

}  // namespace
}  // namespace korvane
