// The program the sync crash test kills: a scripted run of activation, saves, lists, a drain and
// a rename of the cloud-mirrored store against the test's fake backend. Set by the environment:
// KORVANE_CHILD_URL, KORVANE_CHILD_KEY, KORVANE_CHILD_TOKEN, KORVANE_CHILD_USER, KORVANE_CHILD_ROOT
// and KORVANE_CHILD_ABORT_AT (the file operation at which the process kills itself; 0: none).
// Prints "fileops <count>" when the script ends.
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/timer_source.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/file_write.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/supabase_cloud_storage.h"
#include "platform/backend/backend_client.h"
#include "support/qt/fake_session_source.h"
#include "support/save_text.h"

namespace {

using namespace korvane;

int fileOps = 0;
int abortAt = 0;

void countFileOperation() {
  if (++fileOps == abortAt) std::raise(SIGKILL);
}

QString text(const QString& name, const QString& id, int edit) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["name"] = name.toStdString();
  doc["projectId"] = id.toStdString();
  doc["edit"] = edit;
  doc["comps"] = nlohmann::ordered_json::object();
  doc["wires"] = nlohmann::ordered_json::array();
  return QString::fromStdString(doc.dump());
}

QCoro::Task<void> script(std::shared_ptr<CompositeSaveStorage> store,
                         std::shared_ptr<CloudSaveStorage> cloud) {
  try {
    co_await store->activateCloud(cloud);
    co_await korvane::testing::saveText(*store, text("P0", "p0", 10));
    co_await korvane::testing::saveText(*store, text("P1", "p1", 11));
    co_await store->list();
    co_await korvane::testing::saveText(*store, text("P0", "p0", 12));
    co_await store->drainIfOnline();
    co_await store->rename("P1", "P1b");
    co_await korvane::testing::saveText(*store, text("P2", "p2", 13));
    co_await store->list();
    std::printf("fileops %d\n", fileOps);
    std::fflush(stdout);
    QCoreApplication::exit(0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "script failed: %s\n", e.what());
    QCoreApplication::exit(3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  abortAt = qEnvironmentVariableIntValue("KORVANE_CHILD_ABORT_AT");
  setFileOperationHookForTests(&countFileOperation);

  BackendConfig config;
  config.url = qEnvironmentVariable("KORVANE_CHILD_URL");
  config.publishableKey = qEnvironmentVariable("KORVANE_CHILD_KEY");
  const QString user = qEnvironmentVariable("KORVANE_CHILD_USER");
  testing::FakeSessionSource sessions;
  sessions.signIn({qEnvironmentVariable("KORVANE_CHILD_TOKEN"), user});
  BackendClient client(config, sessions, TimerSource::system());

  auto cloud = std::make_shared<SupabaseCloudStorage>(client);
  auto local = std::make_shared<LocalSaveStorage>(
      user, LocalStoreOptions{qEnvironmentVariable("KORVANE_CHILD_ROOT")});
  auto store = std::make_shared<CompositeSaveStorage>(cloud, local);
  auto running = script(store, cloud);
  const int code = app.exec();
  store->deactivateCloud();
  return code;
}
