// A simulator page over an in-memory project store, on fake timers, with fake dialogs and
// messages that record what the page asked of them, in a window with an overlay host.
#pragma once

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/catalog/catalog.h"
#include "data/project_serializer.h"
#include "data/storage/internal/document_summary.h"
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

// Projects kept as texts by name, listed from their documents as a local store lists them (the
// newest first, at most 50 by list()); a save replaces the project with the document's id.
// Loads and saves can be made to fail, and saves to take time on the test's timers.
class MemoryStore final : public SaveStorage {
 public:
  static constexpr int kListLimit = 50;

  QMap<QString, QString> docs;
  bool failLoad = false;
  bool failSave = false;
  bool failList = false;
  bool failRemove = false;
  int loads = 0;
  int lists = 0;
  int saveDelayMs = 0;  // > 0: each save first waits this long on `timers`
  TimerSource* timers = nullptr;

  QCoro::Task<QList<ProjectMeta>> list() override {
    if (failList) throw StorageError("Cannot list: device not ready");
    QList<ProjectMeta> rows = readRows();
    if (rows.size() > kListLimit) rows.resize(kListLimit);
    co_return rows;
  }
  QCoro::Task<QList<ProjectMeta>> listAll() override { co_return readRows(); }
  QCoro::Task<std::optional<QString>> load(ProjectRef project) override {
    ++loads;
    if (failLoad) throw StorageError("Cannot read: device not ready");
    const QString name = nameFor(project);
    if (!docs.contains(name)) co_return std::nullopt;
    co_return docs.value(name);
  }
  QCoro::Task<void> save(ProjectRef project, QString text) override {
    if (saveDelayMs > 0) {
      auto waiting = timers->sleep(saveDelayMs);
      co_await std::move(waiting);
    }
    if (failSave) throw StorageError("disk full");
    const auto id = idOf(text);
    for (auto it = docs.begin(); it != docs.end();) {
      it = id && idOf(it.value()) == id ? docs.erase(it) : std::next(it);
    }
    docs.insert(project.name, text);
  }
  QCoro::Task<void> remove(ProjectRef project) override {
    if (failRemove) throw StorageError("Cannot delete: read-only");
    docs.remove(nameFor(project));
    co_return;
  }
  // The backup's file as it is: this store keeps no backups of its own.
  QCoro::Task<QString> restoreBackup(ProjectRef project, QString backupPath) override {
    QFile file(backupPath);
    if (!file.open(QIODevice::ReadOnly)) throw StorageError("The backup could not be read");
    const QString text = QString::fromUtf8(file.readAll());
    docs.insert(project.name, text);
    co_return text;
  }
  QCoro::Task<void> rename(ProjectRef, QString) override { co_return; }
  QCoro::Task<QString> duplicate(ProjectRef project) override { co_return nameFor(project); }
  // The key a project is kept under: by its id when the reference has one.
  QString nameFor(const ProjectRef& project) const {
    return project.projectId ? nameOf(*project.projectId).value_or(QString()) : project.name;
  }
  ValueNotifier<SyncStatusMap>& syncStatusNotifier() override { return sync_; }

  // The stored project's "projectId", none when there is no such project.
  std::optional<QString> idOfProject(const QString& name) const {
    if (!docs.contains(name)) return std::nullopt;
    return idOf(docs.value(name));
  }

 private:
  // The name the project with that id is kept under.
  std::optional<QString> nameOf(const QString& projectId) const {
    for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
      if (idOf(it.value()) == projectId) return it.key();
    }
    return std::nullopt;
  }
  static std::optional<QString> idOf(const QString& text) {
    const auto summary = readDocumentSummary(text.toStdString());
    if (!summary || !summary->projectId) return std::nullopt;
    return QString::fromStdString(*summary->projectId);
  }
  QList<ProjectMeta> readRows() {
    ++lists;
    QList<ProjectMeta> rows;
    for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
      const auto summary = readDocumentSummary(it.value().toStdString());
      if (!summary) continue;
      ProjectMeta row;
      row.name = QString::fromStdString(summary->name);
      if (summary->savedAt) {
        row.savedAt =
            UtcTime::parse(QString::fromStdString(*summary->savedAt)).value_or(row.savedAt);
      }
      row.components = summary->components;
      row.wires = summary->wires;
      if (summary->projectId) row.projectId = QString::fromStdString(*summary->projectId);
      rows << row;
    }
    std::sort(rows.begin(), rows.end(), [](const ProjectMeta& a, const ProjectMeta& b) {
      return compareProjectsByActivity(a, b) < 0;
    });
    return rows;
  }

  ValueNotifier<SyncStatusMap> sync_;
};

// A project document holding one bulb, saved at `savedAtUs` microseconds after the epoch.
inline QString bulbDocument(const std::string& name, const std::string& projectId = "p-1",
                            std::int64_t savedAtUs = 0) {
  CompInstance bulb = createComponent("bulb", 10, 20);
  return QString::fromStdString(
      ProjectSerializer::encode({bulb}, {}, name, projectId, std::chrono::microseconds(savedAtUs)));
}

class SimulatorPageTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    resetSimSessionForTests();
    resetIdCountersForTest();
    store = std::make_shared<MemoryStore>();
    store->timers = &timers;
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
    timers.runOut();  // the closed page's detached steps end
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
