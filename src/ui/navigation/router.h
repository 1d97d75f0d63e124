// The application's router over URL-like paths ("/main", "/calculators/ohms_law?x=1").
//
// Navigators. The root navigator (RouterView) stacks top-level pages and, at most once, the tab
// frame. The frame holds one navigator per tab (NavigationShell), each first built when its tab
// is first visited and kept alive, with its pages, until the frame itself goes.
//
// Operations, and what they do to which stack:
// - go(location): the location's stack replaces the navigation. A top-level location leaves the
//   root with its page alone (the frame, with every tab, is destroyed when dropped). A tab
//   location leaves the root with the frame alone and replaces only that tab's stack with the
//   location's pages (a sub-route brings its parent page under it); the other tabs keep theirs.
// - push(location): stacks one page on the navigator the route belongs to. A top-level page goes
//   on the root. A tab page pushed while the frame is on top goes on its tab's stack and shows
//   that tab (a tab that already shows exactly this location is only shown). A tab page pushed
//   from a top-level page brings the frame over it (or back to the top), so pop returns there.
// - pushReplacement(location): destroys the page on top (the top of the present tab, or the
//   top root page, or the whole frame when its present tab would be left empty for a top-level
//   page), then pushes. A tab emptied this way starts afresh at its first location.
// - pop(result): removes the top page of the innermost navigator holding more than one page
//   (the present tab, else the root, where popping the frame destroys it). A programmatic pop
//   never asks the pop guards.
// - maybePop(): system back (Alt+Left, the mouse Back button, Qt::Key_Back; never Esc). Asks the
//   topmost pop guard on screen, which may refuse and run its own back action; else pops.
// - goBranch(index): shows a tab with its stack as it was; a tab not built yet (or reset) starts
//   at its first location.
//
// Redirects: the global redirect and the matched routes' own redirects run on every navigation
// and whenever a refresh notifier notifies; a redirected navigation becomes a go to where the
// redirects end (at most kMaxRedirects hops, then it is refused and logged).
//
// Pages. A page is built when a navigation first needs it and destroyed when it leaves every
// stack: never on a resize, a relayout or a refresh that stays. Each page of a go carries its
// route's page key (by default the matched location); a go reuses the page of the same key in
// the same navigator. A route may give a fresh key (a new page on every navigation), as the
// unnamed simulator page does. Pushed pages always get a fresh key.
//
// Transitions: the entering page's on forward navigations, the leaving page's on the way back;
// durations take the animation duration factor and at 0 every navigation completes at once.
// See navigator_view.h for the effects and the "toolkit default" we picked.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/completion.h"
#include "core/notifier.h"
#include "ui/navigation/navigator_view.h"

namespace korvane {

class Router;
class NavigationShell;

// What a page builder and a route's redirect see of one matched route.
struct RouteState {
  QString location;  // as navigated to, query included
  QString path;      // the part of the location this route matched, without query
  QString pattern;   // the route's full pattern, e.g. "/calculators/:id"
  QHash<QString, QString> params;
  QVariant extra;  // the value the navigation carried (invalid when none)
};

using PageBuilder = std::function<QWidget*(Router&, const RouteState&)>;
// A location to go to instead, or none to stay.
using RouteRedirect = std::function<std::optional<QString>(const RouteState&)>;
// The page's key, or none for a fresh key on every navigation.
using PageKeyFn = std::function<std::optional<QString>(const RouteState&)>;

struct RouteDef {
  QString path;  // absolute for a top-level or tab route, relative (":id") for a sub-route
  PageBuilder build;
  RouteTransition transition = transitions::toolkitDefault();
  RouteRedirect redirect;          // optional
  PageKeyFn pageKey;               // optional: default is the matched path
  std::vector<RouteDef> children;  // sub-routes, stacked over this page
};

struct ShellBranchDef {
  std::vector<RouteDef> routes;  // the first route's path is the tab's first location
};

// Builds the tab frame around the shell's indexed stack (NavigationShell::branchStack), which
// the frame must lay out.
using ShellFrameBuilder = std::function<QWidget*(NavigationShell&)>;

struct ShellRouteDef {
  std::vector<ShellBranchDef> branches;
  ShellFrameBuilder buildFrame;  // none: the stack alone
  RouteTransition transition = transitions::tabFrame();
};

// Given the present path (without query): a location to go to instead, or none to stay.
using GlobalRedirect = std::function<std::optional<QString>(const QString& path)>;

struct RouterConfig {
  std::vector<RouteDef> routes;  // top-level
  std::optional<ShellRouteDef> shell;
  QString initialLocation = "/";
  GlobalRedirect redirect;
  // Each notification re-runs the redirects for the present location.
  std::vector<ChangeNotifier*> refreshNotifiers;
  TimerSource* timers = nullptr;  // none: the system's
};

// The path of a location: everything before "?" or "#".
QString locationPath(const QString& location);

// The root navigator on screen. It also turns the system back inputs of its window into
// Router::maybePop.
class RouterView : public NavigatorView {
  Q_OBJECT

 public:
  RouterView(Router& router, TimerSource& timers);
  ~RouterView() override;

  Router& router() const { return *router_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Router* router_;
};

// The router's handle on the tab frame: the present tab and one navigator per tab in an indexed
// stack; a tab's navigator is built at its first visit and lives as long as the frame.
class NavigationShell : public QObject {
  Q_OBJECT

 public:
  NavigationShell(Router& router, int branchCount, TimerSource& timers);
  ~NavigationShell() override;

  Router& router() const { return *router_; }
  int currentIndex() const { return current_; }
  int branchCount() const { return static_cast<int>(navigators_.size()); }
  // The indexed stack of the tab navigators, for the frame to lay out.
  QWidget* branchStack() const { return stack_.data(); }
  // The tab's navigator, or nullptr before its first visit.
  NavigatorView* navigator(int index) const;
  // Same as Router::goBranch.
  void goBranch(int index);

 signals:
  void currentIndexChanged(int index);

 private:
  friend class Router;
  NavigatorView* ensureNavigator(int index);
  void dropNavigator(int index);
  void setCurrentIndex(int index);

  Router* router_;
  TimerSource& timers_;
  QPointer<QWidget> stack_;
  std::vector<QPointer<NavigatorView>> navigators_;
  int current_ = 0;
};

class Router : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxRedirects = 8;

  // Builds the view and goes to the initial location.
  explicit Router(RouterConfig config, QObject* parent = nullptr);
  ~Router() override;

  // The router of the view that holds `widget`, or nullptr.
  static Router* of(const QWidget* widget);

  // The root navigator; the caller places it in a window (which then owns it). The router
  // deletes it when the router goes first.
  RouterView* view() const { return view_; }
  // The frame's handle while the frame exists, else nullptr.
  NavigationShell* shell() const { return shell_; }

  // The present location: the top page's, query included.
  QString location() const;
  QVariant extra() const;
  // The page on screen: the present tab's top page when the frame is on top.
  QWidget* currentPage() const;
  // The locations of the root stack (the frame as "<shell>") and of a tab's stack, bottom first.
  QStringList rootLocations() const;
  QStringList branchLocations(int index) const;

  void go(const QString& location, QVariant extra = {});
  void push(const QString& location, QVariant extra = {});
  // As push; completes with the value the page is popped with (invalid when it leaves another
  // way, or when the push was redirected).
  QCoro::Task<QVariant> pushForResult(const QString& location, QVariant extra = {});
  void pushReplacement(const QString& location, QVariant extra = {});
  bool canPop() const;
  void pop(QVariant result = {});
  // System back; true when a page was popped.
  bool maybePop();
  void goBranch(int index);
  // Re-runs the redirects for the present location.
  void refresh();

  // `mayPop` answers whether system back may pop; a refusing guard runs its own back action. The
  // guard lives until removed or until `owner` is destroyed, and is asked only while `owner` is
  // on screen (visible up to its window); the latest registered such guard is the topmost.
  void addPopGuard(QWidget* owner, std::function<bool()> mayPop);
  void removePopGuards(QWidget* owner);

 signals:
  // After every navigation that changed a stack or the present tab.
  void changed();

 private:
  using Result = std::shared_ptr<Completion<QVariant>>;
  struct MatchedRoute {
    const RouteDef* route;
    RouteState state;
  };
  struct Match {
    QString location;  // where the redirects ended
    bool redirected = false;
    int branch = -1;                  // -1: a top-level location
    std::vector<MatchedRoute> chain;  // the matched route with its parents, outermost first
  };
  struct Entry {
    const RouteDef* route = nullptr;  // none: the frame
    RouteState state;
    QString key;
    QPointer<QWidget> page;
    Result result;  // for a pushed page
  };
  enum class Op { go, push, pushReplacement };

  void navigate(Op op, const QString& location, QVariant extra, Result result = nullptr);
  std::optional<Match> resolve(const QString& location, const QVariant& extra) const;
  std::optional<Match> match(const QString& location, const QVariant& extra) const;
  void applyGo(const Match& m);
  void applyPush(const Match& m, Result result);
  void dropTop(bool forTabRoute);
  void initBranch(int index, const Match& m, Result result);
  void bury(Entry entry);
  void burySome(std::vector<Entry>& entries);
  Entry makeEntry(const MatchedRoute& matched, std::optional<QString> key);
  std::vector<Entry> entriesFor(const Match& m, std::vector<Entry>& reusable);
  QString firstLocationOf(int branch) const;
  void ensureShell();
  bool shellOnTop() const;
  void destroyEntry(Entry& entry);
  void destroyShell();
  void sync();
  const Entry* topEntry() const;

  RouterConfig config_;
  TimerSource* timers_;
  QPointer<RouterView> view_;
  QPointer<NavigationShell> shell_;
  QPointer<QWidget> frame_;
  std::vector<Entry> root_;  // the frame appears as one entry without a route
  std::vector<std::vector<Entry>> branches_;
  std::vector<Subscription> refreshSubscriptions_;
  struct Guard {
    QPointer<QWidget> owner;
    std::function<bool()> mayPop;
  };
  std::vector<Guard> guards_;
  std::uint64_t nextFreshKey_ = 1;
  int currentBranch_ = 0;
  std::vector<Entry> dropped_;  // destroyed once the views have taken their snapshots
  int depth_ = 0;               // > 0 while navigating: a refresh waits for the end
  bool refreshPending_ = false;
};

}  // namespace korvane
