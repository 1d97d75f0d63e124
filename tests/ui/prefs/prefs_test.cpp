/*
 * Checks how AppPrefsNotifier loads, changes and stores preferences. The PrefsFile tests go
 * through a real INI file: given() plants raw values, reload() stands for a new start, and
 * keysOnDisk() shows what was left behind. The PrefsWrites tests use an in-memory store with a
 * journal, which makes the order of writes and the moment of notification visible. Setters return
 * tasks that runSync() drives to their end; the value in memory changes before the write finishes
 * and stays even if the write fails. The last test covers finding a notifier through the widget
 * tree.
 */
#include "ui/prefs/prefs.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>

#include "core/completion.h"
#include "engine/errors.h"
#include "platform/ini_key_value_store.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::runSync;

// Preferences over a settings file in a fresh folder; reload() reads them back as the next
// start of the application would.
class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  QString path() const { return dir.filePath("korvane.ini"); }

  // The store and the notifier of a new start.
  AppPrefsNotifier& reload() {
    // The notifier was loaded from the old store, so it is dropped before that store is replaced.
    // This also ends references returned by earlier calls: after another reload() only the new
    // reference or `prefs` may be used.
    prefs.reset();
    store = std::make_unique<IniKeyValueStore>(path());
    prefs = runSync(AppPrefsNotifier::load(*store));
    return *prefs;
  }

  // Writes raw values before a start.
  void given(std::initializer_list<std::pair<const char*, QVariant>> values) {
    // Values are added to whatever the file already holds, so a test that needs a clean start
    // removes the file first. The QSettings object writes its changes out when it is destroyed at
    // the end of this function.
    QSettings raw(path(), QSettings::IniFormat);
    for (const auto& [key, value] : values) raw.setValue(key, value);
  }

  // Opens the file afresh and sorts the keys, so the expected lists in the tests must be in
  // alphabetical order.
  QStringList keysOnDisk() const {
    QStringList keys = QSettings(path(), QSettings::IniFormat).allKeys();
    keys.sort();
    return keys;
  }

  // Members are destroyed in reverse order: the notifier, then its store, then the folder that
  // holds the file.
  QTemporaryDir dir;
  std::unique_ptr<IniKeyValueStore> store;
  std::unique_ptr<AppPrefsNotifier> prefs;
};

TEST_F(PrefsFile, AnEmptyStoreGivesTheDefaultsAndWritesNothing) {
  const auto& p = reload();
  EXPECT_EQ(p.zoomLevel(), 1.0);
  EXPECT_FALSE(p.hasCompletedOnboarding());
  EXPECT_EQ(p.accountState(), AccountState::guest);
  EXPECT_EQ(p.userName(), std::nullopt);
  EXPECT_TRUE(p.showComponentLabels());
  EXPECT_TRUE(p.productUpdatesNotifications());
  EXPECT_EQ(p.lastSeenAnnouncementId(), std::nullopt);
  EXPECT_TRUE(p.dismissedAnnouncementIds().isEmpty());
  EXPECT_FALSE(p.pendingAnnouncementsBootstrap());
  EXPECT_EQ(p.announcementsHorizonAt(), std::nullopt);
  EXPECT_EQ(p.announcementsAdmissionCutoffAt(), std::nullopt);
  EXPECT_FALSE(p.announcementWelcomeSlotResolved());
  EXPECT_TRUE(p.bootstrapWelcomeIds().isEmpty());
  // An empty id list alone is ambiguous, so a separate flag tells "no welcome ids" from "not known
  // yet".
  EXPECT_FALSE(p.bootstrapWelcomeIdsKnown());
  // Loading must not write defaults back; a key on disk means that something stored it.
  EXPECT_TRUE(keysOnDisk().isEmpty());
}

TEST_F(PrefsFile, StoredValuesLoadWithTheAccountStateClampedAndTheZoomAsStored) {
  struct Case {
    int storedState;
    AccountState loaded;
  };
  // Numbers outside the two known states go to the nearer end: 2 loads as authFree and -1 as
  // guest.
  for (const Case& c : {Case{0, AccountState::guest}, Case{1, AccountState::authFree},
                        Case{2, AccountState::authFree}, Case{-1, AccountState::guest}}) {
    given({{"account_state", QString::number(c.storedState)}, {"zoom_level", "3.5"}});
    const auto& p = reload();
    EXPECT_EQ(p.accountState(), c.loaded) << "stored " << c.storedState;
    // Loading keeps 3.5 although setZoomLevel() would hold it to 1.25; the limit applies when
    // setting, not when reading.
    EXPECT_EQ(p.zoomLevel(), 3.5);  // the settings screen writes its snapped step back
  }
  // Unreadable or repeated data must not break a start: the bad time loads as no value, and the
  // second "a" is dropped with the order of first appearance kept.
  given({{"announcements_horizon_at", "2024-03-05T10:00:00Z"},
         {"announcements_admission_cutoff_at", "not a time"},
         {"dismissed_announcement_ids", QStringList{"a", "b", "a"}},
         {"user_name", "Ann"}});
  const auto& p = reload();
  EXPECT_EQ(p.announcementsHorizonAt(), UtcTime::parse(u"2024-03-05T10:00:00Z"));
  EXPECT_EQ(p.announcementsAdmissionCutoffAt(), std::nullopt);
  EXPECT_EQ(p.dismissedAnnouncementIds(), (QStringList{"a", "b"}));
  EXPECT_EQ(p.userName(), QString("Ann"));
}

TEST_F(PrefsFile, ZoomIsClampedInMemoryAndOnDisk) {
  // The accepted range is 0.75 to 1.25: 2.0 becomes 1.25, 0.5 becomes 0.75, and 1.1 passes
  // unchanged. The comparison after reload() is exact, so the stored number must keep its full
  // precision.
  for (auto [asked, held] : {std::pair{2.0, 1.25}, {0.5, 0.75}, {1.1, 1.1}}) {
    auto& p = reload();
    runSync(p.setZoomLevel(asked));
    EXPECT_EQ(p.zoomLevel(), held);
    EXPECT_EQ(reload().zoomLevel(), held) << "asked " << asked;
  }
}

TEST_F(PrefsFile, OnboardingWithoutANameForgetsTheStoredNameThenLogoutClearsAll) {
  given({{"user_name", "Ann"}});
  auto& first = reload();
  // Leaving the name out means "no name", not "keep the old one", so the stored "Ann" has to
  // disappear from memory and from disk.
  runSync(first.completeOnboarding(AccountState::authFree));
  EXPECT_EQ(first.userName(), std::nullopt);

  auto& second = reload();
  EXPECT_TRUE(second.hasCompletedOnboarding());
  EXPECT_EQ(second.accountState(), AccountState::authFree);
  EXPECT_EQ(second.userName(), std::nullopt);

  runSync(second.completeOnboarding(AccountState::authFree, QString("Bo")));
  EXPECT_EQ(reload().userName(), QString("Bo"));

  // The reload() just above destroyed the notifier behind `second`, so the test goes on through
  // `prefs`.
  runSync(prefs->logout());
  EXPECT_FALSE(prefs->hasCompletedOnboarding());
  EXPECT_EQ(prefs->accountState(), AccountState::guest);
  EXPECT_EQ(prefs->userName(), std::nullopt);
  // Logout removes the keys instead of storing default values, which leaves the file as empty as
  // before the first start.
  EXPECT_TRUE(keysOnDisk().isEmpty());
}

TEST_F(PrefsFile, TheProductUpdatesSwitchArmsTheBootstrapOnlyFromOffToOn) {
  auto& p = reload();
  // The switch is on by default, so this call stores the key but is no change from off to on and
  // must not arm the bootstrap.
  runSync(p.setProductUpdatesNotifications(true));  // already on
  EXPECT_FALSE(p.pendingAnnouncementsBootstrap());
  EXPECT_EQ(keysOnDisk(), QStringList{"product_updates_notifications"});

  runSync(p.setProductUpdatesNotifications(false));
  EXPECT_FALSE(p.pendingAnnouncementsBootstrap());

  runSync(p.setProductUpdatesNotifications(true));
  EXPECT_TRUE(p.pendingAnnouncementsBootstrap());
  // The armed flag has to survive a restart, so that a bootstrap not yet carried out is still
  // pending at the next start.
  const auto& again = reload();
  EXPECT_TRUE(again.productUpdatesNotifications());
  EXPECT_TRUE(again.pendingAnnouncementsBootstrap());
}

TEST_F(PrefsFile, BootstrapSettersAndTheWelcomeIdConversionStoreExactlyTheirKeys) {
  const auto cutoff = *UtcTime::parse(u"2024-05-01T10:00:00Z");
  const auto horizon = *UtcTime::parse(u"2024-04-01T08:30:00Z");

  // Both planted keys must be gone after the bootstrap: the last seen id is cleared, and the
  // single welcome id gives way to the list key.
  given({{"last_seen_announcement_id", "old"}, {"bootstrap_welcome_id", "w0"}});
  auto& p = reload();
  runSync(p.applyFreshInstallBootstrap(cutoff, horizon, {"w1", "w2"}));
  EXPECT_EQ(keysOnDisk(),
            (QStringList{"announcement_welcome_slot_resolved", "announcements_admission_cutoff_at",
                         "announcements_horizon_at", "bootstrap_welcome_ids",
                         "pending_announcements_bootstrap"}));
  auto& fresh = reload();
  EXPECT_EQ(fresh.bootstrapWelcomeIds(), (QStringList{"w1", "w2"}));
  EXPECT_TRUE(fresh.bootstrapWelcomeIdsKnown());
  EXPECT_EQ(fresh.announcementsHorizonAt(), horizon);
  EXPECT_EQ(fresh.announcementsAdmissionCutoffAt(), cutoff);
  EXPECT_EQ(fresh.lastSeenAnnouncementId(), std::nullopt);
  EXPECT_TRUE(fresh.announcementWelcomeSlotResolved());

  // Starts the next scenario from an empty file; otherwise keys of the previous one would show up
  // in the exact key lists.
  QFile::remove(path());
  given({{"pending_announcements_bootstrap", "true"}});
  auto& reEnabled = reload();
  runSync(reEnabled.applyReEnableBootstrap(cutoff, QString("a7")));
  EXPECT_EQ(keysOnDisk(),
            (QStringList{"announcements_admission_cutoff_at", "last_seen_announcement_id",
                         "pending_announcements_bootstrap"}));
  EXPECT_EQ(reload().lastSeenAnnouncementId(), QString("a7"));
  // The pending key is still on disk but now reads false: the bootstrap stores the cleared flag
  // instead of removing the key.
  EXPECT_FALSE(prefs->pendingAnnouncementsBootstrap());
  // Passing no id removes the stored "a7", so the key list shrinks from three entries to two.
  runSync(prefs->applyReEnableBootstrap(cutoff, std::nullopt));
  EXPECT_EQ(keysOnDisk(),
            (QStringList{"announcements_admission_cutoff_at", "pending_announcements_bootstrap"}));

  // An older install: the welcome slot resolved with one id under the single key.
  QFile::remove(path());
  given({{"announcement_welcome_slot_resolved", "true"}, {"bootstrap_welcome_id", "w9"}});
  // The conversion happens during loading: the single key is replaced by the list key on disk,
  // with no setter called.
  const auto& converted = reload();
  EXPECT_EQ(converted.bootstrapWelcomeIds(), QStringList{"w9"});
  EXPECT_TRUE(converted.bootstrapWelcomeIdsKnown());
  EXPECT_EQ(keysOnDisk(),
            (QStringList{"announcement_welcome_slot_resolved", "bootstrap_welcome_ids"}));
  // Reads the file directly, past the notifier. toStringList() also turns a plain string into a
  // list of one, so either stored form of a single id passes.
  EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value("bootstrap_welcome_ids").toStringList(),
            QStringList{"w9"});

  // Resolved without any id: an empty known set; unresolved: nothing converted.
  QFile::remove(path());
  given({{"announcement_welcome_slot_resolved", "true"}});
  EXPECT_TRUE(reload().bootstrapWelcomeIdsKnown());
  EXPECT_TRUE(prefs->bootstrapWelcomeIds().isEmpty());
  QFile::remove(path());
  // While the slot is unresolved, the old key stays untouched on disk and the ids count as
  // unknown.
  given({{"bootstrap_welcome_id", "w9"}});
  EXPECT_FALSE(reload().bootstrapWelcomeIdsKnown());
  EXPECT_EQ(keysOnDisk(), QStringList{"bootstrap_welcome_id"});
}

// A store that records its writes and, while held, keeps each one waiting.
class JournalStore final : public KeyValueStore {
 public:
  QStringList journal;  // "write key" / "remove key", in the order they completed
  bool hold = false;

  // Lets the writes waiting now go on. The gates are moved out first, so a writer that resumes and
  // asks for another gate adds it to the fresh list, not to the one being walked. `hold` stays as
  // it is, so such a later write waits for another release().
  void release() {
    auto waiting = std::move(gates_);
    gates_.clear();
    for (auto& gate : waiting) gate->complete();
  }

  // The key is taken by value because the coroutine may be suspended at the gate long after the
  // caller's string is gone. The journal entry comes after the gate, so it marks completion, not
  // the request.
  QCoro::Task<void> remove(QString key) override {
    co_await gate();
    values_.remove(key);
    journal << "remove " + key;
  }

 protected:
  // Reads ignore `hold` and see only completed writes. An absent key gives nullopt.
  std::optional<QVariant> load(const QString& key) const override {
    const auto it = values_.constFind(key);
    return it == values_.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
  }
  QCoro::Task<void> save(QString key, QVariant value) override {
    co_await gate();
    values_.insert(key, value);
    journal << "write " + key;
  }

 private:
  QCoro::Task<void> gate() {
    // Without a hold the caller gets a task that finishes at once; otherwise one that ends when
    // release() completes its gate.
    if (!hold) return []() -> QCoro::Task<void> { co_return; }();
    gates_.push_back(std::make_shared<Completion<void>>());
    return gates_.back()->wait();
  }

  QHash<QString, QVariant> values_;
  std::vector<std::shared_ptr<Completion<void>>> gates_;
};

class PrefsWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs = runSync(AppPrefsNotifier::load(store));
    // Added after loading, so `notified` counts changes only. The subscription is declared after
    // the notifier and is therefore destroyed before it.
    subscription = prefs->addListener([this] { ++notified; });
  }

  JournalStore store;
  std::unique_ptr<AppPrefsNotifier> prefs;
  Subscription subscription;
  int notified = 0;
};

TEST_F(PrefsWrites, ListenersHearTheNewValueBeforeTheWriteCompletes) {
  store.hold = true;
  // Starts as true, so only a listener that ran and read the new value can turn it false.
  bool seenInListener = true;
  auto check = prefs->addListener([&] { seenInListener = prefs->showComponentLabels(); });
  // The task is not awaited yet: the notification must come during this call, while the write
  // still waits at its gate. One release() is enough because this setter writes a single key.
  auto task = prefs->setShowComponentLabels(false);
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(seenInListener);
  EXPECT_TRUE(store.journal.isEmpty());
  store.release();
  runSync(std::move(task));
  EXPECT_EQ(store.journal, QStringList{"write show_component_labels"});
}

TEST_F(PrefsWrites, SettersWriteTheirKeysInOrder) {
  runSync(prefs->completeOnboarding(AccountState::authFree, QString("Ann")));
  runSync(prefs->completeOnboarding(AccountState::guest));
  runSync(prefs->logout());
  runSync(prefs->setUserName(std::nullopt));
  // The journal reads as three entries per onboarding call, three removals for the logout and one
  // for setUserName(). That last call removes and notifies although the name is already empty,
  // which gives four notifications for four calls.
  EXPECT_EQ(store.journal,
            (QStringList{"write has_completed_onboarding", "write account_state", "write user_name",
                         "write has_completed_onboarding", "write account_state",
                         "remove user_name", "remove has_completed_onboarding",
                         "remove account_state", "remove user_name", "remove user_name"}));
  EXPECT_EQ(notified, 4);
}

TEST_F(PrefsWrites, UnchangedStateAndARepeatedDismissalNeitherNotifyNorWrite) {
  // Guest is already the loaded state, so this call counts for nothing; the two notifications
  // below come from the two new dismissals.
  runSync(prefs->setAccountState(AccountState::guest));
  runSync(prefs->dismissAnnouncement("a1"));
  runSync(prefs->dismissAnnouncement("a2"));
  EXPECT_EQ(notified, 2);
  store.journal.clear();
  runSync(prefs->dismissAnnouncement("a1"));
  EXPECT_EQ(notified, 2);
  EXPECT_TRUE(store.journal.isEmpty());
  EXPECT_EQ(store.readTextList("dismissed_announcement_ids"), (QStringList{"a1", "a2"}));
}

TEST(PrefsFailure, AFailedWriteFailsTheTaskAndKeepsTheValueInMemory) {
  testing::FakeKeyValueStore store;
  auto prefs = runSync(AppPrefsNotifier::load(store));
  // Switched on only after loading, so the failure hits the setter's write. 1.2 lies inside the
  // zoom range, so the value kept in memory is the one asked for.
  store.failWrites = true;
  EXPECT_THROW(runSync(prefs->setZoomLevel(1.2)), KeyValueStoreError);
  EXPECT_EQ(prefs->zoomLevel(), 1.2);
}

TEST(PrefsScope, TheNearestScopeAboveAWidgetGivesItsNotifier) {
  // The notifiers are declared before the widgets, so they outlive the tree whose scopes refer to
  // them.
  testing::FakeKeyValueStore store;
  auto outer = runSync(AppPrefsNotifier::load(store));
  auto inner = runSync(AppPrefsNotifier::load(store));
  QWidget root;
  auto* page = new QWidget(&root);
  auto* leaf = new QWidget(page);
  // With no scope up to the root, maybeOf() answers null while of() throws.
  EXPECT_EQ(AppPrefsScope::maybeOf(leaf), nullptr);
  EXPECT_THROW(AppPrefsScope::of(leaf), StateError);
  new AppPrefsScope(&root, *outer);
  EXPECT_EQ(&AppPrefsScope::of(leaf), outer.get());
  new AppPrefsScope(page, *inner);
  EXPECT_EQ(AppPrefsScope::maybeOf(leaf), inner.get());
  // The search begins at the widget itself, so a scope placed on the root is found from the root,
  // and the inner scope on the page does not affect it.
  EXPECT_EQ(AppPrefsScope::maybeOf(&root), outer.get());
}

}  // namespace
}  // namespace korvane
