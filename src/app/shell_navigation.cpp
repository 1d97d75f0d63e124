/*
 * Turns taps on the navigation entries into calls on the shell's router: a pop, a go or a
 * pushReplacement, depending on the entry and on the page now on top. The tap functions ask
 * nothing about unsaved changes; guardedNav does that around an action, which navStep can make
 * from a plain callable.
 */
#include "app/shell_navigation.h"

#include <QPointer>
#include <QWidget>
#include <array>

#include "app/router_config.h"
#include "state/sim_session.h"
#include "ui/navigation/router.h"
#include "workspace/dialogs/unsaved_changes.h"

namespace korvane {

namespace {

constexpr char kSimulatorPath[] = "/simulator";
constexpr char kCalculatorPagePrefix[] = "/calculators/";

constexpr std::array<NavDef, 4> kEntries{{
    {"sidebar_nav_home", "Home", 0xF35E, "/main", std::nullopt},
    {"sidebar_nav_simulator", "Simulator", 0xF262, "/projects", routes::kSimulatorTab},
    {"sidebar_nav_calculators", "Calculators", 0xF1D1, "/calculators", routes::kCalculatorsTab},
    {"sidebar_nav_settings", "Settings", 0xF4B9, "/settings", routes::kSettingsTab},
}};

// The co_return makes this a coroutine, so a plain callable can stand where a task is wanted.
// `step` is taken by value so the frame holds its own copy.
QCoro::Task<void> runStep(std::function<void()> step) {
  step();
  co_return;
}

bool onCalculatorPage(const Router& router) {
  // The prefix's trailing slash matters: "/calculators/x" matches, the tab's own "/calculators"
  // does not.
  return locationPath(router.location()).startsWith(kCalculatorPagePrefix);
}

}  // namespace

std::span<const NavDef> navEntries() { return kEntries; }

NavAction navStep(std::function<void()> step) {
  return [step = std::move(step)] { return runStep(step); };
}

QCoro::Task<void> guardedNav(QWidget* context, NavAction action) {
  QPointer<QWidget> guard(context);
  Router* router = Router::of(context);
  if (router && locationPath(router->location()) == kSimulatorPath && simIsDirty().value()) {
    auto confirming = confirmLeavingUnsaved(context);
    const bool leave = co_await std::move(confirming);
    if (!leave) co_return;
  }
  // The widget may have been destroyed while the question was open; the QPointer is null then.
  if (!guard) co_return;
  auto acting = action();
  co_await std::move(acting);
}

void navTap(const NavDef& entry, NavigationShell& shell) {
  if (!entry.tab) {
    navHome(shell.router());
    return;
  }
  navTapToBranch(shell, *entry.tab, entry.path);
}

void navHome(Router& router) {
  if (router.canPop() && !onCalculatorPage(router)) {
    router.pop();
  } else {
    router.go("/main");
  }
}

void navTapToBranch(NavigationShell& shell, int tab, const QString& path) {
  Router& router = shell.router();
  // Without this pop, only the calculator page would be replaced and the page beneath it would
  // stay.
  if (onCalculatorPage(router)) {
    router.pop();
    if (tab == shell.currentIndex()) return;
  }
  router.pushReplacement(path);
}

}  // namespace korvane
