// The open page over the cloud-mirrored store when another device's text replaces its project's
// here (a conflict settled at activation or by the drain): the page offers the kept backup at
// once, shows itself changed, and its next save keeps the other device's text on this device.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <chrono>
#include <nlohmann/json.hpp>

#include "data/project_serializer.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/sync_sidecar.h"
#include "data/storage/supabase_cloud_storage.h"
#include "state/sim_controller_fixture.h"
#include "support/folder_documents.h"
#include "support/other_device.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using namespace korvane::testing;
using OJson = nlohmann::ordered_json;

constexpr std::int64_t kStartUs = 1'714'557'600'123'456;  // 2024-05-01T10:00:00.123456Z

class OpenPageConflictTest : public SimControllerTest {
 protected:
  std::shared_ptr<SaveStorage> makeStorage() override {
    backend.clock.setNowUs(kStartUs);
    clock.setNowUs(kStartUs);
    userId = runSync(backend.auth->signInAnonymously()).user->id;
    local = std::make_shared<LocalSaveStorage>(
        userId, LocalStoreOptions{.root = root.path(), .clock = &backend.clock});
    QCoreApplication::processEvents();             // the local store's start-up clean-up
    QThreadPool::globalInstance()->waitForDone();  // it runs on the pool
    cloud = std::make_shared<SupabaseCloudStorage>(*backend.rest);
    store = std::make_shared<CompositeSaveStorage>(
        nullptr, local, CompositeStoreOptions{&backend.timers, &backend.clock, nullptr, {}});
    return store;
  }
  void TearDown() override {
    store->dispose();
    SimControllerTest::TearDown();
  }

  // A project document holding `bulbs` bulbs.
  static QString document(const QString& name, const QString& id, int bulbs) {
    std::vector<CompInstance> comps;
    for (int i = 0; i < bulbs; ++i) {
      CompInstance bulb = createComponent("bulb", 10.0 * i, 20);
      bulb.id = std::to_string(i + 1);
      comps.push_back(bulb);
    }
    return QString::fromStdString(ProjectSerializer::encode(
        comps, {}, name.toStdString(), id.toStdString(), std::chrono::microseconds(bulbs)));
  }
  UtcTime otherDeviceUploads(const QString& id, const QString& text) {
    backend.clock.advanceMs(5);
    return testing::otherDeviceUploads(backend, userId, id, text);
  }
  void write(const QString& fileName, const QByteArray& bytes) {
    QDir().mkpath(local->dir());
    QFile file(local->dir() + "/" + fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // The offer check: its turn on the page's timers, then its search of the folder on the pool.
  void finishBackupCheck() {
    timers.advance(0);
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Whether any file of the partition, the trash included, holds the text.
  bool keptHere(const QString& text) const { return anyFileHoldsDocument(local->dir(), text); }
  std::string readDocument(const QString& id) const {
    QFile file(local->dir() + "/" + id + ".korvan");
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }
  std::optional<OJson> cloudBody(const QString& id) const {
    for (const auto& row : backend.fake.rows("projects")) {
      if (row["id"] == id.toStdString()) return OJson::parse(row["body"].dump());
    }
    return std::nullopt;
  }

  LoopbackAuth backend;
  QTemporaryDir root;
  QString userId;
  std::shared_ptr<LocalSaveStorage> local;
  std::shared_ptr<SupabaseCloudStorage> cloud;
  std::shared_ptr<CompositeSaveStorage> store;

  // The page holds the project when the store has just taken another device's text (theirs):
  // it offers the kept text at once and shows itself changed; its save keeps theirs here, and
  // goes up.
  void expectOfferedAtOnceAndTheirsKeptBySave(const QString& id, const QString& theirs) {
    ASSERT_EQ(OJson::parse(readDocument(id), nullptr, false), OJson::parse(theirs.toStdString()))
        << "the store took the other device's text";

    finishBackupCheck();
    const auto offer = sim->backupOfferNotifier().value();
    ASSERT_TRUE(offer) << "the kept text is offered at once";
    EXPECT_EQ(offer->projectId, id);
    EXPECT_TRUE(sim->isDirty()) << "what the page shows is no longer what is stored";

    runSync(sim->saveProjectSilent());
    runSync(store->drainIfOnline());

    const OJson saved = OJson::parse(readDocument(id), nullptr, false);
    EXPECT_EQ(saved["comps"].size(), sim->circuit().components().size()) << "the page's text";
    EXPECT_EQ(cloudBody(id), saved) << "the latest direct upload wins";
    EXPECT_TRUE(keptHere(theirs)) << "the other device's text is gone from this device";
    EXPECT_FALSE(sim->isDirty());
  }
};

const QString kId = QStringLiteral("0f0f0f0f-2222-4333-8444-555555555555");

// The project opened while the lists were held at start: synced here once (no bulb), since
// edited here offline (one bulb) and on another device (three), settled by activation.
TEST_F(OpenPageConflictTest, AConflictSettledByActivationIsOfferedAndTheNextSaveKeepsTheirs) {
  const UtcTime synced = otherDeviceUploads(kId, document("Panel", kId, 0));
  write(kId + ".korvan", document("Panel", kId, 1).toUtf8());
  write(kId + ".sync", encodeSidecar(kId, synced));
  const QString theirs = document("Panel", kId, 3);
  otherDeviceUploads(kId, theirs);
  runSync(sim->loadProject(ProjectRef::byId(kId)));
  finishBackupCheck();
  ASSERT_FALSE(sim->backupOfferNotifier().value()) << "nothing to offer yet";

  runSync(store->activateCloud(cloud));

  expectOfferedAtOnceAndTheirsKeptBySave(kId, theirs);
}

// The page's save queued while offline, another device's edit, then a reconnect: the drain keeps
// the page's text as a backup and takes theirs.
TEST_F(OpenPageConflictTest, AConflictSettledByTheDrainIsOfferedAndTheNextSaveKeepsTheirs) {
  runSync(store->activateCloud(cloud));
  runSync(sim->loadFromJson(document("Panel", kId, 0)));
  runSync(sim->saveProject("Panel"));
  finishBackupCheck();
  ASSERT_FALSE(sim->backupOfferNotifier().value()) << "nothing to offer yet";
  sim->placeComponent("bulb", 0, 20);
  backend.fake.setOffline(true);
  runSync(sim->saveProjectSilent());  // queued
  backend.fake.setOffline(false);
  const QString theirs = document("Panel", kId, 3);
  otherDeviceUploads(kId, theirs);
  backend.timers.advance(CompositeSaveStorage::kDebounceMs);  // the quiet time after activation's

  runSync(store->drainIfOnline());

  expectOfferedAtOnceAndTheirsKeptBySave(kId, theirs);
}

}  // namespace
}  // namespace korvane
