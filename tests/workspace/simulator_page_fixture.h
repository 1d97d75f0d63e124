// A simulator page over an in-memory project store, on fake timers, with fake dialogs and
// messages that record what the page asked of them, in a window with an overlay host.
#pragma once

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/catalog/catalog.h"
#include "data/project_serializer.h"
#include "data/storage/save_storage.h"
#include "state/sim_controller_fixture.h"
#include "state/sim_session.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/widget_testing.h"
#include "ui/overlay/overlay_host.h"
#include "workspace/simulator_canvas_body.h"

namespace korvane::testing {

// Projects kept as texts by name; loads and saves can be made to fail.
class MemoryStore final : public SaveStorage {
 public:
  QMap<QString, QString> docs;
  bool failLoad = false;
  bool failSave = false;
  int loads = 0;

  QCoro::Task<QList<ProjectMeta>> list() override { co_return QList<ProjectMeta>{}; }
  QCoro::Task<QList<ProjectMeta>> listAll() override { co_return QList<ProjectMeta>{}; }
  QCoro::Task<std::optional<QString>> load(QString name) override {
    ++loads;
    if (failLoad) throw StorageError("Cannot read: device not ready");
    if (!docs.contains(name)) co_return std::nullopt;
    co_return docs.value(name);
  }
  QCoro::Task<void> save(QString name, QString text) override {
    if (failSave) throw StorageError("Cannot write: disk full");
    docs.insert(name, text);
    co_return;
  }
  QCoro::Task<void> remove(QString name) override {
    docs.remove(name);
    co_return;
  }
  QCoro::Task<void> rename(QString, QString) override { co_return; }
  QCoro::Task<QString> duplicate(QString name) override { co_return name; }
  ValueNotifier<SyncStatusMap>& syncStatusNotifier() override { return sync_; }

 private:
  ValueNotifier<SyncStatusMap> sync_;
};

// A project document holding one bulb.
inline QString bulbDocument(const std::string& name) {
  CompInstance bulb = createComponent("bulb", 10, 20);
  return QString::fromStdString(
      ProjectSerializer::encode({bulb}, {}, name, "p-1", std::chrono::microseconds(0)));
}

class SimulatorPageTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    resetSimSessionForTests();
    resetIdCountersForTest();
    store = std::make_shared<MemoryStore>();
    activeStorageNotifier().setValue(store);
    window = new QWidget;
    window->resize(900, 600);
    host = new OverlayHost(window);
    host->setTimerSource(timers);
    window->show();
    QApplication::setActiveWindow(window);
  }

  void TearDown() override {
    delete window;
    flushEvents();
    resetSimSessionForTests();
    WidgetTest::TearDown();
  }

  // Opens the page; its first frame has not passed yet.
  SimulatorCanvasBody* open(std::optional<QString> name = std::nullopt) {
    auto owned = std::make_unique<RecordingDriver>();
    driver = owned.get();
    SimulatorPageOptions options;
    options.controller.driver = std::move(owned);
    options.controller.clock = &clock;
    options.controller.timers = &timers;
    options.timers = &timers;
    options.services.showSaveDialog = [this](QWidget*, SimController& ctrl) {
      return fakeSaveDialog(ctrl, saveDialogName);
    };
    options.services.relativeTime = [](UtcTime) { return QStringLiteral("5m ago"); };
    options.services.showErrorToast = [this](QWidget*, const QString& m) { toasts << m; };
    options.services.showAlert = [this](QWidget*, const QString& m) { alerts << m; };
    page = new SimulatorCanvasBody(std::move(name), nullptr, std::move(options), window);
    page->setGeometry(window->rect());
    page->show();
    return page;
  }
  void closePage() {
    delete page;
    page = nullptr;
  }
  // Lets the first frame pass (and the steps waiting for it run).
  void nextFrame() {
    timers.advance(0);
    flushEvents();
  }

  // The save dialog: saves under `name` when one is given, else is cancelled.
  QCoro::Task<void> fakeSaveDialog(SimController& ctrl, std::optional<QString> name) {
    ++saveDialogs;
    if (name) {
      auto saving = ctrl.saveProject(*name);
      co_await std::move(saving);
    }
  }

  SimController& sim() { return page->state().controller(); }
  std::size_t componentCount() { return sim().circuit().components().size(); }

  FakeClock clock;
  FakeTimerSource timers{&clock};
  std::shared_ptr<MemoryStore> store;
  RecordingDriver* driver = nullptr;
  QWidget* window = nullptr;
  OverlayHost* host = nullptr;
  SimulatorCanvasBody* page = nullptr;
  std::optional<QString> saveDialogName;
  int saveDialogs = 0;
  QStringList toasts;
  QStringList alerts;
};

}  // namespace korvane::testing
