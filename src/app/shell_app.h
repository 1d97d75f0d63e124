// The main window's root: loads the preferences, then builds the router and the themed frame
// around it, follows the account service (an expired session, a completed guest upgrade,
// onboarding), keeps the project store selection in step, receives launch and callback links,
// reacts to regained connectivity and to the application coming back to the foreground, and
// holds a close while the open circuit has unsaved changes.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

#include "app/project_store_selection.h"
#include "app/router_config.h"
#include "core/notifier.h"
#include "core/timer_source.h"
#include "ui/prefs/prefs.h"
#include "ui/widgets/app_window.h"

namespace korvane {

class AppLifecycle;
class AppVersionReader;
class AuthService;
class BackendClient;
class Clock;
class ConnectivityMonitor;
class DeepLinkSource;
class KeyValueStore;
class MethodChannel;
class Router;
class SchemeRegistrar;
class TimerSource;
class UrlLauncher;
enum class AppLifecycleState;

struct ShellAppOptions {
  KeyValueStore* prefsStore = nullptr;          // required; the preferences and the migration flags
  ProjectStoreFactory* stores = nullptr;        // required; the project stores the selection makes
  AuthService* auth = nullptr;                  // none: AuthService::instance()
  DeepLinkSource* links = nullptr;              // none: no launch or later links
  ConnectivityMonitor* connectivity = nullptr;  // none: no guest retry on regained network
  SchemeRegistrar* schemes = nullptr;           // none: the schemes are not registered
  // The single-instance channel; a later launch's link is offered to `links` once the shell has
  // loaded. None: this launch serves no channel.
  MethodChannel* singleInstanceChannel = nullptr;
  AppLifecycle* lifecycle = nullptr;   // none: AppLifecycle::instance()
  StoreHolder* storeHolder = nullptr;  // none: activeStorageNotifier()
  TimerSource* timers = nullptr;       // none: the system's; also the pages' timers
  BackendClient* backend = nullptr;    // none: the contact form cannot send

  // The other services the pages make, so that the whole application can run on test doubles.
  const Clock* clock = nullptr;         // none: the system clock
  SolveDriverFactory solveDriver;       // none: a synchronous driver for each simulator page
  AppVersionReader* version = nullptr;  // none: the version this program was built as
  UpdateCheckFn updateChecker;          // none: the update service on the build's update host
  UrlLauncher* launcher = nullptr;      // none: the desktop browser
};

class ShellApp final : public AppWindow {
  Q_OBJECT

 public:
  // Starts loading the preferences; until they are loaded the window shows a blank page.
  explicit ShellApp(ShellAppOptions options);
  ~ShellApp() override;

  bool isLoaded() const { return router_ != nullptr; }
  AppPrefsNotifier* prefs() const { return prefs_.get(); }
  Router* router() const { return router_.get(); }
  const ProjectStoreSelector* storeSelection() const { return selector_.get(); }

  // The one handler of incoming links: acts on an authentication link once.
  QCoro::Task<void> handleDeepLinkUri(std::optional<QUrl> link);
  // "app.korvan.simulator://login-callback" with a "code" or "error" query parameter or a
  // fragment.
  static bool isAuthUri(const QUrl& link);

 signals:
  // The router's first page has been painted (once): what start-up could put off runs now.
  void firstPagePainted();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QCoro::Task<void> loadPrefs(QPointer<ShellApp> self, KeyValueStore* store);
  void afterLoad(std::unique_ptr<AppPrefsNotifier> loaded);
  // The loaded preferences go to afterLoad() once the window shows its blank frame (or at once
  // when it is not shown), so that the page is not built and painted while the window system
  // still waits for the window's first frame.
  void afterBlankFrame(std::unique_ptr<AppPrefsNotifier> loaded);
  void takeLoadedPrefs();
  void setupDeepLinks();
  void setupConnectivityRetry();
  void onAuthChanged();
  void onUpgradeCompleted();
  void onPrefsChanged();
  void onLifecycle(AppLifecycleState state);
  void updateStorage(AccountState state);
  // The router and its view exist: toasts and navigations started here can be shown.
  bool navigationUsable() const;
  void showErrorToast(const QString& message);
  void showErrorToast(const QString& message, std::chrono::milliseconds duration);
  TimerSource& timers() const;
  QCoro::Task<void> confirmClose();

  ShellAppOptions options_;
  AuthService& auth_;
  std::unique_ptr<AppPrefsNotifier> prefs_;
  std::unique_ptr<AppPrefsNotifier> loadedPrefs_;  // loaded, waiting for the blank frame
  bool blankFramePainted_ = false;
  TimerHandle blankFrameTimer_;
  TimerHandle pagePaintTimer_;
  QPointer<AppPrefsScope> prefsScope_;
  std::unique_ptr<Router> router_;
  std::unique_ptr<ProjectStoreSelector> selector_;
  Subscription lifecycleSub_;
  Subscription authSub_;
  Subscription zoomSub_;
  Subscription prefsSub_;
  Subscription deepLinkSub_;
  Subscription connectivitySub_;
  std::optional<QUrl> lastHandledLink_;
  bool sessionExpiryHandled_ = false;
  bool wasAnonymous_ = false;
  std::optional<AccountState> lastAccountState_;
  bool asking_ = false;    // the unsaved-changes question, or the save it led to, runs
  bool mayClose_ = false;  // the question was answered: the next close goes through
};

// The message for an authentication link's error: "error_code" from the query, else from the
// fragment read as a query; none without an error code.
std::optional<QString> deepLinkErrorMessage(const QUrl& link);

}  // namespace korvane
