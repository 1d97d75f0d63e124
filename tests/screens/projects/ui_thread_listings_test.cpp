// Opening a project and asking whether to delete one wait on no folder listing: the store lists
// its folder on the thread pool for both, the UI thread only receives the answer.
#include "support/ui_thread_listings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>

#include "data/storage/composite_save_storage.h"
#include "data/storage/local_save_storage.h"
#include "screens/projects/project_actions.h"
#include "state/sim_controller.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::runSync;

// Both files in the store's folder get these same bytes, so the backup is told from the project by
// its file name and not by what it holds.
QByteArray panelDocument() {
  return R"({"projectId":"p1","name":"Panel","savedAt":"2024-05-01T09:00:00Z","schemaVersion":1,)"
         R"("comps":[],"wires":[]})";
}

// The check runs once on the local store alone and once on a composite store laid over it, since
// both must keep their listings off the UI thread.
TEST(UiThreadListingsTest, AProjectOpenAndADeleteQuestionListNoFolderOnTheUiThread) {
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "cloud-mirrored store" : "local store");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto local =
        std::make_shared<LocalSaveStorage>(std::nullopt, LocalStoreOptions{.root = dir.path()});
    // Both waits come before the files are written, so the clean-up cannot run alongside the
    // writes below.
    QCoreApplication::processEvents();             // the start-up clean-up
    QThreadPool::globalInstance()->waitForDone();  // runs on the pool
    const QString folder = local->dir();
    // The backup's name carries a time in milliseconds, 60'000 before now, so it is one minute
    // old.
    for (const auto& [name, bytes] :
         {std::pair{QString("p1.korvan"), panelDocument()},
          std::pair{QStringLiteral("p1.local-backup-%1.json")
                        .arg(QDateTime::currentMSecsSinceEpoch() - 60'000),
                    panelDocument()}}) {
      QFile file(folder + "/" + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    std::shared_ptr<SaveStorage> store = local;
    if (mirrored) store = std::make_shared<CompositeSaveStorage>(nullptr, local);
    // The rows are fetched before the counter exists, which keeps this listing out of the count
    // checked at the end.
    const auto rows = runSync(store->listAll());
    ASSERT_EQ(rows.size(), 1);
    testing::FakeTimerSource timers;

    // From here to the end of the round the counter is alive, so both the open and the delete
    // question fall under it.
    const testing::UiThreadFolderListings listings;
    {
      // The inner block ends the controller before the question is asked, so the question has to
      // find the backup through the store.
      SimController sim(store, {.timers = &timers});
      runSync(sim.loadProject(ProjectRef::of(rows[0])));
      timers.advance(0);
      EXPECT_TRUE(testing::waitUntil([&] { return sim.backupOfferNotifier().value().has_value(); }))
          << "the backup is offered";
    }
    EXPECT_TRUE(runSync(hasPendingChanges(store, rows[0]))) << "the question knows the backup";

    EXPECT_EQ(listings.count(), 0);
  }
}

}  // namespace
}  // namespace korvane
