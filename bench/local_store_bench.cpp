// Listing a partition of 200 projects of 100 components and 150 wires each, and one of 500
// projects of 200 components: every document is read and validated on each call, since the
// store keeps no index. The larger one must list in 200 ms of the calling (UI) thread's time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <nlohmann/json.hpp>

#include "data/project_serializer.h"
#include "data/storage/local_save_storage.h"
#include "support/bench_circuits.h"

namespace korvane {
namespace {

constexpr int kProjects = 200;

// The store's tasks need an application for their event loop.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "korvane_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

// A partition folder holding `projects` documents; kept for the whole run.
class Partition {
 public:
  Partition(int projects, int components, int wires) : projects_(projects) {
    ensureApplication();
    const testing::CircuitBuilder b = testing::mixedProject(components, wires);
    store_.emplace(std::nullopt, LocalStoreOptions{dir_.path()});
    const QString folder = store_->dir();
    for (int i = 0; i < projects; ++i) {
      const std::string id = "project-" + std::to_string(i);
      const std::string text =
          ProjectSerializer::encode(b.comps, b.wires, "Panel " + std::to_string(i), id,
                                    std::chrono::microseconds{1772706030123456LL - i * 1000000LL});
      QFile f(folder + "/" + QString::fromStdString(id) + ".korvan");
      f.open(QIODevice::WriteOnly);
      f.write(text.data(), static_cast<qint64>(text.size()));
      bytes_ += text.size();
    }
  }
  LocalSaveStorage& store() { return *store_; }
  std::size_t bytes() const { return bytes_; }
  int projects() const { return projects_; }

 private:
  QTemporaryDir dir_;
  std::optional<LocalSaveStorage> store_;
  std::size_t bytes_ = 0;
  int projects_;
};

Partition& partition() {
  static Partition p(kProjects, 100, 150);
  return p;
}

Partition& largePartition() {
  static Partition p(500, 200, 300);
  return p;
}

void BM_ListLocalStore(benchmark::State& state) {
  LocalSaveStorage& store = partition().store();
  for (auto _ : state) {
    const QList<ProjectMeta> rows = QCoro::waitFor(store.list());
    if (rows.size() != LocalSaveStorage::kListLimit || rows[0].components != 100 ||
        rows[0].wires != 150) {
      state.SkipWithError("wrong rows");
    }
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * partition().bytes()));
}
BENCHMARK(BM_ListLocalStore)->Unit(benchmark::kMillisecond);

// The CPU column is this thread's time, the UI thread's share of a listing: 200 ms at most.
void BM_ListFiveHundredProjects(benchmark::State& state) {
  Partition& large = largePartition();
  for (auto _ : state) {
    const QList<ProjectMeta> rows = QCoro::waitFor(large.store().listAll());
    if (rows.size() != large.projects() || rows[0].components != 200) {
      state.SkipWithError("wrong rows");
    }
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large.bytes()));
  state.counters["MB"] = static_cast<double>(large.bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ListFiveHundredProjects)->Unit(benchmark::kMillisecond);

// Opening one project of the 500: its file is named after its id, so the store reads that file
// alone, then the document is decoded as the check before opening does. The CPU column is the UI
// thread's share: 30 ms at most.
void BM_OpenOneOfFiveHundredProjects(benchmark::State& state) {
  Partition& large = largePartition();
  int i = 0;
  for (auto _ : state) {
    const QString id = QStringLiteral("project-%1").arg(i++ % large.projects());
    const std::optional<QString> text = QCoro::waitFor(large.store().load(ProjectRef::byId(id)));
    if (!text) {
      state.SkipWithError("not found");
      break;
    }
    const ProjectData project = ProjectSerializer::decode(text->toStdString());
    if (project.comps.size() != 200) state.SkipWithError("wrong project");
    benchmark::DoNotOptimize(project);
  }
}
BENCHMARK(BM_OpenOneOfFiveHundredProjects)->Unit(benchmark::kMillisecond);

// What list() would cost if each document were decoded whole: the reference for the row reader.
void BM_ListByWholeParse(benchmark::State& state) {
  const QString folder = partition().store().dir();
  for (auto _ : state) {
    std::size_t named = 0;
    for (int i = 0; i < kProjects; ++i) {
      QFile f(folder + "/project-" + QString::number(i) + ".korvan");
      f.open(QIODevice::ReadOnly);
      const QByteArray bytes = f.readAll();
      const auto doc = nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
      named += doc.is_object() && doc.contains("name");
    }
    if (named != kProjects) state.SkipWithError("unreadable documents");
  }
}
BENCHMARK(BM_ListByWholeParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
