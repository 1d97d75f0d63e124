/*
 * Checks the process-wide session values and the pending-placement notifier. The session tests
 * share state reached through free functions, so their fixture resets it around each test and
 * points storage at a temporary folder. The placement test builds its own notifier and needs no
 * reset.
 */
#include "state/sim_session.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include "data/storage/local_save_storage.h"
#include "state/pending_placement.h"

namespace korvane {
namespace {

class SimSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(documents.isValid());
    resetSimSessionForTests(documents.path());
  }
  void TearDown() override { resetSimSessionForTests(); }

  // Outlives TearDown, so the folder is still there while the session is reset.
  QTemporaryDir documents;
};

TEST_F(SimSessionTest, TheFirstStoreIsTheGuestPartitionWithItsCleanUpStarted) {
  auto* local = dynamic_cast<LocalSaveStorage*>(activeStorageNotifier().value().get());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->userId(), std::nullopt);
  // The clean-up begins by making the partition folder.
  EXPECT_TRUE(QDir(documents.path() + "/_guest").exists());
  EXPECT_EQ(activeStorageNotifier().value().get(), local) << "created once";
}

TEST_F(SimSessionTest, ValuesStartEmptyAndAResetForgetsThem) {
  EXPECT_FALSE(simIsDirty().value());
  EXPECT_FALSE(simSaveHook());
  EXPECT_EQ(projectListRevision().value(), 0);

  // Holding this copy keeps the first store alive, so its address cannot be reused and make the
  // later inequality check fail by chance.
  const auto first = activeStorageNotifier().value();
  simIsDirty().setValue(true);
  simSaveHook() = []() -> QCoro::Task<void> { co_return; };
  projectListRevision().setValue(3);
  resetSimSessionForTests(documents.path());

  EXPECT_NE(activeStorageNotifier().value(), first);
  EXPECT_FALSE(simIsDirty().value());
  EXPECT_FALSE(simSaveHook());
  EXPECT_EQ(projectListRevision().value(), 0);
}

TEST(PendingPlacementTest, NotifiesOnlyWhenTheTypeChanges) {
  PendingPlacementNotifier pending;
  int calls = 0;
  auto sub = pending.addListener([&] { ++calls; });

  pending.clear();
  EXPECT_EQ(calls, 0) << "nothing was pending";
  // The count goes 0 to 1 here, stays 1 for the repeated "bulb", then reaches 2 on clear.
  pending.setValue("bulb");
  pending.setValue("bulb");
  EXPECT_EQ(calls, 1);
  pending.clear();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(pending.value(), std::nullopt);
}

}  // namespace
}  // namespace korvane
