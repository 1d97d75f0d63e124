// What the screens cost while nobody touches them: the whole application is built as the program
// builds it (fully local, preferences and projects in a temporary home), shown offscreen on the
// real clock, and each screen is left alone for a few seconds of wall time while the process's
// processor time and resident memory are read. Counters: cpu_pct (share of one core, all
// threads), rss_mb, bound_pct (what the screen may use) and within_bound (1 or 0).
// Beside them, the simulator page of the whole shell with the 200-component board running at
// 1920 x 1080 and 100 % (side panels, live panel and every scale container as the program has
// them: what the page benchmarks alone do not see). Under Xvfb with QT_QPA_PLATFORM=xcb it also
// counts what the window system costs the program.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <memory>
#include <string>

#include "app/project_store_selection.h"
#include "app/shell_app.h"
#include "calculators/calc_registry.h"
#include "core/task_helpers.h"
#include "platform/ini_key_value_store.h"
#include "services/auth_service.h"
#include "simulator_bench_page.h"
#include "ui/navigation/router.h"
#include "ui/theme/fonts.h"
#include "workspace/simulator_canvas_body.h"

namespace korvane {
namespace {

constexpr int kSettleMs = 1500;  // route transitions and hover easings run their course
constexpr int kMeasureMs = 3000;
constexpr QSize kWindow{1280, 720};
// Short enough that the dashboard's featured card scrolls out of view.
constexpr QSize kShortWindow{1280, 300};

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// The application as the program starts it, without a backend.
struct Application {
  IniKeyValueStore prefs;
  DeviceProjectStores stores;
  std::unique_ptr<ShellApp> window;

  Application() {
    AuthService::configureInstance({.prefs = &prefs});
    AuthService::instance().init();
    window = std::make_unique<ShellApp>(ShellAppOptions{.prefsStore = &prefs, .stores = &stores});
    window->resize(kWindow);
    window->show();
    while (!window->isLoaded()) runFor(20);
    runFor(kSettleMs);
  }

  Router& router() const { return *window->router(); }
};

Application* gApp = nullptr;

struct Screen {
  std::string name;
  QString path;
  double boundPct;
  QSize size = kWindow;
  bool scrollToEnd = false;  // scrolls the page's own scroll area to its end
  int boardComponents = 0;   // a benchmark board of this size running on the simulator page
};

// The board put on the simulator page just opened, running at 100 %.
void runBoard(Application& app, int components) {
  auto* body = app.router().currentPage()->findChild<SimulatorCanvasBody*>();
  if (!body) return;
  bench::runBoardOn(body->state(), components, kSettleMs, std::nullopt);
}

void measure(benchmark::State& state, const Screen& screen) {
  Application& app = *gApp;
  for (auto _ : state) {
    app.window->resize(screen.size);
    if (app.router().location() != screen.path) app.router().go(screen.path);
    runFor(kSettleMs);
    if (screen.boardComponents > 0) runBoard(app, screen.boardComponents);
    if (screen.scrollToEnd) {
      for (auto* area : app.router().currentPage()->findChildren<QScrollArea*>()) {
        if (area->isVisible())
          area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
      }
      runFor(kSettleMs);
    }
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    runFor(kMeasureMs);
    const double cpu = cpuSeconds() - cpu0;
    const double pct = 100.0 * cpu / (wall.nsecsElapsed() / 1e9);
    state.SetIterationTime(wall.nsecsElapsed() / 1e9);
    state.counters["cpu_pct"] = pct;
    state.counters["rss_mb"] = residentMb();
    state.counters["bound_pct"] = screen.boundPct;
    state.counters["within_bound"] = pct <= screen.boundPct ? 1 : 0;
    // With KORVANE_BENCH_SHOTS set, the screen as it stood is kept there for a look.
    if (const QString dir = qEnvironmentVariable("KORVANE_BENCH_SHOTS"); !dir.isEmpty()) {
      app.window->grab().save(dir + "/" + QString::fromStdString(screen.name) + ".png");
    }
  }
  app.window->resize(kWindow);
}

std::vector<Screen> screens() {
  std::vector<Screen> list{
      {"landing_hero", "/", 1},
      {"dashboard_dot_pulsing", "/main", 1},
      {"dashboard_dot_scrolled_out", "/main", 1, kShortWindow, true},
      {"projects", "/projects", 1},
      {"settings", "/settings", 1},
      {"calculator_index", "/calculators", 1},
      {"sign_in", "/signin", 1},
      {"contact", "/contact", 1},
  };
  for (const CalcMeta& meta : kCalcRegistry) {
    const QString id = QString::fromUtf8(meta.id.data(), qsizetype(meta.id.size()));
    list.push_back({"calculator_" + std::string(meta.id), "/calculators/" + id, 1});
  }
  // Last: a circuit with unsaved changes keeps the page from being left without a question.
  list.push_back(
      {"simulator_board_200_running_full_hd", "/simulator", 10, {1920, 1080}, false, 200});
  return list;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  using namespace korvane;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Preferences, keyring fallbacks and projects go to a home of this run's own.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("KorvaneBench");
  fonts::loadBundledFonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  Application app;
  gApp = &app;
  // The landing page shows until onboarding is complete; every later screen is a guest's.
  bool onboarded = false;
  for (const Screen& screen : screens()) {
    benchmark::RegisterBenchmark(
        screen.name.c_str(),
        [screen, &app, &onboarded](benchmark::State& s) {
          if (screen.path != "/" && !onboarded) {
            bool done = false;
            fireAndForget([](AppPrefsNotifier* prefs, bool* done) -> QCoro::Task<void> {
              co_await prefs->completeOnboarding(AccountState::guest);
              *done = true;
            }(app.window->prefs(), &done));
            while (!done) runFor(20);
            onboarded = true;
          }
          measure(s, screen);
        })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gApp = nullptr;
  return 0;
}
