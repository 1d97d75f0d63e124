// Projects that share one display name, told apart by their ids: an action on a listed row
// reaches that row's project only, on this device and on the backend.
#include <gtest/gtest.h>

#include "composite_store_fixture.h"
#include "data/storage/composite_save_storage.h"
#include "support/save_text.h"

namespace korvane {
namespace {

using testing::CompositeStoreTest;
using testing::Json;
using testing::runSync;

class SameNameTest : public CompositeStoreTest {
 protected:
  // n synced projects named `name`, each with a sidecar and a conflict backup, and each with its
  // own component count (k + 1) so that their documents differ. Gives their ids.
  QStringList givenProjects(const QString& name, int n) {
    QStringList ids;
    for (int k = 0; k < n; ++k) {
      const QString id = name.toLower().replace(' ', '-') + QString("-%1").arg(k);
      runSync(testing::saveText(*store, doc(name, id, QString("2024-05-01T09:0%1:00Z").arg(k),
                                            Json{{"components", k + 1}, {"wires", 0}})));
      writeFile(backupName(id, backend.clock.nowMs() + k), "{}", folder());
      ids << id;
    }
    return ids;
  }
  // The rows of that name, in the store's order.
  QList<ProjectMeta> rowsNamed(const QString& name) {
    QList<ProjectMeta> rows = runSync(store->listAll());
    rows.removeIf([&](const ProjectMeta& row) { return row.name != name; });
    return rows;
  }
  // The document, its sidecar, its backup and its backend row are all there.
  bool intact(const QString& id) const {
    return exists(fileOf(id), folder()) && exists(id + ".sync", folder()) &&
           !QDir(folder()).entryList({id + ".local-backup-*.json"}, QDir::Files).isEmpty() &&
           cloudRow(id).has_value();
  }
  bool allGone(const QString& id) const {
    return !exists(fileOf(id), folder()) && !exists(id + ".sync", folder()) &&
           QDir(folder()).entryList({id + ".local-backup-*.json"}, QDir::Files).isEmpty();
  }
  // The ids the backend was asked to delete since the mark.
  QStringList deletesSent() const {
    QStringList ids;
    const auto& requests = backend.fake.requests();
    for (int i = mark; i < requests.size(); ++i) {
      if (requests[i].method == "DELETE" && requests[i].path.endsWith("/projects")) {
        ids << requests[i].param("id").mid(3);  // "eq.<id>"
      }
    }
    return ids;
  }
  Json localDoc(const QString& id) const {
    return Json::parse(readFile(fileOf(id), folder()).toStdString());
  }
};

TEST_F(SameNameTest, EachActionOnEachRowReachesOnlyThatRowsProject) {
  enum class Action { load, remove, rename, duplicate };
  int caseNo = 0;
  for (int n : {2, 4}) {
    for (Action action : {Action::load, Action::remove, Action::rename, Action::duplicate}) {
      for (int k = 0; k < n; ++k) {
        const QString name = QString("Report %1").arg(++caseNo);
        SCOPED_TRACE(name.toStdString() + ", row " + std::to_string(k) + " of " +
                     std::to_string(n) + ", action " + std::to_string(int(action)));
        const QStringList ids = givenProjects(name, n);
        const QList<ProjectMeta> rows = rowsNamed(name);
        ASSERT_EQ(rows.size(), n);
        const ProjectRef picked = ProjectRef::of(rows[k]);
        ASSERT_TRUE(picked.projectId);
        const QString id = *picked.projectId;
        const qint64 parts = rows[k].components;
        markRequests();

        switch (action) {
          case Action::load: {
            const auto text = runSync(store->load(picked));
            ASSERT_TRUE(text);
            EXPECT_EQ(idFrom(*text), id);
            break;
          }
          case Action::remove:
            runSync(store->remove(picked));
            EXPECT_TRUE(allGone(id));
            EXPECT_TRUE(testing::waitUntil([&] { return !cloudRow(id); }));
            EXPECT_EQ(deletesSent(), QStringList{id});
            break;
          case Action::rename:
            runSync(store->rename(picked, "Renamed " + name));
            EXPECT_EQ(localDoc(id)["name"], ("Renamed " + name).toStdString());
            EXPECT_EQ((*cloudRow(id))["name"], ("Renamed " + name).toStdString());
            EXPECT_FALSE(uploadsOf(id).empty());
            break;
          case Action::duplicate: {
            const QString copyName = runSync(store->duplicate(picked));
            EXPECT_EQ(copyName, name + " (2)");
            const auto copy = runSync(store->load(copyName));
            ASSERT_TRUE(copy);
            const QString copyId = *idFrom(*copy);
            EXPECT_EQ(Json::parse(copy->toStdString())["stats"]["components"], parts)
                << "a copy of the picked project's document";
            EXPECT_EQ(uploadsOf(copyId).size(), 1u);
            break;
          }
        }
        for (const QString& other : ids) {
          if (other == id) continue;
          EXPECT_TRUE(intact(other)) << other.toStdString();
          EXPECT_EQ(localDoc(other)["name"], name.toStdString()) << other.toStdString();
          EXPECT_TRUE(uploadsOf(other).empty()) << other.toStdString();
        }
        if (action != Action::remove) {
          EXPECT_TRUE(intact(id));
          EXPECT_TRUE(deletesSent().isEmpty());
        }
      }
    }
  }
}

// Activation reads each local row by its id: two local projects of one name both reach the
// backend, each with its own document.
TEST_F(SameNameTest, ActivationUploadsEachOfTwoLocalProjectsOfOneName) {
  store = makeStore(nullptr);
  writeDoc(fileOf("first"), doc("Report", "first", "2024-05-01T09:01:00Z"), folder());
  writeDoc(fileOf("second"), doc("Report", "second", "2024-05-01T09:02:00Z"), folder());

  runSync(store->activateCloud(cloud));

  for (const QString id : {"first", "second"}) {
    SCOPED_TRACE(id.toStdString());
    ASSERT_TRUE(cloudRow(id));
    EXPECT_EQ((*cloudRow(id))["body"], localDoc(id));
    EXPECT_EQ(statusOf(id), SyncStatus::cloud);
  }
}

// Writes that choose a free name take turns: duplicates started together, as a second click on
// Duplicate while the first runs, each get a name of their own, here and on the backend.
TEST_F(SameNameTest, DuplicatesStartedTogetherEachGetANameOfTheirOwn) {
  const QString id = givenProjects("Panel", 1)[0];

  auto first = store->duplicate(ProjectRef::byId(id));
  auto second = store->duplicate(ProjectRef::byId(id));
  auto third = store->duplicate("Panel");
  QStringList names{runSync(std::move(first)), runSync(std::move(second)),
                    runSync(std::move(third))};

  names.sort();
  EXPECT_EQ(names, (QStringList{"Panel (2)", "Panel (3)", "Panel (4)"}));
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QList<ProjectMeta> rows = rowsNamed(name);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(statusOf(*rows[0].projectId), SyncStatus::cloud);
    EXPECT_EQ((*cloudRow(*rows[0].projectId))["name"], name.toStdString());
  }
}

}  // namespace
}  // namespace korvane
