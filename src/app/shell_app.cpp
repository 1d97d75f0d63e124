#include "app/shell_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>
#include <QUrlQuery>

#include "app/router_config.h"
#include "core/log.h"
#include "core/owner_guard.h"
#include "core/task_helpers.h"
#include "data/storage/sync_telemetry.h"
#include "platform/backend/loggable_error.h"
#include "platform/connectivity_monitor.h"
#include "platform/deep_link_source.h"
#include "services/auth_service.h"
#include "services/instance_hand_over.h"
#include "services/scheme_registrar.h"
#include "services/windows_single_instance.h"
#include "state/sim_session.h"
#include "ui/kit/app_lifecycle.h"
#include "ui/kit/first_paint.h"
#include "ui/kit/last_press.h"
#include "ui/navigation/router.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/shell_style.h"
#include "ui/theme/shell_theme.h"
#include "ui/theme/tokens.h"
#include "workspace/dialogs/unsaved_changes.h"

namespace korvane {

namespace {

// How long a shown window's page waits for its blank frame at most.
constexpr int kBlankFrameMostMs = 250;
// How long after the page is built its first paint waits.
constexpr int kPagePaintAfterMs = 1;

constexpr const char* kDeepLinkTag = "deep-link";
constexpr char kAuthScheme[] = "app.korvan.simulator";
constexpr char kAuthHost[] = "login-callback";
constexpr std::chrono::seconds kExpiryToastDuration{4};

// Started without waiting; its failure is of no interest here.
template <typename T>
QCoro::Task<void> ignoringFailure(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

bool emailConfirmed(const std::optional<AuthUser>& user) {
  return user && user->emailConfirmedAt.has_value();
}

}  // namespace

std::optional<QString> deepLinkErrorMessage(const QUrl& link) {
  constexpr char kKey[] = "error_code";
  std::optional<QString> code;
  const QUrlQuery query(link);
  if (query.hasQueryItem(kKey)) {
    code = query.queryItemValue(kKey, QUrl::FullyDecoded);
  } else {
    const QUrlQuery fragment(link.fragment(QUrl::FullyEncoded));
    if (fragment.hasQueryItem(kKey)) code = fragment.queryItemValue(kKey, QUrl::FullyDecoded);
  }
  if (!code) return std::nullopt;
  if (*code == "otp_expired") return QStringLiteral("This link has expired. Request a new one.");
  return QStringLiteral("This link is no longer valid. Try again.");
}

bool ShellApp::isAuthUri(const QUrl& link) {
  if (link.scheme() != kAuthScheme || link.host() != kAuthHost) return false;
  const QUrlQuery query(link);
  return query.hasQueryItem("code") || query.hasQueryItem("error") || !link.fragment().isEmpty();
}

ShellApp::ShellApp(ShellAppOptions options)
    : options_(std::move(options)),
      auth_(options_.auth ? *options_.auth : AuthService::instance()) {
  setObjectName("shell_app");
  setWindowTitle(QString());
  ShellTheme::apply(this);
  ShellStyle::install();
  // Which device the user pressed last decides where the keyboard's ring shows.
  LastPress::install();
  zoomRoot()->setBackground(tokens::color(tokens::kScaffold));
  auto* blank = new QWidget;
  blank->setObjectName("blank_page");
  setPage(blank);
  if (options_.timers) overlays()->setTimerSource(*options_.timers);
  selector_ = std::make_unique<ProjectStoreSelector>(auth_, *options_.stores, *options_.prefsStore,
                                                     options_.storeHolder);
  // A press outside the focused field takes its focus, wherever in this window it lands.
  qApp->installEventFilter(this);

  AppLifecycle& lifecycle = options_.lifecycle ? *options_.lifecycle : AppLifecycle::instance();
  lifecycleSub_ = lifecycle.onChanged([this](AppLifecycleState s) { onLifecycle(s); });
  authSub_ = auth_.addListener([this] { onAuthChanged(); });
  // The page is built once the blank frame is up (afterBlankFrame()).
  afterFirstPaint(this, [this] {
    blankFramePainted_ = true;
    // A frame later: the window answers what reached it meanwhile, and the window system is
    // done copying the blank frame, before the page takes the thread.
    if (loadedPrefs_) {
      blankFrameTimer_ =
          timers().singleShot(TimerSource::kFrameIntervalMs, [this] { takeLoadedPrefs(); });
    }
  });
  // From the event loop: the blank frame is up before the preferences arrive.
  QMetaObject::invokeMethod(
      this, [this] { fireAndForget(loadPrefs(QPointer<ShellApp>(this), options_.prefsStore)); },
      Qt::QueuedConnection);
}

ShellApp::~ShellApp() {
  selector_->dispose();
  prefsSub_.reset();
  lifecycleSub_.reset();
  authSub_.reset();
  deepLinkSub_.reset();
  connectivitySub_.reset();
  zoomSub_.reset();
  router_.reset();  // takes its view along
  delete prefsScope_.data();
  prefs_.reset();
  // The single-instance service keeps offering links to the link source, which outlives us.
}

QCoro::Task<void> ShellApp::loadPrefs(QPointer<ShellApp> self, KeyValueStore* store) {
  auto loading = AppPrefsNotifier::load(*store);
  auto loaded = co_await std::move(loading);
  if (self) self->afterBlankFrame(std::move(loaded));
}

void ShellApp::afterBlankFrame(std::unique_ptr<AppPrefsNotifier> loaded) {
  loadedPrefs_ = std::move(loaded);
  if (!isVisible() || blankFramePainted_) {
    takeLoadedPrefs();
    return;
  }
  // A window shown but never exposed (started minimized) paints nothing: the page comes anyway.
  blankFrameTimer_ = timers().singleShot(kBlankFrameMostMs, [this] { takeLoadedPrefs(); });
}

void ShellApp::takeLoadedPrefs() {
  blankFrameTimer_.cancel();
  if (loadedPrefs_) afterLoad(std::move(loadedPrefs_));
}

void ShellApp::afterLoad(std::unique_ptr<AppPrefsNotifier> loaded) {
  // 1. A confirmed account that has not finished onboarding finishes it now.
  if (emailConfirmed(auth_.currentUser()) && !loaded->hasCompletedOnboarding())
    fireAndForget(loaded->completeOnboarding(AccountState::authFree, auth_.displayName()));

  // 2. The preferences and the router, in the themed, zoomed frame.
  prefs_ = std::move(loaded);
  prefsScope_ = new AppPrefsScope(this, *prefs_);
  router_ = buildRouter(*prefs_, auth_,
                        {.timers = options_.timers,
                         .backend = options_.backend,
                         .version = options_.version,
                         .clock = options_.clock,
                         .solveDriver = options_.solveDriver,
                         .updateChecker = options_.updateChecker,
                         .launcher = options_.launcher});
  setWindowTitle("Korvane");
  zoomRoot()->setBackground(Qt::white);
  setZoom(prefs_->zoomLevel());
  zoomSub_ = prefs_->addListener([this] { setZoom(prefs_->zoomLevel()); });
  // The page paints in an event of its own: the window first answers what reached it while the
  // page was built (a ping, a click), instead of after building and painting in one go. By a
  // timer set once the steps below are done (or one of them failed), not a posted call: the
  // event loop's next turn answers the window system before the timer is due, and the page is
  // then painted at once, not behind what the steps posted meanwhile.
  setUpdatesEnabled(false);
  const auto paintPage = qScopeGuard([this] {
    pagePaintTimer_ = timers().singleShot(kPagePaintAfterMs, [this] {
      setUpdatesEnabled(true);
      repaint();
    });
  });
  setPage(router_->view());
  // The page's layouts settle before the window's first frame: left posted, they would come after
  // it and lay out and paint the page a second time, waiting on the window system's copy of the
  // first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // Start-up is timed to this line (bench/startup_time.sh).
  afterFirstPaint(router_->view(), [this] {
    logLine("startup", QStringLiteral("first page painted at %1 ms since the epoch")
                           .arg(QDateTime::currentMSecsSinceEpoch()));
    emit firstPagePainted();
  });

  setupDeepLinks();          // 3
  setupConnectivityRetry();  // 4
  // 5
  lastAccountState_ = prefs_->accountState();
  prefsSub_ = prefs_->addListener([this] { onPrefsChanged(); });
  // 6. The registration runs on; its failures are logged by the registrar.
  if (options_.schemes) options_.schemes->registerSchemes();
  // 7. From now on a later launch's link reaches the link source, and so the handler.
  if (options_.singleInstanceChannel && options_.links) {
    forwardHandedOverLinks(WindowsSingleInstance::instance(), *options_.singleInstanceChannel,
                           *options_.links);
  }
  onAuthChanged();  // 8
}

void ShellApp::setupDeepLinks() {
  DeepLinkSource* links = options_.links;
  if (!links) return;
  if (const auto& launch = links->launchLink()) {
    // The launch link arrives once the router's first frame is up.
    afterNextFrame(
        this, [this, link = *launch] { fireAndForget(handleDeepLinkUri(link)); }, timers());
  }
  deepLinkSub_ =
      links->onLink([this](const QUrl& link) { fireAndForget(handleDeepLinkUri(link)); });
}

void ShellApp::setupConnectivityRetry() {
  if (!options_.connectivity) return;
  AuthService* auth = &auth_;
  connectivitySub_ = options_.connectivity->onChanged([auth](const QStringList& kinds) {
    const bool online =
        std::any_of(kinds.begin(), kinds.end(), [](const QString& k) { return k != "none"; });
    if (online) fireAndForget(auth->ensureAnonymousSession());
  });
}

void ShellApp::onAuthChanged() {
  if (!prefs_) return;
  const auto user = auth_.currentUser();

  // 1. The session went away without a sign-out or an account deletion.
  if (!user && !sessionExpiryHandled_ && !auth_.isDeletingAccount() &&
      !auth_.isSigningOutToGuest() && prefs_->accountState() != AccountState::guest) {
    sessionExpiryHandled_ = true;
    fireAndForget(prefs_->logout());
    fireAndForget(auth_.returnToGuestOrMint());
    if (navigationUsable()) {
      showErrorToast("Session expired. Please sign in again.", kExpiryToastDuration);
      router_->go("/");
    }
    return;
  }
  // 2
  if (user) sessionExpiryHandled_ = false;
  // 3. The guest became a confirmed account under the same id.
  const bool upgraded = wasAnonymous_ && user && !user->isAnonymous && emailConfirmed(user) &&
                        std::optional<QString>(user->id) == selector_->lastUserId();
  wasAnonymous_ = user && user->isAnonymous;
  // 4
  if (const auto name = auth_.displayName(); name && name != prefs_->userName())
    fireAndForget(prefs_->setUserName(*name));
  // 5
  if (emailConfirmed(user) && !auth_.isPasswordRecovery() && !prefs_->hasCompletedOnboarding())
    fireAndForget(prefs_->completeOnboarding(AccountState::authFree, auth_.displayName()));
  // 6
  updateStorage(prefs_->accountState());
  // 7
  if (upgraded) onUpgradeCompleted();
}

void ShellApp::onUpgradeCompleted() {
  fireAndForget(auth_.clearPendingVerification());
  std::optional<QString> name = prefs_->userName();
  if (!name) name = auth_.displayName();
  if (name && !name->isEmpty()) fireAndForget(ignoringFailure(auth_.updateDisplayName(*name)));
  if (navigationUsable()) router_->go("/main");
}

void ShellApp::onPrefsChanged() {
  const AccountState state = prefs_->accountState();
  if (state == lastAccountState_) return;
  lastAccountState_ = state;
  updateStorage(state);
}

void ShellApp::updateStorage(AccountState state) { selector_->update(state); }

void ShellApp::onLifecycle(AppLifecycleState state) {
  if (state != AppLifecycleState::resumed) return;
  SyncTelemetry::instance().record("resume_trigger");
  if (auth_.currentUser() && !auth_.currentSession()) fireAndForget(auth_.signOut());
  if (auth_.pendingVerificationEmail() && auth_.isAnonymous())
    fireAndForget(ignoringFailure(auth_.refreshSession()));
  if (CloudMirror* cloud = selector_->cloudStore()) cloud->drainIfOnline();
}

QCoro::Task<void> ShellApp::handleDeepLinkUri(std::optional<QUrl> link) {
  if (!link || !isAuthUri(*link)) co_return;
  if (lastHandledLink_ == *link) co_return;
  lastHandledLink_ = *link;

  const auto message = deepLinkErrorMessage(*link);
  if (message) {
    if (navigationUsable()) {
      showErrorToast(*message);
    } else {
      afterNextFrame(
          this,
          [this, text = *message] {
            if (navigationUsable()) showErrorToast(text);
          },
          timers());
    }
    co_return;
  }

  OwnerGuard guard(this);
  std::exception_ptr failure;
  try {
    auto exchange = auth_.completeSessionFromUrl(*link);
    co_await std::move(exchange);
  } catch (...) {
    failure = std::current_exception();
  }
  // On success the account service notifies and the redirects lead on.
  if (!failure) co_return;
  logLine(kDeepLinkTag,
          "Windows session exchange failed (no session established): " + loggableError(failure));
  if (guard && guard.get()->navigationUsable())
    guard.get()->showErrorToast("Could not complete sign-in. Please try again.");
}

bool ShellApp::navigationUsable() const { return router_ && router_->view(); }

void ShellApp::showErrorToast(const QString& message) {
  showErrorToast(message, KToast::kDefaultDuration);
}

void ShellApp::showErrorToast(const QString& message, std::chrono::milliseconds duration) {
  KToast::show(router_->view(), message, KToastType::error, duration);
}

TimerSource& ShellApp::timers() const {
  return options_.timers ? *options_.timers : TimerSource::system();
}

void ShellApp::closeEvent(QCloseEvent* event) {
  if (mayClose_ || !simIsDirty().value()) {
    AppWindow::closeEvent(event);
    return;
  }
  // Unsaved changes: the window stays until the question is answered.
  event->ignore();
  if (!asking_) fireAndForget(confirmClose());
}

QCoro::Task<void> ShellApp::confirmClose() {
  OwnerGuard guard(this);
  asking_ = true;
  auto confirming = confirmLeavingUnsaved(zoomRoot());  // the overlays live there
  const bool leave = co_await std::move(confirming);
  if (!guard) co_return;
  asking_ = false;
  if (!leave) co_return;
  // From the event loop: the answer may come while the close that asked is still running, and
  // a close inside a close does nothing.
  QMetaObject::invokeMethod(
      this,
      [this] {
        mayClose_ = true;
        close();
        mayClose_ = false;
      },
      Qt::QueuedConnection);
}

bool ShellApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* target = static_cast<QWidget*>(watched);
    QWidget* focused = QApplication::focusWidget();
    if (focused && target->window() == this && focused->window() == this && focused != target &&
        !focused->isAncestorOf(target)) {
      focused->clearFocus();
    }
  }
  return AppWindow::eventFilter(watched, event);
}

}  // namespace korvane
