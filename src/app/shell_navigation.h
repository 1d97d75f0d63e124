// The tab frame's navigation: its four entries, and what a tap on one does. Every navigation
// that would leave the simulator page with unsaved changes asks first.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace korvane {

class NavigationShell;
class Router;

struct NavDef {
  const char* key;  // the entry's objectName
  const char* label;
  char32_t icon;  // outline-icon code point
  const char* path;
  std::optional<int> tab;  // none for Home
};

// Home, Simulator, Calculators, Settings, in display order.
std::span<const NavDef> navEntries();

using NavAction = std::function<QCoro::Task<void>()>;
// An action that is done at once.
NavAction navStep(std::function<void()> step);

// Runs `action`, unless the user stays on the simulator page: there, with unsaved changes, the
// question is asked first and Save runs the page's save routine (confirmLeavingUnsaved). Nothing
// runs once `context` has gone.
QCoro::Task<void> guardedNav(QWidget* context, NavAction action);

// Home goes home; a tab entry goes to its tab's path.
void navTap(const NavDef& entry, NavigationShell& shell);

// Pops when the router can pop and the present page is not a calculator page; else goes to
// "/main".
void navHome(Router& router);

// On a calculator page, pops it first and stops there when `tab` is the present tab; then
// replaces the page on top with `path`'s page, so a simulator page left this way is destroyed.
void navTapToBranch(NavigationShell& shell, int tab, const QString& path);

}  // namespace korvane
