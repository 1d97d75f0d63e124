// The shell's preferences: the interface zoom, onboarding, the stored account state and name,
// the canvas label switch, the product-update switch and the announcements' read state, held in
// memory and written through to the key-value store. One notifier exists per application run; the
// root view loads it and publishes it to the screens through AppPrefsScope.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/notifier.h"
#include "core/utc_time.h"

class QWidget;

namespace korvane {

class KeyValueStore;

// Stored by its index.
enum class AccountState { guest = 0, authFree = 1 };

// The preference keys of the shell, each named once.
namespace prefkeys {
inline constexpr char kZoomLevel[] = "zoom_level";
inline constexpr char kHasCompletedOnboarding[] = "has_completed_onboarding";
inline constexpr char kAccountState[] = "account_state";
inline constexpr char kUserName[] = "user_name";
inline constexpr char kShowComponentLabels[] = "show_component_labels";
inline constexpr char kProductUpdatesNotifications[] = "product_updates_notifications";
inline constexpr char kLastSeenAnnouncementId[] = "last_seen_announcement_id";
inline constexpr char kDismissedAnnouncementIds[] = "dismissed_announcement_ids";
inline constexpr char kPendingAnnouncementsBootstrap[] = "pending_announcements_bootstrap";
inline constexpr char kAnnouncementsHorizonAt[] = "announcements_horizon_at";
inline constexpr char kAnnouncementsAdmissionCutoffAt[] = "announcements_admission_cutoff_at";
inline constexpr char kAnnouncementWelcomeSlotResolved[] = "announcement_welcome_slot_resolved";
inline constexpr char kBootstrapWelcomeIds[] = "bootstrap_welcome_ids";
// The older single welcome id: only read, converted and removed by load().
inline constexpr char kBootstrapWelcomeId[] = "bootstrap_welcome_id";
// The project stores' one-time migrations, each true once it finished.
inline constexpr char kProjectsPartitionMigrated[] = "projects_partition_migrated";
inline constexpr char kLocalStorageUuidNamingMigrated[] = "local_storage_uuid_naming_migrated";
}  // namespace prefkeys

// Every setter changes memory, notifies at once and then writes; its task completes when the
// writes have, and fails (KeyValueStoreError) when one fails, the memory keeping the new value.
// Most callers do not await it. The store must outlive the notifier.
class AppPrefsNotifier : public ChangeNotifier {
 public:
  static constexpr double kMinZoom = 0.75;
  static constexpr double kMaxZoom = 1.25;

  // A notifier filled from `store`; converts an older single welcome id on the way.
  static QCoro::Task<std::unique_ptr<AppPrefsNotifier>> load(KeyValueStore& store);

  double zoomLevel() const { return zoomLevel_; }  // as stored: not clamped on reading
  bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
  AccountState accountState() const { return accountState_; }
  const std::optional<QString>& userName() const { return userName_; }
  bool showComponentLabels() const { return showComponentLabels_; }
  bool productUpdatesNotifications() const { return productUpdatesNotifications_; }
  const std::optional<QString>& lastSeenAnnouncementId() const { return lastSeenAnnouncementId_; }
  // Sets: each id once, in the order they arrived.
  const QStringList& dismissedAnnouncementIds() const { return dismissedAnnouncementIds_; }
  bool pendingAnnouncementsBootstrap() const { return pendingAnnouncementsBootstrap_; }
  const std::optional<UtcTime>& announcementsHorizonAt() const { return announcementsHorizonAt_; }
  const std::optional<UtcTime>& announcementsAdmissionCutoffAt() const {
    return announcementsAdmissionCutoffAt_;
  }
  bool announcementWelcomeSlotResolved() const { return announcementWelcomeSlotResolved_; }
  const QStringList& bootstrapWelcomeIds() const { return bootstrapWelcomeIds_; }
  bool bootstrapWelcomeIdsKnown() const { return bootstrapWelcomeIdsKnown_; }

  QCoro::Task<void> setAccountState(AccountState state);
  QCoro::Task<void> setUserName(std::optional<QString> name);
  QCoro::Task<void> logout();
  // Without a name the stored name is removed too, so it does not come back at the next load.
  QCoro::Task<void> completeOnboarding(AccountState state,
                                       std::optional<QString> userName = std::nullopt);
  QCoro::Task<void> setZoomLevel(double value);  // clamped into 0.75..1.25
  QCoro::Task<void> setShowComponentLabels(bool show);
  QCoro::Task<void> setProductUpdatesNotifications(bool enabled);
  QCoro::Task<void> setLastSeenAnnouncementId(QString id);
  QCoro::Task<void> dismissAnnouncement(QString id);
  QCoro::Task<void> applyReEnableBootstrap(UtcTime cutoffAt, std::optional<QString> lastSeenId);
  QCoro::Task<void> applyFreshInstallBootstrap(UtcTime cutoffAt, UtcTime horizonAt,
                                               QStringList welcomeIds);

 private:
  explicit AppPrefsNotifier(KeyValueStore& store) : store_(&store) {}

  KeyValueStore* store_;
  double zoomLevel_ = 1.0;
  bool hasCompletedOnboarding_ = false;
  AccountState accountState_ = AccountState::guest;
  std::optional<QString> userName_;
  bool showComponentLabels_ = true;
  bool productUpdatesNotifications_ = true;
  std::optional<QString> lastSeenAnnouncementId_;
  QStringList dismissedAnnouncementIds_;
  bool pendingAnnouncementsBootstrap_ = false;
  std::optional<UtcTime> announcementsHorizonAt_;
  std::optional<UtcTime> announcementsAdmissionCutoffAt_;
  bool announcementWelcomeSlotResolved_ = false;
  QStringList bootstrapWelcomeIds_;
  bool bootstrapWelcomeIdsKnown_ = false;
};

// Publishes a notifier to a widget's subtree: the root view makes one on itself, screens look it
// up from any of their widgets and subscribe to it for their updates.
class AppPrefsScope : public QObject {
  Q_OBJECT

 public:
  AppPrefsScope(QWidget* host, AppPrefsNotifier& notifier);

  AppPrefsNotifier& notifier() const { return *notifier_; }

  // The notifier of the nearest scope on `widget` or its ancestors; of() throws StateError when
  // there is none.
  static AppPrefsNotifier& of(const QWidget* widget);
  static AppPrefsNotifier* maybeOf(const QWidget* widget);

 private:
  AppPrefsNotifier* notifier_;
};

}  // namespace korvane
