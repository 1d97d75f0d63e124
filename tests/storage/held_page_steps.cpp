#include "held_page_steps.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "data/storage/internal/project_files.h"
#include "partition_texts.h"

namespace korvane::testing {
namespace {

using project_files::parseJsonObject;
using Json = nlohmann::ordered_json;

}  // namespace

void HeldPageSteps::heldPageStep(const QList<ProjectMeta>& rows) {
  std::vector<ProjectMeta> open;
  for (const ProjectMeta& row : rows) {
    if (row.projectId && QFileInfo(folder() + "/" + *row.projectId + ".korvan").isFile()) {
      open.push_back(row);
    }
  }
  if (open.empty()) return;
  const ProjectMeta row = open[pick(int(open.size()))];
  const QString id = row.projectId.value_or(QString());
  const int how = pick(3);
  static const char* kHow[] = {"a pull", "the drain", "a start"};
  log_ << "page holds " << id.toStdString() << " across another device's text taken by "
       << kHow[how] << "\n";
  ProjectRef page = ProjectRef::of(row);
  std::optional<Json> shown;
  std::optional<std::string> opened;  // the text the page opened, which its edit supersedes
  const auto openPage = [&] {
    page.replacedSeen = store_->replacedCount();
    page.movesSeen = store_->moveCount();
    std::optional<QString> text;
    guarded("page open", [&] { text = answered(store_->load(page)); }, {});
    shown = text ? parseJsonObject(text->toUtf8()) : std::nullopt;
    opened = text ? contentKey(text->toUtf8()) : std::nullopt;
  };
  // The page saves an edit of what it shows through what it read; once saved, the edit
  // supersedes the text it opened, wherever that came from.
  const auto pageSavesAnEdit = [&](const char* what) {
    (*shown)["comps"] = Json{{"c", ++edits_}};
    const QString text = QString::fromStdString(shown->dump());
    bool saved = false;
    guarded(what,
            [&] {
              answered(store_->save(page, text));
              saved = true;
            },
            {kMoved});
    if (saved) {
      if (opened) newest_.supersede(*opened);
      newest_.remember(id, NewestTextOracle::kMine, text.toUtf8());
    }
    return saved;
  };
  const auto otherDeviceWritesThePage = [&] {
    Json theirs = *shown;
    theirs["comps"] = Json{{"c", ++edits_}};
    const QString text = QString::fromStdString(theirs.dump());
    backend_.clock.advanceMs(1 + pick(50));  // a later write bears a later time
    guarded("other device", [&] { answered(otherDevice_->upsert(id, text)); }, {});
    theirs_ = text.toUtf8();
  };
  if (how == 2) {
    // Another device writes first; this device starts and its page opens the project while the
    // lists are held, before activation settles it.
    if (auto text = answered(store_->load(page)); text && parseJsonObject(text->toUtf8())) {
      shown = parseJsonObject(text->toUtf8());
      otherDeviceWritesThePage();
    }
    dropStore();
    startStore(false, [&] {
      page.movesSeen.reset();
      openPage();
    });
  } else {
    openPage();
    if (!shown) return;
    if (how == 1) {
      backend_.fake.setOffline(true);
      pageSavesAnEdit("page save offline");
      backend_.fake.setOffline(false);
      page.replacedSeen = store_->replacedCount();  // what the page shows is stored now
    }
    otherDeviceWritesThePage();
    if (how == 0) {
      guarded("pull", [&] { answered(store_->list()); }, {});
    } else {
      backend_.timers.advance(CompositeSaveStorage::kDebounceMs);  // past an earlier pass
      guarded("drain", [&] { answered(store_->drainIfOnline()); }, {});
    }
  }
  if (!shown) return;
  // Once this device took the other's text in, it is the newest here too, and whoever holds
  // the project was told.
  const auto file = snapshotOf(folder());
  const auto held = file.find(id + ".korvan");
  if (held != file.end() && !theirs_.isEmpty() && contentKey(held->second) == contentKey(theirs_)) {
    newest_.remember(id, NewestTextOracle::kTheirs, theirs_);
    const auto replaced = store_->replacedSince(*page.replacedSeen);
    // A move of the page's text leaves the id to what the pull brings in: no replacement.
    const bool moved = moveOfReference(store_->movesSince(0), page).has_value();
    if (!moved && std::none_of(replaced.begin(), replaced.end(),
                               [&](const ProjectReplaced& one) { return one.projectId == id; })) {
      note("the other device's text replaced " + id.toStdString() + " unannounced");
    }
  }
  theirs_.clear();
  checkNewestKept();
  const bool saved = pageSavesAnEdit("page save");
  checkNewestKept();
  if (saved && pick(2) == 0) answerOfferStep(page);
  // Through the row of this step's listing, read before the other device's text came; a start
  // dropped that listing with its questions.
  if (how != 2 && pick(2) == 0) overwriteThroughRowStep(row);
}

void HeldPageSteps::overwriteThroughRowStep(const ProjectMeta& row) {
  const QString id = *row.projectId;
  Json doc = Json::object();
  doc["name"] = row.name.toStdString();
  doc["projectId"] = id.toStdString();
  doc["comps"] = Json{{"c", ++edits_}};
  log_ << "  save as over it through its row\n";
  bool saved = false;
  guarded("save as over the held project",
          [&] {
            answered(store_->save(ProjectRef::of(row), QString::fromStdString(doc.dump())));
            saved = true;
          },
          {kMoved});
  if (saved) newest_.overwrittenThroughRow(id, row.replacedSeen);
  checkNewestKept();
}

void HeldPageSteps::answerOfferStep(const ProjectRef& page) {
  const QString id = *page.projectId;
  std::optional<BackupFound> offered;
  guarded("offer", [&] { offered = answered(store_->findNewestBackup(id)); }, {});
  if (!offered) return;
  const QString offeredName = QFileInfo(offered->path).fileName();
  const auto offeredTime = project_files::backupTimeOf(offeredName, id);
  if (!offeredTime) return note("an offered backup's name bears no time");
  Json newer = Json::object();
  newer["name"] = "Kept meanwhile";
  newer["projectId"] = id.toStdString();
  newer["comps"] = Json{{"c", ++edits_}};
  const QString newerName = project_files::backupName(id, *offeredTime + 1 + pick(1000));
  write(newerName, QByteArray::fromStdString(newer.dump()));
  newest_.remember(id, NewestTextOracle::kKeptMeanwhile, QByteArray::fromStdString(newer.dump()));
  const bool restore = pick(2) == 0;
  log_ << "  " << (restore ? "restore " : "discard ") << offeredName.toStdString() << " with "
       << newerName.toStdString() << " kept meanwhile\n";
  const auto before = snapshotOf(folder());
  bool done = false;
  guarded(restore ? "restore" : "discard",
          [&] {
            if (restore) {
              answered(store_->restoreBackup(page, offered->path));
            } else {
              answered(store_->discardBackup(page, offered->path));
            }
            done = true;
          },
          {kMoved, "The backup of the project could not be read", "The text to save is not"});
  if (!QFileInfo::exists(folder() + "/" + newerName)) {
    return note("the backup kept meanwhile is gone: " + newerName.toStdString());
  }
  if (!done) return;
  if (QFileInfo::exists(offered->path)) note("the answered backup is still there");
  // A restore keeps the text it replaced.
  if (restore) checkNoTextLost(before, QString());
  std::optional<BackupFound> next;
  guarded("offer", [&] { next = answered(store_->findNewestBackup(id)); }, {});
  if (!next || QFileInfo(next->path).fileName() != newerName) {
    note("the backup kept meanwhile is not offered next");
  }
  checkNewestKept();
}

}  // namespace korvane::testing
