// Seeded random partitions and row actions against the cloud-mirrored store and the loopback fake
// backend. A partition holds documents with shared names, without an id, with ids of another
// form, one id in two files, copies, and odd files (a FIFO, a huge sparse file, a document nested
// too deep); the steps open, save, Save As (over a listed project of the name, as the Save dialog
// does), restore a backup of, rename, duplicate and delete a listed row, edit files
// offline, plant copies and links to documents outside, remove files, act by name on a document
// that appeared since the last listing, write rows from another device and pull, and stop a pass
// (a listing or a by-name open) at a chosen file operation, once or for good as a kill would, over
// documents it has to move and rewrite. A row acted on may be one read several steps before, as a
// page, card or question holds it; its project is then the one the store moved its text to since,
// if it did. An earlier build's re-id may come with a backup of the re-id'd text whose rename
// fails at the move for a few steps. After every step: an action touched only that project (its
// files and its backend row), no document's text is gone without a copy (a backup, the trash, or
// a file of its own), a backup of a moved text is not under the id another project came to hold
// once it can be renamed, and every readable document is listed exactly once, each row
// with an id of its own in its own file; after a stopped pass the next one has finished what it
// began, every document there before being a row with its text or named in the notes. No backend
// row goes, and no delete is sent for one, unless the user deleted it.
// Nothing depends on the machine's timing: the folder's work runs in place, the backend's requests
// are answered in the order they began, and time is the test's clock, so a seed replays alike
// alone or after others. KORVANE_STORE_RUNS sets the number of sequences (200 by default),
// KORVANE_STORE_SEED the first seed; a failure prints the seed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/safe_path.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/document_summary.h"
#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/supabase_cloud_storage.h"
#include "held_page_steps.h"
#include "partition_texts.h"
#include "support/env_int.h"
#include "support/file_operation_stop.h"
#include "support/save_text.h"

namespace korvane {
namespace {

using project_files::parseJsonObject;
using testing::contentKey;
using testing::kMoved;
using testing::nameBase;
using testing::snapshotOf;
using Json = nlohmann::ordered_json;

constexpr int kSteps = 12;
const char* const kNames[] = {"Report", "report", "Panel", "Report "};
// More than a list shows is not needed here: the 50-row cut has its own test.

// A document file's text without its id, when the store reads it as a document.
std::optional<std::string> documentKey(const QByteArray& bytes) {
  if (!readDocumentSummary(std::string_view(bytes.constData(), bytes.size()))) return std::nullopt;
  return contentKey(bytes);
}
// A document's text without its id and name: its circuit.
std::optional<std::string> circuitKey(const QByteArray& bytes) {
  const auto doc = parseJsonObject(bytes);
  if (!doc) return std::nullopt;
  Json copy = *doc;
  copy.erase("projectId");
  copy.erase("name");
  return copy.dump();
}
// The project a file of the partition belongs to, by its name; empty for none.
QString projectOfFile(const QString& relative) {
  const QString name = QFileInfo(relative).fileName();
  for (const QString& suffix : {QStringLiteral(".korvan"), QStringLiteral(".sync")}) {
    if (name.endsWith(suffix)) return name.chopped(suffix.size());
  }
  const qsizetype backup = name.indexOf(QStringLiteral(".local-backup-"));
  return backup > 0 ? name.left(backup) : QString();
}

class StoreSequence : public testing::HeldPageSteps {
 public:
  explicit StoreSequence(std::uint64_t seed) : HeldPageSteps(seed) {
    // While another program holds the planted backup open, its rename to any id fails: the name
    // it would take is a folder there.
    idDrawn_ = [this](const QString& id) {
      if (strayBackup_ && heldSteps_ > 0) {
        QDir(folder()).mkdir(id + ".local-backup-" + QString::number(strayBackup_->ms) + ".json");
      }
    };
  }

  std::string run() {
    plantPartition();
    plantBackendRows();
    startStore(offlineListings_ > 0);
    for (int step = 0; step < kSteps && failure_.empty(); ++step) randomStep();
    return failure_.empty() ? std::string() : log_.str() + "\n" + failure_;
  }

 private:
  // The project a reference names now: its own, or where the store moved that one's text since
  // the reference was read.
  QString namedNow(const ProjectRef& ref) const {
    QString id = ref.projectId.value_or(QString());
    if (!ref.movesSeen) return id;
    for (const ProjectMove& move : store_->movesSince(*ref.movesSeen)) {
      if (move.oldId == id) id = move.newId;
    }
    return id;
  }
  // Whether another device's text replaced the row's project after its listing began.
  bool replacedSinceListed(const ProjectMeta& row) const {
    if (!row.replacedSeen) return false;
    const auto replaced = store_->replacedSince(*row.replacedSeen);
    return std::any_of(replaced.begin(), replaced.end(),
                       [&](const ProjectReplaced& one) { return one.projectId == row.projectId; });
  }
  QString randomName() { return QString::fromUtf8(kNames[pick(std::size(kNames))]); }
  QString freshId() {
    return QStringLiteral("%1-0000-4000-8000-000000000000").arg(++ids_, 8, 10, QChar('0'));
  }
  QByteArray document(const QString& name, const std::optional<QString>& id) {
    Json doc = Json::object();
    doc["name"] = name.toStdString();
    if (id) doc["projectId"] = id->toStdString();
    doc["savedAt"] =
        QStringLiteral("2024-04-%1T10:00:00Z").arg(1 + pick(28), 2, 10, QChar('0')).toStdString();
    doc["comps"] = Json{{"c", ++edits_}};
    return QByteArray::fromStdString(doc.dump());
  }

  void plantPartition() {
    const int count = 2 + pick(6);
    QStringList ids;
    for (int i = 0; i < count; ++i) {
      const QString id = freshId();
      const QString name = randomName();
      switch (pick(6)) {
        case 0:  // the usual form
          write(id + ".korvan", document(name, id));
          ids << id;
          break;
        case 1:  // no id
          write(QStringLiteral("legacy %1.korvan").arg(i), document(name, std::nullopt));
          break;
        case 2:  // an id of another form
          write(QStringLiteral("hand %1.korvan").arg(i),
                document(name, QStringLiteral("Hand-") + id));
          break;
        case 3:  // a copy of another project, by a file manager
          if (!ids.isEmpty()) {
            const QString of = ids[pick(ids.size())];
            QFile::copy(folder() + "/" + of + ".korvan",
                        folder() + "/" + QStringLiteral("%1 copy.korvan").arg(of));
          }
          break;
        case 4:  // a misnamed file whose id another holds, or none does
          write(QStringLiteral("misnamed %1.korvan").arg(i),
                document(name, ids.isEmpty() || pick(2) ? id : ids[pick(ids.size())]));
          break;
        default:
          write(id + ".korvan", document(name, id));
          write(id + ".sync", QByteArray(R"({"projectId":")") + id.toUtf8() +
                                  R"(","serverUpdatedAt":"2024-01-01T00:00:00Z"})");
          ids << id;
      }
    }
    if (pick(3) == 0) plantEarlierBuildsReId();
    if (pick(3) == 0) {
      ::mkfifo(QFile::encodeName(folder() + "/fifo.korvan").constData(), 0600);
    }
    if (pick(3) == 0) {
      QFile huge(folder() + "/huge.korvan");
      if (huge.open(QIODevice::WriteOnly)) huge.resize(LocalSaveStorage::kMaxDocumentBytes + 1);
    }
    if (pick(3) == 0) {
      write("deep.korvan",
            R"({"name":"Report","comps":)" + QByteArray(600, '[') + QByteArray(600, ']') + "}");
    }
    log_ << "partition: " << files().join(", ").toStdString() << "\n";
  }

  // An earlier build's re-id of another project's id: a document under the id it derived from
  // its old upper-case one, with that build's record, while the backend's row there is another
  // project. Mirroring moves it to an id of its own once a listing reaches the backend; until
  // then (the backend unreachable) the pages list it under the derived id.
  void plantEarlierBuildsReId() {
    const QString old =
        QStringLiteral("%1-ABCD-4EF0-8ABC-DEF012345678").arg(++ids_, 8, 10, QChar('0'));
    const QString derived = *derivedProjectId(old);
    const QString name = randomName();
    write(derived + ".korvan", document(name, derived));
    write(derived + ".sync", encodeReIdRecord(derived, old));
    const QByteArray other = document(randomName(), derived);
    answered(otherDevice_->upsert(derived, QString::fromUtf8(other)));
    if (!strayBackup_ && pick(2) == 0) {
      // An older text of the re-id'd project kept as a backup, which goes with the text when it
      // moves; now and then its rename fails for a few steps.
      const QByteArray kept = document(name, derived);
      const std::int64_t ms = backend_.clock.nowMs() - 1000;
      write(derived + ".local-backup-" + QString::number(ms) + ".json", kept);
      strayBackup_ = StrayBackup{derived, ms, *contentKey(kept), *contentKey(other)};
      heldSteps_ = pick(2) == 0 ? 1 + pick(4) : 0;
      log_ << "a backup of it, held open for " << heldSteps_ << " steps at the move\n";
    }
    // Unreached at the start and for the first listings, so that cards read before the move
    // outlive it.
    offlineListings_ = 1 + pick(3);
    log_ << "earlier build's re-id under " << derived.toStdString() << ", offline for "
         << offlineListings_ << " listings\n";
  }

  void plantBackendRows() {
    for (int i = pick(3); i > 0; --i) otherDeviceWrites();
  }
  void otherDeviceWrites() {
    const QString id = freshId();
    answered(otherDevice_->upsert(id, QString::fromUtf8(document(randomName(), id))));
    log_ << "other device writes " << id.toStdString() << "\n";
  }

  QStringList files() const {
    QStringList names = QDir(folder()).entryList(QDir::Files | QDir::System);
    names.sort();
    return names;
  }
  std::map<QString, std::string> backendRows() const {
    std::map<QString, std::string> rows;
    for (const auto& row : backend_.fake.rows("projects")) {
      rows[QString::fromStdString(row["id"].get<std::string>())] = row.dump();
    }
    return rows;
  }

  // The rows a user sees, checked (checkListed).
  QList<ProjectMeta> listChecked() {
    QList<ProjectMeta> rows;
    guarded("list", [&] { rows = answered(store_->listAll()); }, {});
    checkListed(rows);
    return rows;
  }

  // Every readable document is listed once, and every row has an id of its own in its own file.
  void checkListed(const QList<ProjectMeta>& rows) {
    int readable = 0;
    for (const QString& name : files()) {
      const QFileInfo info(folder() + "/" + name);
      // A link out of form is no project: the page names it instead.
      if (!name.endsWith(".korvan") || !info.isFile() || info.isSymLink() ||
          info.size() > LocalSaveStorage::kMaxDocumentBytes) {
        continue;
      }
      QFile file(info.filePath());
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray bytes = file.readAll();
      if (readDocumentSummary(std::string_view(bytes.constData(), bytes.size()))) ++readable;
    }
    checkRowsOwnTheirFiles(rows);
    if (rows.size() != readable) {
      note("listed " + std::to_string(rows.size()) + " of " + std::to_string(readable) +
           " readable documents: " + files().join(", ").toStdString());
    }
  }

  // Every row has an id of its own, and its file "<id>.korvan" holds that id and the row's name.
  void checkRowsOwnTheirFiles(const QList<ProjectMeta>& rows) {
    std::set<QString> ids;
    for (const ProjectMeta& row : rows) {
      if (!row.projectId || !isRecordId(*row.projectId)) {
        note("a row without a usable id");
        continue;
      }
      if (!ids.insert(*row.projectId).second) note("an id listed twice");
      QFile file(folder() + "/" + *row.projectId + ".korvan");
      const auto doc =
          file.open(QIODevice::ReadOnly) ? parseJsonObject(file.readAll()) : std::nullopt;
      if (!doc || doc->value("projectId", Json()) != row.projectId->toStdString() ||
          doc->value("name", Json()) != row.name.toStdString()) {
        note("the file of row " + row.projectId->toStdString() + " does not hold its id and name");
      }
    }
  }

  // One step, then: no backend row went that the user did not delete, here or on another
  // device, and no delete was sent for one.
  void randomStep() {
    const auto rowsAtStart = backendRows();
    const int mark = backend_.fake.requests().size();
    actStep();
    checkNewestKept();
    const auto rowsNow = backendRows();
    const auto& requests = backend_.fake.requests();
    for (int i = mark; i < requests.size(); ++i) {
      if (requests[i].method != "DELETE" || !requests[i].path.endsWith("/projects")) continue;
      const QString id = requests[i].param("id").mid(3);
      if (rowsAtStart.count(id) && !deletedByUser_.count(id)) {
        note("a delete was sent for the backend row " + id.toStdString() +
             ", which the user did not delete");
      }
    }
    for (const auto& [id, row] : rowsAtStart) {
      if (!rowsNow.count(id) && !deletedByUser_.count(id)) {
        note("the backend row " + id.toStdString() + " is gone, and the user did not delete it");
      }
    }
  }

  void actStep() {
    if (heldSteps_ > 0 && --heldSteps_ == 0) {
      for (const QString& taken : QDir(folder()).entryList({"*.local-backup-*"}, QDir::Dirs)) {
        QDir(folder()).rmdir(taken);
      }
      log_ << "the planted backup can be renamed again\n";
    }
    const auto beforeList = snapshotOf(folder());
    // Now and then the backend cannot be reached while a page lists.
    const bool offline = offlineListings_ > 0 || pick(8) == 0;
    if (offlineListings_ > 0) --offlineListings_;
    if (offline) log_ << "(listed offline)\n";
    backend_.fake.setOffline(offline);
    const QList<ProjectMeta> rows = listChecked();
    backend_.fake.setOffline(false);
    checkNoTextLost(beforeList, QString());
    checkOutsideUntouched();
    checkStrayBackupWithItsText();
    if (!failure_.empty()) return;
    const int kind = pick(16);
    if (kind >= 14) {
      heldPageStep(rows);
      return;
    }
    if (kind == 13) {
      stoppedPassStep(rows);
      return;
    }
    if (kind >= 10) {
      byNameStep(rows);
      checkOutsideUntouched();
      return;
    }
    // A card or a question holds its row across steps: a third of the acts go through a row of
    // a listing two to four steps old, whose project may have moved or gone since.
    listings_.push_front(rows);
    listedFiles_.push_front(snapshotOf(folder()));
    if (listings_.size() > 5) listings_.pop_back(), listedFiles_.pop_back();
    const QList<ProjectMeta>* from = &rows;
    const std::map<QString, QByteArray>* filesWhenListed = &listedFiles_.front();
    if (pick(3) == 0 && listings_.size() > 2) {
      const std::size_t at = 2 + pick(static_cast<int>(listings_.size()) - 2);
      if (!listings_[at].isEmpty()) from = &listings_[at], filesWhenListed = &listedFiles_[at];
    }
    if (kind >= 7 || from->isEmpty()) {
      backgroundStep(kind);
      return;
    }
    qsizetype picked = pick(from->size());
    if (from != &rows && pick(2) == 0) {
      // Half the time a row whose project moved since, or whose text another device's replaced
      // since, when there is one: the cases the move rule and the keeping of replaced texts are
      // for.
      for (qsizetype i = 0; i < from->size(); ++i) {
        const ProjectMeta& earlier = (*from)[i];
        if (namedNow(ProjectRef::of(earlier)) != *earlier.projectId ||
            replacedSinceListed(earlier)) {
          picked = i;
        }
      }
    }
    const ProjectMeta row = (*from)[picked];
    const ProjectRef ref = ProjectRef::of(row);
    if (from != &rows) log_ << "  (through a row read earlier)\n";
    auto filesBefore = snapshotOf(folder());
    const auto rowsBefore = backendRows();
    // Where a move since the row was read took its text, the old id names another project now,
    // which nothing done through the row may change.
    const QString named = namedNow(ref);
    std::set<QString> touched{named};
    bool replacesPicked = false;  // the user asked for its text to change or go
    // A save or a delete through a listed row: the replaced count as that listing began, and
    // whether it went through.
    std::optional<std::optional<std::uint64_t>> throughRowListedAt;
    static const char* kActions[] = {"open",      "open+save", "save as", "rename",
                                     "duplicate", "delete",    "restore"};
    log_ << kActions[kind] << " " << row.projectId->toStdString() << " \"" << row.name.toStdString()
         << "\"";
    if (named != *row.projectId) log_ << " (moved to " << named.toStdString() << " since)";
    log_ << "\n";
    // A row read earlier whose project moved since is refused, naming it.
    const std::set<std::string> notFound{"Project not found", kMoved};
    const std::set<std::string> stale =
        from != &rows ? std::set<std::string>{kMoved} : std::set<std::string>{};
    switch (kind) {
      case 0:
        guarded("open",
                [&] {
                  const auto text = answered(store_->load(ref));
                  if (!text && from != &rows) return;
                  const QByteArray onDisk = filesBefore.count(*row.projectId + ".korvan")
                                                ? filesBefore.at(*row.projectId + ".korvan")
                                                : QByteArray();
                  if (!text || text->toUtf8() != onDisk)
                    note("open gave another text than the row's file");
                },
                {});
        break;
      case 1:
        replacesPicked = true;
        guarded(
            "open+save",
            [&] {
              // The page opened the project as its row was read, and saves its edit now
              // through the reference it holds.
              const auto listed = filesWhenListed->find(*row.projectId + ".korvan");
              const auto text = from == &rows ? answered(store_->load(ref))
                                : listed != filesWhenListed->end()
                                    ? std::optional<QString>(QString::fromUtf8(listed->second))
                                    : std::nullopt;
              if (!text) return note("the row's project did not open");
              Json doc = *parseJsonObject(text->toUtf8());
              doc["comps"] = Json{{"c", ++edits_}};
              answered(store_->save(ref, QString::fromStdString(doc.dump())));
              throughRowListedAt = row.replacedSeen;
            },
            stale);
        break;
      case 6: {
        replacesPicked = true;
        // The offer of the project's newest backup, made as its row was read: an offline version
        // planted when the project has none.
        QString backup;
        for (const auto& [path, bytes] : *filesWhenListed) {
          if (!path.contains('/') && projectOfFile(path) == *row.projectId &&
              path.endsWith(".json")) {
            backup = path;
          }
        }
        if (backup.isEmpty()) {
          backup = *row.projectId + ".local-backup-" +
                   QString::number(backend_.clock.nowMs() - pick(1000)) + ".json";
          write(backup, document(row.name, row.projectId));
          filesBefore = snapshotOf(folder());
          log_ << "  planted " << backup.toStdString() << "\n";
        }
        std::set<std::string> refusals = stale;
        // Taken by a conflict since, or of a text under the id an older version gave it.
        refusals.insert("The backup of the project could not be read");
        refusals.insert("The text to save is not the project");
        guarded(
            "restore", [&] { answered(store_->restoreBackup(ref, folder() + "/" + backup)); },
            refusals);
        break;
      }
      case 2: {
        if (!filesBefore.count(*row.projectId + ".korvan")) {
          log_ << "  the row's project is gone: no page holds it open\n";
          touched.clear();
          break;
        }
        // As the Save As dialog does, over the rows it listed (its question may have stayed open
        // since): a name several projects bear overwrites none of them; one project of the name
        // is overwritten through its row, or nothing when it moved since.
        // Half the time through a question open since before another device's text replaced the
        // project it would overwrite, when there is one.
        QString name = randomName();
        if (from != &rows && pick(2) == 0) {
          for (const ProjectMeta& earlier : *from) {
            if (replacedSinceListed(earlier)) name = earlier.name;
          }
        }
        const QList<ProjectMeta> clashing = rowsNamedCaseInsensitive(name, *from);
        if (clashing.size() > 1) {
          log_ << "  several named " << name.toStdString() << "\n";
          touched.clear();
          break;
        }
        const ProjectRef target =
            clashing.isEmpty() ? ProjectRef{name, freshId()} : ProjectRef::of(clashing.first());
        touched = {namedNow(target)};
        replacesPicked = !clashing.isEmpty();
        Json doc = *parseJsonObject(*contentKeySource(filesBefore, *row.projectId));
        doc["name"] = target.name.toStdString();
        doc["projectId"] = target.projectId->toStdString();
        log_ << "  as " << target.projectId->toStdString() << " \"" << target.name.toStdString()
             << "\"\n";
        guarded(
            "save as",
            [&] {
              answered(store_->save(target, QString::fromStdString(doc.dump())));
              if (!clashing.isEmpty()) throughRowListedAt = clashing.first().replacedSeen;
            },
            stale);
        if (replacesPicked) {
          // The overwritten project is the one touched; the open one stays as it was.
          replacesPickedId_ = *touched.begin();
        }
        break;
      }
      case 3:
        replacesPicked = true;
        guarded(
            "rename", [&] { answered(store_->rename(ref, randomName())); }, notFound);
        break;
      case 4:
        guarded(
            "duplicate", [&] { answered(store_->duplicate(ref)); }, notFound);
        break;
      default:
        replacesPicked = true;
        deletedByUser_.insert(*row.projectId);
        guarded(
            "delete",
            [&] {
              answered(store_->remove(ref));
              throughRowListedAt = row.replacedSeen;
            },
            notFound);
        break;
    }
    if (throughRowListedAt) {
      // The user chose to overwrite or delete what the row's listing showed, and no text another
      // device's replaced it with since.
      newest_.overwrittenThroughRow(*touched.begin(), *throughRowListedAt);
    } else if (kind == 3 || kind == 5 || kind == 6) {
      // A rename, a delete or a restore: what the project holds now is the user's choice.
      newest_.forget(touched);
    }
    const QString replaced = replacesPickedId_.isEmpty() ? named : replacesPickedId_;
    replacesPickedId_.clear();
    checkOnlyTouched(filesBefore, rowsBefore, touched, kind == 4);
    checkNoTextLost(filesBefore, replacesPicked ? replaced : QString());
  }

  static std::optional<QByteArray> contentKeySource(const std::map<QString, QByteArray>& files,
                                                    const QString& id) {
    const auto it = files.find(id + ".korvan");
    if (it == files.end()) return QByteArray("{}");
    return it->second;
  }

  // A document planted since the last listing (a copy of a listed project's file under a name of
  // its own, or one with an odd id or none), or a link to a document outside, then acted on by
  // its name before any listing: only that file's project may change.
  void byNameStep(const QList<ProjectMeta>& rows) {
    const QString name = QStringLiteral("Fresh %1").arg(++edits_);
    const QString stem = QStringLiteral("fresh %1").arg(edits_);
    const bool linked = pick(4) == 0;
    std::optional<QString> carried;
    switch (pick(3)) {
      case 0:
        if (!rows.isEmpty()) carried = *rows[pick(rows.size())].projectId;
        break;
      case 1:
        carried = QStringLiteral("Odd-") + QString::number(pick(3));
        break;
      default:
        break;
    }
    const QByteArray text = document(name, carried);
    if (linked) {
      QDir().mkpath(outside());
      QFile file(outside() + "/" + stem + ".korvan");
      if (file.open(QIODevice::WriteOnly)) file.write(text);
      file.close();
      outsideFiles_ = snapshotOf(outside());
      QFile::link(outside() + "/" + stem + ".korvan", folder() + "/" + stem + ".korvan");
    } else {
      write(stem + ".korvan", text);
    }
    const auto filesBefore = snapshotOf(folder());
    const auto rowsBefore = backendRows();
    const int action = pick(4);
    static const char* kByName[] = {"open+save", "rename", "delete", "duplicate"};
    log_ << "by name " << kByName[action] << (linked ? " (link) " : " ") << stem.toStdString()
         << " carrying " << carried.value_or("none").toStdString() << "\n";
    // A link is no project: every action on its name is refused as not found.
    const std::set<std::string> notFound{"Project not found"};
    switch (action) {
      case 0:
        guarded("by-name open+save",
                [&] {
                  const auto opened = answered(store_->load(name));
                  if (!opened) {
                    if (!linked) note("a planted document did not open by its name");
                    return;
                  }
                  if (linked) note("a link opened as a project");
                  Json doc = *parseJsonObject(opened->toUtf8());
                  doc["comps"] = Json{{"c", ++edits_}};
                  answered(testing::saveText(*store_, QString::fromStdString(doc.dump())));
                },
                {});
        break;
      case 1:
        guarded(
            "by-name rename", [&] { answered(store_->rename(name, name + " renamed")); },
            linked ? notFound : std::set<std::string>{});
        break;
      case 2:
        guarded(
            "by-name delete", [&] { answered(store_->remove(name)); },
            linked ? notFound : std::set<std::string>{});
        break;
      default:
        guarded(
            "by-name duplicate", [&] { answered(store_->duplicate(name)); },
            linked ? notFound : std::set<std::string>{});
        break;
    }
    // The planted file's own project may change, and one new project (its file of its own, or a
    // duplicate) may appear beside it; the copy's text may change only by the user's own edit,
    // rename or delete.
    checkOnlyTouched(filesBefore, rowsBefore, {stem}, true, linked ? 0 : 2);
    checkNoTextLost(filesBefore, action == 3 ? QString() : stem);
    if (linked && !QFileInfo(folder() + "/" + stem + ".korvan").isSymLink()) {
      note("the link was replaced or removed");
    }
  }
  QString outside() const { return tmp_.path() + "/outside"; }

  // Documents a pass has to move and rewrite: an id in upper case or written by hand (the pass
  // derives the new one, the same on every device), either of them synced by an older version
  // (its backend row and sidecar under that id, with or without the digests), one carrying a
  // listed project's id, one without an id. Gives their names.
  QStringList plantMisfits(const QList<ProjectMeta>& rows) {
    QStringList names;
    for (int i = 1 + pick(3); i > 0; --i) {
      const QString name = QStringLiteral("Cut %1").arg(++edits_);
      QString file = QStringLiteral("cut %1.korvan").arg(edits_);
      std::optional<QString> id;
      const int kind = pick(5);
      if (kind <= 2) {
        id = pick(2)
                 ? QStringLiteral("%1-ABCD-4EF0-8ABC-DEF012345678").arg(++ids_, 8, 10, QChar('0'))
                 : QStringLiteral("Cut-%1").arg(edits_);
        if (pick(2)) file = *id + ".korvan";
      } else if (kind == 3 && !rows.isEmpty()) {
        id = *rows[pick(rows.size())].projectId;
      }
      QByteArray text = document(name, id);
      if (kind == 2) {
        // Synced by an older version: its backend row and sidecar hold this text. The file here
        // may hold an edit made since, and another device may have re-id'd it first.
        const QString synced = QString::fromUtf8(text);
        const UtcTime at = answered(otherDevice_->upsert(*id, synced));
        const bool digest = pick(2) == 0;
        write(*id + ".sync",
              digest ? encodeSidecar(*id, at, documentDigest(synced)) : encodeSidecar(*id, at));
        log_ << "  synced" << (digest ? " with its digest" : "") << "\n";
        if (pick(2)) {
          Json edited = *parseJsonObject(text);
          edited["comps"] = Json{{"c", ++edits_}};
          text = QByteArray::fromStdString(edited.dump());
          log_ << "  edited since its sync\n";
        }
        if (pick(2)) {
          const QString derived = *derivedProjectId(*id);
          Json there = *parseJsonObject(synced.toUtf8());
          there["projectId"] = derived.toStdString();
          answered(otherDevice_->upsert(derived, QString::fromStdString(there.dump())));
          if (pick(2)) {
            backend_.fake.removeProject(*id);
            deletedByUser_.insert(*id);  // on a device of an earlier build
          }
          log_ << "  re-id'd on another device first\n";
        }
      }
      write(file, text);
      log_ << "  planted " << file.toStdString() << " carrying "
           << id.value_or("none").toStdString() << "\n";
      names << name;
    }
    return names;
  }

  // A pass over planted documents stopped at a chosen file operation: that one fails, or every
  // one from it on and the backend is cut off, as a kill would, and the program starts again. The
  // next pass must finish what the stopped one began.
  void stoppedPassStep(const QList<ProjectMeta>& rows) {
    log_ << "stopped pass\n";
    const QStringList names = plantMisfits(rows);
    const auto before = snapshotOf(folder());
    const bool byName = pick(3) == 0;
    const QString name = names[pick(names.size())];
    const int stopAt = 1 + pick(6);
    const bool forGood = pick(2) == 0;
    log_ << "  " << (byName ? "open \"" + name.toStdString() + "\"" : std::string("listing"))
         << " stopped at file operation " << stopAt << (forGood ? " for good" : "") << "\n";
    int operations = 0;
    {
      testing::FakeBackend* fake = &backend_.fake;
      const testing::FileOperationStop stop(stopAt,
                                            forGood ? testing::FileOperationStop::Until::forGood
                                                    : testing::FileOperationStop::Until::once,
                                            [fake, forGood] {
                                              if (forGood) fake->setOffline(true);
                                            });
      try {
        if (byName) {
          const auto text = answered(store_->load(name));
          const auto planted = std::find_if(before.begin(), before.end(), [&](const auto& file) {
            const auto doc = parseJsonObject(file.second);
            return doc && doc->value("name", Json()) == name.toStdString();
          });
          if (!text || planted == before.end() ||
              contentKey(text->toUtf8()) != contentKey(planted->second)) {
            note("a planted document opened by its name gave another text");
          }
        } else {
          answered(store_->listWithNotes());
        }
      } catch (const std::exception& e) {
        log_ << "  stopped: " << e.what() << "\n";
      }
      operations = stop.operations();
    }
    log_ << "  after " << operations << " file operations: " << files().join(", ").toStdString()
         << "\n";
    if (forGood) {
      // Whatever the stopped process still had under way reaches neither the disk nor the
      // backend.
      QCoreApplication::processEvents();
      dropStore();
      backend_.fake.setOffline(false);
      startStore(offlineListings_ > 0);
    }
    checkFinished(before);
  }

  // The next pass after a stopped one: every document there before is a row whose file holds
  // its circuit, or is named in the notes, or is kept as the backup of a row whose text another
  // device's replaced (a copy counts as often as it was there). A start may have numbered the
  // row's name apart from a backend row's ("Report (2)").
  void checkFinished(const std::map<QString, QByteArray>& before) {
    ProjectListing listing;
    guarded("the listing after a stopped pass",
            [&] { listing = answered(store_->listWithNotes()); }, {});
    checkListed(listing.rows);
    std::multiset<std::string> wanted;
    std::multimap<std::string, QString> namesBefore;
    for (const auto& [path, bytes] : before) {
      if (!path.endsWith(".korvan") || path.contains('/') || !documentKey(bytes)) continue;
      const auto key = circuitKey(bytes);
      wanted.insert(*key);
      namesBefore.emplace(*key,
                          nameBase(QString::fromStdString(parseJsonObject(bytes)->at("name"))));
    }
    const auto after = snapshotOf(folder());
    std::multiset<std::string> found;
    const auto take = [&](const QString& file, const std::optional<QString>& rowName) {
      const auto it = after.find(file);
      const auto key = it == after.end() ? std::nullopt : circuitKey(it->second);
      if (!key) return;
      found.insert(*key);
      const auto [first, last] = namesBefore.equal_range(*key);
      if (!rowName || first == last) return;
      bool named = false;
      for (auto n = first; n != last; ++n) named = named || n->second == nameBase(*rowName);
      if (!named) note("after a stopped pass the row " + file.toStdString() + " has another name");
    };
    std::set<QString> listed;
    for (const ProjectMeta& row : listing.rows) {
      if (!row.projectId) continue;
      take(*row.projectId + ".korvan", row.name);
      listed.insert(*row.projectId);
    }
    for (const QString& file : listing.notes.unreadable) take(file, std::nullopt);
    // Another device's text of the project may have won, with this one's kept as its backup; or
    // another device deleted the project, whose text then went to the trash.
    for (const auto& [path, bytes] : after) {
      if ((!path.contains('/') && listed.count(projectOfFile(path)) && path.endsWith(".json")) ||
          path.startsWith(QStringLiteral("trash/"))) {
        take(path, std::nullopt);
      }
    }
    for (auto it = wanted.begin(); it != wanted.end(); it = wanted.upper_bound(*it)) {
      if (found.count(*it) < wanted.count(*it)) {
        note("after a stopped pass a document is neither a row nor named: " + *it + "\n" +
             files().join(", ").toStdString());
      }
    }
  }

  void checkOutsideUntouched() {
    if (snapshotOf(outside()) != outsideFiles_) note("a document outside the store changed");
  }

  void backgroundStep(int kind) {
    const auto filesBefore = snapshotOf(folder());
    if (kind == 9 && pick(2) == 0) {
      // Another program removes a document (or a sidecar) between steps.
      const QStringList docs = files().filter(QRegularExpression("\\.(korvan|sync)$"));
      if (docs.isEmpty()) return;
      const QString name = docs[pick(docs.size())];
      QFile::remove(folder() + "/" + name);
      newest_.forget({projectOfFile(name)});
      log_ << "removed by hand " << name.toStdString() << "\n";
      return;  // the user's own removal: no text of the store's doing to check
    }
    switch (kind % 4) {
      case 0: {
        // An edit made offline or by an older version, straight to a file.
        const QStringList docs = files().filter(QRegularExpression("^[0-9a-f-]+\\.korvan$"));
        if (docs.isEmpty()) return;
        const QString name = docs[pick(docs.size())];
        auto doc = parseJsonObject(filesBefore.count(name) ? filesBefore.at(name) : QByteArray());
        if (!doc) return;
        (*doc)["comps"] = Json{{"c", ++edits_}};
        write(name, QByteArray::fromStdString(doc->dump()));
        newest_.forget({projectOfFile(name)});
        log_ << "offline edit " << name.toStdString() << "\n";
        return;  // the user's own change: no text of the store's doing to check
      }
      case 1: {
        const QStringList docs = files().filter(".korvan");
        if (docs.isEmpty()) return;
        const QString name = docs[pick(docs.size())];
        if (!QFileInfo(folder() + "/" + name).isFile() || name == "huge.korvan") return;
        QFile::copy(folder() + "/" + name,
                    folder() + QStringLiteral("/copy %1.korvan").arg(++edits_));
        log_ << "copy " << name.toStdString() << "\n";
        break;
      }
      case 2:
        otherDeviceWrites();
        break;
      default:
        log_ << "pull\n";
        guarded("pull", [&] { checkListedAsRead(answered(store_->list())); }, {});
        break;
    }
    checkNoTextLost(filesBefore, QString());
  }

  // A listing around a pull reads again only the files the pull changed: what it gives is the
  // folder as a fresh read finds it right after (the folder is in form by then, so that read
  // moves nothing).
  void checkListedAsRead(QList<ProjectMeta> rows) {
    QList<ProjectMeta> fresh = folder_pass::listFolder(folder()).listing.rows;
    if (fresh.size() > LocalSaveStorage::kListLimit) return;  // a cut may part equal rows
    const auto plain = [](QList<ProjectMeta>& list) {
      for (ProjectMeta& row : list) row.status = SyncStatus::local, row.error.reset();
      std::sort(list.begin(), list.end(), [](const ProjectMeta& a, const ProjectMeta& b) {
        return std::tie(a.projectId, a.name) < std::tie(b.projectId, b.name);
      });
    };
    plain(rows);
    plain(fresh);
    if (rows != fresh) {
      note("the listing around a pull gave " + std::to_string(rows.size()) +
           " rows unlike the folder's " + std::to_string(fresh.size()));
    }
  }

  // Only the touched projects' files changed, besides a new project's own files (a duplicate).
  void checkOnlyTouched(const std::map<QString, QByteArray>& before,
                        const std::map<QString, std::string>& rowsBefore,
                        const std::set<QString>& touched, bool allowsNewProject,
                        std::size_t newProjectsAllowed = 1) {
    const auto after = snapshotOf(folder());
    std::set<QString> changed;
    for (const auto& [path, bytes] : before) {
      const auto it = after.find(path);
      if (it == after.end() || it->second != bytes) changed.insert(path);
    }
    for (const auto& [path, bytes] : after) {
      if (!before.count(path)) changed.insert(path);
    }
    std::set<QString> newProjects;
    for (const QString& path : changed) {
      const QString project = projectOfFile(path);
      if (touched.count(project)) continue;
      if (allowsNewProject && !before.count(path) && path.endsWith(".korvan") &&
          newProjects.size() < newProjectsAllowed) {
        newProjects.insert(project);
        continue;
      }
      if (allowsNewProject && newProjects.count(project)) continue;
      note("the action changed " + path.toStdString() + ", not the picked project's");
    }
    const auto rowsAfter = backendRows();
    for (const auto& [id, row] : rowsBefore) {
      const auto it = rowsAfter.find(id);
      // A new project of the step may be the one an earlier re-id of the same old id made.
      if ((it == rowsAfter.end() || it->second != row) && !touched.count(id) &&
          !newProjects.count(id)) {
        note("the action changed the backend row " + id.toStdString());
      }
    }
    for (const auto& [id, row] : rowsAfter) {
      if (!rowsBefore.count(id) && !touched.count(id) && !newProjects.count(id)) {
        note("the action wrote a backend row " + id.toStdString());
      }
    }
  }

  // Once the store moved the re-id'd text to an id of its own, and the planted backup can be
  // renamed and a listing ran, the backup is never under the id its text left while the other
  // device's project, as pulled, holds that id: that one is offered nothing of the moved text.
  void checkStrayBackupWithItsText() {
    noteStrayMove();
    if (!strayBackup_ || !strayBackup_->moved || heldSteps_ > 0) return;
    const auto now = snapshotOf(folder());
    const auto held = now.find(strayBackup_->id + ".korvan");
    if (held == now.end() || contentKey(held->second) != strayBackup_->otherKey) return;
    for (const auto& [path, bytes] : now) {
      if (path.startsWith(strayBackup_->id + ".local-backup-") &&
          contentKey(bytes) == strayBackup_->keptKey) {
        note("a backup of a moved text is still under the id another project came to hold: " +
             path.toStdString());
      }
    }
  }

  // Whether a store moved the re-id'd text away from the planted backup's id, as it published,
  // in this start or an earlier one.
  void noteStrayMove() {
    if (!strayBackup_) return;
    for (const ProjectMove& move : newest_.allMoves()) {
      if (move.oldId == strayBackup_->id && move.newId != move.oldId) strayBackup_->moved = true;
    }
  }

  QString replacesPickedId_;
  std::map<QString, QByteArray> outsideFiles_;
  // Backend rows the user deleted: here, or on another device.
  std::set<QString> deletedByUser_;
  int ids_ = 0;
  int offlineListings_ = 0;
  // The backup planted with an earlier build's re-id: under the id it was planted, at the time
  // in its name, its text's key and that of the other device's project at that id.
  struct StrayBackup {
    QString id;
    std::int64_t ms = 0;
    std::string keptKey;
    std::string otherKey;
    bool moved = false;  // the store moved the re-id'd text to an id of its own
  };
  std::optional<StrayBackup> strayBackup_;
  // The steps for which its rename still fails.
  int heldSteps_ = 0;
};

TEST(StoreIdentityPropertyTest, RowActionsTouchOnlyThePickedProjectAndLoseNoText) {
  const int runs = int(testing::envInt("KORVANE_STORE_RUNS", 200));
  const std::uint64_t first = testing::envInt("KORVANE_STORE_SEED", 1);
  for (std::uint64_t seed = first; seed < first + runs; ++seed) {
    StoreSequence sequence(seed);
    const std::string failure = sequence.run();
    if (!failure.empty()) {
      ADD_FAILURE() << "seed " << seed << " (replay: KORVANE_STORE_SEED=" << seed
                    << " KORVANE_STORE_RUNS=1)\n"
                    << failure;
      break;
    }
  }
}

}  // namespace
}  // namespace korvane
