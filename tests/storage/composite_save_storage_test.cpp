/*
 * Drives CompositeSaveStorage, which writes a document to a local file first and then uploads it,
 * through saves, lists, renames, deletes and queue drains against a fake backend. Time moves only
 * when a test advances backend.timers, so a request can be held in flight while another call runs,
 * and clock values give the rows their times. An upload that fails for the network or for auth
 * leaves its body in a queue, which a later pass drains by comparing the project's sidecar time
 * with its row. The tests check the result from several sides: published status maps, files in the
 * folder, rows and requests at the backend, and telemetry events. The last tests cover the queue,
 * the error sorting and the document field readers without a store.
 */
#include "data/storage/composite_save_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <filesystem>

#include "composite_store_fixture.h"
#include "data/storage/internal/local_store_sync_access.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"
#include "platform/backend/backend_errors.h"
#include "support/qt/held_traffic.h"
#include "support/save_text.h"

namespace korvane {
namespace {

using testing::CompositeStoreTest;
using testing::Json;
using testing::runSync;

using Status = SyncStatus;

// Returns the row's time as the backend wrote it, without parsing, so a failure message shows
// digits that a parse might have lost.
QString isoOf(const Json& row) { return QString::fromStdString(row["updated_at"]); }

// ---- direct uploads ------------------------------------------------------------------------

TEST_F(CompositeStoreTest, AnUploadAnsweringIn100MsPublishesCloudOnceAndNeverSyncing) {
  // when
  auto saving = startHeld(100, [&] { return testing::saveText(*store, doc("Panel", "p1")); });
  // The answer comes at 100 ms, well before the 300 ms at which a save would start to show as
  // syncing.
  backend.timers.advance(100);
  runSync(std::move(saving));
  // then
  ASSERT_EQ(published.size(), 1u);
  // Each published value is a whole map of statuses, not a change to one project, so the
  // comparison also proves that no other project is in it.
  EXPECT_EQ(published[0], (SyncStatusMap{{"p1", Status::cloud}}));
  EXPECT_TRUE(queuedIds().isEmpty());
  EXPECT_EQ(backend.timers.pendingCount(), 0) << "the syncing timer was not cancelled";
}

TEST_F(CompositeStoreTest, ASlowUploadShowsSyncingAt300MsThenCloudWithTheRowsTimeInTheSidecar) {
  auto saving = startHeld(2000, [&] { return testing::saveText(*store, doc("Panel", "p1")); });
  // The two steps pin the limit exactly: nothing at 299 ms, syncing at 300 ms. The remaining 1700
  // ms bring the total to the 2000 ms after which the held upload is answered.
  backend.timers.advance(299);
  EXPECT_TRUE(published.empty());
  backend.timers.advance(1);
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0], (SyncStatusMap{{"p1", Status::syncing}}));
  backend.timers.advance(1700);
  runSync(std::move(saving));

  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1], (SyncStatusMap{{"p1", Status::cloud}}));
  const auto row = cloudRow("p1");
  ASSERT_TRUE(row);
  const Json sidecar = Json::parse(readFile("p1.sync", folder()).toStdString());
  // The sidecar ties three things together: the project, the row's time as the backend gave it,
  // and a digest of the uploaded text. Later passes compare that time with the row, so it must
  // come from the answer and not from the local clock.
  EXPECT_EQ(sidecar, (Json{{"projectId", "p1"},
                           {"serverUpdatedAt", timeOf(*row).toIsoString().toStdString()},
                           {"documentSha256", documentDigest(doc("Panel", "p1")).toStdString()}}));
  EXPECT_EQ(UtcTime::parse(QString::fromStdString(sidecar["serverUpdatedAt"])), timeOf(*row));
  // The part below one millisecond is 456, not 0. A time cut to milliseconds anywhere on the way
  // to the sidecar would therefore fail the equality above, whereas a round value would let such a
  // loss pass unseen.
  EXPECT_EQ(timeOf(*row).micros() % 1000, 456)
      << "the row's microseconds: " << isoOf(*row).toStdString();
  EXPECT_EQ(store->serverTime("p1"), timeOf(*row));
}

// Two projects are queued so that order can be seen: if the second save removed p1 and appended it
// again, p2 would come first.
TEST_F(CompositeStoreTest, ANetworkFailureQueuesOneEntryThatASecondSaveReplaces) {
  givenQueued("Panel", "p1", 1);
  givenQueued("Other", "p2", 1);

  EXPECT_EQ(statusOf("p1"), Status::syncing);
  givenOffline();
  runSync(testing::saveText(*store, version("Panel", "p1", 2)));

  const auto entries = store->queuedEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].projectId, "p1") << "the replaced entry keeps its place";
  EXPECT_EQ(entries[0].body, version("Panel", "p1", 2));
  EXPECT_FALSE(entries[0].requiresReauth);
  EXPECT_EQ(statusOf("p1"), Status::syncing);
  // The local file already holds version 2 although the upload failed, because the local write
  // does not depend on the backend.
  EXPECT_EQ(readFile(fileOf("p1"), folder()), version("Panel", "p1", 2).toUtf8());
}

TEST_F(CompositeStoreTest, ATerminalFailureShowsErrorWithItsTextUntilALaterSuccess) {
  givenTerminalFailureNext("disk full");
  save("Panel", "p1");
  EXPECT_EQ(statusOf("p1"), Status::error);
  EXPECT_TRUE(queuedIds().isEmpty()) << "a terminal failure queues nothing";
  auto rows = runSync(store->list());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].status, Status::error);
  EXPECT_EQ(rows[0].error, QString("disk full"));

  // A new text with an unchanged status publishes nothing, but the row shows it.
  const auto publishedBefore = published.size();
  // Only the error text changes here. The status map would be equal to the last one, so publishing
  // is skipped, and a reader learns the new text from list().
  givenTerminalFailureNext("quota exceeded");
  save("Panel", "p1");
  EXPECT_EQ(published.size(), publishedBefore);
  EXPECT_EQ(runSync(store->list())[0].error, QString("quota exceeded"));

  // No failure is prepared for this save, so it succeeds and must clear both the status and the
  // stored text.
  save("Panel", "p1");
  rows = runSync(store->list());
  EXPECT_EQ(rows[0].status, Status::cloud);
  EXPECT_EQ(rows[0].error, std::nullopt);
}

// A later save refused for good supersedes the older queued body: no drain may upload that and
// show the project as synced while its newer document never reached the backend.
TEST_F(CompositeStoreTest, ATerminalFailureOfALaterSaveDropsTheOlderQueuedBody) {
  givenQueued("Panel", "p1", 1);
  givenTerminalFailureNext();
  runSync(testing::saveText(*store, version("Panel", "p1", 2)));
  // Requests sent so far, among them the refused upload of version 2, are left out of what
  // uploadsOf returns below. Only an upload by the drain itself could make it non-empty.
  markRequests();

  runSync(store->drainIfOnline());

  EXPECT_TRUE(queuedIds().isEmpty());
  EXPECT_TRUE(uploadsOf("p1").empty());
  EXPECT_EQ(statusOf("p1"), Status::error);
}

TEST_F(CompositeStoreTest, ADocumentWithoutProjectIdIsRefusedAndNothingIsWritten) {
  const int before = requestCount();
  // The three texts fail for different reasons: no projectId, one that is a number, and text that
  // is no JSON. They must end in the same StateError, before a file is written or a request is
  // sent.
  for (const QString& text :
       {QString(R"({"name":"Panel"})"), QString(R"({"projectId":7})"), QString("not json")}) {
    SCOPED_TRACE(text.toStdString());
    try {
      runSync(testing::saveText(*store, text));
      ADD_FAILURE() << "the save was accepted";
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), "projectId must be assigned by SimController before save");
    }
  }
  EXPECT_TRUE(files(folder()).isEmpty());
  EXPECT_EQ(requestCount(), before);
}

TEST_F(CompositeStoreTest, WithoutACloudStoreEveryOperationStaysLocal) {
  // The count is taken after the store is replaced, so requests made while the fixture was set up
  // do not matter.
  store = makeStore(nullptr);
  const int before = requestCount();
  // A sidecar left over from an earlier cloud session. It lets the test see that remove() also
  // cleans up side files when there is no cloud store to ask.
  writeFile("p9.sync", R"({"projectId":"p9","serverUpdatedAt":"2024-05-01T10:00:00Z"})", folder());

  runSync(testing::saveText(*store, doc("Panel", "p1", "2024-05-01T08:00:00Z")));
  runSync(testing::saveText(*store, doc("Old", "p9", "2024-04-01T08:00:00Z")));
  runSync(store->rename("Panel", "Board"));
  EXPECT_EQ(runSync(store->duplicate("Board")), "Board (2)");
  runSync(store->remove("Old"));

  EXPECT_FALSE(exists("p9.sync", folder())) << "delete drops the sidecar without a cloud store";
  EXPECT_EQ(requestCount(), before);
  // Either nothing was published or the last map is empty: without a cloud store no project may
  // keep a cloud status.
  EXPECT_TRUE(published.empty() || published.back().isEmpty());
  QStringList names;
  for (const auto& row : runSync(store->list())) names.append(row.name);
  EXPECT_EQ(names, (QStringList{"Board (2)", "Board"}));
}

TEST_F(CompositeStoreTest, TheRefusedLocalStepUploadsAndQueuesNothing) {
  // An id that is no safe file name fails the local save; nothing may leave the device.
  const int before = requestCount();
  // The project id becomes part of the file name, so "../escape" would point outside the folder.
  // The local step refuses it, and since the upload comes after that step, neither a request nor a
  // queue entry can follow.
  EXPECT_ANY_THROW(runSync(testing::saveText(*store, doc("Bad", "../escape"))));
  EXPECT_EQ(requestCount(), before);
  EXPECT_TRUE(queuedIds().isEmpty());
}

// ---- list, rename, duplicate, delete ---------------------------------------------------------

TEST_F(CompositeStoreTest, ListOrdersByServerTimeThenByLowerCasedName) {
  // given: "Uploaded" was saved locally long ago but reached the backend a minute ago;
  // "Local" was saved half an hour ago and never uploaded.
  backend.clock.advanceMs(3600'000);
  // The document's savedAt is 09:00, earlier than the 10:31 of "Local", so sorting by savedAt
  // would put it second. It comes first only if the time of its row, set by the backend's clock,
  // is used for projects that have one.
  save("Uploaded", "up", "2024-05-01T09:00:00Z");
  backend.clock.advanceMs(60'000);
  writeDoc(fileOf("lo"), doc("Local", "lo", "2024-05-01T10:31:00Z"), folder());
  // These two share one savedAt, so only the name can decide between them: "alpha" comes before
  // "beta". The later-sorting one is written first, so the order of writing cannot give the
  // expected result by chance.
  writeDoc(fileOf("b"), doc("beta", "b", "2024-04-01T00:00:00Z"), folder());
  writeDoc(fileOf("a"), doc("Alpha", "a", "2024-04-01T00:00:00Z"), folder());

  const auto rows = runSync(store->list());

  QStringList names;
  for (const auto& row : rows) names.append(row.name);
  EXPECT_EQ(names, (QStringList{"Uploaded", "Local", "Alpha", "beta"}));
  EXPECT_EQ(rows[0].status, Status::cloud);
  EXPECT_EQ(rows[1].status, Status::local);
  // The server time is used for sorting only; the row still reports the time stored in the
  // document.
  EXPECT_EQ(rows[0].savedAt, *UtcTime::parse(u"2024-05-01T09:00:00Z")) << "rows keep savedAt";
}

TEST_F(CompositeStoreTest, ListAllGoesBeyondFiftyProjectsWithTheirStatuses) {
  for (int i = 0; i < 55; ++i) {
    const QString id = QString("p%1").arg(i);
    // Gives each project its own time, two per day: i = 0 is 2024-04-01T00, i = 1 is
    // 2024-04-01T12, and i = 54 is 2024-04-28T00. A higher number is thus always newer, and p0 is
    // the oldest.
    const QString savedAt = QString("2024-04-%1T%2:00:00Z")
                                .arg(i / 2 + 1, 2, 10, QChar('0'))
                                .arg(i % 2 * 12, 2, 10, QChar('0'));
    writeDoc(fileOf(id), doc(QString("Project %1").arg(i), id, savedAt), folder());
  }
  givenTerminalFailureNext("disk full");
  // The refused upload gives p0 an error but no server time, so it keeps its place as the oldest.
  // It falls outside the 50 rows of list(), which makes it the right one to show that listAll()
  // fills in statuses beyond that limit.
  runSync(testing::saveText(*store, doc("Project 0", "p0", "2024-04-01T00:00:00Z")));

  const auto all = runSync(store->listAll());
  const auto listed = runSync(store->list());

  EXPECT_EQ(listed.size(), 50);
  ASSERT_EQ(all.size(), 55);
  EXPECT_EQ(all.back().projectId, QString("p0"));
  EXPECT_EQ(all.back().status, Status::error);
  EXPECT_EQ(all.back().error, QString("disk full"));
}

TEST_F(CompositeStoreTest, DuplicateOfPanelBesidePanel3GivesPanel4AsANewCloudRow) {
  save("Panel", "p1");
  // The number 2 is free, yet the copy becomes 4: the new number goes past the highest one taken
  // instead of filling the gap.
  save("Panel (3)", "p3");

  const QString copy = runSync(store->duplicate("Panel"));

  EXPECT_EQ(copy, "Panel (4)");
  const Json copied = Json::parse(runSync(store->load(copy))->toStdString());
  const QString newId = QString::fromStdString(copied["projectId"]);
  // The copy needs an id of its own. With the id of its source, its upload would overwrite the
  // source's row.
  EXPECT_NE(newId, "p1");
  const auto row = cloudRow(newId);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["name"], "Panel (4)");
  EXPECT_EQ(statusOf(newId), Status::cloud);
  EXPECT_THROW(runSync(store->duplicate("Missing")), ArgumentError);
}

TEST_F(CompositeStoreTest, RenameUploadsTheRenamedDocumentAndAMissingProjectUploadsNothing) {
  save("Panel", "p1");
  runSync(store->rename("Panel", "Board"));
  ASSERT_TRUE(cloudRow("p1"));
  EXPECT_EQ((*cloudRow("p1"))["name"], "Board");

  // The count starts after the successful rename, so a single request for the missing project
  // would show.
  const int before = requestCount();
  try {
    runSync(store->rename("Missing", "X"));
    ADD_FAILURE() << "renamed a project that does not exist";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Project not found: Missing");
  }
  EXPECT_EQ(requestCount(), before);
}

TEST_F(CompositeStoreTest, ARenameThatReachesTheBackendSupersedesAnOlderQueuedBody) {
  givenQueued("Panel", "p1");
  runSync(store->rename("Panel", "Board"));
  EXPECT_TRUE(queuedIds().isEmpty()) << "a drain would put the old name back";
  EXPECT_EQ(statusOf("p1"), Status::cloud);
  // With the entry still queued, this pass would upload the body named "Panel" over the renamed
  // row. The check on the name below would then fail.
  runSync(store->drainIfOnline());
  EXPECT_EQ((*cloudRow("p1"))["name"], "Board");
}

TEST_F(CompositeStoreTest, DeleteRemovesEverythingLocallyAndTheRowWhenReachable) {
  save("Panel", "p1");
  // After the save and the queued version 2, the project has a file, a sidecar, a row and a queue
  // entry, so the delete has something to remove in each place.
  givenQueued("Panel", "p1", 2);
  published.clear();

  runSync(store->remove("Panel"));

  EXPECT_TRUE(files(folder()).isEmpty());
  EXPECT_TRUE(queuedIds().isEmpty());
  EXPECT_EQ(store->serverTime("p1"), std::nullopt);
  ASSERT_FALSE(published.empty());
  EXPECT_TRUE(published.back().isEmpty());
  // The row is waited for, not read at once, because the delete request may still be on its way
  // when remove() has finished.
  EXPECT_TRUE(testing::waitUntil([&] { return !cloudRow("p1"); }));
}

TEST_F(CompositeStoreTest, DeleteWhileTheBackendIsUnreachableLeavesItsRow) {
  save("Panel", "p1");
  givenOffline();
  runSync(store->remove("Panel"));
  EXPECT_FALSE(exists(fileOf("p1"), folder()));
  // Lets the delete request that cannot get through run its course. The failure must neither bring
  // the file back nor reach the caller.
  QCoreApplication::processEvents();
  EXPECT_TRUE(cloudRow("p1"));
  EXPECT_EQ(statusOf("p1"), Status::local);
}

// Only a file that is gone may leave the account. One that is there but cannot be read keeps its
// row, its sidecar and its backups (which may hold its last good text), and its delete says so.
TEST_F(CompositeStoreTest, AccountRemovalIsOnlyForAFileThatIsGone) {
  // One way to spoil a project file that stays in its place. The ASSERT macros return from the
  // function they stand in, so inside these lambdas a failure ends only the lambda and the loop
  // below goes on.
  struct Case {
    const char* what;
    std::function<void(const QString& path)> damage;
  };
  const Case cases[] = {
      {"cut to 100 bytes", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 100)); }},
      {"larger than a project can be",
       [](const QString& path) {
         // One byte above the limit is the smallest size that must be refused.
         ASSERT_TRUE(QFile::resize(path, LocalSaveStorage::kMaxDocumentBytes + 1));
       }},
      {"a link to nowhere",
       [](const QString& path) {
         // QFile::exists follows links and answers false for one whose target is missing. A check
         // that relied on it would take this project for gone and delete its row.
         ASSERT_TRUE(QFile::remove(path));
         ASSERT_TRUE(QFile::link(path + ".gone", path));
       }},
      {"holding another id",
       [](const QString& path) {
         // The file is well-formed and can be parsed, but it belongs to another project. Reading
         // it is not enough; the id inside has to match the one asked for.
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write(doc("Panel", "someone-else").toUtf8());
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new id and name, kept-1 with "Panel 1" and so on, so what one case leaves
    // behind cannot influence the next.
    const QString id = QStringLiteral("kept-%1").arg(++n);
    const QString name = QStringLiteral("Panel %1").arg(n);
    save(name, id);
    // Written before the damage, so that a delete which wrongly went ahead would have a backup to
    // lose. The same goes for the sidecar and the row that save() produced.
    LocalStoreSyncAccess(*local).writeBackup(id, version(name, id, 7));
    c.damage(folder() + "/" + fileOf(id));
    markRequests();

    try {
      runSync(store->remove(ProjectRef(name, id)));
      ADD_FAILURE() << "removed";
    } catch (const StorageError& e) {
      EXPECT_EQ(e.what(), "The file of \"" + name.toStdString() +
                              "\" is there but cannot be read, so nothing was done");
    }
    // The two calls refuse in different ways: remove() throws with a message for the user, while
    // removeFromAccount() returns false. Events are processed afterwards so that a delete request
    // sent in the background would be noticed.
    EXPECT_FALSE(runSync(store->removeFromAccount(ProjectRef::byId(id))));
    QCoreApplication::processEvents();

    EXPECT_TRUE(cloudRow(id));
    EXPECT_TRUE(deletedIds().isEmpty());
    EXPECT_TRUE(exists(id + ".sync", folder()));
    EXPECT_TRUE(runSync(local->hasBackupFor(id)));
  }

  // A file that is gone does leave, with its side files.
  save("Gone", "gone-1");
  LocalStoreSyncAccess(*local).writeBackup("gone-1", version("Gone", "gone-1", 7));
  ASSERT_TRUE(QFile::remove(folder() + "/" + fileOf("gone-1")));
  // With the file really missing the same call returns true, and the row, the sidecar and the
  // backup go together.
  EXPECT_TRUE(runSync(store->removeFromAccount(ProjectRef::byId("gone-1"))));
  EXPECT_TRUE(testing::waitUntil([&] { return !cloudRow("gone-1"); }));
  EXPECT_FALSE(exists("gone-1.sync", folder()));
  EXPECT_FALSE(runSync(local->hasBackupFor("gone-1")));
}

// The project is deleted and saved again while the delete is still on its way: the backend must
// handle the delete first, or the new save's row would go with it.
TEST_F(CompositeStoreTest, ASaveAfterADeleteIsSentOnlyOnceTheDeleteIsAnswered) {
  save("Panel", "p1");
  // From here on requests stay in the fake until release() lets them through, so the test decides
  // when each one is answered.
  testing::HeldTraffic traffic(backend.fake);
  auto removing = store->remove("Panel");
  ASSERT_TRUE(traffic.settle());

  auto saving = testing::saveText(*store, version("Panel", "p1", 2));
  ASSERT_TRUE(traffic.settle());
  // Both calls have been started, but only the DELETE has left. The POST appears once that DELETE
  // is released, which shows that requests for one project wait for each other.
  ASSERT_EQ(backend.fake.held().size(), 1u) << "the upload went before the delete was answered";
  EXPECT_EQ(backend.fake.held()[0].request.method, "DELETE");
  ASSERT_TRUE(traffic.release(0));
  ASSERT_EQ(backend.fake.held().size(), 1u);
  EXPECT_EQ(backend.fake.held()[0].request.method, "POST");
  ASSERT_TRUE(traffic.release(0));
  runSync(std::move(removing));
  runSync(std::move(saving));

  // Had the POST overtaken the DELETE, the row would be missing here although the save had
  // reported success.
  ASSERT_TRUE(cloudRow("p1"));
  EXPECT_EQ((*cloudRow("p1"))["body"], Json::parse(version("Panel", "p1", 2).toStdString()));
}

// ---- drain outcomes --------------------------------------------------------------------------

TEST_F(CompositeStoreTest, AQueuedProjectWithoutSidecarIsUploadedAndGetsOne) {
  givenQueued("Panel", "p1");
  ASSERT_FALSE(exists("p1.sync", folder()));
  // Drops the events recorded so far, so the list compared below holds only those of this pass,
  // and index 1 is its drain_upsert.
  SyncTelemetry::resetForTests();

  runSync(store->drainIfOnline());

  ASSERT_TRUE(cloudRow("p1"));
  EXPECT_EQ(store->serverTime("p1"), timeOf(*cloudRow("p1")));
  EXPECT_TRUE(exists("p1.sync", folder()));
  EXPECT_TRUE(queuedIds().isEmpty());
  EXPECT_EQ(statusOf("p1"), Status::cloud);
  EXPECT_EQ(events(), (QStringList{"drain_start", "drain_upsert", "drain_success"}));
  EXPECT_EQ(SyncTelemetry::instance().records()[1].projectId, QString("p1"));
}

// Equal times mean that nobody else has written the row since this device last did, so the queued
// text may replace it.
TEST_F(CompositeStoreTest, AQueuedProjectWhoseSidecarEqualsTheRowIsUploaded) {
  save("Panel", "p1");
  givenQueued("Panel", "p1", 2);

  runSync(store->drainIfOnline());

  EXPECT_EQ((*cloudRow("p1"))["body"], Json::parse(version("Panel", "p1", 2).toStdString()));
  EXPECT_EQ(statusOf("p1"), Status::cloud);
  EXPECT_EQ(count("drain_skip_conflict"), 0);
}

TEST_F(CompositeStoreTest, AnEarlierSidecarKeepsTheQueuedTextAsBackupAndTakesTheBackendsDocument) {
  save("Panel", "p1");
  givenQueued("Panel", "p1", 2);
  const QString theirs = doc("Panel from laptop", "p1", "2024-05-01T11:00:00Z");
  // Moves the backend's clock on, so the other device's row gets a later time than the one in our
  // sidecar. With equal times the pass would see no conflict and upload.
  backend.clock.advanceMs(5);
  const UtcTime theirTime = otherDeviceUploads("p1", theirs);
  // The time of the pass becomes part of the backup's file name, so it is noted before the pass
  // starts.
  const std::int64_t drainMs = backend.clock.nowMs();
  markRequests();

  runSync(store->drainIfOnline());

  const QString backup = backupName("p1", drainMs);
  EXPECT_EQ(readFile(backup, folder()), version("Panel", "p1", 2).toUtf8());
  const Json local = Json::parse(readFile(fileOf("p1"), folder()).toStdString());
  // Both sides are compared as parsed JSON, since a document taken from the backend need not have
  // the same spacing or key order as the text that was uploaded.
  EXPECT_EQ(local, Json::parse(theirs.toStdString()));
  EXPECT_EQ(store->serverTime("p1"), theirTime);
  EXPECT_EQ(statusOf("p1"), Status::cloud);
  EXPECT_TRUE(queuedIds().isEmpty());
  EXPECT_EQ((*cloudRow("p1"))["body"], Json::parse(theirs.toStdString()));
  EXPECT_EQ(count("drain_skip_conflict"), 1);
  EXPECT_EQ(count("drain_pull"), 1);
  EXPECT_TRUE(uploadsOf("p1").empty()) << "the queued text must not overwrite theirs";
}

// The backend stored a save but its answer was cut: the project waits in the queue with an older
// sidecar, and the backend's newer row holds this very document. That is no conflict: the row's
// time is recorded and no backup is written (the delete dialog would warn of offline changes).
// Once settled by the drain, and once by the activation of a store started afresh.
TEST_F(CompositeStoreTest, ASaveWhoseAnswerWasCutIsSettledWithoutAConflictBackup) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "activation" : "drain");
    const QString id = restart ? "p2" : "p1";
    save("Panel", id);
    // The request is carried out but its answer is lost. The store can only see a network failure,
    // while the row already holds version 2.
    backend.fake.dropAnswerNext();
    runSync(testing::saveText(*store, version("Panel", id, 2)));
    ASSERT_EQ(queuedIds(), QStringList{id}) << "the cut answer reads as a network failure";
    const UtcTime committed = timeOf(*cloudRow(id));
    ASSERT_EQ((*cloudRow(id))["body"], Json::parse(version("Panel", id, 2).toStdString()));

    if (restart) {
      // The new store starts without a cloud store and gets it through activateCloud. Its
      // knowledge of the project can therefore come only from what is on disk and from the
      // backend, and the test itself calls no drain.
      store->dispose();
      store = makeStore(nullptr);
      runSync(store->activateCloud(cloud));
    } else {
      runSync(store->drainIfOnline());
    }

    EXPECT_TRUE(QDir(folder()).entryList({id + ".local-backup-*"}, QDir::Files).isEmpty());
    EXPECT_FALSE(runSync(local->hasBackupFor(id)));
    // The time is checked in the store and again in the file: if only the store knew it, the next
    // start would see an old sidecar and find a conflict.
    EXPECT_EQ(store->serverTime(id), committed);
    EXPECT_EQ(parseSidecar(readFile(id + ".sync", folder()))->serverUpdatedAt, committed);
    EXPECT_EQ(Json::parse(readFile(fileOf(id), folder()).toStdString()),
              Json::parse(version("Panel", id, 2).toStdString()));
    EXPECT_EQ(statusOf(id), Status::cloud);
    EXPECT_TRUE(queuedIds().isEmpty());
  }
}

// Another device writes the row after the pass read its time and before the pass's upload
// reaches the backend: the upload is refused, theirs stays, and ours becomes a conflict backup.
// Once with a sidecar (an update only over the row's read time) and once without (an insert only
// when no row exists).
TEST_F(CompositeStoreTest, AWriteElsewhereBetweenThePassesCheckAndItsUploadKeepsBothEdits) {
  for (const bool syncedBefore : {true, false}) {
    SCOPED_TRACE(syncedBefore ? "synced before" : "never synced");
    const QString id = syncedBefore ? "p1" : "p2";
    // Only the first round has a sidecar, so its upload is a PATCH of a known row. The second
    // round has none and sends a POST, and the callback below accepts either.
    if (syncedBefore) save("Panel", id);
    givenQueued("Panel", id, 2);
    const QString theirs = doc("Panel from laptop", id, "2024-05-01T11:00:00Z");
    std::optional<UtcTime> theirTime;
    // Runs as a request arrives; the numbers start at 1, hence the index number - 1. The first
    // upload triggers the other device's write just before it is handled, and once theirTime is
    // set the callback does nothing more, so their row is written once.
    backend.fake.onRequest([&](int number) {
      const auto& request = backend.fake.requests()[number - 1];
      const bool upload = request.method == "PATCH" || request.method == "POST";
      if (!upload || theirTime) return;
      theirTime = timeOf(backend.fake.putProject(userId, id, Json::parse(theirs.toStdString())));
    });
    const std::int64_t drainMs = backend.clock.nowMs();

    runSync(store->drainIfOnline());
    // The callback refers to variables of this round of the loop, so it is taken out before they
    // go out of scope.
    backend.fake.onRequest({});
    // Lets the quiet time after the pass run out. Otherwise the drain of the second round would be
    // put off instead of run at once.
    backend.timers.advance(CompositeSaveStorage::kDebounceMs);

    ASSERT_TRUE(theirTime);
    EXPECT_EQ((*cloudRow(id))["body"], Json::parse(theirs.toStdString()));
    EXPECT_EQ(readFile(backupName(id, drainMs), folder()), version("Panel", id, 2).toUtf8());
    EXPECT_EQ(Json::parse(readFile(fileOf(id), folder()).toStdString()),
              Json::parse(theirs.toStdString()));
    EXPECT_EQ(store->serverTime(id), theirTime);
    EXPECT_EQ(statusOf(id), Status::cloud);
    EXPECT_TRUE(queuedIds().isEmpty());
    EXPECT_EQ(count("drain_skip_conflict"), 1);
    SyncTelemetry::resetForTests();
  }
}

TEST_F(CompositeStoreTest, AnOrphanDeletesTheDocumentWithTheEntrysIdNotAnotherOfTheSameName) {
  // given: several projects named "Panel"; p1 was synced, then deleted on another device
  for (const QString id : {"q1", "q2", "q3", "q4"}) {
    writeDoc(fileOf(id), doc("Panel", id), folder());
  }
  // The save leaves a sidecar, which proves that p1 once had a row. When the rows are cleared
  // below, sidecar without row reads as "deleted on another device", and the local copy goes too.
  save("Panel", "p1");
  givenQueued("Panel", "p1", 2);
  backend.fake.clearRows("projects");
  published.clear();

  runSync(store->drainIfOnline());

  // The list must match exactly, so p1's file and sidecar are gone and the four namesakes are
  // untouched. Looking the document up by name could have deleted one of them instead.
  EXPECT_EQ(files(folder()), (QStringList{"q1.korvan", "q2.korvan", "q3.korvan", "q4.korvan"}));
  EXPECT_TRUE(queuedIds().isEmpty());
  ASSERT_FALSE(published.empty());
  EXPECT_FALSE(published.back().contains("p1"));
  EXPECT_EQ(count("drain_delete_orphan"), 1);
  EXPECT_FALSE(cloudRow("p1"));
}

TEST_F(CompositeStoreTest, ASidecarWithAnUnreadableTimeCountsAsMissing) {
  givenQueued("Panel", "p1");
  // There is no row for p1. A sidecar that counted would make the project an orphan and delete its
  // file, so an unreadable time must read as "never synced", which leads to an upload.
  writeFile("p1.sync", R"({"projectId":"p1","serverUpdatedAt":"yesterday"})", folder());

  runSync(store->drainIfOnline());

  EXPECT_TRUE(exists(fileOf("p1"), folder())) << "taken for an orphan";
  ASSERT_TRUE(cloudRow("p1"));
  EXPECT_EQ(statusOf("p1"), Status::cloud);
}

// A sidecar is read on the UI thread: a FIFO there would stop the program in open(), a link to
// a device would fill the memory. Either counts as no sidecar.
TEST_F(CompositeStoreTest, ASidecarThatIsAFifoOrALinkToADeviceCountsAsMissing) {
  givenQueued("Panel", "p1");
  givenQueued("Board", "p2");
  const QString dir = folder();
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/p1.sync").constData(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", (dir + "/p2.sync").toStdString());

  runSync(store->drainIfOnline());

  for (const char* id : {"p1", "p2"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(cloudRow(id)) << "uploaded as never synced";
    EXPECT_EQ(statusOf(id), Status::cloud);
  }
}

// Three queued projects; the second one's first request fails in the given way.
enum class Failure { network, terminal, auth };

// One row of the table below: how the first request of b fails, and what must then hold for b's
// status, the queue, the upload of c and the text of the drain_error event.
struct SecondFails {
  const char* label;
  Failure failure;
  Status second;
  QStringList queued;
  bool thirdUploaded;
  const char* details;
};

class ThreeEntriesTest : public CompositeStoreTest,
                         public ::testing::WithParamInterface<SecondFails> {};

// The failure is prepared while a's upload is still held. Prepared earlier, it would hit one of
// a's requests; later, b's request might already have been sent.
TEST_P(ThreeEntriesTest, TheSecondEntrysFailureDecidesTheRest) {
  const SecondFails& c = GetParam();
  givenQueued("A", "a");
  givenQueued("B", "b");
  givenQueued("C", "c");
  // The first entry's two requests wait on the timers, so the failure lands on the third.
  backend.fake.delayNext(10);
  auto draining = startHeld(10, [&] { return store->drainIfOnline(); });
  // The look at a's row has already been sent, so the next request is a's upload. Advancing by 10
  // answers the look, and the wait makes sure that the upload has left before the failure is
  // prepared for the request after it.
  const int upsertOfA = requestCount() + 1;
  backend.timers.advance(10);
  waitForRequests(upsertOfA);
  switch (c.failure) {
    case Failure::network:
      backend.fake.dropNext();
      break;
    case Failure::terminal:
      givenTerminalFailureNext("row too large");
      break;
    case Failure::auth:
      givenAuthFailureNext();
      break;
  }
  backend.timers.advance(10);
  runSync(std::move(draining));

  EXPECT_EQ(statusOf("a"), Status::cloud);
  EXPECT_EQ(statusOf("b"), c.second);
  EXPECT_EQ(queuedIds(), c.queued);
  EXPECT_EQ(cloudRow("c").has_value(), c.thirdUploaded);
  const auto& last = SyncTelemetry::instance().records();
  const auto error = std::find_if(last.begin(), last.end(),
                                  [](const auto& r) { return r.event == "drain_error"; });
  ASSERT_NE(error, last.end());
  EXPECT_EQ(error->projectId, QString("b"));
  EXPECT_EQ(error->details, QString(c.details));
}

// A network or auth failure would meet the next entry as well, so the pass stops and both b and c
// stay queued. A terminal one concerns b alone: its entry is dropped, and c is still uploaded.
INSTANTIATE_TEST_SUITE_P(
    Failures, ThreeEntriesTest,
    ::testing::Values(
        SecondFails{"network", Failure::network, Status::syncing, {"b", "c"}, false, "network"},
        SecondFails{"terminal", Failure::terminal, Status::error, {}, true, "row too large"},
        SecondFails{"auth", Failure::auth, Status::syncing, {"b", "c"}, false, "auth"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CompositeStoreTest, AnAuthFailureMarksTheEntryAndLaterPassesSkipIt) {
  givenQueued("A", "a");
  givenAuthFailureNext();
  runSync(store->drainIfOnline());

  ASSERT_EQ(store->queuedEntries().size(), 1u);
  EXPECT_TRUE(store->queuedEntries()[0].requiresReauth);
  EXPECT_EQ(statusOf("a"), Status::syncing);
  EXPECT_TRUE(store->authRequiredNotifier().value());

  // Without this step the second call would fall into the quiet time and be put off, and the
  // unchanged request count would prove nothing.
  backend.timers.advance(CompositeSaveStorage::kDebounceMs);
  const int before = requestCount();
  runSync(store->drainIfOnline());
  EXPECT_EQ(requestCount(), before) << "the marked entry was tried again";
  // The second pass does start; it sends nothing because its only entry is marked.
  EXPECT_EQ(count("drain_start"), 2);
}

TEST_F(CompositeStoreTest, ATokenRefreshAfterAnAuthFailureDrainsTheMarkedEntries) {
  store->startBackgroundSync();
  givenAuthFailureNext();
  save("Panel", "p1");
  ASSERT_TRUE(store->authRequiredNotifier().value());
  ASSERT_EQ(store->queuedEntries().size(), 1u);
  EXPECT_TRUE(store->queuedEntries()[0].requiresReauth);

  // The refreshed session belongs to the store's own user, so the marks are taken off and a pass
  // starts in the background. That is why the status is waited for below.
  runSync(backend.auth->refreshSession());

  EXPECT_FALSE(store->authRequiredNotifier().value());
  ASSERT_TRUE(testing::waitUntil([&] { return statusOf("p1") == Status::cloud; }));
  EXPECT_TRUE(queuedIds().isEmpty());
  EXPECT_TRUE(cloudRow("p1"));
}

// A sign-in brings a valid session, but not one for the user whose projects are queued. The marks
// therefore stay, and nothing is uploaded under another account.
TEST_F(CompositeStoreTest, AnotherUsersSignInDoesNotReArmUploads) {
  store->startBackgroundSync();
  givenAuthFailureNext();
  save("Panel", "p1");
  runSync(backend.auth->signInAnonymously());  // a new guest: not the store's user
  EXPECT_TRUE(store->authRequiredNotifier().value());
  EXPECT_TRUE(store->queuedEntries()[0].requiresReauth);
}

// ---- the gate --------------------------------------------------------------------------------

TEST_F(CompositeStoreTest, CallsDuringAPassShareItAndCallsWithin300MsGiveExactlyOneMore) {
  givenQueued("Panel", "p1");
  markRequests();
  auto first = startHeld(1000, [&] { return store->drainIfOnline(); });
  std::vector<QCoro::Task<void>> joined;
  for (int i = 0; i < 5; ++i) joined.push_back(store->drainIfOnline());
  QCoreApplication::processEvents();
  // A joined call finishes only with the pass it joined, so its caller can rely on the pass being
  // over.
  for (const auto& task : joined) EXPECT_FALSE(task.isReady());

  backend.timers.advance(1000);
  runSync(std::move(first));
  for (auto& task : joined) runSync(std::move(task));
  EXPECT_EQ(count("drain_start"), 1);
  EXPECT_EQ(count("drain_coalesced"), 5);
  EXPECT_EQ(uploadsOf("p1").size(), 1u);

  // The three calls come 0, 50 and 100 ms after the pass. Each returns at once without waiting for
  // the put-off pass. The loop uses up 150 ms, so the 150 ms advanced later reach the 300 ms at
  // which that single pass starts.
  for (int i = 0; i < 3; ++i) {
    auto deferred = store->drainIfOnline();
    EXPECT_TRUE(deferred.isReady());
    backend.timers.advance(50);
  }
  EXPECT_EQ(count("drain_debounced"), 3);
  EXPECT_EQ(count("drain_start"), 1);
  backend.timers.advance(150);
  EXPECT_TRUE(testing::waitUntil([] { return count("drain_start") == 2; }));
  // Far beyond the window, to show that the three calls did not leave a pass each.
  backend.timers.advance(1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(count("drain_start"), 2);
}

TEST_F(CompositeStoreTest, DisposeStopsTheTriggersAndTheDeferredPass) {
  store->startBackgroundSync();
  givenQueued("Panel", "p1");
  runSync(store->drainIfOnline());
  auto deferred = store->drainIfOnline();  // debounced: a pass at the end of the 300 ms
  store->dispose();
  // Gives the triggers and the put-off pass something to upload, so an idle queue cannot be the
  // reason why nothing starts.
  givenQueued("Other", "p2");
  connectivity.setKinds({"none"});
  connectivity.setKinds({"wifi"});
  backend.timers.advance(1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(count("drain_start"), 1);
  EXPECT_EQ(count("connectivity_trigger"), 0);
}

TEST_F(CompositeStoreTest, ConnectivityStartsAPassOnlyWhenOnlineWithAQueue) {
  store->startBackgroundSync();
  connectivity.setKinds({"none"});
  connectivity.setKinds({"wifi"});  // online, but nothing queued
  givenQueued("Panel", "p1");
  connectivity.setKinds({"none"});
  QCoreApplication::processEvents();
  EXPECT_EQ(count("drain_start"), 0);
  EXPECT_EQ(count("connectivity_trigger"), 0);

  // The list holds "none" beside a real connection. One usable kind is enough to count as online.
  connectivity.setKinds({"none", "ethernet"});

  EXPECT_EQ(count("connectivity_trigger"), 1);
  ASSERT_TRUE(testing::waitUntil([&] { return statusOf("p1") == Status::cloud; }));
}

// ---- two passes and direct saves over one queue ----------------------------------------------

TEST_F(CompositeStoreTest, ASaveReplacingAnEntryWhileAPassWaitsKeepsTheOlderBodyOffTheBackend) {
  givenQueued("Panel", "p1", 1);
  markRequests();
  // The pass waits on the network for its look at the row.
  auto draining = startHeld(1000, [&] { return store->drainIfOnline(); });

  backend.fake.dropNext();  // the new save fails for the network and replaces the entry
  runSync(testing::saveText(*store, version("Panel", "p1", 2)));
  backend.timers.advance(1000);
  runSync(std::move(draining));

  EXPECT_EQ(uploadsOf("p1").size(), 1u) << "only the failed direct upload";
  ASSERT_EQ(store->queuedEntries().size(), 1u);
  EXPECT_EQ(store->queuedEntries()[0].body, version("Panel", "p1", 2));
  EXPECT_EQ(statusOf("p1"), Status::syncing);

  backend.timers.advance(CompositeSaveStorage::kDebounceMs);
  // The next pass takes version 2 from the queue. The loop below then goes through the uploads
  // since the mark and finds version 1 in none of them.
  runSync(store->drainIfOnline());
  EXPECT_EQ((*cloudRow("p1"))["body"], Json::parse(version("Panel", "p1", 2).toStdString()));
  for (const Json& body : uploadsOf("p1")) {
    EXPECT_NE(body, Json::parse(version("Panel", "p1", 1).toStdString()));
  }
}

TEST_F(CompositeStoreTest, ASlowSuccessfulSaveDoesNotDropANewerQueuedBody) {
  auto older =
      startHeld(1000, [&] { return testing::saveText(*store, version("Panel", "p1", 1)); });
  backend.fake.dropNext();
  // Sent once the older upload is answered; it fails and queues the newer body.
  auto newer = testing::saveText(*store, version("Panel", "p1", 2));
  backend.timers.advance(1000);
  runSync(std::move(older));
  runSync(std::move(newer));

  // The success of version 1 must not settle the project as a whole: it may clear only what was
  // queued up to that save, so version 2 stays and the status remains syncing.
  ASSERT_EQ(store->queuedEntries().size(), 1u);
  EXPECT_EQ(store->queuedEntries()[0].body, version("Panel", "p1", 2));
  EXPECT_EQ(statusOf("p1"), Status::syncing);
}

TEST_F(CompositeStoreTest, AGatedAndAListPassOverOneQueueUploadEachEntryOnce) {
  givenQueued("A", "a");
  givenQueued("B", "b");
  markRequests();
  // The gated pass waits on the network for its look at a's row.
  auto gated = startHeld(1000, [&] { return store->drainIfOnline(); });

  // list() runs a pass of its own and does not join the gated one, which would keep it waiting
  // behind a. An entry that another pass is working on is skipped, so a is not uploaded twice.
  const auto rows = runSync(store->list());  // its pass leaves a alone and settles b
  EXPECT_EQ(statusOf("b"), Status::cloud);
  backend.timers.advance(1000);
  runSync(std::move(gated));

  EXPECT_EQ(uploadsOf("a").size(), 1u);
  EXPECT_EQ(uploadsOf("b").size(), 1u);
  EXPECT_EQ(statusOf("a"), Status::cloud);
  EXPECT_TRUE(queuedIds().isEmpty());
  EXPECT_EQ(rows.size(), 2);
}

TEST_F(CompositeStoreTest, ListWaitsTenSecondsAtMostForItsPass) {
  givenQueued("A", "a");
  backend.fake.stallNext();
  const int before = requestCount();
  auto listing = store->list();
  // Time moves only after the request has been sent, so the limit is measured against a pass that
  // is really waiting for the network.
  waitForRequests(before + 1);
  backend.timers.advance(CompositeSaveStorage::kListDrainLimitMs - 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(listing.isReady());
  backend.timers.advance(1);
  const auto rows = runSync(std::move(listing));
  ASSERT_EQ(rows.size(), 1);
  // When the limit is reached, list() gives up waiting, not the upload: the project is shown as
  // still syncing and no error is raised.
  EXPECT_EQ(rows[0].status, Status::syncing);
}

TEST_F(CompositeStoreTest, APassKeepsTheStoreAliveWhenItsOwnerDropsIt) {
  givenQueued("A", "a");
  auto draining = startHeld(1000, [&] { return store->drainIfOnline(); });
  std::weak_ptr<CompositeSaveStorage> weak = store;
  store.reset();
  // The running pass holds its own reference. Without one, its code would continue on a destroyed
  // object when the answer arrives.
  EXPECT_FALSE(weak.expired());

  backend.timers.advance(1000);
  runSync(std::move(draining));
  EXPECT_TRUE(cloudRow("a"));
  backend.timers.advance(CompositeSaveStorage::kDebounceMs);
  // The store is expected to be gone only after the quiet time has passed as well. From then on
  // nothing may hold it, or a dropped store would live on.
  EXPECT_TRUE(weak.expired());
}

// ---- pieces ----------------------------------------------------------------------------------

TEST(SyncQueueTest, OneEntryPerProjectInFirstInsertionOrderAndNeverAnOlderBody) {
  SyncQueue queue;
  queue.add("a", "A", "1");
  queue.add("b", "B", "1");
  const auto before = queue.snapshot();
  // Adding a known project replaces the body and keeps the position, but the entry gets a new
  // generation. That number tells entries apart below, even where id and name are equal.
  queue.add("a", "A", "2");
  EXPECT_EQ(before[0].body, "1") << "a snapshot never changes";

  const auto entries = queue.snapshot();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].projectId, "a");
  EXPECT_EQ(entries[0].body, "2");
  // The snapshot's entry has the body "1", while the queue now holds "2" for the same project. A
  // pass that finished with the old entry can therefore neither take it for current nor remove the
  // newer one.
  EXPECT_FALSE(queue.holds(before[0]));
  EXPECT_FALSE(queue.removeExact(before[0]));

  // Here the caller passes the generation its body belongs to. It is lower than that of the queued
  // "2", so add() refuses and returns false; a late failure cannot put old text back.
  EXPECT_FALSE(queue.add("a", "A", "0", false, before[0].generation)) << "an older body";
  queue.markRequiresReauth("a");
  EXPECT_TRUE(queue.snapshot()[0].requiresReauth);
  queue.unmarkAll();
  EXPECT_FALSE(queue.snapshot()[0].requiresReauth);
  // Removes b because its entry is no newer than the given generation. The entry of a stays, as
  // the last check shows.
  queue.removeUpTo("b", before[1].generation);
  EXPECT_FALSE(queue.containsKey("b"));
  EXPECT_TRUE(queue.isNotEmpty());
}

// The kind decides what happens to a save: network and auth failures keep it queued, the latter
// until the user's session is renewed, and a terminal one drops it and shows its text.
TEST(CloudErrorTest, FailuresAreSortedIntoNetworkAuthAndTerminal) {
  using Kind = CloudError::Kind;
  // The HTTP status separates similar errors: an AuthError with 401 is auth, while one with 403 is
  // terminal, since a new token would not help. Errors that fit neither network nor auth, such as
  // a local StorageError, end as terminal.
  const struct {
    std::exception_ptr error;
    Kind kind;
    QString text;
  } cases[] = {
      {std::make_exception_ptr(NetworkError("Connection refused")), Kind::network, {}},
      {std::make_exception_ptr(AuthRetryableFetchError("no answer")), Kind::network, {}},
      {std::make_exception_ptr(TimeoutError("late")), Kind::network, {}},
      {std::make_exception_ptr(AuthSessionMissing()), Kind::auth, {}},
      {std::make_exception_ptr(AuthError("bad jwt", 401)), Kind::auth, {}},
      {std::make_exception_ptr(RestError(401, "PGRST301", "JWT expired")), Kind::auth, {}},
      {std::make_exception_ptr(RestError(401, "PGRST302", "no key")), Kind::auth, {}},
      {std::make_exception_ptr(AuthError("banned", 403)), Kind::terminal, "banned"},
      {std::make_exception_ptr(RestError(500, "XX000", "disk full")), Kind::terminal, "disk full"},
      {std::make_exception_ptr(StateError("No signed-in user for the cloud project store")),
       Kind::terminal, "No signed-in user for the cloud project store"},
      {std::make_exception_ptr(StorageError("Cannot write x")), Kind::terminal, "Cannot write x"},
  };
  for (const auto& c : cases) {
    const CloudError sorted = classifyCloudError(c.error);
    EXPECT_EQ(sorted.kind, c.kind) << sorted.text.toStdString();
    // The text is compared only for terminal errors, because that is the kind whose text is shown
    // to the user.
    if (c.kind == Kind::terminal) {
      EXPECT_EQ(sorted.text, c.text);
    }
  }
}

TEST(DocumentFieldsTest, IdAndNameComeOnlyFromTextMembersOfAnObject) {
  EXPECT_EQ(idFrom(R"({"projectId":"p1","name":"A"})"), QString("p1"));
  EXPECT_EQ(nameFromJson(R"({"projectId":"p1","name":"A"})"), QString("A"));
  // Covers an array, broken JSON and ids that are a number or null. A wrong type must give nullopt
  // and not a converted text such as "1", which would then serve as a file name.
  for (const QString& text : {QString("[]"), QString("{"), QString(R"({"projectId":1})"),
                              QString(R"({"projectId":null})"), QString("")}) {
    EXPECT_EQ(idFrom(text), std::nullopt) << text.toStdString();
  }
  EXPECT_EQ(nameFromJson(R"({"name":["A"]})"), std::nullopt);
}

}  // namespace
}  // namespace korvane
