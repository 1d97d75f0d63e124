// The application's route table and redirect rules: the top-level pages, the tab frame with its
// three tabs, and the one global redirect that keeps the user on the pages that fit the account
// state, re-run whenever the preferences or the account service notify.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ui/navigation/router.h"
#include "workspace/dialogs/update_flow_options.h"

namespace korvane {

class AppPrefsNotifier;
class AppVersionReader;
class AuthService;
class BackendClient;
class Clock;
class SolveDriver;
class UrlLauncher;

// What the redirect reads of the account service.
struct AuthView {
  bool passwordRecovery = false;
  bool hasUser = false;
  bool emailConfirmed = false;
  bool guest = false;
  bool pendingVerificationEmail = false;
};

// What the redirect reads of the preferences.
struct PrefsView {
  bool hasCompletedOnboarding = false;
};

AuthView authViewOf(const AuthService& auth);
PrefsView prefsViewOf(const AppPrefsNotifier& prefs);

// The global redirect for `location` (its query is ignored): where to go instead, or none to
// stay. The first rule that applies decides:
// 1. a password recovery holds every location on "/new-password";
// 2. a user with a confirmed e-mail goes from the landing and account pages to "/main";
// 3. any other user who is not a guest (an unconfirmed e-mail account) is held on "/verify";
// 4. an e-mail awaiting verification turns "/" into "/verify";
// 5. completed onboarding turns "/" into "/main".
std::optional<QString> redirectFor(const QString& location, const AuthView& auth,
                                   const PrefsView& prefs);

// The tab paths, by tab index.
namespace routes {
inline constexpr int kSimulatorTab = 0;
inline constexpr int kCalculatorsTab = 1;
inline constexpr int kSettingsTab = 2;
}  // namespace routes

// Makes the solve step of one simulator page.
using SolveDriverFactory = std::function<std::unique_ptr<SolveDriver>()>;

// The services the pages make; each none: the real one.
struct RouterOptions {
  TimerSource* timers = nullptr;        // none: the system's
  BackendClient* backend = nullptr;     // none: the contact form has no server to send to
  AppVersionReader* version = nullptr;  // none: the version this program was built as
  const Clock* clock = nullptr;         // none: the system clock
  SolveDriverFactory solveDriver;       // none: a synchronous driver for each simulator page
  UpdateCheckFn updateChecker;          // none: the update service on the build's update host
  UrlLauncher* launcher = nullptr;      // none: the desktop browser
};

// The router over the route table, starting at "/"; it follows `prefs` and `auth`, which must
// outlive it.
std::unique_ptr<Router> buildRouter(AppPrefsNotifier& prefs, AuthService& auth,
                                    RouterOptions options = {});

}  // namespace korvane
