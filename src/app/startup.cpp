#include "app/startup.h"

#include <QTimer>
#include <exception>
#include <utility>

#include "app/error_hooks.h"
#include "app/project_store_selection.h"
#include "app/shell_app.h"
#include "core/error_hooks.h"
#include "core/log.h"
#include "core/notifier.h"
#include "core/task_helpers.h"
#include "data/storage/local_save_storage.h"
#include "engine/clock.h"
#include "engine/errors.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_config.h"
#include "platform/ini_key_value_store.h"
#include "platform/keychain_secret_store.h"
#include "platform/network_connectivity_monitor.h"
#include "services/ads_service.h"
#include "services/announcements.h"
#include "services/auth_service.h"
#include "services/crash_reporter.h"
#include "services/windows_crash_reporter.h"
#include "ui/theme/fonts.h"
#ifdef Q_OS_WIN
#include "services/windows_scheme_registrar.h"
#else
#include "services/desktop_scheme_registrar.h"
#endif
#include "ui/kit/window_minimum.h"

namespace korvane {
namespace {

// After the first frame, the bundled faces wait a frame more for the window to answer first.
constexpr int kBundledFontsAfterMs = 16;

constexpr const char* kLogTag = "startup";
// Where the session and the set-aside guest token live in the keyring.
constexpr const char* kKeyringService = "Korvane";

}  // namespace

QCoro::Task<void> runApplication(StartupSteps& steps) {
  auto mobileReporter = steps.initMobileCrashReporter();
  co_await std::move(mobileReporter);
  auto windowsReporter = steps.initWindowsCrashReporter();
  co_await std::move(windowsReporter);
  steps.installPlatformErrorHook();
  steps.installToolkitErrorHook();
  auto backend = steps.initBackend();
  co_await std::move(backend);
  steps.initAuth();
  // Without network the guest session may take long; the first frame does not wait for it, and
  // the account service notifies once it exists.
  auto guest = withTimeout(steps.ensureAnonymousSession(), kGuestSessionWaitMs, steps.timers());
  const bool guestInTime = co_await std::move(guest);
  if (!guestInTime) {
    logLine(kLogTag, QStringLiteral("No guest session after %1 ms: starting without it")
                         .arg(kGuestSessionWaitMs));
  }
  steps.useEdgeToEdge();
  fireAndForget(steps.initAds());
  auto announcements = steps.hydrateAnnouncements();
  co_await std::move(announcements);
  steps.runRootView();
}

// ---- the application's own steps

struct ApplicationStartup::Services {
  SystemClock clock;
  IniKeyValueStore prefs;
  KeychainSecretStore secrets{QString::fromLatin1(kKeyringService), TimerSource::system()};
  std::unique_ptr<AuthClient> authClient;
  std::unique_ptr<BackendClient> backend;
  std::unique_ptr<NetworkConnectivityMonitor> connectivity;
  std::unique_ptr<DeviceProjectStores> stores;
  std::unique_ptr<SchemeRegistrar> schemes;
  std::unique_ptr<ShellApp> window;  // last: it goes first, with the stores it chose
};

ApplicationStartup::ApplicationStartup(ApplicationLaunch launch)
    : launch_(launch), services_(std::make_unique<Services>()) {}

ApplicationStartup::~ApplicationStartup() = default;

QCoro::Task<void> ApplicationStartup::initMobileCrashReporter() {
  return CrashReporter::instance().init();
}

QCoro::Task<void> ApplicationStartup::initWindowsCrashReporter() {
  return WindowsCrashReporter::instance().init();
}

void ApplicationStartup::installPlatformErrorHook() { korvane::installPlatformErrorHook(); }

void ApplicationStartup::installToolkitErrorHook() { korvane::installToolkitErrorHook(); }

QCoro::Task<void> ApplicationStartup::initBackend() {
  Services& s = *services_;
  const BackendConfig config = BackendConfig::fromBuild();
  if (config.hasAddress()) {
    s.authClient = std::make_unique<AuthClient>(config, s.secrets, s.clock, TimerSource::system());
    s.backend = BackendClient::create(config, *s.authClient, TimerSource::system());
    if (!s.backend) s.authClient.reset();  // an unusable address, said in the log
  } else {
    logLine(kLogTag, QStringLiteral("No backend configured: running fully local (guest "
                                    "partition, no backend calls)"));
  }
  if (s.authClient) {
    // A client that cannot start must not keep the window from opening: the application then
    // runs local, and the failure is reported.
    std::exception_ptr failure;
    try {
      auto restoring = s.authClient->initialize();
      co_await std::move(restoring);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      logLine(kLogTag, QStringLiteral("The backend client did not start: running fully local"));
      ErrorHooks::report(failure);
      s.backend.reset();
      s.authClient.reset();
    }
  }
  AuthService::configureInstance({.client = s.authClient.get(),
                                  .rest = s.backend.get(),
                                  .prefs = &s.prefs,
                                  .secrets = s.authClient ? &s.secrets : nullptr});
  AnnouncementsService::instance().configure({.client = s.backend.get(), .store = &s.prefs});
}

void ApplicationStartup::initAuth() { AuthService::instance().init(); }

QCoro::Task<void> ApplicationStartup::ensureAnonymousSession() {
  return AuthService::instance().ensureAnonymousSession();
}

QCoro::Task<void> ApplicationStartup::initAds() { return AdsService::instance().init(); }

QCoro::Task<void> ApplicationStartup::hydrateAnnouncements() {
  return AnnouncementsService::instance().hydrate();
}

TimerSource& ApplicationStartup::timers() { return TimerSource::system(); }

void ApplicationStartup::runRootView() {
  Services& s = *services_;
  // Folders an older version made readable by everyone hold the user's projects.
  try {
    LocalSaveStorage::narrowFolderModes();
  } catch (const StorageError&) {
    // No documents folder: the stores report it when they are used.
  }
  if (s.backend) s.connectivity = std::make_unique<NetworkConnectivityMonitor>();
  s.stores = std::make_unique<DeviceProjectStores>(
      DeviceProjectStoresOptions{.client = s.backend.get(),
                                 .authClient = s.authClient.get(),
                                 .connectivity = s.connectivity.get()});
#ifndef Q_OS_WIN
  s.schemes = std::make_unique<DesktopSchemeRegistrar>();
#endif
  s.window = std::make_unique<ShellApp>(
      ShellAppOptions{.prefsStore = &s.prefs,
                      .stores = s.stores.get(),
                      .links = launch_.links,
                      .connectivity = s.connectivity.get(),
#ifdef Q_OS_WIN
                      .schemes = &WindowsSchemeRegistrar::instance(),
#else
                      .schemes = s.schemes.get(),
#endif
                      .singleInstanceChannel = launch_.singleInstanceChannel,
                      .backend = s.backend.get()});
  // The first screen's faces were registered before the window; the others wait until it shows,
  // and a frame more: registering them repaints the window, and with the first frame in one go
  // the window would not answer for some 80 ms (a page that wants them sooner loads them itself).
  QObject::connect(s.window.get(), &ShellApp::firstPagePainted, s.window.get(), [] {
    QTimer::singleShot(kBundledFontsAfterMs, [] { fonts::loadBundledFonts(); });
  });
  s.window->resize(1280, 720);
  // The Windows host's smallest outer window, at the screen's scale.
  new WindowMinimum(s.window.get(), QSize(956, 748));
  s.window->show();
}

}  // namespace korvane
