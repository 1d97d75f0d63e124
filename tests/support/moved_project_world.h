// A project the cloud-mirrored store moves to another id while a page shows it, for tests of the
// pages that hold cards, rows and questions. The partition folder holds "Victim upper" under D,
// the id an earlier build derived from its old upper-case id X, with that re-id's record; the
// backend's row D is another project ("Other project") and there is no row X. The store starts
// without its cloud, so a page lists D as "Victim upper"; move() activates the cloud, which finds
// that D is another project: the victim moves to a fresh id and "Other project" is pulled into D.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <optional>

#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/sync_sidecar.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/supabase_cloud_storage.h"
#include "support/qt/fake_connectivity_monitor.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane::testing {

class MovedProjectWorld {
 public:
  static inline const QString kOldId = QStringLiteral("AAAAAAAA-1111-4111-8111-111111111111");
  static inline const QString kDerived = QStringLiteral("aaaaaaaa-1111-4111-8111-111111111111");
  static inline const QString kVictim = QStringLiteral("Victim upper");
  static inline const QString kOther = QStringLiteral("Other project");

  // root: a fresh temporary folder for the documents.
  MovedProjectWorld(const QString& root, std::int64_t nowMs) {
    backend.clock.setNowMs(nowMs);
    userId = runSync(backend.auth->signInAnonymously()).user->id;
    local = std::make_shared<LocalSaveStorage>(
        userId, LocalStoreOptions{.root = root, .clock = &backend.clock});
    QCoreApplication::processEvents();             // the local store's start-up clean-up
    QThreadPool::globalInstance()->waitForDone();  // it runs on the pool
    cloud = std::make_shared<SupabaseCloudStorage>(*backend.rest);
    store = std::make_shared<CompositeSaveStorage>(
        nullptr, local, CompositeStoreOptions{&backend.timers, &backend.clock, &connectivity, {}});
    QDir().mkpath(local->dir());
    write(kDerived + ".korvan", document(kVictim, kDerived, "2024-05-01T09:00:42Z"));
    write(kDerived + ".sync", encodeReIdRecord(kDerived, kOldId));
    runSync(cloud->upsert(kDerived, QString::fromUtf8(otherText())));
  }

  // Every task of the store holds it: once only the test does, no request of it is in flight
  // that could answer after the backend is gone.
  bool dispose() {
    store->dispose();
    return waitUntil([&] { return store.use_count() == 1; });
  }

  // The store finds D is another project: the victim moves to a fresh id.
  void move() {
    from = int(backend.fake.requests().size());
    runSync(store->activateCloud(cloud));
  }

  static QByteArray document(const QString& name, const QString& id, const QString& savedAt) {
    return QString(R"({"projectId":"%1","name":"%2","savedAt":"%3","schemaVersion":1,)"
                   R"("stats":{"components":2,"wires":0}})")
        .arg(id, name, savedAt)
        .toUtf8();
  }
  static QByteArray otherText() { return document(kOther, kDerived, "2024-05-01T08:00:00Z"); }

  void write(const QString& file, const QByteArray& bytes) const {
    QFile out(local->dir() + "/" + file);
    if (out.open(QIODevice::WriteOnly)) out.write(bytes);
  }
  QByteArray read(const QString& file) const {
    QFile in(local->dir() + "/" + file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  // The project documents in the folder.
  QStringList documents() const {
    return QDir(local->dir()).entryList({"*.korvan"}, QDir::Files, QDir::Name);
  }
  // The id the victim's text bears now (its own fresh id once moved).
  QString victimId() const {
    for (const ProjectMeta& row : runSync(local->listAll())) {
      if (row.name == kVictim && row.projectId) return *row.projectId;
    }
    return {};
  }
  std::optional<FakeJson> cloudRow(const QString& id) const {
    for (const auto& row : backend.fake.rows("projects")) {
      if (row["id"] == id.toStdString()) return row;
    }
    return std::nullopt;
  }
  // "DELETE <id>", "POST <id>", "PATCH <id>": the backend writes of projects since move().
  QStringList writesSinceMove() const {
    QStringList writes;
    const auto& requests = backend.fake.requests();
    for (int i = from; i < requests.size(); ++i) {
      const auto& request = requests[i];
      if (request.method == "GET" || !request.path.endsWith("/projects")) continue;
      QString id;
      if (request.hasParam("id")) {
        id = request.param("id").mid(3);  // "eq.<id>"
      } else {
        const auto row = FakeJson::parse(request.body.toStdString(), nullptr, false);
        if (row.is_object()) id = QString::fromStdString(row.value("id", ""));
      }
      writes << QString::fromUtf8(request.method) + " " + id;
    }
    return writes;
  }

  // What the move alone leaves, checked after an act through a reference read before it: the
  // victim under a fresh id with its own text, "Other project" under D here and on the backend,
  // no copy of either, and since the move no delete and no write of D.
  void expectOnlyTheMove() const {
    const QString victim = victimId();
    ASSERT_FALSE(victim.isEmpty()) << "the victim is still here under its name";
    EXPECT_NE(victim, kDerived);
    EXPECT_EQ(documents().size(), 2) << documents().join(", ").toStdString();
    const auto victimText = FakeJson::parse(read(victim + ".korvan").toStdString(), nullptr, false);
    EXPECT_EQ(victimText.value("name", ""), kVictim.toStdString());
    EXPECT_EQ(victimText.value("savedAt", ""), "2024-05-01T09:00:42Z") << "its own text";
    const auto other = FakeJson::parse(otherText().toStdString());
    EXPECT_EQ(FakeJson::parse(read(kDerived + ".korvan").toStdString(), nullptr, false), other);
    const auto row = cloudRow(kDerived);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["body"], other);
    for (const QString& write : writesSinceMove()) {
      EXPECT_FALSE(write.startsWith("DELETE")) << write.toStdString();
      EXPECT_FALSE(write.endsWith(kDerived)) << write.toStdString();
    }
  }

  LoopbackAuth backend;
  FakeConnectivityMonitor connectivity;
  QString userId;
  std::shared_ptr<LocalSaveStorage> local;
  std::shared_ptr<SupabaseCloudStorage> cloud;
  std::shared_ptr<CompositeSaveStorage> store;
  int from = 0;
};

}  // namespace korvane::testing
