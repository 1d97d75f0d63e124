// Seeded random sequences of saves, renames, deletes, lists, drains, connectivity changes, writes
// and deletes by another device (some of them landing between a request and its answer),
// scripted backend failures and kills of the store, against the loopback fake backend. The fake
// holds every request until the sequence releases it, so the order in which requests are handled
// and answered, and every move of virtual time, come from the seed alone: a seed replays the
// same steps on any machine, however busy. After every step no edit of this device is lost and no
// drain or pull puts an older document in place of a newer one; once the faults stop, one list()
// settles everything. KORVANE_SYNC_RUNS sets the number of sequences (1000 by default),
// KORVANE_SYNC_SEED the first seed; a failure prints the seed that replays it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "core/off_thread.h"
#include "core/task_helpers.h"
#include "core/utc_time.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/supabase_cloud_storage.h"
#include "data/storage/sync_telemetry.h"
#include "support/env_int.h"
#include "support/qt/fake_connectivity_monitor.h"
#include "support/qt/held_traffic.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"
#include "support/save_text.h"
#include "support/test_temp_root.h"

namespace korvane {
namespace {

using testing::FakeConnectivityMonitor;
using testing::HeldTraffic;
using testing::LoopbackAuth;
using testing::runSync;
using Json = nlohmann::ordered_json;

constexpr int kProjects = 3;
constexpr int kStepsPerRun = 10;
// The order of answers and the moments another device's writes land come from a second stream,
// so the steps a seed picks stay those it picked before that stream existed.
constexpr std::uint64_t kTimingSalt = 0x9e3779b97f4a7c15ULL;

// A running operation; what it throws is the operation's business, not the test's.
struct Running {
  bool done = false;
  bool direct = false;  // uploads directly (save, rename): the latest of those wins
};

QCoro::Task<void> runTracked(QCoro::Task<void> task, std::shared_ptr<Running> running) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
  running->done = true;
}

template <typename T>
QCoro::Task<void> discardValue(QCoro::Task<T> task) {
  co_await std::move(task);
}

// Another device's write or delete of a project that lands when this device's next write of it
// reaches the backend: before it is handled, or between its handling and its answer.
struct Race {
  int project = 0;
  bool write = true;  // else a delete
  bool afterHandled = false;
};

// One sequence in a world of its own (backend, clock, folder), so that it replays alike
// whichever sequences ran before it.
class SyncSequence {
 public:
  explicit SyncSequence(std::uint64_t seed) : rng_(seed), timing_(seed ^ kTimingSalt) {
    // The folder's reads happen in the order the sequence gives them, not as a thread ends.
    offThreadWorkInPlaceForTests() = true;
    backend_.clock.setNowUs(1'714'557'600'123'456);
    userId_ = runSync(backend_.auth->signInAnonymously()).user->id;
    traffic_.emplace(backend_.fake);
    SyncTelemetry::resetForTests();
    SyncTelemetry::instance().useClock(&backend_.clock);
    connectivity_.setKinds({"wifi"});
    cloud_ = std::make_shared<SupabaseCloudStorage>(*backend_.rest);
    startStore(false);
  }

  ~SyncSequence() {
    if (store_) store_->deactivateCloud();
    backend_.fake.clearScripts();
    backend_.fake.setOffline(false);
    // Whatever still waits on virtual time ends here, before the folder goes.
    pump([this] { return allDone(); }, 200'000);
    store_.reset();
    SyncTelemetry::resetForTests();
    offThreadWorkInPlaceForTests() = false;
  }

  // Empty when every check held; else what broke.
  std::string run() {
    for (step_ = 0; step_ < kStepsPerRun && failure_.empty(); ++step_) randomStep();
    if (failure_.empty()) settle();
    return failure_;
  }

  // The steps, every request in the order it was answered and every move of time.
  std::string trace() const { return log_.str() + "\n" + trace_.str() + "\n" + failure_; }

 private:
  static QString idOf(int p) { return QStringLiteral("p%1").arg(p); }
  QString folder() const { return tmp_.path() + "/projects/" + userId_; }

  void startStore(bool awaitActivation) {
    local_ = std::make_shared<LocalSaveStorage>(
        userId_, LocalStoreOptions{tmp_.path() + "/projects", &backend_.clock});
    store_ = std::make_shared<CompositeSaveStorage>(
        cloud_, local_,
        CompositeStoreOptions{&backend_.timers, &backend_.clock, &connectivity_,
                              [this](std::function<void(const AuthState&)> listener) {
                                return backend_.auth->onAuthStateChange(std::move(listener));
                              }});
    store_->startBackgroundSync();
    auto activation = start(store_->activateCloud(cloud_));
    if (awaitActivation) drive(activation, 60'000);
  }

  std::shared_ptr<Running> start(QCoro::Task<void> task, bool direct = false) {
    auto running = std::make_shared<Running>();
    running->direct = direct;
    running_.push_back(running);
    runTracked(std::move(task), running);
    return running;
  }
  bool allDone() const {
    for (const auto& r : running_) {
      if (!r->done) return false;
    }
    return true;
  }
  bool directRunning() const {
    for (const auto& r : running_) {
      if (r->direct && !r->done) return true;
    }
    return false;
  }
  bool settleTraffic() {
    if (traffic_->settle()) return true;
    note("the loopback traffic did not settle");
    return false;
  }

  // Moves the world on until done(), the virtual budget is spent or nothing is left to happen.
  // Each move answers one held request, or, with none to answer, moves time to the next timer.
  void pump(const std::function<bool()>& done, std::int64_t budgetMs) {
    auto& timers = backend_.timers;
    const std::int64_t end = timers.nowMs() + budgetMs;
    while (settleTraffic() && !done()) {
      if (answerOne()) continue;
      const auto due = timers.nextDueMs();
      const std::int64_t to = due && *due <= end ? *due : end;
      if (to <= timers.nowMs()) return;
      trace_ << " +" << (to - timers.nowMs()) << "ms";
      timers.advance(to - timers.nowMs());
    }
  }
  void drive(const std::shared_ptr<Running>& running, std::int64_t budgetMs) {
    pump([&] { return running->done; }, budgetMs);
  }

  // Answers one request that may be answered now: mostly the earliest, now and then a later one
  // that overtakes it. False when none may.
  bool answerOne() {
    const auto ready = traffic_->ready();
    if (ready.empty()) return false;
    const std::size_t index =
        pickTiming(3) == 0 ? ready[std::size_t(pickTiming(int(ready.size())))] : ready.front();
    const auto request = backend_.fake.held()[index].request;
    trace_ << "\n  " << HeldTraffic::describe(request, userId_).toStdString();
    std::function<void()> afterHandled;
    if (race_ && writesProject(request, race_->project)) {
      const Race race = *race_;
      race_.reset();
      if (race.afterHandled) {
        afterHandled = [this, race] { land(race); };
      } else {
        land(race);
      }
    }
    if (!traffic_->release(index, afterHandled)) note("the loopback traffic did not settle");
    return true;
  }

  static bool writesProject(const testing::RecordedRequest& request, int p) {
    if (request.path != u"/rest/v1/projects") return false;
    if (request.method == "PATCH") return request.param("id") == QStringLiteral("eq.") + idOf(p);
    if (request.method != "POST") return false;
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    return body.is_object() && body.value("id", std::string()) == idOf(p).toStdString();
  }

  void land(const Race& race) {
    const QString id = idOf(race.project);
    if (race.write && cloudRow(id)) {
      // Numbered as it lands: it is newer than every edit saved before.
      const int edit = ++edits_;
      backend_.fake.putProject(
          userId_, id,
          Json::parse(text(race.project, localName(race.project), edit).toStdString()));
      log_ << " [lands as " << edit << "]";
    } else if (!race.write && backend_.fake.removeProject(id)) {
      deletedElsewhere_[race.project] = true;
      log_ << " [lands]";
    }
    trace_ << " [race lands]";
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  int pickTiming(int n) { return std::uniform_int_distribution<int>(0, n - 1)(timing_); }

  // A document as the editor encodes it: "savedAt" is the moment of encoding, on virtual time
  // and later than every document encoded before. Without it the local list would order the
  // projects by the files' real modification times.
  QString text(int p, const QString& name, int edit) {
    savedAtUs_ = std::max(backend_.clock.nowUs(), savedAtUs_ + 1);
    Json d = Json::object();
    d["name"] = name.toStdString();
    d["projectId"] = idOf(p).toStdString();
    d["savedAt"] = UtcTime::fromMicros(savedAtUs_).toIsoString().toStdString();
    d["edit"] = edit;
    d["comps"] = Json::object();
    d["wires"] = Json::array();
    return QString::fromStdString(d.dump());
  }
  static int editIn(const Json& doc) {
    return doc.is_object() && doc.contains("edit") && doc["edit"].is_number_integer()
               ? doc["edit"].get<int>()
               : -1;
  }
  Json localDoc(int p) const {
    QFile file(folder() + "/" + idOf(p) + ".korvan");
    if (!file.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
  }
  QString localName(int p) const {
    const Json doc = localDoc(p);
    return doc.is_object() ? QString::fromStdString(doc["name"].get<std::string>())
                           : QStringLiteral("P%1").arg(p);
  }
  int backupEdit(int p) const {
    int best = -1;
    const QDir dir(folder());
    for (const QString& name : dir.entryList({idOf(p) + ".local-backup-*.json"}, QDir::Files)) {
      QFile file(dir.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      best = std::max(best, editIn(Json::parse(file.readAll().toStdString(), nullptr, false)));
    }
    return best;
  }
  std::optional<Json> cloudRow(const QString& id) const {
    for (const auto& row : backend_.fake.rows("projects")) {
      if (row["id"] == id.toStdString()) return row;
    }
    return std::nullopt;
  }
  int cloudEdit(int p) const {
    const auto row = cloudRow(idOf(p));
    return row ? editIn((*row)["body"]) : -1;
  }

  void note(const std::string& what) {
    if (!failure_.empty()) return;
    std::ostringstream out;
    out << "step " << step_ << ", steps so far:" << log_.str() << "\n  " << what;
    failure_ = out.str();
  }

  // ---- the steps

  void randomStep() {
    const int p = pick(kProjects);
    const bool directBefore = directRunning();
    bool direct = false;
    std::shared_ptr<Running> op;
    switch (pick(16)) {
      case 0:
      case 1:
      case 2: {  // a save
        const int edit = ++edits_;
        latest_[p] = edit;
        gone_[p] = false;
        log_ << " save(" << p << "," << edit << ")";
        op = start(testing::saveText(*store_, text(p, localName(p), edit)), true);
        direct = true;
        break;
      }
      case 3: {
        const QString to = QStringLiteral("P%1-%2").arg(p).arg(++renames_);
        log_ << " rename(" << p << ")";
        op = start(store_->rename(localName(p), to), true);
        direct = true;
        break;
      }
      case 4:
        log_ << " delete(" << p << ")";
        gone_[p] = true;
        op = start(store_->remove(localName(p)));
        break;
      case 5:
      case 6:
        log_ << " list";
        op = start(discardValue(store_->list()));
        break;
      case 7:
        log_ << " drain";
        op = start(store_->drainIfOnline());
        break;
      case 8: {
        const bool offline = pick(2) == 0;
        log_ << (offline ? " offline" : " online");
        backend_.fake.setOffline(offline);
        connectivity_.setKinds({offline ? QStringLiteral("none") : QStringLiteral("wifi")});
        break;
      }
      case 9:  // now, or racing this device's next write of the project
        if (cloudRow(idOf(p)) && pickTiming(3) == 0) {
          race_ = Race{p, true, pickTiming(2) == 0};
          log_ << " other-write(" << p << ")" << (race_->afterHandled ? "~answer" : "~send");
        } else if (cloudRow(idOf(p))) {
          const int edit = ++edits_;
          log_ << " other-write(" << p << "," << edit << ")";
          backend_.fake.putProject(userId_, idOf(p),
                                   Json::parse(text(p, localName(p), edit).toStdString()));
        }
        break;
      case 10:
        if (cloudRow(idOf(p)) && pickTiming(3) == 0) {
          race_ = Race{p, false, pickTiming(2) == 0};
          log_ << " other-delete(" << p << ")" << (race_->afterHandled ? "~answer" : "~send");
        } else if (backend_.fake.removeProject(idOf(p))) {
          log_ << " other-delete(" << p << ")";
          deletedElsewhere_[p] = true;
        }
        break;
      case 11: {
        static const char* const kinds[] = {"network", "auth", "terminal", "delay"};
        const int kind = pick(4);
        log_ << " fault(" << kinds[kind] << ")";
        // A cut connection may come before or after the request was handled.
        if (kind == 0 && pickTiming(2) == 0) {
          backend_.fake.dropNext();
        } else if (kind == 0) {
          log_ << "~answer";
          backend_.fake.dropAnswerNext();
        }
        if (kind == 1)
          backend_.fake.failNext(401, R"({"code":"PGRST301","message":"JWT expired"})");
        if (kind == 2) backend_.fake.failNext(500, R"({"code":"XX000","message":"refused"})");
        if (kind == 3) backend_.fake.delayNext(std::array{400, 2500, 6000, 12000}[pick(4)]);
        break;
      }
      case 12: {  // the process ends at some wait of whatever runs, and starts again
        log_ << " kill";
        for (int i = pick(4); i > 0 && settleTraffic(); --i) answerOne();
        store_->deactivateCloud();
        store_.reset();
        local_.reset();
        // What the ended process had sent reaches the backend before it starts again.
        while (settleTraffic() && answerOne()) {
        }
        startStore(false);
        break;
      }
      default: {
        const int ms = 100 + pick(3000);
        log_ << " wait(" << ms << ")";
        pump([] { return false; }, ms);
        break;
      }
    }
    if (op) drive(op, 1000 + pick(3) * 5000);
    settleTraffic();
    check(direct || directBefore || directRunning());
  }

  // No edit of this device is lost; no drain or pull puts an older document in place of a
  // newer one (a direct upload may: the latest of those wins).
  void check(bool directUploads) {
    for (int p = 0; p < kProjects; ++p) {
      const int local = editIn(localDoc(p));
      const int backup = backupEdit(p);
      const int cloud = cloudEdit(p);
      if (latest_[p] > 0 && !gone_[p] && !deletedElsewhere_[p] &&
          std::max({local, backup, cloud}) < latest_[p]) {
        note("edit " + std::to_string(latest_[p]) + " of p" + std::to_string(p) + " lost: local " +
             std::to_string(local) + ", backup " + std::to_string(backup) + ", cloud " +
             std::to_string(cloud));
      }
      if (local >= 0 && local < seenLocal_[p] && backup < seenLocal_[p]) {
        note("p" + std::to_string(p) + "'s local edit " + std::to_string(seenLocal_[p]) +
             " replaced by " + std::to_string(local) + " without a backup");
      }
      if (!directUploads && cloud >= 0 && cloud < seenCloud_[p]) {
        note("p" + std::to_string(p) + "'s backend edit " + std::to_string(seenCloud_[p]) +
             " replaced by " + std::to_string(cloud));
      }
      seenLocal_[p] = local;
      seenCloud_[p] = cloud;
    }
  }

  // The faults stop; a token refresh clears the auth marks; refused projects are saved again;
  // then one list() leaves every local document equal to its backend row and shown cloud.
  void settle() {
    log_ << " | settle";
    race_.reset();
    backend_.fake.clearScripts();
    backend_.fake.setOffline(false);
    connectivity_.setKinds({"wifi"});
    // Delayed answers, time limits and debounces all run out.
    auto quiet = [this] { return allDone() && backend_.timers.pendingCount() == 0; };
    pump(quiet, 120'000);
    if (!allDone()) return note("operations still running after the faults stopped");
    auto refresh = start(discardValue(backend_.auth->refreshSession()));
    drive(refresh, 60'000);
    for (int p = 0; p < kProjects; ++p) {
      if (store_->syncStatusNotifier().value().value(idOf(p)) != SyncStatus::error) continue;
      if (localDoc(p).is_null()) continue;
      const int edit = ++edits_;
      latest_[p] = edit;
      drive(start(testing::saveText(*store_, text(p, localName(p), edit)), true), 60'000);
    }
    // Passes the triggers started run untracked: give them time to end.
    pump(quiet, 120'000);
    check(true);
    auto listing = start(discardValue(store_->list()));
    drive(listing, 60'000);
    if (!listing->done) return note("the settling list() did not end");
    if (!store_->queuedEntries().empty()) {
      std::string held;
      for (const auto& entry : store_->queuedEntries()) {
        held += " " + entry.projectId.toStdString() + (entry.requiresReauth ? "(marked)" : "");
      }
      for (const auto& r : SyncTelemetry::instance().records()) {
        held += "\n   " + r.event.toStdString() + " " + r.projectId.value_or("").toStdString() +
                " " + r.details.value_or("").toStdString();
      }
      note("the queue is not empty:" + held);
    }
    for (int p = 0; p < kProjects; ++p) {
      const Json local = localDoc(p);
      if (local.is_null()) continue;
      const auto row = cloudRow(idOf(p));
      if (!row) {
        note("p" + std::to_string(p) + " has no backend row");
      } else if (!sameDocument(QString::fromStdString(local.dump()),
                               QString::fromStdString((*row)["body"].dump()))) {
        std::string trail;
        for (const auto& r : backend_.fake.requests()) {
          trail += "\n   " + r.method.toStdString() + " " + r.path.toStdString() + " " +
                   r.params.value(0).second.toStdString() + " " + r.body.left(80).toStdString();
        }
        for (const auto& r : SyncTelemetry::instance().records()) {
          trail += "\n   " + r.event.toStdString() + " " + r.projectId.value_or("").toStdString();
        }
        note("p" + std::to_string(p) + " differs: local " + local.dump() + ", backend " +
             (*row)["body"].dump() + trail);
      }
      if (store_->syncStatusNotifier().value().value(idOf(p)) != SyncStatus::cloud) {
        note("p" + std::to_string(p) + " is not shown cloud");
      }
    }
  }

  LoopbackAuth backend_;
  FakeConnectivityMonitor connectivity_;
  std::optional<HeldTraffic> traffic_;
  QString userId_;
  std::mt19937_64 rng_;
  std::mt19937_64 timing_;
  QTemporaryDir tmp_{testing::testTempTemplate()};
  std::shared_ptr<SupabaseCloudStorage> cloud_;
  std::shared_ptr<LocalSaveStorage> local_;
  std::shared_ptr<CompositeSaveStorage> store_;
  std::vector<std::shared_ptr<Running>> running_;

  int step_ = 0;
  int edits_ = 0;
  int renames_ = 0;
  std::int64_t savedAtUs_ = 0;
  std::array<int, kProjects> latest_{};  // the last edit this device saved
  std::array<bool, kProjects> gone_{};   // deleted by this device's user since
  std::array<bool, kProjects> deletedElsewhere_{};
  std::array<int, kProjects> seenLocal_{-1, -1, -1};
  std::array<int, kProjects> seenCloud_{-1, -1, -1};
  std::optional<Race> race_;
  std::ostringstream log_;
  std::ostringstream trace_;
  std::string failure_;
};

// Seeds of sequences that once went wrong:
// - 510707: a drain's upload replaced another device's edit;
// - 2019204: this device's save of a project it had deleted was lost, after a pull that ran
//   alongside the delete brought the project back and the drain took the save for one deleted
//   elsewhere;
// - 4072666: a drain's conflict wrote the backend's document over a save made while it was on
//   its way, leaving the local file older than the backend for good.
constexpr std::uint64_t kKeptSeeds[] = {510707, 2019204, 4072666};

struct Outcome {
  std::string failure;
  std::string trace;
};

Outcome runSeed(std::uint64_t seed) {
  SyncSequence sequence(seed);
  Outcome outcome;
  outcome.failure = sequence.run();
  outcome.trace = sequence.trace();
  return outcome;
}

std::string replayHint(std::uint64_t seed) {
  return "seed " + std::to_string(seed) + " (replay: KORVANE_SYNC_SEED=" + std::to_string(seed) +
         " KORVANE_SYNC_RUNS=1)\n";
}

TEST(SyncPropertyTest, RandomSequencesKeepEveryEditAndSettleOnceFaultsStop) {
  const int runs = testing::envInt("KORVANE_SYNC_RUNS", 1000);
  const std::uint64_t first = testing::envInt("KORVANE_SYNC_SEED", 1);
  std::vector<std::uint64_t> seeds(std::begin(kKeptSeeds), std::end(kKeptSeeds));
  for (int i = 0; i < runs; ++i) seeds.push_back(first + i);
  for (const std::uint64_t seed : seeds) {
    const Outcome outcome = runSeed(seed);
    if (!outcome.failure.empty()) {
      // KORVANE_SYNC_TRACE=1 adds every request and every move of time to the report.
      ADD_FAILURE() << replayHint(seed)
                    << (testing::envInt("KORVANE_SYNC_TRACE", 0) ? outcome.trace : outcome.failure);
      break;
    }
  }
}

TEST(SyncPropertyTest, EverySeedReplaysItsStepsAndAnswersAlike) {
  const std::uint64_t first = testing::envInt("KORVANE_SYNC_SEED", 1);
  for (std::uint64_t seed = first; seed < first + 200; ++seed) {
    const Outcome once = runSeed(seed);
    const Outcome again = runSeed(seed);
    if (once.trace != again.trace) {
      ADD_FAILURE() << replayHint(seed) << "first run:\n"
                    << once.trace << "\nsecond run:\n"
                    << again.trace;
      break;
    }
  }
}

}  // namespace
}  // namespace korvane
