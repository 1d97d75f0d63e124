#include "store_sequence_world.h"

#include <QDir>
#include <QFile>
#include <QHashSeed>
#include <QUuid>

#include "core/off_thread.h"
#include "core/uuid.h"
#include "data/storage/sync_telemetry.h"
#include "partition_texts.h"

namespace korvane::testing {
namespace {

// Keeps the seeded ids apart from the sequence's own draws.
constexpr std::uint64_t kIdSalt = 0x6b6f7276616e6531;

// Sixteen bytes of a version 4 UUID.
QByteArray randomUuidBytes(std::mt19937_64& rng) {
  QByteArray bytes(16, '\0');
  for (int i = 0; i < 16; i += 8) {
    const std::uint64_t bits = rng();
    for (int b = 0; b < 8; ++b) bytes[i + b] = char((bits >> (8 * b)) & 0xff);
  }
  bytes[6] = char((bytes[6] & 0x0f) | 0x40);
  bytes[8] = char((bytes[8] & 0x3f) | 0x80);
  return bytes;
}

}  // namespace

StoreSequenceWorld::StoreSequenceWorld(std::uint64_t seed) : rng_(seed) {
  // The folder's reads happen in the order the sequence gives them, not as a thread ends.
  offThreadWorkInPlaceForTests() = true;
  // The store's hashes are walked in an order of their seed, which decides what the backend hears
  // first: the process's random one would give a seed another sequence on each run.
  QHashSeed::setDeterministicGlobalSeed();
  // The random ids the store gives come from the seed too: the names they give files decide
  // the order of a listing and which file a step picks.
  uuidSourceForTests() = [this, ids = std::make_shared<std::mt19937_64>(seed ^ kIdSalt)] {
    const QString id = QUuid::fromRfc4122(randomUuidBytes(*ids)).toString(QUuid::WithoutBraces);
    if (idDrawn_) idDrawn_(id);
    return id;
  };
  backend_.clock.setNowUs(1'714'557'600'123'456);
  userId_ = runSync(backend_.auth->signInAnonymously()).user->id;
  traffic_.emplace(backend_.fake);
  SyncTelemetry::resetForTests();
  SyncTelemetry::instance().useClock(&backend_.clock);
  otherSessions_.signIn(backend_.fake.mintSession(userId_));
  otherClient_ =
      std::make_unique<BackendClient>(backend_.fake.config(), otherSessions_, backend_.timers);
  otherDevice_ = std::make_unique<SupabaseCloudStorage>(*otherClient_);
}

StoreSequenceWorld::~StoreSequenceWorld() {
  if (store_) store_->deactivateCloud();
  store_.reset();
  traffic_.reset();
  SyncTelemetry::resetForTests();
  offThreadWorkInPlaceForTests() = false;
  uuidSourceForTests() = nullptr;
  QHashSeed::resetRandomGlobalSeed();
}

void StoreSequenceWorld::startStore(bool offline, const std::function<void()>& beforeActivation) {
  cloud_ = std::make_shared<SupabaseCloudStorage>(*backend_.rest);
  local_ = std::make_shared<LocalSaveStorage>(
      userId_, LocalStoreOptions{tmp_.path() + "/projects", &backend_.clock});
  store_ = std::make_shared<CompositeSaveStorage>(
      nullptr, local_, CompositeStoreOptions{&backend_.timers, &backend_.clock});
  listings_.clear();
  listedFiles_.clear();
  if (beforeActivation) beforeActivation();
  backend_.fake.setOffline(offline);
  guarded("activation", [&] { answered(store_->activateCloud(cloud_)); }, {});
  backend_.fake.setOffline(false);
}

void StoreSequenceWorld::dropStore() {
  store_->deactivateCloud();
  newest_.keepMovesOfThisStart();
  store_.reset();
}

void StoreSequenceWorld::write(const QString& name, const QByteArray& bytes) {
  QDir().mkpath(folder());
  QFile file(folder() + "/" + name);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

void StoreSequenceWorld::checkNoTextLost(const std::map<QString, QByteArray>& before,
                                         const QString& replaced) {
  std::set<std::string> present;
  for (const auto& [path, bytes] : snapshotOf(folder())) {
    if (const auto key = contentKey(bytes)) present.insert(*key);
  }
  for (const auto& [path, bytes] : before) {
    if (!path.endsWith(".korvan") || path.contains('/')) continue;
    if (!replaced.isEmpty() && path == replaced + ".korvan") continue;
    const auto key = contentKey(bytes);
    if (key && !present.count(*key)) {
      note("the text of " + path.toStdString() + " is gone without a backup: " + *key);
    }
  }
}

void StoreSequenceWorld::checkNewestKept() {
  if (const auto missing = newest_.missing(folder(), backend_.fake)) note(*missing);
}

}  // namespace korvane::testing
