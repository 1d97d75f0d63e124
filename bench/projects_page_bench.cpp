// The projects page's one store call, and the start's activation, over 500 synced projects of 200
// components and a backend holding the same 500 rows with matching sync records: one list
// request, nothing fetched or uploaded. The start also against a backend that lists none of them
// (a first sign-in: each uploaded) and one whose list fails (a start offline: each queued). The
// backend answers from memory at once: the loopback fake in this process would spend seconds of
// this very thread on its own side of each list, which a real backend spends elsewhere. "stall_ms"
// is the longest time the calling (UI) thread went without serving a 5 ms timer.
// bench/projects_page_opens.sh runs both under strace and counts the opens of each document file
// between the marks left here.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "data/project_serializer.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/sync_sidecar.h"
#include "support/bench_circuits.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

constexpr int kSyncedProjects = 500;
const QString kUser = QStringLiteral("5b0c6a52-1d8e-4c1f-9a3b-7e2d4f6a8c10");

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "korvane_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                              : new QCoreApplication(argc, argv);
  return *app;
}

// An open that fails, for strace to show where a measured step begins and ends.
void mark(const char* what) {
  const int fd = ::open((std::string("/korvane-bench-mark/") + what).c_str(), O_RDONLY);
  if (fd >= 0) ::close(fd);
}

// What the backend answers to a start's list request.
enum class BackendAnswer {
  listsEvery,  // every project of the device, at the time of its sync record
  listsNone,   // no row (a first sign-in on a device with projects): each is uploaded
  fails,       // the request fails (a start offline): each is queued
};

// The rows and bodies of one user, as the backend sends them. An upload is answered on the next
// turn of the event loop, as a reply from the network would be, and kept nowhere, so each run
// starts from the same backend.
class MemoryCloud final : public CloudSaveStorage {
 public:
  explicit MemoryCloud(BackendAnswer answer) : answer_(answer) {}

  void add(const QString& id, const QString& name, UtcTime time, QString body) {
    rows_.push_back({id, name, time});
    bodies_.insert(id, std::move(body));
  }
  QCoro::Task<std::vector<CloudProjectMeta>> list() override {
    if (answer_ == BackendAnswer::fails) throw std::runtime_error("offline");
    std::vector<CloudProjectMeta> rows;
    if (answer_ == BackendAnswer::listsEvery) rows = rows_;
    co_return rows;
  }
  QCoro::Task<std::optional<QString>> load(QString id) override {
    const auto it = bodies_.constFind(id);
    if (answer_ != BackendAnswer::listsEvery || it == bodies_.constEnd()) co_return std::nullopt;
    co_return std::optional<QString>(*it);
  }
  QCoro::Task<UtcTime> upsert(QString, QString) override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return nextTime();
  }
  QCoro::Task<std::optional<UtcTime>> writeIfUnchanged(QString, QString,
                                                       std::optional<UtcTime>) override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return nextTime();
  }
  QCoro::Task<std::optional<UtcTime>> getUpdatedAt(QString id) override {
    if (answer_ == BackendAnswer::listsEvery) {
      for (const CloudProjectMeta& row : rows_) {
        if (row.id == id) co_return row.updatedAt;
      }
    }
    co_return std::nullopt;
  }
  QCoro::Task<void> remove(QString) override { throw std::logic_error("nothing is deleted here"); }

 private:
  UtcTime nextTime() { return UtcTime::fromMillis(1772706030123LL + ++uploads_); }

  BackendAnswer answer_;
  std::vector<CloudProjectMeta> rows_;
  QHash<QString, QString> bodies_;
  std::int64_t uploads_ = 0;
};

class SyncedPartition {
 public:
  // withRecords: this device's sync records of every project, matching the backend's rows.
  explicit SyncedPartition(BackendAnswer answer, bool withRecords = true)
      : cloud_(std::make_shared<MemoryCloud>(answer)) {
    local_ = std::make_shared<LocalSaveStorage>(kUser, LocalStoreOptions{dir_.path()});
    const QString folder = local_->dir();
    const testing::CircuitBuilder b = testing::mixedProject(200, 300);
    const UtcTime synced = *UtcTime::parse(QStringLiteral("2026-03-05T10:20:30.123456Z"));
    for (int i = 0; i < kSyncedProjects; ++i) {
      const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
      const QString name = QStringLiteral("Panel %1").arg(i);
      const QString text = QString::fromStdString(
          ProjectSerializer::encode(b.comps, b.wires, name.toStdString(), id.toStdString(),
                                    std::chrono::microseconds{1772706030123456LL - i * 1000000LL}));
      const UtcTime time = UtcTime::fromMillis(synced.millis() - i * 1000);
      write(folder + "/" + id + ".korvan", text.toUtf8());
      if (withRecords) {
        write(folder + "/" + id + ".sync", encodeSidecar(id, time, documentDigest(text)));
      }
      cloud_->add(id, name, time, text);
    }
  }

  std::shared_ptr<CloudSaveStorage> cloud() const { return cloud_; }

  // The sync records an upload wrote: without them the next start is a first sign-in again.
  void forgetRecords() {
    const QDir folder(local_->dir());
    for (const QString& name : folder.entryList({"*.sync"}, QDir::Files)) {
      QFile::remove(folder.filePath(name));
    }
  }

  // A store as a start makes it, before its activation.
  std::shared_ptr<CompositeSaveStorage> newStore() {
    return std::make_shared<CompositeSaveStorage>(cloud_, local_,
                                                  CompositeStoreOptions{&timers_, &clock_});
  }

 private:
  static void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  }

  QTemporaryDir dir_;
  testing::FakeClock clock_;
  testing::FakeTimerSource timers_{&clock_};
  std::shared_ptr<LocalSaveStorage> local_;
  std::shared_ptr<MemoryCloud> cloud_;
};

SyncedPartition& partition() {
  application();
  static SyncedPartition p(BackendAnswer::listsEvery);
  return p;
}

// The same device's projects before any sync: no records.
SyncedPartition& unsyncedPartition(BackendAnswer answer) {
  application();
  static SyncedPartition none(BackendAnswer::listsNone, false);
  static SyncedPartition fails(BackendAnswer::fails, false);
  return answer == BackendAnswer::fails ? fails : none;
}

// Runs the task to its end on this thread's event loop; gives the longest gap between two turns
// of a 5 ms timer meanwhile, in ms.
template <typename T>
double longestStallMs(QCoro::Task<T> task) {
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  QTimer ping;
  ping.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ping, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  clock.start();
  ping.start(5);
  testing::runSync(std::move(task), std::chrono::minutes(2));
  longest = std::max(longest, clock.nsecsElapsed() - last);
  return static_cast<double>(longest) / 1e6;
}

// One page load after the activation ended: the device's rows, then the listing after the drain
// and the pull.
void BM_ProjectsPageLoad(benchmark::State& state) {
  const auto store = partition().newStore();
  testing::runSync(store->activateCloud(partition().cloud()), std::chrono::minutes(2));
  double longest = 0;
  for (auto _ : state) {
    int shown = 0;
    mark("page-start");
    const double stall = longestStallMs(
        store->listWithNotes([&shown](QList<ProjectMeta> rows) { shown = rows.size(); }));
    mark("page-end");
    longest = std::max(longest, stall);
    if (shown != LocalSaveStorage::kListLimit) state.SkipWithError("no rows shown first");
  }
  state.counters["stall_ms"] = longest;
}
BENCHMARK(BM_ProjectsPageLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A start: a new store over the same folder, activated against the backend, which lists every
// project (nothing fetched or uploaded), lists none (each uploaded) or fails (each queued).
void BM_StartWithActivation(benchmark::State& state, BackendAnswer answer) {
  SyncedPartition& device =
      answer == BackendAnswer::listsEvery ? partition() : unsyncedPartition(answer);
  double longest = 0;
  for (auto _ : state) {
    if (answer == BackendAnswer::listsNone) {
      state.PauseTiming();
      device.forgetRecords();
      state.ResumeTiming();
    }
    const auto store = device.newStore();
    mark("start-start");
    const double stall = longestStallMs(store->activateCloud(device.cloud()));
    mark("start-end");
    longest = std::max(longest, stall);
    const std::size_t queued = store->queuedEntries().size();
    store->deactivateCloud();
    const std::size_t wanted = answer == BackendAnswer::fails ? kSyncedProjects : 0;
    if (queued != wanted) state.SkipWithError("the start did not queue what it should");
  }
  state.counters["stall_ms"] = longest;
}
BENCHMARK_CAPTURE(BM_StartWithActivation, listsEvery, BackendAnswer::listsEvery)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartWithActivation, listsNone, BackendAnswer::listsNone)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartWithActivation, fails, BackendAnswer::fails)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace korvane
