/*
 * Turns locations into stacks of pages and keeps the views in step with them. A go or push is
 * first resolved against the routes, following redirects, and then edits root_, the stack of the
 * whole view, or one of branches_, the stacks of the tabs. The tabs share one frame, itself an
 * entry of root_ and recognised by having no route. Entries that leave are buried in dropped_;
 * sync() hands the stacks to the navigators, then disposes of the buried pages and completes their
 * pending results. While depth_ is above zero a change is under way, and refresh() only notes that
 * it must run later.
 */
#include "ui/navigation/router.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/log.h"

namespace korvane {

namespace {

const QString kLogTag = QStringLiteral("router");
const QString kShellKey = QStringLiteral("<shell>");

// "/" -> []; "/a/b" -> [a, b]; "/a/" -> [a, ""] (an empty last segment can fill a parameter).
QStringList segmentsOf(const QString& path) {
  // Splitting the root's empty remainder would give one empty segment instead of none, so the root
  // is handled apart.
  if (path.isEmpty() || path == QLatin1String("/")) return {};
  return (path.startsWith('/') ? path.mid(1) : path).split('/');
}

// A part with a leading slash, as in a top-level "/a", is taken as complete and the base is
// dropped. Otherwise one slash joins them: "/a" and "b" give "/a/b", "/" and "a" give "/a".
QString joinPath(const QString& base, const QString& part) {
  if (part.startsWith('/')) return part;
  return base.endsWith('/') ? base + part : base + '/' + part;
}

struct RouteHit {
  // Points into the configured routes. Entries keep this pointer and are compared by it, so the
  // route vectors must not change while the router lives.
  const RouteDef* route;
  QString path;
  QString pattern;
};

// Matches `segs` from `pos` against `routes` and their sub-routes, first route first; fills
// `chain` outermost first.
bool matchRoutes(const std::vector<RouteDef>& routes, const QStringList& segs, int pos,
                 const QString& basePattern, QHash<QString, QString>& params,
                 std::vector<RouteHit>& chain) {
  // Order decides between overlapping routes: "/item/:id" listed before "/item/new" takes
  // "/item/new" with id = "new". A route "/" has no segments, so it is a prefix of every location
  // and its children are tried from the same position.
  for (const auto& route : routes) {
    const QStringList pattern = segmentsOf(route.path);
    if (pos + pattern.size() > segs.size()) continue;
    // Each candidate fills its own copy, so parameters bound by a route that fails further on do
    // not leak into the next one tried.
    QHash<QString, QString> found = params;
    bool ok = true;
    for (int i = 0; i < pattern.size() && ok; ++i) {
      const QString& want = pattern[i];
      const QString& have = segs[pos + i];
      if (want.startsWith(':')) {
        found.insert(want.mid(1), have);
      } else {
        ok = want == have && !have.isEmpty();
      }
    }
    if (!ok) continue;
    const int end = pos + static_cast<int>(pattern.size());
    const QString fullPattern = joinPath(basePattern, route.path);
    const QString path = '/' + segs.mid(0, end).join('/');
    chain.push_back({&route, path, fullPattern});
    if (end == segs.size()) {
      params = found;
      return true;
    }
    // A route that covers only the front of the location counts only if a child covers the rest.
    // For "/a/b", a route "/a" with no fitting child is taken off the chain again and a later
    // "/:x/b" can still match.
    if (matchRoutes(route.children, segs, end, fullPattern, found, chain)) {
      params = found;
      return true;
    }
    chain.pop_back();
  }
  return false;
}

}  // namespace

// Cuts at the first '?' or '#', so "/a/b?x=1#top" gives "/a/b". Matching, redirect checks and the
// test for an already shown page compare only this part.
QString locationPath(const QString& location) {
  for (int i = 0; i < location.size(); ++i) {
    if (location[i] == '?' || location[i] == '#') return location.left(i);
  }
  return location;
}

// ---- RouterView

RouterView::RouterView(Router& router, TimerSource& timers)
    : NavigatorView(timers), router_(&router) {
  setObjectName("router_view");
  qApp->installEventFilter(this);
}

RouterView::~RouterView() = default;

// Installed on the application, so it sees the events of all windows and must let go of what is
// not a back gesture in its own window. A back key or button is consumed even when maybePop()
// refuses, so the widget under it never gets it.
bool RouterView::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != window()) return false;
  bool back = false;
  if (type == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys may carry the keypad modifier, which would make the exact comparison with Alt
    // fail.
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    back = key->key() == Qt::Key_Back || (key->key() == Qt::Key_Left && mods == Qt::AltModifier);
  } else {
    back = static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
  }
  if (!back) return false;
  router_->maybePop();
  return true;
}

// ---- NavigationShell

NavigationShell::NavigationShell(Router& router, int branchCount, TimerSource& timers)
    : router_(&router), timers_(timers), stack_(new QStackedWidget) {
  stack_->setObjectName("branch_stack");
  navigators_.resize(branchCount);
}

NavigationShell::~NavigationShell() {
  // The stack is created without a parent. Once it has been placed in a frame, the frame destroys
  // it, and only a stack that was never placed is deleted here.
  if (stack_ && !stack_->parent()) delete stack_.data();
}

NavigatorView* NavigationShell::navigator(int index) const {
  if (index < 0 || index >= branchCount()) return nullptr;
  return navigators_[index];
}

void NavigationShell::goBranch(int index) { router_->goBranch(index); }

// A tab's navigator is made at its first use, so a tab that was never opened costs no widgets. The
// index must already be in range.
NavigatorView* NavigationShell::ensureNavigator(int index) {
  if (!navigators_[index]) {
    auto* nav = new NavigatorView(timers_, stack_);
    nav->setObjectName(QString("branch_%1").arg(index));
    static_cast<QStackedWidget*>(stack_.data())->addWidget(nav);
    navigators_[index] = nav;
  }
  return navigators_[index];
}

void NavigationShell::setCurrentIndex(int index) {
  auto* stack = static_cast<QStackedWidget*>(stack_.data());
  NavigatorView* next = ensureNavigator(index);
  // The stack would hand a leaving tab's focus to the incoming tab's first control.
  if (stack->currentWidget() != next) releaseFocusFrom(stack->currentWidget());
  // Done before the early return below, so that a navigator just created for the index that
  // already counts as current is shown too.
  stack->setCurrentWidget(next);
  if (index == current_) return;
  current_ = index;
  emit currentIndexChanged(index);
}

// ---- Router

Router::Router(RouterConfig config, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      timers_(config_.timers ? config_.timers : &TimerSource::system()) {
  // The view must exist before the first go(), whose sync() gives it the pages. The notifiers are
  // subscribed before it as well, so a change they report while the first pages are built is kept
  // as a pending refresh.
  view_ = new RouterView(*this, *timers_);
  for (auto* notifier : config_.refreshNotifiers) {
    refreshSubscriptions_.push_back(notifier->addListener([this] { refresh(); }));
  }
  go(config_.initialLocation);
}

Router::~Router() {
  // Unsubscribed first, so that a notifier firing while the pages are being destroyed cannot call
  // refresh() on a router that is going away.
  refreshSubscriptions_.clear();
  delete view_.data();
}

// The nearest enclosing view wins. A widget outside any view falls back to a view found in its own
// window, so controls placed beside the view reach the router too.
Router* Router::of(const QWidget* widget) {
  for (auto* w = widget; w; w = w->parentWidget()) {
    if (auto* view = qobject_cast<const RouterView*>(w)) return &view->router();
  }
  if (!widget) return nullptr;
  auto* view = widget->window()->findChild<RouterView*>();
  return view ? &view->router() : nullptr;
}

// The frame being on top of root_ means that the current tab's stack, not root_, decides the
// location, the current page and what a pop removes.
bool Router::shellOnTop() const { return !root_.empty() && !root_.back().route && frame_; }

const Router::Entry* Router::topEntry() const {
  if (shellOnTop()) {
    const auto& tab = branches_[currentBranch_];
    return tab.empty() ? nullptr : &tab.back();
  }
  return root_.empty() ? nullptr : &root_.back();
}

QString Router::location() const {
  const auto* top = topEntry();
  return top ? top->state.location : QString();
}

QVariant Router::extra() const {
  const auto* top = topEntry();
  return top ? top->state.extra : QVariant();
}

QWidget* Router::currentPage() const {
  const auto* top = topEntry();
  return top ? top->page.data() : nullptr;
}

QStringList Router::rootLocations() const {
  QStringList out;
  for (const auto& e : root_) out << (e.route ? e.state.location : kShellKey);
  return out;
}

QStringList Router::branchLocations(int index) const {
  QStringList out;
  if (index < 0 || index >= static_cast<int>(branches_.size())) return out;
  for (const auto& e : branches_[index]) out << e.state.location;
  return out;
}

// Needs a configured shell and at least one route in the branch.
QString Router::firstLocationOf(int branch) const {
  return config_.shell->branches[branch].routes.front().path;
}

// Routes outside the tabs are tried first, then the tabs in order, so a path defined in both opens
// outside them; branch is -1 in that case. For "/a/b?x=1" and a route "/a" with a child "b", the
// chain holds the locations "/a" and "/a/b?x=1": only the last link keeps the query and the extra,
// while all links share the parameters.
std::optional<Router::Match> Router::match(const QString& location, const QVariant& extra) const {
  const QStringList segs = segmentsOf(locationPath(location));
  auto build = [&](const std::vector<RouteDef>& routes, int branch) -> std::optional<Match> {
    QHash<QString, QString> params;
    std::vector<RouteHit> hits;
    if (!matchRoutes(routes, segs, 0, "/", params, hits)) return std::nullopt;
    Match m{location, false, branch, {}};
    for (const auto& hit : hits) {
      const bool last = &hit == &hits.back();
      m.chain.push_back(
          {hit.route,
           {last ? location : hit.path, hit.path, hit.pattern, params, last ? extra : QVariant()}});
    }
    return m;
  };
  if (auto m = build(config_.routes, -1)) return m;
  if (config_.shell) {
    const auto& branches = config_.shell->branches;
    for (int b = 0; b < static_cast<int>(branches.size()); ++b) {
      if (auto m = build(branches[b].routes, b)) return m;
    }
  }
  return std::nullopt;
}

std::optional<Router::Match> Router::resolve(const QString& location, const QVariant& extra) const {
  QString loc = location;
  // Follows at most kMaxRedirects redirects; the extra pass lets the last target be accepted. This
  // ends a loop such as "/a" to "/b" to "/a".
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    const QString path = locationPath(loc);
    std::optional<QString> to;
    if (config_.redirect) to = config_.redirect(path);
    std::optional<Match> m;
    // A redirect to the path already being resolved means "stay", even if its query differs;
    // otherwise a rule that answers with its own target would never settle.
    if (!to || locationPath(*to) == path) {
      to.reset();
      m = match(loc, extra);
      if (!m) {
        logLine(kLogTag, "no route for " + loc);
        return std::nullopt;
      }
      // Outermost first, so a parent's redirect takes precedence over its child's. A route that
      // stays put clears the answer again, leaving it empty if none of them redirects.
      for (const auto& matched : m->chain) {
        if (!matched.route->redirect) continue;
        to = matched.route->redirect(matched.state);
        if (to && locationPath(*to) != path) break;
        to.reset();
      }
    }
    if (!to) {
      m->redirected = hop > 0;
      return m;
    }
    loc = *to;
  }
  logLine(kLogTag, "too many redirects from " + location);
  return std::nullopt;
}

void Router::go(const QString& location, QVariant extra) {
  navigate(Op::go, location, std::move(extra));
}

void Router::push(const QString& location, QVariant extra) {
  navigate(Op::push, location, std::move(extra));
}

// The task yields the value given to pop(). It yields an empty QVariant when the location does not
// resolve, a redirect turns the push into a go, the tab already shows that path, or the page is
// dropped in some other way.
QCoro::Task<QVariant> Router::pushForResult(const QString& location, QVariant extra) {
  auto result = std::make_shared<Completion<QVariant>>();
  navigate(Op::push, location, std::move(extra), result);
  return result->wait();
}

void Router::pushReplacement(const QString& location, QVariant extra) {
  navigate(Op::pushReplacement, location, std::move(extra));
}

void Router::navigate(Op op, const QString& location, QVariant extra, Result result) {
  // Resolved before anything is touched, so a location without a route leaves the stacks as they
  // were.
  auto m = resolve(location, extra);
  if (!m) {
    if (result) result->complete(QVariant());
    return;
  }
  ++depth_;
  // A redirected push or replacement is applied as a go: the target gets its whole chain of pages
  // instead of landing on top of the current one.
  if (op == Op::go || m->redirected) {
    applyGo(*m);
    if (result) result->complete(QVariant());
  } else {
    if (op == Op::pushReplacement) dropTop(m->branch >= 0);
    applyPush(*m, result);
  }
  sync();
  --depth_;
  emit changed();
  // A refresh asked for during the change would have seen half-edited stacks. It runs now, after
  // the outermost change is complete and announced.
  if (refreshPending_ && depth_ == 0) {
    refreshPending_ = false;
    refresh();
  }
}

Router::Entry Router::makeEntry(const MatchedRoute& matched, std::optional<QString> key) {
  Entry e;
  e.route = matched.route;
  e.state = matched.state;
  // Without a given key the page gets a unique one such as "#7", so pushing the same location
  // twice makes two separate pages.
  e.key = key ? *key : QString("#%1").arg(nextFreshKey_++);
  QWidget* page = matched.route->build ? matched.route->build(*this, matched.state) : nullptr;
  // A route without a builder, or one that returns null, still gets an empty widget, so its entry
  // takes its place in the stack.
  e.page = page ? page : new QWidget;
  return e;
}

// Moves entries with the same route, key and a living page out of `reusable`; the caller buries
// what is left there. By default the key is the path, so going from "/item/1?x=1" to "/item/1?x=2"
// keeps the page and "/item/2" builds a new one. A pageKey that returns nothing forces a new page.
std::vector<Router::Entry> Router::entriesFor(const Match& m, std::vector<Entry>& reusable) {
  std::vector<Entry> out;
  for (const auto& matched : m.chain) {
    const auto key = matched.route->pageKey ? matched.route->pageKey(matched.state)
                                            : std::optional<QString>(matched.state.path);
    auto same = key ? std::find_if(reusable.begin(), reusable.end(),
                                   [&](const Entry& e) {
                                     return e.route == matched.route && e.key == *key && e.page;
                                   })
                    : reusable.end();
    if (same != reusable.end()) {
      Entry kept = std::move(*same);
      reusable.erase(same);
      // Only the recorded state changes; the widget is kept as it was built. A result still
      // awaited on the entry moves along with it.
      kept.state = matched.state;
      out.push_back(std::move(kept));
    } else {
      out.push_back(makeEntry(matched, key));
    }
  }
  return out;
}

// Only sets the entry aside. Its widget must outlive the edit because the navigators take a
// snapshot of the leaving page in sync().
void Router::bury(Entry entry) { dropped_.push_back(std::move(entry)); }

void Router::burySome(std::vector<Entry>& entries) {
  for (auto& e : entries) bury(std::move(e));
  entries.clear();
}

// Buries the pages of all tabs but not the frame's own entry, which the caller must take out of
// root_ and bury itself. The shell object is a child of the frame and goes with it.
void Router::destroyShell() {
  for (auto& tab : branches_) burySome(tab);
  branches_.clear();
  currentBranch_ = 0;
  shell_ = nullptr;
  frame_ = nullptr;
}

void Router::ensureShell() {
  if (frame_) return;
  const auto& def = *config_.shell;
  auto* shell = new NavigationShell(*this, static_cast<int>(def.branches.size()), *timers_);
  QWidget* frame = def.buildFrame ? def.buildFrame(*shell) : nullptr;
  if (!frame) {
    frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell->branchStack());
  }
  // A frame builder that did not place the stack still becomes its owner here, so the stack does
  // not outlive the frame.
  if (!shell->branchStack()->parentWidget()) shell->branchStack()->setParent(frame);
  shell->setParent(frame);
  shell_ = shell;
  frame_ = frame;
  branches_.assign(def.branches.size(), {});
  currentBranch_ = 0;
  // No route is set: that is what marks this entry as the frame in all the searches of root_.
  Entry e;
  e.key = kShellKey;
  e.page = frame;
  root_.push_back(std::move(e));
}

// Replaces the stack with the match's chain. A target outside the tabs tears down the shell with
// every tab; a target in a tab removes the other root pages, keeps an existing frame and replaces
// only that tab's stack, so the other tabs stay as they were left.
void Router::applyGo(const Match& m) {
  std::vector<Entry> reusable;
  for (auto& e : root_) {
    if (e.route) reusable.push_back(std::move(e));
  }
  const bool keepShell = m.branch >= 0 && frame_;
  Entry frameEntry;
  if (keepShell) {
    frameEntry = std::move(
        *std::find_if(root_.begin(), root_.end(), [](const Entry& e) { return !e.route; }));
  } else if (frame_) {
    auto it = std::find_if(root_.begin(), root_.end(), [](const Entry& e) { return !e.route; });
    if (it != root_.end()) bury(std::move(*it));
    destroyShell();
  }
  root_.clear();
  if (m.branch < 0) {
    root_ = entriesFor(m, reusable);
    burySome(reusable);
    return;
  }
  burySome(reusable);
  if (keepShell) {
    root_.push_back(std::move(frameEntry));
  } else {
    ensureShell();
  }
  // Taken only after ensureShell(), which reassigns branches_ and would leave an earlier reference
  // dangling.
  auto& tab = branches_[m.branch];
  auto fresh = entriesFor(m, tab);
  burySome(tab);
  tab = std::move(fresh);
  currentBranch_ = m.branch;
}

// An empty tab gets the whole chain, so that back leads from the page to its parents. Only the
// last page, the one asked for, carries the result.
void Router::initBranch(int index, const Match& m, Result result) {
  std::vector<Entry> none;
  branches_[index] = entriesFor(m, none);
  branches_[index].back().result = std::move(result);
}

void Router::applyPush(const Match& m, Result result) {
  if (m.branch < 0) {
    auto e = makeEntry(m.chain.back(), std::nullopt);
    e.result = std::move(result);
    root_.push_back(std::move(e));
    return;
  }
  ensureShell();
  // A page pushed into a tab must be seen, so the frame moves above the root pages that cover it:
  // [<shell>, /x] becomes [/x, <shell>]. Popping the tab's last page then removes the frame and
  // shows /x again.
  if (!shellOnTop()) {
    auto it = std::find_if(root_.begin(), root_.end(), [](const Entry& e) { return !e.route; });
    Entry frameEntry = std::move(*it);
    root_.erase(it);
    root_.push_back(std::move(frameEntry));
  }
  auto& tab = branches_[m.branch];
  if (tab.empty()) {
    initBranch(m.branch, m, std::move(result));
  } else if (locationPath(tab.back().state.location) != locationPath(m.location)) {
    auto e = makeEntry(m.chain.back(), std::nullopt);
    e.result = std::move(result);
    tab.push_back(std::move(e));
  } else if (result) {
    result->complete(QVariant());  // that tab already shows it
  }
  currentBranch_ = m.branch;
}

// Makes room for a pushReplacement. A tab's only page may go if the replacement belongs to a tab,
// since applyPush() fills an emptied current tab again. For a page outside the tabs the whole
// shell leaves instead, because its tab would have nothing to show.
void Router::dropTop(bool forTabRoute) {
  if (shellOnTop()) {
    auto& tab = branches_[currentBranch_];
    if (tab.size() > 1 || forTabRoute) {
      bury(std::move(tab.back()));
      tab.pop_back();
      return;
    }
    bury(std::move(root_.back()));
    root_.pop_back();
    destroyShell();
    return;
  }
  if (root_.empty()) return;
  bury(std::move(root_.back()));
  root_.pop_back();
}

// The last page never goes: with only the frame in root_, a tab holding [a] cannot pop and one
// holding [a, b] can. A second root entry can always be popped.
bool Router::canPop() const {
  if (shellOnTop() && branches_[currentBranch_].size() > 1) return true;
  return root_.size() > 1;
}

void Router::pop(QVariant result) {
  if (!canPop()) {
    logLine(kLogTag, "nothing to pop at " + location());
    return;
  }
  ++depth_;
  Result popped;
  if (shellOnTop() && branches_[currentBranch_].size() > 1) {
    auto& tab = branches_[currentBranch_];
    // Taken out before the entry is buried; otherwise sync() would complete it with an empty
    // value. It is completed after sync(), when the views already show the page below.
    popped = std::move(tab.back().result);
    bury(std::move(tab.back()));
    tab.pop_back();
  } else {
    const bool frame = !root_.back().route;
    popped = std::move(root_.back().result);
    bury(std::move(root_.back()));
    root_.pop_back();
    if (frame) destroyShell();
  }
  sync();
  if (popped) popped->complete(std::move(result));
  --depth_;
  emit changed();
  if (refreshPending_ && depth_ == 0) {
    refreshPending_ = false;
    refresh();
  }
}

bool Router::maybePop() {
  // A copy, because the guard may add or remove guards while it runs and so invalidate the
  // iterator.
  std::function<bool()> guard;
  for (auto it = guards_.rbegin(); it != guards_.rend(); ++it) {
    // The most recently added guard with a visible owner is the only one asked. Pages hidden lower
    // in a stack or in another tab have no say.
    if (it->owner && it->owner->isVisibleTo(it->owner->window())) {
      guard = it->mayPop;
      break;
    }
  }
  if (guard && !guard()) return false;
  // Checked after the guard, which may have navigated itself.
  if (!canPop()) return false;
  pop();
  return true;
}

void Router::goBranch(int index) {
  if (!config_.shell || index < 0 || index >= static_cast<int>(config_.shell->branches.size())) {
    logLine(kLogTag, QString("no tab %1").arg(index));
    return;
  }
  // Something covers the tabs or they do not exist yet. Going to the tab's last location, or its
  // first one if it has no pages, drops the covering pages.
  if (!shellOnTop()) {
    const bool built = frame_ && !branches_[index].empty();
    go(built ? branches_[index].back().state.location : firstLocationOf(index),
       built ? branches_[index].back().state.extra : QVariant());
    return;
  }
  if (branches_[index].empty()) {
    auto m = resolve(firstLocationOf(index), {});
    if (!m) return;
    // The tab's first location may redirect or belong to another branch; then the resolved
    // location decides where to go, not the index.
    if (m->redirected || m->branch != index) {
      go(m->location);
      return;
    }
    ++depth_;
    initBranch(index, *m, nullptr);
  } else {
    ++depth_;
  }
  currentBranch_ = index;
  sync();
  --depth_;
  emit changed();
  // Switching to a tab that already has pages resolves nothing, so the redirects are checked here
  // for the page now on top. That covers a pending refresh too.
  refreshPending_ = false;
  refresh();
}

void Router::refresh() {
  if (depth_ > 0) {
    refreshPending_ = true;
    return;
  }
  const auto* top = topEntry();
  if (!top) return;
  auto m = resolve(top->state.location, top->state.extra);
  // Acts only when the current location now redirects elsewhere; otherwise the pages are left
  // untouched.
  if (m && m->redirected) go(m->location, top->state.extra);
}

void Router::addPopGuard(QWidget* owner, std::function<bool()> mayPop) {
  std::erase_if(guards_, [](const Guard& g) { return !g.owner; });
  guards_.push_back({owner, std::move(mayPop)});
}

void Router::removePopGuards(QWidget* owner) {
  std::erase_if(guards_, [owner](const Guard& g) { return !g.owner || g.owner == owner; });
}

// Must follow every edit of the stacks, while the buried pages are still alive.
void Router::sync() {
  if (view_) {
    std::vector<NavigatorView::Page> pages;
    for (const auto& e : root_) {
      if (!e.page) continue;
      pages.push_back({e.page, e.route ? e.route->transition : config_.shell->transition});
    }
    view_->setPages(std::move(pages));
  }
  if (shell_) {
    for (int b = 0; b < static_cast<int>(branches_.size()); ++b) {
      // A tab never opened stays without a navigator. A tab emptied later still passes its empty
      // list on, so that its navigator lets go of the old pages.
      if (branches_[b].empty() && !shell_->navigator(b)) continue;
      std::vector<NavigatorView::Page> pages;
      for (const auto& e : branches_[b]) {
        if (e.page) pages.push_back({e.page, e.route->transition});
      }
      shell_->ensureNavigator(b)->setPages(std::move(pages));
    }
    shell_->setCurrentIndex(currentBranch_);
  }
  // Dropped pages go once every view has its snapshot; later, because the navigation may have
  // been started from inside one of them.
  auto dropped = std::move(dropped_);
  dropped_.clear();
  for (auto& e : dropped) {
    if (e.page) {
      releaseFocusFrom(e.page);
      e.page->hide();
      e.page->deleteLater();
    }
  }
  // What pop() completes was taken out of its entry beforehand, so only pages dropped in other
  // ways answer here, with an empty value.
  for (auto& e : dropped) {
    if (e.result) e.result->complete(QVariant());
  }
}

}  // namespace korvane
