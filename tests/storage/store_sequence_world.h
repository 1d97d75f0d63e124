// What a seeded sequence of the store property test acts in: the cloud-mirrored store over a
// partition, the loopback fake backend with every request held until the test answers it,
// another device writing rows, the sequence's seeded draws, its log and its first failure, and
// the oracle of newest texts. The steps that act in it build on it.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "data/storage/composite_save_storage.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/save_storage.h"
#include "data/storage/supabase_cloud_storage.h"
#include "newest_text_oracle.h"
#include "support/qt/held_traffic.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"
#include "support/test_temp_root.h"

namespace korvane::testing {

// In a step's allowed refusals: a ProjectMovedError.
inline const std::string kMoved = "(moved)";

class StoreSequenceWorld {
 public:
  explicit StoreSequenceWorld(std::uint64_t seed);
  ~StoreSequenceWorld();
  StoreSequenceWorld(const StoreSequenceWorld&) = delete;
  StoreSequenceWorld& operator=(const StoreSequenceWorld&) = delete;

 protected:
  QString folder() const { return tmp_.path() + "/projects/" + userId_; }
  // A store over the folder, as the program starts one: no page, card or question of the last
  // start is left, nor its listings. `beforeActivation` runs once the store is made and before
  // it is activated (a page opening while the lists are held); activation finds the backend
  // unreachable when `offline`.
  void startStore(bool offline, const std::function<void()>& beforeActivation = {});
  // The program stops: its store goes, what it published kept for the oracle.
  void dropStore();
  // Runs a call of the store or the other device to its end, and what it set off without
  // awaiting (a delete, a drain) too: every request is held at the loopback and answered in the
  // order its exchange began, so no socket's timing decides what the backend saw first.
  template <typename T>
  T answered(QCoro::Task<T> task) {
    return runDriven(std::move(task), [this](const auto&) {
      while (traffic_->settle()) {
        const auto ready = traffic_->ready();
        if (ready.empty()) break;
        traffic_->release(ready.front());
      }
    });
  }
  // Runs the step; a refusal the store explains is no failure, anything else the test does not
  // expect is.
  template <typename Step>
  void guarded(const char* what, Step step, const std::set<std::string>& allowed) {
    try {
      step();
    } catch (const ProjectMovedError& e) {
      if (!allowed.count(kMoved)) note(std::string(what) + " was refused as moved: " + e.what());
      log_ << "  refused: " << e.what() << "\n";
    } catch (const std::exception& e) {
      const std::string text = e.what();
      bool ok = false;
      for (const std::string& prefix : allowed) ok = ok || text.rfind(prefix, 0) == 0;
      if (!ok) note(std::string(what) + " threw: " + text);
      log_ << "  refused: " << text << "\n";
    }
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  void note(const std::string& text) {
    if (failure_.empty()) failure_ = text;
  }
  void write(const QString& name, const QByteArray& bytes);

  // Every document text there before is still somewhere: a document, a backup, the trash. The
  // picked project's own text may go when the user asked for it.
  void checkNoTextLost(const std::map<QString, QByteArray>& before, const QString& replaced);
  // Every text that was the newest on a device is in a file of the partition (a document, a
  // backup, the trash) or a backend row.
  void checkNewestKept();

  LoopbackAuth backend_;
  std::optional<HeldTraffic> traffic_;
  QString userId_;
  std::mt19937_64 rng_;
  // Sees each id the store is given before the store does.
  std::function<void(const QString&)> idDrawn_;
  QTemporaryDir tmp_{testTempTemplate()};
  FakeSessionSource otherSessions_;
  std::unique_ptr<BackendClient> otherClient_;
  std::unique_ptr<SupabaseCloudStorage> otherDevice_;
  std::shared_ptr<SupabaseCloudStorage> cloud_;
  std::shared_ptr<LocalSaveStorage> local_;
  std::shared_ptr<CompositeSaveStorage> store_;
  NewestTextOracle newest_{store_};
  // The last listings, newest first, and the partition's files as each found them.
  std::deque<QList<ProjectMeta>> listings_;
  std::deque<std::map<QString, QByteArray>> listedFiles_;
  int edits_ = 0;
  std::ostringstream log_;
  std::string failure_;
};

}  // namespace korvane::testing
