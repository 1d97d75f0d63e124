/*
 * Keeps the shell's preferences in memory and writes their changes to a key-value store through
 * coroutines. load() fills a notifier from the store, where an absent key means a default or no
 * value. A setter then updates the fields, notifies the listeners and writes its keys one after
 * another, so listeners see the new state before it is stored. The scope class at the end attaches
 * the notifier to a widget as a child object, and lookups climb the parent chain to find it.
 */
#include "ui/prefs/prefs.h"

#include <QWidget>
#include <algorithm>

#include "engine/errors.h"
#include "platform/key_value_store.h"

namespace korvane {

namespace {

using namespace prefkeys;

// An index outside the enum goes to the nearer end: -3 gives guest, 7 gives authFree.
AccountState accountStateFromIndex(qint64 index) {
  return std::clamp<qint64>(index, 0, 1) == 0 ? AccountState::guest : AccountState::authFree;
}

// Testing for the key first keeps a stored empty text apart from an absent key, which alone gives
// nullopt.
std::optional<QString> optionalText(const KeyValueStore& store, const char* key) {
  if (!store.contains(key)) return std::nullopt;
  return store.readText(key);
}

// An absent key and a text that parse() yields no time for both end as nullopt, so callers cannot
// tell them apart.
std::optional<UtcTime> optionalTime(const KeyValueStore& store, const char* key) {
  const auto text = optionalText(store, key);
  return text ? UtcTime::parse(*text) : std::nullopt;
}

// The first occurrence stays in place: a, b, a becomes a, b.
QStringList uniqueIds(QStringList ids) {
  ids.removeDuplicates();
  return ids;
}

// Coroutine parameters by value: the writes run after the setter has returned.
QCoro::Task<void> writeOrRemove(KeyValueStore* store, QString key, std::optional<QString> text) {
  // Removing the key is what makes optionalText() give nullopt at the next load; an empty text is
  // still written as a value.
  if (text) {
    co_await store->writeText(std::move(key), *text);
  } else {
    co_await store->remove(std::move(key));
  }
}

}  // namespace

QCoro::Task<std::unique_ptr<AppPrefsNotifier>> AppPrefsNotifier::load(KeyValueStore& store) {
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<AppPrefsNotifier> prefs(new AppPrefsNotifier(store));
  KeyValueStore* kv = &store;
  auto& p = *prefs;
  p.zoomLevel_ = kv->readDouble(kZoomLevel, 1.0);
  p.hasCompletedOnboarding_ = kv->readBool(kHasCompletedOnboarding, false);
  p.accountState_ = accountStateFromIndex(kv->readInt(kAccountState, 0));
  p.userName_ = optionalText(*kv, kUserName);
  p.showComponentLabels_ = kv->readBool(kShowComponentLabels, true);
  p.productUpdatesNotifications_ = kv->readBool(kProductUpdatesNotifications, true);
  p.lastSeenAnnouncementId_ = optionalText(*kv, kLastSeenAnnouncementId);
  p.dismissedAnnouncementIds_ = uniqueIds(kv->readTextList(kDismissedAnnouncementIds));
  p.pendingAnnouncementsBootstrap_ = kv->readBool(kPendingAnnouncementsBootstrap, false);
  p.announcementsHorizonAt_ = optionalTime(*kv, kAnnouncementsHorizonAt);
  p.announcementsAdmissionCutoffAt_ = optionalTime(*kv, kAnnouncementsAdmissionCutoffAt);
  p.announcementWelcomeSlotResolved_ = kv->readBool(kAnnouncementWelcomeSlotResolved, false);

  // The key's presence decides, not its content: a stored empty list also counts as known. With
  // neither this key nor a resolved slot, the ids stay unknown.
  if (kv->contains(kBootstrapWelcomeIds)) {
    p.bootstrapWelcomeIds_ = uniqueIds(kv->readTextList(kBootstrapWelcomeIds));
    p.bootstrapWelcomeIdsKnown_ = true;
  } else if (p.announcementWelcomeSlotResolved_) {
    // An install from before the welcome slot held several ids: convert its single id once.
    const auto single = optionalText(*kv, kBootstrapWelcomeId);
    // Without an old id the list is empty but still gets written, so the next load takes the
    // branch above.
    p.bootstrapWelcomeIds_ = single ? QStringList{*single} : QStringList{};
    // The new list is stored before the old key goes; in the other order, a stop between the two
    // would lose the id.
    co_await kv->writeTextList(kBootstrapWelcomeIds, p.bootstrapWelcomeIds_);
    co_await kv->remove(kBootstrapWelcomeId);
    p.bootstrapWelcomeIdsKnown_ = true;
  }
  co_return prefs;
}

QCoro::Task<void> AppPrefsNotifier::setAccountState(AccountState state) {
  if (state == accountState_) co_return;
  accountState_ = state;
  notifyListeners();
  co_await store_->writeInt(kAccountState, int(state));
}

QCoro::Task<void> AppPrefsNotifier::setUserName(std::optional<QString> name) {
  userName_ = name;
  notifyListeners();
  co_await writeOrRemove(store_, kUserName, std::move(name));
}

// The keys are removed rather than overwritten, since load() reads absent ones as false, guest and
// no name, the same values set here in memory.
QCoro::Task<void> AppPrefsNotifier::logout() {
  hasCompletedOnboarding_ = false;
  accountState_ = AccountState::guest;
  userName_.reset();
  // Copied before the listeners run, so the writes after the notification no longer read this
  // object's fields.
  KeyValueStore* store = store_;
  notifyListeners();
  co_await store->remove(kHasCompletedOnboarding);
  co_await store->remove(kAccountState);
  co_await store->remove(kUserName);
}

QCoro::Task<void> AppPrefsNotifier::completeOnboarding(AccountState state,
                                                       std::optional<QString> userName) {
  hasCompletedOnboarding_ = true;
  accountState_ = state;
  userName_ = userName;
  KeyValueStore* store = store_;
  notifyListeners();
  co_await store->writeBool(kHasCompletedOnboarding, true);
  co_await store->writeInt(kAccountState, int(state));
  // Without a name the stored one goes too; kept, it would come back at the next load.
  co_await writeOrRemove(store, kUserName, std::move(userName));
}

QCoro::Task<void> AppPrefsNotifier::setZoomLevel(double value) {
  // A request for 1.4 becomes 1.25 and one for 0.5 becomes 0.75, in memory and in the store alike.
  const double clamped = std::clamp(value, kMinZoom, kMaxZoom);
  zoomLevel_ = clamped;
  KeyValueStore* store = store_;
  notifyListeners();
  co_await store->writeDouble(kZoomLevel, clamped);
}

QCoro::Task<void> AppPrefsNotifier::setShowComponentLabels(bool show) {
  showComponentLabels_ = show;
  KeyValueStore* store = store_;
  notifyListeners();
  co_await store->writeBool(kShowComponentLabels, show);
}

QCoro::Task<void> AppPrefsNotifier::setProductUpdatesNotifications(bool enabled) {
  // Compared with the old value, so this must come before the assignment. Only a change from off
  // to on requests a bootstrap; setting on twice, or switching off, leaves the pending flag as it
  // was.
  const bool reEnabled = !productUpdatesNotifications_ && enabled;
  productUpdatesNotifications_ = enabled;
  if (reEnabled) pendingAnnouncementsBootstrap_ = true;
  KeyValueStore* store = store_;
  notifyListeners();
  co_await store->writeBool(kProductUpdatesNotifications, enabled);
  if (reEnabled) co_await store->writeBool(kPendingAnnouncementsBootstrap, true);
}

QCoro::Task<void> AppPrefsNotifier::setLastSeenAnnouncementId(QString id) {
  lastSeenAnnouncementId_ = id;
  KeyValueStore* store = store_;
  notifyListeners();
  co_await store->writeText(kLastSeenAnnouncementId, std::move(id));
}

QCoro::Task<void> AppPrefsNotifier::dismissAnnouncement(QString id) {
  // A repeated dismissal ends here, with no notification and no write, which also keeps the ids
  // unique.
  if (dismissedAnnouncementIds_.contains(id)) co_return;
  dismissedAnnouncementIds_.append(id);
  // The write gets its own copy, taken before listeners run, so it stores the list as this call
  // left it.
  QStringList ids = dismissedAnnouncementIds_;
  KeyValueStore* store = store_;
  notifyListeners();
  co_await store->writeTextList(kDismissedAnnouncementIds, std::move(ids));
}

QCoro::Task<void> AppPrefsNotifier::applyReEnableBootstrap(UtcTime cutoffAt,
                                                           std::optional<QString> lastSeenId) {
  lastSeenAnnouncementId_ = lastSeenId;
  announcementsAdmissionCutoffAt_ = cutoffAt;
  pendingAnnouncementsBootstrap_ = false;
  KeyValueStore* store = store_;
  notifyListeners();
  co_await writeOrRemove(store, kLastSeenAnnouncementId, std::move(lastSeenId));
  co_await store->writeText(kAnnouncementsAdmissionCutoffAt, cutoffAt.toIsoString());
  // Cleared last: if an earlier write fails or the run ends first, a stored true survives and the
  // next load still reports the bootstrap as pending.
  co_await store->writeBool(kPendingAnnouncementsBootstrap, false);
}

QCoro::Task<void> AppPrefsNotifier::applyFreshInstallBootstrap(UtcTime cutoffAt, UtcTime horizonAt,
                                                               QStringList welcomeIds) {
  // Done before both uses, so memory and store receive the same list.
  welcomeIds = uniqueIds(std::move(welcomeIds));
  bootstrapWelcomeIds_ = welcomeIds;
  announcementsHorizonAt_ = horizonAt;
  announcementsAdmissionCutoffAt_ = cutoffAt;
  lastSeenAnnouncementId_.reset();
  announcementWelcomeSlotResolved_ = true;
  bootstrapWelcomeIdsKnown_ = true;
  pendingAnnouncementsBootstrap_ = false;
  KeyValueStore* store = store_;
  notifyListeners();
  // The list goes in before the resolved flag. With the flag stored alone, load() would take its
  // conversion branch and could record an empty list as the known ids.
  co_await store->writeTextList(kBootstrapWelcomeIds, std::move(welcomeIds));
  co_await store->remove(kBootstrapWelcomeId);
  co_await store->writeText(kAnnouncementsHorizonAt, horizonAt.toIsoString());
  co_await store->writeText(kAnnouncementsAdmissionCutoffAt, cutoffAt.toIsoString());
  co_await store->remove(kLastSeenAnnouncementId);
  co_await store->writeBool(kAnnouncementWelcomeSlotResolved, true);
  co_await store->writeBool(kPendingAnnouncementsBootstrap, false);
}

// The host becomes the QObject parent, which both deletes the scope with the widget and lets
// maybeOf() find it. The notifier is only pointed to and must outlive its use through the scope.
AppPrefsScope::AppPrefsScope(QWidget* host, AppPrefsNotifier& notifier)
    : QObject(host), notifier_(&notifier) {
  setObjectName("app_prefs_scope");
}

// Starts at the widget itself and looks at direct children only, so a scope deeper in some other
// branch is not picked up. A null widget gives nullptr.
AppPrefsNotifier* AppPrefsScope::maybeOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* scope = w->findChild<AppPrefsScope*>(QString(), Qt::FindDirectChildrenOnly)) {
      return &scope->notifier();
    }
  }
  return nullptr;
}

AppPrefsNotifier& AppPrefsScope::of(const QWidget* widget) {
  if (auto* prefs = maybeOf(widget)) return *prefs;
  throw StateError("AppPrefsScope.of() called with no AppPrefsScope above the widget");
}

}  // namespace korvane
