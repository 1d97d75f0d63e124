/*
 * Puts together the router: its pages, the shell with its three branches, and the redirect that
 * decides who may see what. On each call the redirect turns the account service and the
 * preferences into two plain views, and redirectFor() decides from these and the path alone. Page
 * builders run long after buildRouter() has returned, so they copy what they need from the
 * options, while prefs and auth are captured by reference and must outlive the router. Callbacks
 * given to pages mostly hold the router in a QPointer and do nothing once it is gone.
 */
#include "app/router_config.h"

#include <array>

#include "app/app_shell.h"
#include "calculators/calc_registry.h"
#include "platform/app_version_reader.h"
#include "screens/account/auth_screen.h"
#include "screens/account/new_password_screen.h"
#include "screens/account/recover_screen.h"
#include "screens/account/verify_screen.h"
#include "screens/calculators/calc_registry.h"
#include "screens/calculators/calculators_screen.h"
#include "screens/contact/contact_screen.h"
#include "screens/dashboard/main_screen.h"
#include "screens/landing/home_screen.h"
#include "screens/projects/projects_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/auth_service.h"
#include "state/project_to_load.h"
#include "ui/prefs/prefs.h"
#include "workspace/dialogs/open_dialog.h"
#include "workspace/dialogs/update_flow.h"
#include "workspace/simulator_screen.h"

namespace korvane {

namespace {

// Pages that a signed-in user with a confirmed e-mail has no business on.
constexpr std::array<const char*, 5> kEntryPages = {"/", "/signin", "/signup", "/verify",
                                                    "/recover"};

// The project the route's extra value names: a row's ref (its id, when it has one), with the
// document when it was read and decoded before, or a bare name; none for a new circuit.
std::optional<ProjectToLoad> routedProject(const RouteState& state) {
  // The types are compared exactly, and only the first form can carry a decoded document. An
  // absent value or one of another type ends as none, which opens a new circuit.
  if (state.extra.metaType() == QMetaType::fromType<ProjectToLoad>()) {
    return state.extra.value<ProjectToLoad>();
  }
  if (state.extra.metaType() == QMetaType::fromType<ProjectRef>()) {
    return ProjectToLoad{state.extra.value<ProjectRef>(), nullptr};
  }
  if (state.extra.typeId() == QMetaType::QString) {
    return ProjectToLoad{ProjectRef(state.extra.toString()), nullptr};
  }
  return std::nullopt;
}

// The simulator page is keyed by the project it opens: another project is another page, even one
// of the same name; a new circuit gets a fresh page on every navigation.
std::optional<QString> simulatorKey(const RouteState& state) {
  // An id "a1" gives "/simulator#a1", and a project with only the name "Lamp" gives
  // "/simulator:Lamp". The two separators keep an id apart from a name spelt the same.
  const auto routed = routedProject(state);
  if (!routed) return std::nullopt;
  const ProjectRef& project = routed->project;
  if (project.projectId) return "/simulator#" + *project.projectId;
  return "/simulator:" + project.name;
}

// The update check as the pages start it.
UpdateFlowOptions updateFlow(const RouterOptions& options) {
  UpdateFlowOptions flow{
      .reader = options.version, .launcher = options.launcher, .checker = options.updateChecker};
  flow.check.timers = options.timers;
  return flow;
}

// The simulator page for the project named by the route's extra value, or a new circuit.
PageBuilder simulatorPage(const RouterOptions& options) {
  // Copies the members it needs, since the options end with buildRouter() while this builder stays
  // in the router.
  return [timers = options.timers, clock = options.clock, solveDriver = options.solveDriver,
          updates = updateFlow(options)](Router& router, const RouteState& state) -> QWidget* {
    SimulatorPageOptions page;
    // Called once for every page built, so each asks for its own driver; without a factory the
    // controller's default stays.
    if (solveDriver) page.controller.driver = solveDriver();
    page.controller.clock = clock;
    page.controller.timers = timers;
    page.timers = timers;
    page.updates = updates;
    // Split in two for the page: what to open, and its document, which is null when the route
    // named only a ref or a name. Both stay empty for a new circuit.
    std::optional<ProjectToLoad> routed = routedProject(state);
    std::optional<ProjectRef> project;
    if (routed) {
      project = std::move(routed->project);
      page.projectDocument = std::move(routed->document);
    }
    return new SimulatorScreen(router, std::move(project), std::move(page));
  };
}

// None lets the navigation go on; an id that the registry does not know leads to the index
// instead.
std::optional<QString> calculatorRedirect(const RouteState& state) {
  // The bytes need a named variable: the string_view below only points into them, and would dangle
  // over a temporary.
  const QByteArray id = state.params.value("id").toUtf8();
  if (calcMetaFor(std::string_view(id.constData(), id.size()))) return std::nullopt;
  return QString("/calculators");
}

QWidget* calculatorPage(Router&, const RouteState& state) {
  const QByteArray id = state.params.value("id").toUtf8();
  // Relies on calculatorRedirect() having turned unknown ids away. release() gives up the
  // unique_ptr's ownership, as page builders return bare pointers.
  return buildCalcScreen(std::string_view(id.constData(), id.size())).release();
}

QWidget* calculatorIndex(Router& router, const RouteState&) {
  QPointer<Router> guard(&router);
  return new CalculatorsScreen([guard](const QString& id) {
    if (guard) guard->push("/calculators/" + id);
  });
}

PageBuilder dashboard(AppPrefsNotifier& prefs, const AuthService& auth,
                      const RouterOptions& options) {
  return [&prefs, &auth, timers = options.timers, clock = options.clock, version = options.version](
             Router& router, const RouteState&) -> QWidget* {
    QPointer<Router> guard(&router);
    // The two ways of leaving differ: push() puts the new page on top of this one, while replace
    // uses go(), which changes the location outright. accountServer is read once, when the page is
    // built.
    return new MainScreen(prefs, {.push =
                                      [guard](const QString& to) {
                                        if (guard) guard->push(to);
                                      },
                                  .replace =
                                      [guard](const QString& to) {
                                        if (guard) guard->go(to);
                                      },
                                  .versionReader = version,
                                  .timers = timers,
                                  .clock = clock,
                                  .accountServer = auth.hasBackend()});
  };
}

// Navigation that outlives neither the router nor a page that closed meanwhile.
AccountGo routerGo(Router& router) {
  return [guard = QPointer<Router>(&router)](const QString& path) {
    if (guard) guard->go(path);
  };
}

PageBuilder authPage(AuthMode mode, AuthService& auth, AppPrefsNotifier& prefs) {
  // Builds both the sign-in and the sign-up page, told apart by the mode. With the router gone,
  // canPop answers false, so the page is not told it can go back.
  return [mode, &auth, &prefs](Router& router, const RouteState&) -> QWidget* {
    QPointer<Router> guard(&router);
    return new AuthScreen(mode, auth, prefs,
                          {.go =
                               [guard](const QString& path) {
                                 if (guard) guard->go(path);
                               },
                           .canPop = [guard] { return guard && guard->canPop(); },
                           .pop =
                               [guard] {
                                 if (guard) guard->pop();
                               }});
  };
}

}  // namespace

// Takes a snapshot so that redirectFor() needs no live service. Without a user the && stops before
// the user's fields are read, and the three user flags are all false.
AuthView authViewOf(const AuthService& auth) {
  const auto user = auth.currentUser();
  return {
      .passwordRecovery = auth.isPasswordRecovery(),
      .hasUser = user.has_value(),
      .emailConfirmed = user && user->emailConfirmedAt.has_value(),
      .guest = user && user->isAnonymous,
      .pendingVerificationEmail = auth.pendingVerificationEmail().has_value(),
  };
}

PrefsView prefsViewOf(const AppPrefsNotifier& prefs) {
  return {.hasCompletedOnboarding = prefs.hasCompletedOnboarding()};
}

// The first rule that applies wins, so the order matters: password recovery, then a confirmed
// user, then an unconfirmed one, and last the visitors. None means that the location stands.
std::optional<QString> redirectFor(const QString& location, const AuthView& auth,
                                   const PrefsView& prefs) {
  const QString path = locationPath(location);
  // Asking for the page already shown would redirect to itself without end, so that case answers
  // none.
  auto goTo = [&path](const QString& to) -> std::optional<QString> {
    if (path == to) return std::nullopt;
    return to;
  };
  // Comes before the check for a confirmed user, who would otherwise be let through to the other
  // pages in the middle of a recovery.
  if (auth.passwordRecovery) return goTo("/new-password");
  if (auth.hasUser && auth.emailConfirmed) {
    for (const char* entry : kEntryPages) {
      // A confirmed user at "/signin" goes to "/main", while "/settings" stands. "/main" is not
      // among the entry pages, so the result is not redirected again.
      if (path == QLatin1String(entry)) return QString("/main");
    }
    return std::nullopt;
  }
  // An unconfirmed user is held on "/verify" from every other path. Guests pass on to the rules
  // for visitors, since an anonymous account has no address to confirm.
  if (auth.hasUser && !auth.guest) return goTo("/verify");
  // Visitors are moved only from the start page. A pending verification goes before finished
  // onboarding: with both, "/" leads to "/verify". A visitor at "/signin" stays there.
  if (path == QLatin1String("/")) {
    if (auth.pendingVerificationEmail) return QString("/verify");
    if (prefs.hasCompletedOnboarding) return QString("/main");
  }
  return std::nullopt;
}

std::unique_ptr<Router> buildRouter(AppPrefsNotifier& prefs, AuthService& auth,
                                    RouterOptions options) {
  RouterConfig config;
  config.routes.push_back(
      {"/",
       [&prefs, timers = options.timers](Router& router, const RouteState&) -> QWidget* {
         // The screen is given a TimerSource object and not a pointer, so a missing one is
         // replaced by the system's here.
         return new HomeScreen(router, prefs, timers ? *timers : TimerSource::system());
       },
       transitions::toolkitDefault()});
  config.routes.push_back(
      {"/signin", authPage(AuthMode::signIn, auth, prefs), transitions::toolkitDefault()});
  config.routes.push_back(
      {"/signup", authPage(AuthMode::signUp, auth, prefs), transitions::toolkitDefault()});
  config.routes.push_back({"/verify",
                           [&auth, &prefs](Router& router, const RouteState&) -> QWidget* {
                             return new VerifyScreen(auth, prefs, routerGo(router));
                           },
                           transitions::toolkitDefault()});
  config.routes.push_back({"/recover",
                           [&auth](Router& router, const RouteState&) -> QWidget* {
                             return new RecoverScreen(auth, routerGo(router));
                           },
                           transitions::toolkitDefault()});
  config.routes.push_back({"/new-password",
                           [&auth](Router& router, const RouteState&) -> QWidget* {
                             return new NewPasswordScreen(auth, routerGo(router));
                           },
                           transitions::toolkitDefault()});
  config.routes.push_back(
      {"/main", dashboard(prefs, auth, options), transitions::toolkitDefault()});
  config.routes.push_back({"/contact",
                           [&auth, backend = options.backend, version = options.version](
                               Router& router, const RouteState&) -> QWidget* {
                             // Static, because the page receives a pointer to it: one reader
                             // serves every contact page and lives until the program ends.
                             static BuildAppVersionReader buildVersion;
                             return new ContactScreen(
                                 {.router = &router,
                                  .auth = &auth,
                                  .backend = backend,
                                  .version = version ? version : &buildVersion});
                           },
                           transitions::toolkitDefault()});

  ShellRouteDef shell;
  shell.buildFrame = appShellFrame({.prefs = &prefs, .auth = &auth, .timers = options.timers});
  // The project list and the simulator share one branch, so opening a project stays within the
  // same tab.
  ShellBranchDef simulator;
  simulator.routes.push_back(
      {"/projects",
       [&auth, timers = options.timers, clock = options.clock, updates = updateFlow(options)](
           Router& router, const RouteState&) {
         QPointer<Router> guard(&router);
         return new ProjectsScreen(
             {.push =
                  [guard](const QString& to, QVariant extra) {
                    // The extra value carries the project to open; routedProject() reads it back
                    // when the simulator page is built.
                    if (guard) guard->push(to, std::move(extra));
                  },
              .clock = clock,
              .timers = timers,
              .accountServer = auth.hasBackend(),
              .validate =
                  [updates](QWidget* context, std::shared_ptr<SaveStorage> store,
                            ProjectRef project, std::shared_ptr<const ProjectData>* decoded) {
                    return validateProjectForNavigation(context, std::move(store),
                                                        std::move(project), updates, decoded);
                  }});
       },
       transitions::fade()});
  simulator.routes.push_back(
      {"/simulator", simulatorPage(options), transitions::simulatorFade(), {}, simulatorKey});
  ShellBranchDef calculators;
  RouteDef index{"/calculators", calculatorIndex, transitions::fade()};
  // The child's path continues its parent's, so ":id" stands for "/calculators/" and an id. It is
  // added before the index is moved into its branch, as a moved-from route must not be changed
  // afterwards.
  index.children.push_back(
      {":id", calculatorPage, transitions::toolkitDefault(), calculatorRedirect});
  calculators.routes.push_back(std::move(index));
  ShellBranchDef settings;
  settings.routes.push_back(
      {"/settings",
       [&prefs, &auth, version = options.version, timers = options.timers,
        updates = updateFlow(options)](Router& router, const RouteState&) -> QWidget* {
         return new SettingsScreen(
             {.prefs = &prefs,
              .auth = &auth,
              .go = routerGo(router),
              .version = version,
              .checkForUpdates =
                  [updates](QWidget* context) { return runPlatformUpdateCheck(context, updates); },
              .timers = timers});
       },
       transitions::fade()});
  shell.branches = {std::move(simulator), std::move(calculators), std::move(settings)};
  config.shell = std::move(shell);

  // Starts at "/" and leaves the choice to the redirect: a visitor who has finished onboarding and
  // awaits no verification lands on "/main".
  config.initialLocation = "/";
  // The views are made anew on each call; kept from an earlier one, they would still show the
  // account as it was before a sign-in or sign-out.
  config.redirect = [&prefs, &auth](const QString& path) {
    return redirectFor(path, authViewOf(auth), prefsViewOf(prefs));
  };
  // These are the two sources the redirect reads, so a change in either can alter its answer for
  // the page already open: once a confirmed user has signed in on "/signin", the answer becomes
  // "/main".
  config.refreshNotifiers = {&prefs, &auth};
  config.timers = options.timers;
  return std::make_unique<Router>(std::move(config));
}

}  // namespace korvane
