#include "app/router_config.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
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
#include "ui/kit/ui_scale.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/tokens.h"
#include "workspace/simulator_screen.h"

namespace korvane {

namespace {

// Pages that a signed-in user with a confirmed e-mail has no business on.
constexpr std::array<const char*, 5> kEntryPages = {"/", "/signin", "/signup", "/verify",
                                                    "/recover"};

// Every path the placeholders link to, in route-table order.
constexpr std::array<const char*, 12> kAllPaths = {
    "/",     "/signin",  "/signup",   "/verify",    "/recover",     "/new-password",
    "/main", "/contact", "/projects", "/simulator", "/calculators", "/settings"};

QString cssColor(QRgb argb) { return QString("#%1").arg(argb & 0xFFFFFF, 6, 16, QChar('0')); }

PageBuilder placeholder(const QString& path) {
  return [path](Router& router, const RouteState&) { return makeRoutePlaceholder(router, path); };
}

RouteDef topLevel(const QString& path) {
  return {path, placeholder(path), transitions::toolkitDefault(), {}, {}, {}};
}

// The simulator page is keyed by the name of the project it opens: another name is another page;
// a new circuit (no name) gets a fresh page on every navigation.
std::optional<QString> simulatorKey(const RouteState& state) {
  if (state.extra.typeId() != QMetaType::QString) return std::nullopt;
  return "/simulator:" + state.extra.toString();
}

// The simulator page for the project named by the route's extra value, or a new circuit.
QWidget* simulatorPage(Router& router, const RouteState& state) {
  std::optional<QString> name;
  if (state.extra.typeId() == QMetaType::QString) name = state.extra.toString();
  return new SimulatorScreen(router, std::move(name));
}

std::optional<QString> calculatorRedirect(const RouteState& state) {
  const QByteArray id = state.params.value("id").toUtf8();
  if (calcMetaFor(std::string_view(id.constData(), id.size()))) return std::nullopt;
  return QString("/calculators");
}

QWidget* calculatorPage(Router&, const RouteState& state) {
  const QByteArray id = state.params.value("id").toUtf8();
  return buildCalcScreen(std::string_view(id.constData(), id.size())).release();
}

QWidget* calculatorIndex(Router& router, const RouteState&) {
  QPointer<Router> guard(&router);
  return new CalculatorsScreen([guard](const QString& id) {
    if (guard) guard->push("/calculators/" + id);
  });
}

PageBuilder dashboard(AppPrefsNotifier& prefs, const AuthService& auth, TimerSource* timers) {
  return [&prefs, &auth, timers](Router& router, const RouteState&) -> QWidget* {
    QPointer<Router> guard(&router);
    return new MainScreen(prefs, {.push =
                                      [guard](const QString& to) {
                                        if (guard) guard->push(to);
                                      },
                                  .replace =
                                      [guard](const QString& to) {
                                        if (guard) guard->go(to);
                                      },
                                  .timers = timers,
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

std::optional<QString> redirectFor(const QString& location, const AuthView& auth,
                                   const PrefsView& prefs) {
  const QString path = locationPath(location);
  auto goTo = [&path](const QString& to) -> std::optional<QString> {
    if (path == to) return std::nullopt;
    return to;
  };
  if (auth.passwordRecovery) return goTo("/new-password");
  if (auth.hasUser && auth.emailConfirmed) {
    for (const char* entry : kEntryPages) {
      if (path == QLatin1String(entry)) return QString("/main");
    }
    return std::nullopt;
  }
  if (auth.hasUser && !auth.guest) return goTo("/verify");
  if (path == QLatin1String("/")) {
    if (auth.pendingVerificationEmail) return QString("/verify");
    if (prefs.hasCompletedOnboarding) return QString("/main");
  }
  return std::nullopt;
}

std::unique_ptr<Router> buildRouter(AppPrefsNotifier& prefs, AuthService& auth,
                                    RouterOptions options) {
  RouterConfig config;
  config.routes.push_back({"/",
                           [&prefs](Router& router, const RouteState&) -> QWidget* {
                             return new HomeScreen(router, prefs);
                           },
                           transitions::toolkitDefault()});
  for (const char* path : {"/signin", "/signup", "/verify", "/recover", "/new-password", "/main"}) {
    config.routes.push_back(topLevel(path));
  }
  for (auto& route : config.routes) {
    if (route.path == "/main") route.build = dashboard(prefs, auth, options.timers);
  }
  config.routes.push_back({"/contact",
                           [&auth, backend = options.backend, version = options.version](
                               Router& router, const RouteState&) -> QWidget* {
                             static BuildAppVersionReader buildVersion;
                             return new ContactScreen(
                                 {.router = &router,
                                  .auth = &auth,
                                  .backend = backend,
                                  .version = version ? version : &buildVersion});
                           },
                           transitions::toolkitDefault()});
  for (RouteDef& route : config.routes) {
    if (route.path == "/signin") route.build = authPage(AuthMode::signIn, auth, prefs);
    if (route.path == "/signup") route.build = authPage(AuthMode::signUp, auth, prefs);
    if (route.path == "/verify") {
      route.build = [&auth, &prefs](Router& router, const RouteState&) -> QWidget* {
        return new VerifyScreen(auth, prefs, routerGo(router));
      };
    }
    if (route.path == "/recover") {
      route.build = [&auth](Router& router, const RouteState&) -> QWidget* {
        return new RecoverScreen(auth, routerGo(router));
      };
    }
    if (route.path == "/new-password") {
      route.build = [&auth](Router& router, const RouteState&) -> QWidget* {
        return new NewPasswordScreen(auth, routerGo(router));
      };
    }
  }

  ShellRouteDef shell;
  shell.buildFrame = appShellFrame({.prefs = &prefs, .auth = &auth, .timers = options.timers});
  ShellBranchDef simulator;
  simulator.routes.push_back({"/projects",
                              [&auth, timers = options.timers](Router& router, const RouteState&) {
                                QPointer<Router> guard(&router);
                                return new ProjectsScreen(
                                    {.push =
                                         [guard](const QString& to, QVariant extra) {
                                           if (guard) guard->push(to, std::move(extra));
                                         },
                                     .timers = timers,
                                     .accountServer = auth.hasBackend()});
                              },
                              transitions::fade()});
  simulator.routes.push_back(
      {"/simulator", simulatorPage, transitions::simulatorFade(), {}, simulatorKey});
  ShellBranchDef calculators;
  RouteDef index{"/calculators", calculatorIndex, transitions::fade()};
  index.children.push_back(
      {":id", calculatorPage, transitions::toolkitDefault(), calculatorRedirect});
  calculators.routes.push_back(std::move(index));
  ShellBranchDef settings;
  settings.routes.push_back({"/settings",
                             [&prefs, &auth, version = options.version, timers = options.timers](
                                 Router& router, const RouteState&) -> QWidget* {
                               return new SettingsScreen({.prefs = &prefs,
                                                          .auth = &auth,
                                                          .go = routerGo(router),
                                                          .version = version,
                                                          .timers = timers});
                             },
                             transitions::fade()});
  shell.branches = {std::move(simulator), std::move(calculators), std::move(settings)};
  config.shell = std::move(shell);

  config.initialLocation = "/";
  config.redirect = [&prefs, &auth](const QString& path) {
    return redirectFor(path, authViewOf(auth), prefsViewOf(prefs));
  };
  config.refreshNotifiers = {&prefs, &auth};
  config.timers = options.timers;
  return std::make_unique<Router>(std::move(config));
}

QWidget* makeRoutePlaceholder(Router& router, const QString& path) {
  auto* page = new QWidget;
  page->setObjectName(path);
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, tokens::color(tokens::kScaffold));
  page->setPalette(palette);

  auto* column = new QVBoxLayout(page);
  column->addStretch();
  auto* title = new QLabel(path, page);
  title->setObjectName("placeholder_title");
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet("color: " + cssColor(tokens::kInk));
  UiScale::bind(title, {.textStyle = tokens::kDisplayMedium});
  column->addWidget(title);

  auto* links = new QHBoxLayout;
  links->addStretch();
  QPointer<Router> guard(&router);
  for (const char* target : kAllPaths) {
    if (path == QLatin1String(target)) continue;
    auto* link = new QPushButton(target, page);
    link->setObjectName(QString("go:") + target);
    QObject::connect(link, &QPushButton::clicked, page, [guard, target] {
      if (guard) guard->go(target);
    });
    links->addWidget(link);
  }
  links->addStretch();
  column->addLayout(links);
  column->addStretch();
  return page;
}

}  // namespace korvane
