/*
 * Holds two secret stores, one in memory and one over the system keyring, to the same contract of
 * reading, writing, replacing and removing values per key. Each contract test runs once per store
 * kind, with SetUp building the store or skipping the run. A separate test takes the keyring away
 * and signs in through an AuthClient, to show that the session then lives in memory and leaves no
 * file behind.
 */
#include "platform/secret_store.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <memory>

#include "core/timer_source.h"
#include "platform/backend/auth_client.h"
#include "platform/keychain_secret_store.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/memory_secret_store.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::runSync;

// The keyring halves run only inside tests/platform/keyring_sandbox.sh, which says which half is
// theirs; elsewhere they skip, so nobody's own keyring is ever written to.
QByteArray sandbox() { return qgetenv("KORVANE_KEYRING_SANDBOX"); }

const QString kTestService = QStringLiteral("korvane-tests");

enum class StoreKind { Memory, Keychain };

class SecretStoreContractTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (GetParam() == StoreKind::Memory) {
      store = std::make_unique<testing::MemorySecretStore>();
      return;
    }
    // A skip or a failed assertion in SetUp also keeps the test body from running, so the bodies
    // can use the store without checking it.
    if (sandbox() != "unlocked") GTEST_SKIP() << "the keyring half runs in the keyring sandbox";
    store = std::make_unique<KeychainSecretStore>(kTestService, TimerSource::system());
    ASSERT_TRUE(runSync(store->isAvailable(), std::chrono::seconds(30)))
        << "the sandbox's unlocked keyring took no sentinel";
  }

  std::unique_ptr<SecretStore> store;
};

TEST_P(SecretStoreContractTest, KeepsReplacesAndRemovesValuesPerKey) {
  const QString key = QStringLiteral("contract_key");
  const QString other = QStringLiteral("contract_other");
  // A keyring outlives the test process, so values left by an aborted run are cleared first. The
  // results are ignored because either state is fine here.
  runSync(store->remove(key));
  runSync(store->remove(other));

  EXPECT_EQ(runSync(store->read(key)).status, SecretStatus::NotFound);
  EXPECT_EQ(runSync(store->write(key, QStringLiteral("first"))), SecretStatus::Ok);
  // Written between the two writes of the first key, so the later reads show that neither
  // replacing nor removing one key touches the other.
  EXPECT_EQ(runSync(store->write(other, QStringLiteral("ünïcödé ✓ {\"json\":1}"))),
            SecretStatus::Ok);
  EXPECT_EQ(runSync(store->write(key, QStringLiteral("second"))), SecretStatus::Ok);

  const SecretRead read = runSync(store->read(key));
  EXPECT_EQ(read.status, SecretStatus::Ok);
  EXPECT_EQ(read.value, "second");
  EXPECT_EQ(runSync(store->read(other)).value, QStringLiteral("ünïcödé ✓ {\"json\":1}"));

  EXPECT_EQ(runSync(store->remove(key)), SecretStatus::Ok);
  EXPECT_EQ(runSync(store->read(key)).status, SecretStatus::NotFound);
  EXPECT_EQ(runSync(store->remove(key)), SecretStatus::Ok);  // nothing there: still Ok
  EXPECT_EQ(runSync(store->read(other)).status, SecretStatus::Ok);
  runSync(store->remove(other));
}

TEST_P(SecretStoreContractTest, HoldsASessionOfTheCredentialLimit) {
  const QString key = QStringLiteral("contract_large");
  // Each x is one byte in UTF-8, so the number of characters equals the limit in bytes.
  const QString value(AuthClient::kPersistedSessionLimitBytes, u'x');
  EXPECT_EQ(runSync(store->write(key, value)), SecretStatus::Ok);
  EXPECT_EQ(runSync(store->read(key)).value, value);
  runSync(store->remove(key));
}

INSTANTIATE_TEST_SUITE_P(Stores, SecretStoreContractTest,
                         ::testing::Values(StoreKind::Memory, StoreKind::Keychain),
                         [](const auto& info) {
                           // The returned word ends the test's name, as in
                           // Stores/SecretStoreContractTest.HoldsASessionOfTheCredentialLimit/Memory,
                           // and can be used in a test filter.
                           return info.param == StoreKind::Memory ? "Memory" : "Keychain";
                         });

TEST(KeychainWithoutKeyringTest, NothingIsKeptAndNoSessionFileAppearsUnderHome) {
  if (sandbox() != "absent") GTEST_SKIP() << "runs in the keyring sandbox without a keyring";
  const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
  KeychainSecretStore store(kTestService, TimerSource::system(), 5000);
  EXPECT_FALSE(runSync(store.isAvailable(), std::chrono::seconds(10)));
  EXPECT_EQ(runSync(store.write(QStringLiteral("k"), QStringLiteral("v"))),
            SecretStatus::Unavailable);
  EXPECT_EQ(runSync(store.read(QStringLiteral("k"))).status, SecretStatus::Unavailable);

  // A whole sign-in over it: a session and a link's verifier that have nowhere to go.
  testing::LoopbackBackend backend;
  AuthClient auth(backend.fake.config(), store, backend.clock, backend.timers,
                  {.autoRefresh = false});
  runSync(auth.initialize());
  EXPECT_FALSE(auth.persistsSessions());
  runSync(auth.signInAnonymously());
  runSync(auth.updateUser(
      {.email = QStringLiteral("ada@example.org"), .password = QStringLiteral("pw-123456")}));
  runSync(
      auth.exchangeCodeForSession(backend.fake.mintLinkCode(QStringLiteral("ada@example.org"))));
  // The sign-in must succeed although every write to the store is refused: the session is held by
  // the client alone.
  ASSERT_TRUE(auth.session());

  QStringList files;
  // Hidden is needed to see dot files and to descend into folders such as .config, and System adds
  // entries like sockets. Every file found counts, so HOME has to be free of files when the test
  // starts.
  QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  EXPECT_TRUE(files.isEmpty()) << files.join(u' ').toStdString();
}

}  // namespace
}  // namespace korvane
