// The projects screen over a scripted store: the grid and its tiles, the badges, the listings
// (and how triggers fold into one more), the store swap, failures, and closing mid-listing.
#include "screens/projects/projects_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "core/completion.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/supabase_cloud_storage.h"
#include "engine/errors.h"
#include "screens/projects/project_actions.h"
#include "screens/projects/project_tiles.h"
#include "state/project_to_load.h"
#include "state/sim_session.h"
#include "support/fake_clock.h"
#include "support/qt/fake_connectivity_monitor.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"
#include "support/save_text.h"
#include "support/ui/projects_page_driver.h"
#include "support/ui/tab_walk.h"
#include "support/ui/widget_testing.h"
#include "support/ui/window_sizes.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using testing::runSync;
using testing::tap;

// The fake clock starts here in the fixture and row() counts its ages back from it, so relative
// times such as "5m ago" come out the same on every run.
constexpr std::int64_t kNowMs = 1'714'557'600'000;  // 2024-05-01T10:00:00Z

// Builds one row for the scripted store. The age is in minutes before kNowMs: the default of 5
// gives a save time of 09:55. The id is derived from the name, so a row for "Panel" has the id
// "id-panel", and tests can write down the expected reference without reading it back. Names that
// differ only in case share an id, as "Demo" and "demo" do.
ProjectMeta row(const QString& name, qint64 parts = 3, qint64 minutesAgo = 5,
                SyncStatus status = SyncStatus::local, std::optional<QString> error = {}) {
  ProjectMeta meta;
  meta.name = name;
  meta.savedAt = UtcTime::fromMillis(kNowMs - minutesAgo * 60'000);
  meta.components = parts;
  meta.status = status;
  meta.error = std::move(error);
  meta.projectId = "id-" + name.toLower();  // ids are lower case, as the program makes them
  return meta;
}

// Rows held in memory, newest first as given. list() gives at most `listLimit` of them and may be
// held until the test releases it; each list() call can publish scripted sync states.
class ScriptedStore final : public SaveStorage {
 public:
  // The tests write this list directly. A change reaches the page only at its next listing, so a
  // test that edits rows after open() must also raise the revision or cause some other trigger.
  QList<ProjectMeta> rows;
  int listLimit = 50;
  // Counts calls of list(), not finished listings. It goes up before the hold and before the
  // failure, so a test can tell how many listings were started even while one still waits.
  // listAll() leaves it alone.
  int lists = 0;
  bool failList = false;
  bool failDuplicate = false;
  bool failRemove = false;
  bool failRename = false;
  // To let a waiting listing go, a test moves the completion out, resets this member and then
  // completes what it moved out. The move keeps alive the completion that the listing waits on,
  // and the reset lets the follow-up listing run without waiting.
  std::optional<Completion<void>> hold;      // set: each list() waits for it
  std::vector<SyncStatusMap> publishOnList;  // published, in order, by the next list()
  QStringList removed;
  QList<QPair<QString, QString>> renamed;
  QStringList duplicated;
  std::shared_ptr<LocalSaveStorage> local;

  // A QCoro task runs at once up to its first real suspension, so with no hold the whole listing
  // is done by the time the call returns. Several tests rely on this and read the tiles straight
  // after a trigger, with no flushEvents() between.
  QCoro::Task<QList<ProjectMeta>> list() override {
    ++lists;
    // The maps go out while the page is still inside its own listing, so they reach it as triggers
    // that arrive during a load. That is the situation in which the page has to fold them into one
    // more pass.
    for (const SyncStatusMap& map : publishOnList) sync_.setValue(map);
    publishOnList.clear();  // the sync settles in the first pass
    if (hold) {
      auto waiting = hold->wait();
      co_await std::move(waiting);
    }
    // Both the failure and the rows are looked at after the wait, so a held listing answers with
    // the state at its release, not with the state when it was called.
    if (failList) throw StorageError("device not ready");
    co_return rows.mid(0, listLimit);
  }
  // Gives every row, whatever listLimit, hold and failList say. The rename tests depend on this
  // difference: a row past the fiftieth has no tile, yet its name still has to be found as a
  // clash.
  QCoro::Task<QList<ProjectMeta>> listAll() override {
    QList<ProjectMeta> copy = rows;  // a bare member would be moved out
    co_return copy;
  }
  QCoro::Task<std::optional<QString>> load(ProjectRef) override { co_return std::nullopt; }
  QCoro::Task<void> save(ProjectRef, QString) override { co_return; }
  // By id: the steps act on the row holding the id, recorded under its name.
  QCoro::Task<void> remove(ProjectRef project) override {
    if (failRemove) throw StorageError("read-only");
    const QString name = nameFor(project);
    removed << name;
    rows.removeIf([&](const ProjectMeta& r) { return r.name == name; });
    co_return;
  }
  // Records the pair of old and new name, then renames each row bearing the old name. As in
  // remove(), a failure leaves the record and the rows untouched.
  QCoro::Task<void> rename(ProjectRef project, QString to) override {
    if (failRename) throw StorageError("disk full");
    const QString from = nameFor(project);
    renamed.append({from, to});
    for (ProjectMeta& r : rows) {
      if (r.name == from) r.name = to;
    }
    co_return;
  }
  // Records the request and answers with the copy's name, but adds no row. A test that wants to
  // see the copy as a tile has to put its row into `rows` itself.
  QCoro::Task<QString> duplicate(ProjectRef project) override {
    const QString name = nameFor(project);
    if (failDuplicate) throw ArgumentError("Project not found: " + name.toStdString());
    duplicated << name;
    co_return name + " (2)";
  }
  // The id decides when the reference has one, and the name serves only as a fallback. A page that
  // passed the right name with a wrong id would therefore be caught by the recorded names.
  QString nameFor(const ProjectRef& project) const {
    return project.projectId ? nameOf(*project.projectId) : project.name;
  }
  QString nameOf(const QString& id) const {
    for (const ProjectMeta& r : rows) {
      if (r.projectId == id) return r.name;
    }
    // An unknown id gives a readable marker instead of an empty name, so a wrong reference shows
    // up in the failed comparison together with the id that was asked for.
    return "<no project " + id + ">";
  }
  ValueNotifier<SyncStatusMap>& syncStatusNotifier() override { return sync_; }
  // The backups are those of a local store beside the rows, when the test gives one.
  QCoro::Task<bool> hasBackupFor(QString projectId) override {
    if (!local) co_return false;
    auto asking = local->hasBackupFor(projectId);
    co_return co_await std::move(asking);
  }
  // Null unless the test sets `local`, so the page must cope with a store that has no local side.
  LocalSaveStorage* localStore() override { return local.get(); }

 private:
  ValueNotifier<SyncStatusMap> sync_;
};

// Fixture for the page on its own window. SetUp() makes a scripted store the active one, the test
// fills its rows, and open() builds the page, which finds the store through the active storage
// notifier and not through its options. Time is virtual: the clock decides what a tile says about
// its age, while the timers decide when toasts end and the refresh runs, and a test moves each of
// them separately. What the page asks of the program around it ends up in `pushes` and
// `validated`.
class ProjectsScreenTest : public testing::WidgetTest, protected testing::ProjectsPageDriver {
 protected:
  // The driver base reaches the window through this, so its helpers can be used only while
  // `window` is set, that is, from the end of SetUp() until the window is reset.
  AppWindow& pageWindow() const override { return *window; }
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    resetSimSessionForTests(dir.path());
    clock.setNowMs(kNowMs);
    store = std::make_shared<ScriptedStore>();
    // This has to happen before open(), because the page lists the store it finds active when it
    // is built.
    activeStorageNotifier().setValue(store);
    window = std::make_unique<AppWindow>();
    // With the fake timers the overlays' timed steps, such as the end of a toast, come only when a
    // test advances them. On real timers a toast could vanish between the step that raises it and
    // the check.
    window->overlays()->setTimerSource(timers);
    window->resize(1100, 800);
  }

  void TearDown() override {
    // The window goes first and takes the page with it, while the store, the clock and the timers
    // that the page points to still exist. The event flush then carries out deferred deletions,
    // and only after that are the remaining timers run out and the session reset. In a derived
    // fixture that has already dropped the window, this reset does nothing.
    window.reset();
    flushEvents();
    timers.runOut();  // the closed page's detached steps end
    resetSimSessionForTests();
    WidgetTest::TearDown();
  }

  // Read when open() builds the page, so a test must change it before that call.
  bool accountServer = true;
  // Builds a page, shows it at the given size and lets its first listing run. It may be called
  // several times in one test, for other sizes or zooms: each call replaces the page, so tile
  // pointers from the one before must not be used again. The window owns the page, and `screen` is
  // a plain pointer to the newest one.
  ProjectsScreen* open(QSize size = {1100, 800}) {
    screen = new ProjectsScreen(
        {.push =
             [this](const QString& to, QVariant extra) {
               pushes.push_back({to, extra});
             },
         .clock = &clock,
         .timers = &timers,
         .accountServer = accountServer,
         .validate = [this](QWidget*, std::shared_ptr<SaveStorage>, ProjectRef project,
                            std::shared_ptr<const ProjectData>*) -> QCoro::Task<bool> {
           // The name is noted before the answer is given, so `validated` also holds the projects
           // whose opening was refused. Comparing it with `pushes` tells a refusal from a tap that
           // never asked.
           validated << project.name;
           co_return validAnswer;
         }});
    window->setPage(screen);
    window->resize(size);
    window->show();
    // Runs the layout and the queued steps of the first listing, so that geometry and tiles can be
    // checked on return. A listing that is held, or that waits for a backend, is still under way
    // at this point.
    flushEvents();
    return screen;
  }

  // The grid also holds the blank tile, in first place, and the cast leaves it out. Index 0 here
  // is thus the first project, which stands at index 1 in the grid. The pointers last only until a
  // listing replaces the tiles, so the tests look them up again after each trigger.
  std::vector<ProjectTile*> projectTiles() const {
    std::vector<ProjectTile*> tiles;
    for (HoverTile* tile : screen->grid()->tiles()) {
      if (auto* t = dynamic_cast<ProjectTile*>(tile)) tiles.push_back(t);
    }
    return tiles;
  }
  QStringList shownNames() const {
    QStringList names;
    for (ProjectTile* tile : projectTiles()) names << tile->row().name;
    return names;
  }
  QStringList badgeLabels() const {
    QStringList labels;
    for (ProjectTile* tile : projectTiles()) labels << tile->badge()->label();
    return labels;
  }
  // Gives the first tile of that name, or null when no tile has it. Tests with several projects of
  // one name need all of them and use tilesNamed() instead.
  ProjectTile* tileNamed(const QString& name) const {
    for (ProjectTile* tile : projectTiles()) {
      if (tile->row().name == name) return tile;
    }
    return nullptr;
  }

  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeTimerSource timers;
  std::shared_ptr<ScriptedStore> store;
  // Declared after the clock and the timers because members are destroyed in reverse order: the
  // window would go before the things its page and overlays point to.
  std::unique_ptr<AppWindow> window;
  ProjectsScreen* screen = nullptr;
  // Stands in for navigation: the route and its extra value are stored and the page stays open. An
  // invalid QVariant means a new circuit, and a ProjectToLoad names the project to open.
  std::vector<std::pair<QString, QVariant>> pushes;
  QStringList validated;
  bool validAnswer = true;
};

// ---- the page ----

TEST_F(ProjectsScreenTest, EmptyStoreShowsHeaderAndBlankTileWhoseTapStartsANewCircuit) {
  open();
  EXPECT_FALSE(screen->loading());
  EXPECT_EQ(findByKey<QLabel>(screen, "projects_header_small")->text(), "Your workspace");
  EXPECT_EQ(findByKey<QLabel>(screen, "projects_header_title")->text(), "My Projects");
  EXPECT_FALSE(findByKey(screen, "projects_spinner")->isVisible());
  ASSERT_EQ(screen->grid()->tiles().size(), 1u);
  EXPECT_EQ(screen->grid()->tiles()[0]->objectName(), "blank_tile");

  // The blank tile pushes at once, without asking for a validation first, so no event flush is
  // needed between the tap and the check.
  tap(screen->grid()->tiles()[0]);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].first, "/simulator");
  EXPECT_FALSE(pushes[0].second.isValid()) << "a new circuit carries no name";
}

TEST_F(ProjectsScreenTest, ColumnsFollowTheWidthAvailableAndTilesAre200HighAnd16Apart) {
  struct Case {
    double width;
    int columns;
  };
  // Each pair sits on both sides of a limit: 768 is the first width with three columns and 640 the
  // first with two, while 767 and 639 still get one column fewer.
  for (const Case c : {Case{768, 3}, Case{767, 2}, Case{640, 2}, Case{639, 1}}) {
    EXPECT_EQ(ProjectGrid::columnsFor(c.width), c.columns) << c.width;
  }
  store->rows = {row("A"), row("B"), row("C")};
  open({1100, 800});
  const auto& tiles = screen->grid()->tiles();
  // The blank tile counts too, so three projects make four tiles. In three columns the fourth,
  // tiles[3], starts the second row right below tiles[0], which is why those two give the vertical
  // gap.
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_EQ(screen->grid()->columns(), 3);
  EXPECT_EQ(tiles[0]->height(), 200);
  // QRect::right() is the last pixel inside the tile, x + width - 1, so one more has to come off
  // to get the gap. A tile at 0 that is 300 wide has right() 299, and with its neighbour at 316
  // the gap is 316 - 299 - 1 = 16. The same goes for bottom() in the next check.
  EXPECT_EQ(tiles[1]->x() - tiles[0]->geometry().right() - 1, 16);
  EXPECT_EQ(tiles[3]->y() - tiles[0]->geometry().bottom() - 1, 16);
  EXPECT_EQ(shownNames(), (QStringList{"A", "B", "C"})) << "in the store's order";
}

TEST_F(ProjectsScreenTest, MetaLineIsRelativeTimeAndPartCountAndMovesOnWithTheRefresh) {
  store->rows = {row("Panel", 3, 5)};
  open();
  EXPECT_EQ(projectTiles()[0]->metaText(), "5m ago · 3 parts");
  const int listsBefore = store->lists;
  // The age grows from 5 to 65 minutes, which is shown as whole hours, "1h ago". Moving the clock
  // alone redraws nothing: the refresh timer in the next line has to fire for the tile to read the
  // clock again.
  clock.advanceMs(60 * 60'000);
  timers.advance(ProjectsScreen::kRefreshMs);
  EXPECT_EQ(projectTiles()[0]->metaText(), "1h ago · 3 parts");
  EXPECT_EQ(store->lists, listsBefore) << "the refresh never lists";
}

TEST_F(ProjectsScreenTest, TileTapOpensTheProjectUnlessValidationRefuses) {
  store->rows = {row("Panel"), row("Pump")};
  open();
  tap(tileNamed("Panel"));
  flushEvents();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].first, "/simulator");
  // The push carries the id along with the name, so whoever loads the project does not have to
  // find it by a name that several projects may share.
  EXPECT_EQ(pushes[0].second.value<ProjectToLoad>().project, ProjectRef("Panel", "id-panel"));

  validAnswer = false;
  tap(tileNamed("Pump"));
  flushEvents();
  // The second tap did ask for validation, so the unchanged number of pushes below comes from the
  // refusal and not from a tap that was lost.
  EXPECT_EQ(validated, (QStringList{"Panel", "Pump"}));
  EXPECT_EQ(pushes.size(), 1u) << "a refused project stays here";
}

// A name the card cuts ends in an ellipsis and shows whole in the window's own tooltip when the
// pointer rests on it; a name that fits has none. A tap on the name still opens the project.
TEST_F(ProjectsScreenTest, ACutNameShowsWholeInAnInWindowTooltip) {
  const QString longName =
      "Motor DOL starter 5.5 kW with stop/start station, overload relay and pilot lamps";
  struct Case {
    QSize size;
    double zoom;
  };
  for (const Case c : {Case{{956, 748}, 1.0}, Case{{1280, 748}, 1.0}, Case{{1920, 1080}, 1.0},
                       Case{{956, 748}, 1.25}}) {
    SCOPED_TRACE(
        QString("%1x%2 at %3").arg(c.size.width()).arg(c.size.height()).arg(c.zoom).toStdString());
    store->rows = {row(longName), row("Pump")};
    // The zoom is set before the page is opened, so the cards are laid out and their names cut at
    // the zoom of the case.
    window->setZoom(c.zoom);
    open(c.size);
    for (const QString& name : {longName, QString("Pump")}) {
      SCOPED_TRACE(name.toStdString());
      ProjectTile* tile = tileNamed(name);
      ASSERT_NE(tile, nullptr);
      const bool cut = name == longName;
      // The two checks go together: a cut name both ends in the ellipsis and differs from the full
      // name, while a name that fits is shown exactly as it is.
      EXPECT_EQ(tile->shownName().endsWith(QChar(0x2026)), cut);
      EXPECT_EQ(tile->shownName() == name, !cut);
      // The pointer rests on the middle of the name's line, as Qt's help event says.
      auto* label = findByKey<QLabel>(tile, "project_tile_name");
      ASSERT_NE(label, nullptr);
      const QPoint onName = label->mapTo(tile, label->rect().center());
      // Asking the tile which child lies under the point shows that nothing covers the label.
      // Without this check the help event, which is sent straight to the label, would reach it
      // even if a real pointer could not.
      QWidget* under = tile->childAt(onName);
      ASSERT_EQ(under, label) << "the name takes the pointer";
      QHelpEvent rest(QEvent::ToolTip, label->rect().center(),
                      label->mapToGlobal(label->rect().center()));
      QApplication::sendEvent(label, &rest);
      flushEvents();
      auto* bubble = findByKey<QLabel>(window->overlays()->overlayLayer(), "overlay_tooltip");
      // A missing bubble is read as empty text, so a single comparison covers both cases: the full
      // text for the cut name and no tooltip at all for "Pump".
      EXPECT_EQ(bubble ? bubble->text() : QString(), cut ? name : QString());
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window.get(), &press);  // a press ends a tooltip
      flushEvents();
    }
    tap(findByKey(tileNamed(longName), "project_tile_name"));
    flushEvents();
    // Taking the entry out empties the list again, so the next case cannot pass on a name left by
    // this one.
    EXPECT_EQ(validated.takeLast(), longName);
  }
}

TEST_F(ProjectsScreenTest, BadgesShowTheFourStatesAndTheErrorBadgeToastsInsteadOfOpening) {
  // The error text of "E" contains markup on purpose, and "E2" has no error text at all. The first
  // has to appear letter for letter in a plain text toast, and the second gets the general
  // sentence.
  store->rows = {row("L", 1, 1, SyncStatus::local), row("S", 1, 1, SyncStatus::syncing),
                 row("C", 1, 1, SyncStatus::cloud),
                 row("E", 1, 1, SyncStatus::error, QString("quota <b>exceeded</b>")),
                 row("E2", 1, 1, SyncStatus::error)};
  open();
  EXPECT_EQ(badgeLabels(), (QStringList{"Local", "Syncing…", "Cloud", "Sync error", "Sync error"}));
  EXPECT_TRUE(tileNamed("S")->badge()->pulsing());
  EXPECT_FALSE(tileNamed("C")->badge()->pulsing());
  EXPECT_EQ(tileNamed("C")->badge()->dotOpacity(), 1.0);
  EXPECT_EQ(SyncBadge::lookFor(SyncStatus::cloud).dot, 0xFF22C55Eu);
  EXPECT_EQ(SyncBadge::lookFor(SyncStatus::error).dot, 0xFFF59E0Bu);

  tap(tileNamed("E")->badge());
  EXPECT_EQ(toast(), "quota <b>exceeded</b>");
  EXPECT_EQ(findByKey<QLabel>(window->overlays()->toast(), "k_toast_message")->textFormat(),
            Qt::PlainText);
  tap(tileNamed("E2")->badge());
  EXPECT_EQ(toast(), "Sync failed. Will retry when online.");
  // One step of exactly this length ends the second toast, which started with its own full time
  // when it replaced the first.
  timers.advance(SyncBadge::kErrorToastMs);
  flushEvents();
  EXPECT_EQ(toast(), "") << "the error toast stays 3 s";
  EXPECT_TRUE(validated.isEmpty()) << "the error badge's tap does not open the project";

  tap(tileNamed("C")->badge());
  flushEvents();
  // The list holds "C" alone, so this also confirms that the two taps on error badges before it
  // opened nothing.
  EXPECT_EQ(validated, QStringList{"C"}) << "any other badge lets the tap through";
}

// ---- listings ----

TEST_F(ProjectsScreenTest, TabReachesTilesMenusAndErrorBadgesWithARingAndKeysTapThem) {
  store->rows = {row("Panel"), row("E", 1, 1, SyncStatus::error)};
  open();
  // QApplication::focusWidget() reports a widget only for the active window, so the focus checks
  // in these tests need the window activated first.
  QApplication::setActiveWindow(window.get());
  // Focus order: each tile, then the buttons on it; a badge that only shows takes no focus.
  const std::vector<QWidget*> expected{screen->grid()->tiles()[0], tileNamed("Panel"),
                                       tileNamed("Panel")->menu(), tileNamed("E"),
                                       tileNamed("E")->menu(),     tileNamed("E")->badge()};
  EXPECT_EQ(tileNamed("Panel")->badge()->focusPolicy(), Qt::NoFocus);
  // The walk starts from the page itself, so the first Tab has to land on the blank tile. The
  // reason given is not a Tab, which keeps this starting step apart from the keyboard stops that
  // are checked for a ring.
  screen->setFocus(Qt::OtherFocusReason);
  const std::vector<testing::TabStop> stops = testing::walkTabs(expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The walk may end with fewer stops than expected. A missing one counts as null, so the
    // assertion fails with "no focus" instead of reading past the end of the list.
    const QWidget* focus = i < stops.size() ? stops[i].widget.data() : nullptr;
    ASSERT_EQ(focus, expected[i]) << i << " "
                                  << (focus ? focus->objectName().toStdString() + " " +
                                                  focus->metaObject()->className()
                                            : std::string("no focus"));
    EXPECT_TRUE(stops[i].ringShown) << i;
  }
  // The walk ended on the last expected stop, the error badge of "E", so Return acts on that badge
  // and shows its toast.
  testing::pressKey(Qt::Key_Return);
  EXPECT_EQ(toast(), "Sync failed. Will retry when online.");

  // Space on the blank tile and Return on a project tile are tried one after the other, so the two
  // pushes below must come in that order: first the new circuit without a value, then "Panel".
  expected[0]->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Space);
  expected[1]->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Return);
  flushEvents();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_FALSE(pushes[0].second.isValid());
  EXPECT_EQ(pushes[1].second.value<ProjectToLoad>().project, ProjectRef("Panel", "id-panel"));

  // The menu opens on Enter with the keyboard on its first entry; the arrows move among the
  // entries and Space duplicates.
  expected[2]->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Return);
  QWidget* popup = window->overlays()->popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), findByKey(popup, "menu_rename"));
  testing::pressKey(Qt::Key_End);
  EXPECT_EQ(QApplication::focusWidget(), findByKey(popup, "menu_delete"));
  testing::pressKey(Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), findByKey(popup, "menu_duplicate"));
  testing::pressKey(Qt::Key_Space);
  flushEvents();
  EXPECT_EQ(store->duplicated, QStringList{"Panel"});
  EXPECT_EQ(window->overlays()->popup(), nullptr);

  // Tab leaves an open menu for the next card, choosing nothing.
  tileNamed("Panel")->menu()->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Return);
  ASSERT_NE(window->overlays()->popup(), nullptr);
  testing::pressKey(Qt::Key_Tab);
  flushEvents();
  EXPECT_EQ(window->overlays()->popup(), nullptr);
  // The next stop after the menu of "Panel" is the tile of "E", because the "Local" badge between
  // them takes no focus.
  EXPECT_EQ(QApplication::focusWidget(), tileNamed("E"));
  EXPECT_EQ(store->duplicated, QStringList{"Panel"});
}

// Chosen by the keyboard, Duplicate and Delete leave the focus on the card's menu while the list
// is read again; then it goes to the copy, or to the card now standing where the deleted one
// stood, or to the blank tile when no card is left, with its ring.
TEST_F(ProjectsScreenTest, AfterDuplicateOrDeleteByKeyboardTheFocusGoesToTheCardThatFollows) {
  // `before` and `after` are the shown names around the action, `on` is the card whose menu is
  // used and `focus` the card that should end up focused. Deleting "B" from A, B, C puts "C" in
  // its place at index 1, so "C" gets the focus. Deleting "B" from A, B leaves nothing at index 1,
  // and the focus falls back to "A".
  struct Case {
    const char* name;
    QStringList before;
    QString on;
    bool duplicate;
    QStringList after;
    QString focus;  // "" for the blank tile
  };
  const Case cases[] = {
      {"duplicate", {"Pump", "Panel"}, "Panel", true, {"Panel (2)", "Pump", "Panel"}, "Panel (2)"},
      {"delete in the middle", {"A", "B", "C"}, "B", false, {"A", "C"}, "C"},
      {"delete the last", {"A", "B"}, "B", false, {"A"}, "A"},
      {"delete the only", {"A"}, "A", false, {}, ""},
  };
  const testing::WindowSize sizes[] = {{{1280, 748}, 1.0}, {{956, 748}, 1.25}};
  for (const testing::WindowSize& at : sizes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(at.trace() + " " + c.name);
      store->rows.clear();
      for (const QString& name : c.before) store->rows << row(name);
      window->setZoom(at.zoom);
      open(at.window);
      QApplication::setActiveWindow(window.get());
      tileNamed(c.on)->menu()->setFocus(Qt::TabFocusReason);
      testing::pressKey(Qt::Key_Return);
      ASSERT_NE(window->overlays()->popup(), nullptr);
      // Set after open(), so that the page's first listing is already done and only the one that
      // follows the action has to wait. The time in between is what this test is about.
      store->hold.emplace();  // the listing answers later, as one off the UI thread does
      if (c.duplicate) {
        // The scripted duplicate adds no row, so the copy is put in by hand. The page does not
        // show it yet, since nothing has been listed since.
        store->rows.prepend(row(c.on + " (2)"));
        testing::pressKey(Qt::Key_Down);
        testing::pressKey(Qt::Key_Return);
      } else {
        testing::pressKey(Qt::Key_End);
        testing::pressKey(Qt::Key_Return);
        flushEvents();
        ASSERT_NE(modalCard(), nullptr);
        // The dialog does not open with the focus on its Delete button: it takes one Tab to get
        // there, and only then does Return confirm.
        testing::pressKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), findByKey(modalCard(), "m_btn_delete"));
        testing::pressKey(Qt::Key_Return);
      }
      flushEvents();
      // The old tiles stand until the listing answers, so the card's menu still exists and must
      // keep the focus. If the focus were lost here, the keyboard user would have to start again
      // from the top of the page.
      EXPECT_EQ(QApplication::focusWidget(), tileNamed(c.on)->menu()) << "until the list is read";
      Completion<void> held = std::move(*store->hold);
      store->hold.reset();
      held.complete();
      flushEvents();
      EXPECT_EQ(shownNames(), c.after);
      // An empty name stands for the blank tile, which is tile 0 of the grid even when no project
      // is left.
      QWidget* expected = c.focus.isEmpty() ? screen->grid()->tiles()[0] : tileNamed(c.focus);
      QWidget* focus = QApplication::focusWidget();
      EXPECT_EQ(focus, expected) << (focus ? focus->objectName().toStdString() : "no focus");
      const KeyboardTap* tap = KeyboardTap::of(focus);
      EXPECT_TRUE(tap && tap->ringShown());
      // Moves virtual time on by one refresh, so timed steps of this case that fall due by then
      // have run before the next case opens a new page.
      timers.advance(ProjectsScreen::kRefreshMs);
    }
  }
}

// However the menu was opened and Delete chosen and confirmed, the focus goes to the card that
// follows the deleted one once the list is read again; its ring shows where a key confirmed.
TEST_F(ProjectsScreenTest, AfterAnyDeleteTheFocusGoesToTheCardThatFollows) {
  // The three flags say whether a key opened the menu, chose Delete and confirmed it. The focus
  // has to end on the same card in each case, but the ring depends on the last flag alone: with a
  // menu opened by key and a confirmation by the pointer there is no ring.
  struct Case {
    const char* name;
    bool menuByKey;
    bool chosenByKey;
    bool confirmedByKey;
  };
  const Case cases[] = {
      {"all by the pointer", false, false, false},
      {"pointer menu, confirmed by key", false, false, true},
      {"pointer menu, chosen and confirmed by key", false, true, true},
      {"key menu, confirmed by the pointer", true, true, false},
      {"all by key", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store->rows = {row("A"), row("B"), row("C")};
    open();
    QApplication::setActiveWindow(window.get());
    // Drops the focus that the case before left behind, so a pointer case really starts without
    // any keyboard focus.
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    ProjectTile* tile = tileNamed("B");
    if (c.menuByKey) {
      tile->menu()->setFocus(Qt::TabFocusReason);
      testing::pressKey(Qt::Key_Return);
    } else {
      tap(tile->menu());
    }
    flushEvents();
    QWidget* popup = window->overlays()->popup();
    ASSERT_NE(popup, nullptr);
    if (c.chosenByKey) {
      testing::pressKey(Qt::Key_End);
      testing::pressKey(Qt::Key_Return);
    } else {
      tap(findByKey(popup, "menu_delete"));
    }
    flushEvents();
    ASSERT_NE(modalCard(), nullptr);
    if (c.confirmedByKey) {
      // How many Tabs lead to the Delete button depends on where the focus starts, which may
      // differ with the way the dialog was opened. The limit of four keeps a button that cannot be
      // reached from looping forever, and the assertion below then reports it.
      for (int i = 0;
           i < 4 && QApplication::focusWidget() != findByKey(modalCard(), "m_btn_delete"); ++i) {
        testing::pressKey(Qt::Key_Tab);
      }
      ASSERT_EQ(QApplication::focusWidget(), findByKey(modalCard(), "m_btn_delete"));
      testing::pressKey(Qt::Key_Return);
    } else {
      tapButton("m_btn_delete");
    }
    flushEvents();
    EXPECT_EQ(shownNames(), (QStringList{"A", "C"}));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, tileNamed("C")) << (focus ? focus->objectName().toStdString() : "no focus");
    const KeyboardTap* tap = KeyboardTap::of(focus);
    EXPECT_EQ(tap && tap->ringShown(), c.confirmedByKey);
    timers.advance(ProjectsScreen::kRefreshMs);
  }
}

// A duplicate chosen by the keyboard that fails leaves the focus where it is, also when a later
// listing brings a card (another device's project).
TEST_F(ProjectsScreenTest, AFailedDuplicateByKeyboardMovesNoFocusToACardThatComesLater) {
  store->rows = {row("Pump"), row("Panel")};
  store->failDuplicate = true;
  open();
  QApplication::setActiveWindow(window.get());
  tileNamed("Panel")->menu()->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Return);
  ASSERT_NE(window->overlays()->popup(), nullptr);
  testing::pressKey(Qt::Key_Down);
  testing::pressKey(Qt::Key_Return);
  flushEvents();
  EXPECT_EQ(toast(), "Could not duplicate project: Project not found: Panel");

  // The new row stands in first place, just where a copy would have appeared. If the page still
  // remembered that it owed the focus to a new card after the failed duplicate, this listing would
  // move it there.
  store->rows.prepend(row("From elsewhere"));
  projectListRevision().setValue(projectListRevision().value() + 1);
  flushEvents();
  ASSERT_NE(tileNamed("From elsewhere"), nullptr);
  // The menu is looked up again through its tile, because the listing may have replaced the tiles
  // since the focus was set.
  EXPECT_EQ(QApplication::focusWidget(), tileNamed("Panel")->menu());
  timers.advance(ProjectsScreen::kRefreshMs);
}

// Two cards whose names part only at the end, an original and its copy, read differently
// however the cards cut them: the copy's name keeps its " (2)" after the ellipsis.
TEST_F(ProjectsScreenTest, ACutNameKeepsTheEndThatTellsItFromAnotherCard) {
  const QString name = "Photocell light with RCD, MCB, 24 V PSU and DC relay - garden";
  const QString copy = name + " (2)";
  std::vector<testing::WindowSize> sizes(std::begin(testing::kCheckedWindowSizes),
                                         std::end(testing::kCheckedWindowSizes));
  sizes.push_back({{956, 748}, 1.25});
  for (const testing::WindowSize& at : sizes) {
    SCOPED_TRACE(at.trace());
    store->rows = {row(copy), row(name), row("Pump")};
    window->setZoom(at.zoom);
    open(at.window);
    const QString shownCopy = tileNamed(copy)->shownName();
    const QString shownName = tileNamed(name)->shownName();
    EXPECT_NE(shownCopy, shownName);
    // The cut is made before the last four characters, so the copy ends in "… (2)" while the
    // original ends in the ellipsis itself. With a plain cut at the end both cards would show the
    // same text.
    EXPECT_TRUE(shownCopy.endsWith(QChar(0x2026) + QString(" (2)"))) << shownCopy.toStdString();
    EXPECT_TRUE(shownName.endsWith(QChar(0x2026))) << "the original is cut at its end";
    EXPECT_EQ(tileNamed("Pump")->shownName(), "Pump");
    // Measured with the label's own font, so the check follows the zoom. A name that was shortened
    // but still too wide would lose its " (2)" at the edge of the label, although the string
    // itself ends correctly.
    const QFontMetrics metrics(findByKey<QLabel>(tileNamed(copy), "project_tile_name")->font());
    EXPECT_LE(metrics.horizontalAdvance(shownCopy),
              findByKey<QLabel>(tileNamed(copy), "project_tile_name")->contentsRect().width());
  }
  timers.advance(ProjectsScreen::kRefreshMs);
}

TEST_F(ProjectsScreenTest, RevisionStoreSwapAndSyncChangesListAgain) {
  store->rows = {row("A")};
  open();
  EXPECT_EQ(store->lists, 1);

  store->rows = {row("New"), row("A")};
  projectListRevision().setValue(projectListRevision().value() + 1);
  EXPECT_EQ(shownNames(), (QStringList{"New", "A"}));

  // The fixture keeps its own hold on the first store, so that store lives on after the swap and
  // can still publish a change that the page must ignore.
  auto other = std::make_shared<ScriptedStore>();
  other->rows = {row("Theirs")};
  std::weak_ptr<ScriptedStore> old = store;
  activeStorageNotifier().setValue(other);
  EXPECT_EQ(shownNames(), QStringList{"Theirs"});
  const int oldLists = store->lists;

  // Only the followed store's sync changes list again.
  store->syncStatusNotifier().setValue({{"id-a", SyncStatus::cloud}});
  EXPECT_EQ(store->lists, oldLists);
  // The row is changed before the sync state is published, because the publication starts the
  // listing that reads it.
  other->rows = {row("Theirs", 3, 5, SyncStatus::cloud)};
  other->syncStatusNotifier().setValue({{"id-theirs", SyncStatus::cloud}});
  // One listing came from the swap and the second from the sync change.
  EXPECT_EQ(other->lists, 2);
  EXPECT_EQ(badgeLabels(), QStringList{"Cloud"});
}

TEST_F(ProjectsScreenTest, StatusChangesPublishedByTheListingItselfGiveOneMorePassOnly) {
  store->rows = {row("A", 1, 1, SyncStatus::cloud), row("B", 1, 1, SyncStatus::error)};
  store->publishOnList = {{{"id-a", SyncStatus::syncing}},
                          {{"id-a", SyncStatus::syncing}, {"id-b", SyncStatus::syncing}},
                          {{"id-a", SyncStatus::cloud}, {"id-b", SyncStatus::error}}};
  open();
  // The three published maps arrive during the first listing and together cause a single further
  // one. The second pass publishes nothing, because the scripted store has dropped its maps by
  // then, so the page comes to rest at two.
  EXPECT_EQ(store->lists, 2);
  EXPECT_EQ(badgeLabels(), (QStringList{"Cloud", "Sync error"}));
}

TEST_F(ProjectsScreenTest, TriggersDuringALoadFoldIntoExactlyOneMore) {
  // Set before open(), so it is the page's very first listing that waits, and the spinner is seen
  // with no tile loaded yet.
  store->hold.emplace();
  store->rows = {row("A")};
  open();
  EXPECT_TRUE(screen->loading());
  EXPECT_TRUE(findByKey(screen, "projects_spinner")->isVisible());
  // Ten triggers while one listing is under way: none of them may start another yet, and after the
  // release they count as one, which gives 2 listings in all and not 11.
  for (int i = 0; i < 10; ++i) projectListRevision().setValue(projectListRevision().value() + 1);
  EXPECT_EQ(store->lists, 1);

  Completion<void> first = std::move(*store->hold);
  store->hold.reset();
  first.complete();
  flushEvents();
  EXPECT_EQ(store->lists, 2);
  // The page's own count has to agree with the store's, so neither side has started or skipped a
  // listing unseen.
  EXPECT_EQ(screen->loadsStarted(), 2);
  EXPECT_FALSE(screen->loading());
  EXPECT_EQ(shownNames(), QStringList{"A"});
}

TEST_F(ProjectsScreenTest, AFailingListingToastsAndLeavesNoSpinner) {
  store->failList = true;
  open();
  EXPECT_FALSE(screen->loading());
  EXPECT_FALSE(findByKey(screen, "projects_spinner")->isVisible());
  EXPECT_EQ(toast(), "Could not load projects: device not ready");
  ASSERT_EQ(screen->grid()->tiles().size(), 1u) << "the blank tile still starts a circuit";
}

TEST_F(ProjectsScreenTest, ClosingDuringALoadChangesNothing) {
  store->hold.emplace();
  store->rows = {row("A")};
  open();
  // Taken out of the store before the page closes, so the test can still answer the listing once
  // nobody waits for its result.
  Completion<void> held = std::move(*store->hold);
  store->hold.reset();
  QPointer<ProjectsScreen> page(screen);
  // Replacing the page is what closes it. The deletion may be deferred to the event loop, so the
  // flush comes before the guarded pointer is checked.
  window->setPage(new QWidget);
  flushEvents();
  ASSERT_FALSE(page);
  // The listing now answers to a page that is gone. The rest of its steps must neither touch the
  // page nor raise a toast.
  held.complete();
  flushEvents();
  EXPECT_EQ(toast(), "");
  projectListRevision().setValue(projectListRevision().value() + 1);
  EXPECT_EQ(store->lists, 1) << "a closed screen no longer follows the revision";
}

// The cloud-mirrored store shows its local rows (all "Local") at once, then the full list once
// its cloud step is done.
TEST_F(ProjectsScreenTest, CloudMirroredStoreShowsLocalRowsBeforeTheFullList) {
  testing::LoopbackAuth backend;
  backend.clock.setNowMs(kNowMs);
  const QString userId = runSync(backend.auth->signInAnonymously()).user->id;
  auto local = std::make_shared<LocalSaveStorage>(
      userId, LocalStoreOptions{.root = dir.path() + "/docs", .clock = &backend.clock});
  QCoreApplication::processEvents();  // the local store's start-up clean-up
  testing::FakeConnectivityMonitor connectivity;
  auto composite = std::make_shared<CompositeSaveStorage>(
      std::make_shared<SupabaseCloudStorage>(*backend.rest), local,
      CompositeStoreOptions{&backend.timers, &backend.clock, &connectivity, {}});
  // Saved through the mirrored store, so the project lands both in the folder and on the backend.
  // The listing below confirms that it counts as synced, which makes the "Local" badge seen later
  // a sign of the early rows and not of an unfinished upload.
  runSync(testing::saveText(*composite, R"({"projectId":"p-alpha","name":"Alpha",)"
                                        R"("savedAt":"2024-05-01T09:55:00Z",)"
                                        R"("stats":{"components":2,"wires":1}})"));
  ASSERT_EQ(runSync(composite->list()).value(0).status, SyncStatus::cloud);

  activeStorageNotifier().setValue(composite);
  // Counted before the page opens, so the wait below is for a request of the page's own listing
  // and not for one made during the set-up.
  const int before = backend.fake.requests().size();
  // Holds back the backend's next answer, which opens a gap between the local rows and the full
  // list that is long enough to be checked.
  backend.fake.delayNext(1000);
  open();
  ASSERT_TRUE(backend.fake.waitForRequests(before + 1));
  EXPECT_FALSE(screen->loading());
  EXPECT_EQ(shownNames(), QStringList{"Alpha"});
  EXPECT_EQ(badgeLabels(), QStringList{"Local"}) << "the local rows come first";

  // Virtual time on until the list's cloud step has answered (its drain and pull wait on it).
  for (int i = 0; i < 200 && badgeLabels() != QStringList{"Cloud"}; ++i) {
    backend.timers.advance(100);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // The listing's last read of the folder ends on the thread pool.
  testing::waitUntil([&] { return badgeLabels() == QStringList{"Cloud"}; });
  EXPECT_EQ(badgeLabels(), QStringList{"Cloud"}) << "then the full list";
  // The backend is a local of this test and is gone before TearDown() runs. The page is therefore
  // closed and the store disposed of here, while what they use still exists.
  window.reset();
  flushEvents();
  composite->dispose();
}

// ---- rename ----

class RenameTest : public ProjectsScreenTest {
 protected:
  void SetUp() override {
    ProjectsScreenTest::SetUp();
    for (int i = 0; i < 55; ++i) store->rows << row(QString("Old %1").arg(i), 1, 100 + i);
    store->rows.prepend(row("Demo"));
    store->rows.prepend(row("My Project"));
    open();
  }
  // Opens the dialog through the card's menu, as a user would. The result is null when no dialog
  // came up or when the one on top is not a rename, and the dialog's pointer is good only while it
  // stays open.
  RenameModal* startRename(const QString& name) {
    chooseFromMenu(tileNamed(name), "rename");
    QWidget* card = modalCard();
    return card ? card->findChild<RenameModal*>("rename_modal_body") : nullptr;
  }
  void typeAndSubmit(RenameModal* modal, const QString& text) {
    modal->field()->setText(text);
    modal->submit();
    flushEvents();
  }
};

TEST_F(RenameTest, OwnNameInOtherCaseRenamesWithoutAskingAndRelists) {
  RenameModal* modal = startRename("My Project");
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal->field()->text(), "My Project");
  const int lists = store->lists;
  // The outer blanks are trimmed and the case is kept. The new name matches the project's own old
  // one when case is ignored, and a project must not count as a clash with itself.
  typeAndSubmit(modal, "  my PROJECT  ");
  EXPECT_EQ(store->renamed, (QList<QPair<QString, QString>>{{"My Project", "my PROJECT"}}));
  EXPECT_EQ(modalCard(), nullptr);
  EXPECT_EQ(store->lists, lists + 1);
  EXPECT_TRUE(shownNames().contains("my PROJECT"));
}

TEST_F(RenameTest, ClashAsksAndOverwriteRemovesTheOtherThenTakesItsName) {
  RenameModal* modal = startRename("My Project");
  // Typed in lower case while the other project is called "Demo": case does not tell names apart.
  // Both the question and the final name use the spelling of the project that is overwritten.
  typeAndSubmit(modal, "demo");
  QWidget* question = modalCard();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(findByKey<QLabel>(question, "k_modal_title")->text(), "Overwrite existing project?");
  EXPECT_EQ(findByKey<QLabel>(question, "confirm_modal_message")->text(),
            "A project named \"Demo\" already exists.");
  // The question stands alone over the page: the rename dialog waits out of sight beneath it.
  EXPECT_FALSE(window->overlays()->modals().front()->card()->isVisible());
  testing::grabToPng(window.get(), "rename_overwrite_question");
  tapButton("m_btn_confirm");
  EXPECT_EQ(store->removed, QStringList{"Demo"});
  EXPECT_EQ(store->renamed, (QList<QPair<QString, QString>>{{"My Project", "Demo"}}));
  EXPECT_EQ(modalCard(), nullptr);
}

// The rename dialog has its close cross; the questions the screen asks (overwrite, delete) have
// a title bar with the title alone and answer only through their buttons.
TEST_F(RenameTest, OnlyTheRenameDialogHasACloseCross) {
  const auto buttonsOf = [](QWidget* card) {
    QStringList keys;
    for (auto* button : card->findChildren<QAbstractButton*>()) keys << button->objectName();
    // Sorted, so the comparison does not depend on the order in which the dialog builds its
    // children. Since the whole list is compared, an extra button such as the cross would make it
    // fail.
    keys.sort();
    return keys;
  };
  RenameModal* modal = startRename("My Project");
  ASSERT_NE(modal, nullptr);
  QWidget* rename = modalCard();
  EXPECT_NE(findByKey(rename, "k_modal_close"), nullptr);

  typeAndSubmit(modal, "demo");
  QWidget* question = modalCard();
  ASSERT_NE(question, rename);
  EXPECT_EQ(buttonsOf(question), (QStringList{"m_btn_cancel", "m_btn_confirm"}));
  EXPECT_EQ(findByKey<QAbstractButton>(question, "m_btn_confirm")->text(), "Overwrite");
  auto* title = findByKey<QLabel>(question, "k_modal_title");
  // The title keeps the bar as tall as one with a cross.
  EXPECT_EQ(title->parentWidget()->height(),
            findByKey(rename, "k_modal_close")->parentWidget()->height());
  tapButton("m_btn_cancel");
  // The first cancel answers the question and brings back the very same rename dialog. The second
  // one closes that dialog, so the delete dialog below opens over the bare page.
  EXPECT_EQ(modalCard(), rename);
  tapButton("m_btn_cancel");

  chooseFromMenu(tileNamed("Demo"), "delete");
  QWidget* remove = shownModalCard();
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->objectName(), "delete_confirm_dialog");
  EXPECT_EQ(buttonsOf(remove), (QStringList{"m_btn_cancel", "m_btn_delete"}));
  tapButton("m_btn_cancel");
  EXPECT_TRUE(store->removed.isEmpty());
}

// Overwriting one of several projects of the name would pick one the user cannot tell apart.
TEST_F(RenameTest, ANameSeveralOtherProjectsBearOverwritesNone) {
  // Now "Demo" and "demo" both match the typed name when case is ignored. No listing runs after
  // this line, so the page still shows a single card of the name, and the clash has to be found in
  // the store.
  store->rows.prepend(row("demo"));  // read by the clash check, not shown
  RenameModal* modal = startRename("My Project");
  typeAndSubmit(modal, "Demo");
  EXPECT_EQ(modal->errorText(), "Several projects are named \"Demo\": choose another name.");
  EXPECT_EQ(modalCard()->findChild<RenameModal*>("rename_modal_body"), modal) << "no question";
  EXPECT_TRUE(store->removed.isEmpty());
  EXPECT_TRUE(store->renamed.isEmpty());
  EXPECT_FALSE(modal->busy());
}

TEST_F(RenameTest, ClashCancelledKeepsBothAndTheDialogOpen) {
  RenameModal* modal = startRename("My Project");
  typeAndSubmit(modal, "Demo");
  tapButton("m_btn_cancel");
  EXPECT_TRUE(store->removed.isEmpty());
  EXPECT_TRUE(store->renamed.isEmpty());
  ASSERT_NE(modalCard(), nullptr);
  // The dialog has to be ready for another try: if it stayed busy after the cancelled question,
  // the user could neither submit again nor choose another name.
  EXPECT_FALSE(modal->busy());
}

TEST_F(RenameTest, ANameOlderThanTheFiftyNewestStillAsks) {
  RenameModal* modal = startRename("My Project");
  // This row is the last of the 57 and has no tile, so a clash check that looked only at what the
  // page shows would miss it and leave two projects of the name.
  typeAndSubmit(modal, "Old 54");
  QWidget* question = modalCard();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(findByKey<QLabel>(question, "k_modal_title")->text(), "Overwrite existing project?");
}

TEST_F(RenameTest, UnchangedEmptyAndFailingNames) {
  RenameModal* modal = startRename("My Project");
  const int lists = store->lists;
  typeAndSubmit(modal, "My Project");
  EXPECT_EQ(modalCard(), nullptr) << "an unchanged name just closes";
  // Nothing was written, so there is nothing new to read. A listing here would be wasted work each
  // time a user confirms the dialog unchanged.
  EXPECT_EQ(store->lists, lists) << "and lists nothing again";

  modal = startRename("My Project");
  typeAndSubmit(modal, "   ");
  EXPECT_EQ(modal->errorText(), "Project name is required.");
  modal->field()->setText("x");
  EXPECT_EQ(modal->errorText(), "") << "typing clears the message";

  store->failRename = true;
  typeAndSubmit(modal, "Fresh");
  EXPECT_EQ(modal->errorText(), "Could not rename: disk full");
  // After a failure the dialog stays open with the typed name and accepts another submit. Only a
  // rename that went through closes it.
  EXPECT_FALSE(modal->busy());
  EXPECT_NE(modalCard(), nullptr);
}

// The menu of the right-hand card, at each zoom, is drawn at the zoom and lies wholly inside the
// window, clear of its right edge.
TEST_F(ProjectsScreenTest, OverflowMenuOfTheRightHandCardLiesInsideTheWindow) {
  store->rows = {row("Gamma"), row("Beta"), row("Alpha")};
  for (double zoom : {1.0, 1.25}) {
    window->setZoom(zoom);
    open({1280, 748});
    ProjectTile* right = nullptr;
    for (ProjectTile* tile : projectTiles()) {
      // Compares right edges in window coordinates, so the card is found by where it stands and
      // the test does not depend on the number of columns at this size and zoom.
      if (!right || tile->mapTo(window.get(), QPoint(tile->width(), 0)).x() >
                        right->mapTo(window.get(), QPoint(right->width(), 0)).x()) {
        right = tile;
      }
    }
    ASSERT_NE(right, nullptr);
    tap(right->menu());
    flushEvents();
    QWidget* popup = window->overlays()->popup();
    ASSERT_NE(popup, nullptr) << zoom;
    const QRect shown(popup->mapTo(window.get(), QPoint(0, 0)), popup->size());
    // The width follows the zoom: 160 at 1.0 and 200 at 1.25. The margin below goes from 8 to 10
    // in the same way.
    EXPECT_EQ(shown.width(), std::lround(160 * zoom)) << zoom;
    EXPECT_EQ(findByKey(popup, "menu_rename")->width(), shown.width()) << zoom;
    const int margin = std::lround(8 * zoom);
    // The window's rectangle is shrunk by the margin on all four sides, so the menu must keep that
    // distance from each edge and not merely stay inside.
    EXPECT_TRUE(window->rect().marginsRemoved({margin, margin, margin, margin}).contains(shown))
        << zoom << ": " << shown.left() << ".." << shown.right();
    testing::pressKey(Qt::Key_Escape);
    flushEvents();
  }
}

// ---- duplicate and delete ----

TEST_F(ProjectsScreenTest, DuplicateRaisesTheRevisionAndAFailureToasts) {
  store->rows = {row("Panel")};
  open();
  const long long revision = projectListRevision().value();
  const int lists = store->lists;
  chooseFromMenu(tileNamed("Panel"), "duplicate");
  EXPECT_EQ(store->duplicated, QStringList{"Panel"});
  EXPECT_EQ(projectListRevision().value(), revision + 1);
  // Raising the revision is what lists again, so a successful duplicate costs one listing. If the
  // page also listed on its own after the action, this would count two.
  EXPECT_EQ(store->lists, lists + 1);

  store->failDuplicate = true;
  chooseFromMenu(tileNamed("Panel"), "duplicate");
  // Still the value from the successful duplicate: a failed one changed nothing, so nobody who
  // follows the revision is told to read again.
  EXPECT_EQ(projectListRevision().value(), revision + 1);
  EXPECT_EQ(toast(), "Could not duplicate project: Project not found: Panel");
}

TEST_F(ProjectsScreenTest, DeleteDialogTextsAndButtonsFollowTheBackups) {
  store->local = std::make_shared<LocalSaveStorage>(
      std::nullopt, LocalStoreOptions{.root = dir.path() + "/docs", .clock = &clock});
  // The file name starts with the id that row("Backed") gets, "id-backed", and that is how the
  // local store ties a backup to its project. "Plain" has no such file, so the two cases differ in
  // nothing but the backup.
  QFile backup(store->local->dir() + "/id-backed.local-backup-1714557000000.json");
  ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
  backup.write("{}");
  backup.close();
  store->rows = {row("Plain"), row("Backed")};
  open();

  struct Case {
    QString name;
    QString message;
    QStringList buttons;
    QString deleteLabel;
  };
  const Case cases[] = {
      {"Plain",
       "This project will be permanently deleted from all your devices. This cannot be undone.",
       {"m_btn_cancel", "m_btn_delete"},
       "Delete"},
      {"Backed",
       "You have unsaved offline changes to this project that haven't been reviewed yet. "
       "Deleting will lose those changes too. This cannot be undone.",
       {"m_btn_cancel", "m_btn_review", "m_btn_delete"},
       "Delete anyway"},
  };
  for (const Case& c : cases) {
    chooseFromMenu(tileNamed(c.name), "delete");
    QWidget* card = shownModalCard();
    ASSERT_NE(card, nullptr) << c.name.toStdString();
    EXPECT_EQ(findByKey<QLabel>(card, "k_modal_title")->text(), "Delete '" + c.name + "'?");
    EXPECT_EQ(findByKey<QLabel>(card, "delete_message")->text(), c.message);
    QStringList buttons;
    // The keys are tried in a fixed order, so the list tells which buttons exist and says nothing
    // about where they stand in the dialog.
    for (const char* key : {"m_btn_cancel", "m_btn_review", "m_btn_delete"}) {
      if (findByKey(card, key)) buttons << key;
    }
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(findByKey<QAbstractButton>(card, "m_btn_delete")->text(), c.deleteLabel);
    tapButton("m_btn_cancel");
  }
  EXPECT_TRUE(store->removed.isEmpty());
}

TEST_F(ProjectsScreenTest, WithoutAnAccountServerTheDeleteDialogSaysThisComputer) {
  store->rows = {row("Plain")};
  // Changed before open(), because the page takes the setting when it is built.
  accountServer = false;
  open();
  chooseFromMenu(tileNamed("Plain"), "delete");
  QWidget* card = shownModalCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(findByKey<QLabel>(card, "delete_message")->text(),
            "This project will be permanently deleted from this computer. This cannot be undone.");
  tapButton("m_btn_delete");
  EXPECT_EQ(store->removed, QStringList{"Plain"}) << "deleting itself is unchanged";
}

TEST_F(ProjectsScreenTest, DeleteByBarrierReviewAndConfirm) {
  store->rows = {row("Panel"), row("Pump")};
  open();

  chooseFromMenu(tileNamed("Panel"), "delete");
  ASSERT_NE(shownModalCard(), nullptr);
  // A point in the window's corner lies outside the dialog's card, so the tap hits the barrier
  // around it.
  testing::tapAt(window.get(), QPoint(5, 5));  // the barrier
  flushEvents();
  EXPECT_EQ(modalCard(), nullptr);
  EXPECT_TRUE(store->removed.isEmpty()) << "a dismissed dialog deletes nothing";

  // Review opens the project instead.
  const DeleteConfirmDialog review{"Panel", true};
  EXPECT_EQ(review.title(), "Delete 'Panel'?");

  chooseFromMenu(tileNamed("Panel"), "delete");
  // The removal takes the row out of the store, and the tile disappears because the page then
  // lists again, not because it drops the tile itself.
  tapButton("m_btn_delete");
  EXPECT_EQ(store->removed, QStringList{"Panel"});
  EXPECT_EQ(shownNames(), QStringList{"Pump"});

  store->failRemove = true;
  chooseFromMenu(tileNamed("Pump"), "delete");
  tapButton("m_btn_delete");
  EXPECT_EQ(toast(), "Could not delete project: read-only");
  // The row is still in the store, so the tile has to stay: the page must not hide a project that
  // was not deleted.
  EXPECT_EQ(shownNames(), QStringList{"Pump"});
}

TEST_F(ProjectsScreenTest, ReviewOpensTheProject) {
  store->local = std::make_shared<LocalSaveStorage>(
      std::nullopt, LocalStoreOptions{.root = dir.path() + "/docs", .clock = &clock});
  QFile backup(store->local->dir() + "/id-panel.local-backup-1714557000000.json");
  ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
  backup.write("{}");
  backup.close();
  store->rows = {row("Panel")};
  open();
  chooseFromMenu(tileNamed("Panel"), "delete");
  tapButton("m_btn_review");
  // Choosing to look at the changes leaves the project alone and opens it with the same reference,
  // name and id, that a tap on the tile would push.
  EXPECT_TRUE(store->removed.isEmpty());
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].second.value<ProjectToLoad>().project, ProjectRef("Panel", "id-panel"));
}

// ---- projects of one name ----

// Two and four projects of one name on a cloud-mirrored store: each tile's open, rename,
// duplicate and delete reaches that tile's project only (its document, sidecar and backups here,
// its row on the backend), whichever file the folder lists first.
class SameNameTilesTest : public ProjectsScreenTest {
 protected:
  enum class Action { open, rename, duplicate, remove };

  // The base set-up makes the scripted store active, and the last line here puts the mirrored
  // store in its place before any page opens. In these tests the rows therefore come from a real
  // folder and a loopback backend, whose answers take time, and the tests wait for a condition
  // instead of flushing events once.
  void SetUp() override {
    ProjectsScreenTest::SetUp();
    backend.clock.setNowMs(kNowMs);
    userId = runSync(backend.auth->signInAnonymously()).user->id;
    local = std::make_shared<LocalSaveStorage>(
        userId, LocalStoreOptions{.root = dir.path() + "/docs", .clock = &backend.clock});
    QCoreApplication::processEvents();  // the local store's start-up clean-up
    composite = std::make_shared<CompositeSaveStorage>(
        std::make_shared<SupabaseCloudStorage>(*backend.rest), local,
        CompositeStoreOptions{&backend.timers, &backend.clock, &connectivity, {}});
    activeStorageNotifier().setValue(composite);
  }
  // Every task of the store holds it: once only the test does, no request of it is in flight
  // that could answer after the backend is gone.
  void TearDown() override {
    // Each step lets go of one holder of the store: the page with the window, then the notifier,
    // then the store's own tasks after dispose(). The use count can reach 1, the fixture's own
    // pointer, only when all of them are done, so leaving out a step would make the wait fail.
    window.reset();
    flushEvents();
    activeStorageNotifier().setValue(nullptr);
    composite->dispose();
    EXPECT_TRUE(testing::waitUntil([&] { return composite.use_count() == 1; }));
    ProjectsScreenTest::TearDown();
  }

  // n synced projects of that name, each with a backup and its own component count (k + 1),
  // each saved later than every project before it (the screen shows the newest 50).
  QStringList givenProjects(const QString& name, int n) {
    QStringList ids;
    for (int k = 0; k < n; ++k) {
      const QString id = QString("%1-%2").arg(name.toLower().replace(' ', '-')).arg(k);
      // The counter runs on across calls, so the first project is saved one second after kNowMs,
      // the second two seconds after it, and so on.
      const QString savedAt = UtcTime::fromMillis(kNowMs + ++saves * 1000).toIsoString();
      runSync(
          testing::saveText(*composite, QString(R"({"projectId":"%1","name":"%2","savedAt":"%3",)"
                                                R"("stats":{"components":%4,"wires":0}})")
                                            .arg(id, name, savedAt)
                                            .arg(k + 1)));
      QFile backup(local->dir() + "/" + id + ".local-backup-" + QString::number(kNowMs) + ".json");
      EXPECT_TRUE(backup.open(QIODevice::WriteOnly));
      backup.write("{}");
      ids << id;
    }
    return ids;
  }
  std::vector<ProjectTile*> tilesNamed(const QString& name) const {
    std::vector<ProjectTile*> tiles;
    for (ProjectTile* tile : projectTiles()) {
      if (tile->row().name == name) tiles.push_back(tile);
    }
    return tiles;
  }
  bool hasDocument(const QString& id) const {
    return QFile::exists(local->dir() + "/" + id + ".korvan");
  }
  // Reads the name from the document in the folder and not from the page. It is empty when there
  // is no document or when its text holds no name.
  QString nameOf(const QString& id) const {
    const auto text = runSync(local->load(ProjectRef::byId(id)));
    return text ? nameFromJson(*text).value_or("") : QString();
  }
  // True only when the sidecar and at least one backup are both there, so for a project that
  // should be untouched one check covers both.
  bool hasSideFiles(const QString& id) const {
    const QDir folder(local->dir());
    return folder.exists(id + ".sync") &&
           !folder.entryList({id + ".local-backup-*.json"}, QDir::Files).isEmpty();
  }
  // Looks straight into the fake backend's table, past the store, so it shows what has really
  // arrived there. It is empty when no row has the id.
  std::optional<testing::FakeJson> cloudRow(const QString& id) const {
    for (const auto& row : backend.fake.rows("projects")) {
      if (row["id"] == id.toStdString()) return row;
    }
    return std::nullopt;
  }
  // The ids that the backend's deletes and uploads since `from` carried.
  QStringList deletesSince(int from) const { return idsSent(from, "DELETE"); }
  // The POST requests come first and the PATCH requests after them, so the order is by method and
  // not by time. The tests look for an id in the list or expect exactly one.
  QStringList uploadsSince(int from) const {
    return idsSent(from, "POST") + idsSent(from, "PATCH");
  }
  // Collects the project ids named in requests of one method, starting at index `from`, which a
  // test takes as the number of requests just before its action. Requests to other paths are
  // skipped.
  QStringList idsSent(int from, const QByteArray& method) const {
    QStringList ids;
    const auto& requests = backend.fake.requests();
    for (int i = from; i < requests.size(); ++i) {
      const auto& request = requests[i];
      if (request.method != method || !request.path.endsWith("/projects")) continue;
      if (request.hasParam("id")) {
        // With a filter in the address the id follows the three characters "eq.", so "eq.panel-0"
        // gives "panel-0". A request without the filter carries the id in its JSON body instead.
        ids << request.param("id").mid(3);  // "eq.<id>"
      } else {
        // Parsed without exceptions: a body that is not JSON gives a value that is no object and
        // is passed over, so one odd request does not end the test.
        const auto row = testing::FakeJson::parse(request.body.toStdString(), nullptr, false);
        if (row.is_object()) ids << QString::fromStdString(row.value("id", ""));
      }
    }
    return ids;
  }

  // The store keeps pointers into the backend and to the connectivity monitor, so both are
  // declared before it and are destroyed after it.
  testing::LoopbackAuth backend;
  testing::FakeConnectivityMonitor connectivity;
  QString userId;
  std::shared_ptr<LocalSaveStorage> local;
  std::shared_ptr<CompositeSaveStorage> composite;
  int saves = 0;
};

TEST_F(SameNameTilesTest, ADocumentSkippedAsTooLargeIsNamedOnThePage) {
  givenProjects("Panel", 1);
  QFile huge(local->dir() + "/huge.korvan");  // sparse: it costs no disk
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  // One byte over the limit is the smallest size that has to be skipped.
  ASSERT_TRUE(huge.resize(LocalSaveStorage::kMaxDocumentBytes + 1));
  huge.close();
  open();
  // Both are needed: once the local rows are shown the page no longer counts as loading, while the
  // listing itself still waits for the backend. The notes are checked when the whole listing is
  // done.
  ASSERT_TRUE(testing::waitUntil([&] { return !screen->loading() && !screen->listing(); }));
  EXPECT_EQ(shownNames(), QStringList{"Panel"});
  EXPECT_FALSE(screen->tooLargeLine()->isHidden());
  EXPECT_EQ(screen->tooLargeLine()->text(),
            "Too large to open (over 32 MB), so not listed: huge.korvan");
  QFile::remove(huge.fileName());
  // The folder changed behind the store's back, so nothing triggers a listing and the test asks
  // for one. The line has to be worked out anew each time, or it would go on naming a file that is
  // gone.
  screen->load();
  ASSERT_TRUE(testing::waitUntil([&] { return !screen->listing(); }));
  EXPECT_TRUE(screen->tooLargeLine()->isHidden());
}

// A link out of its own file, a file that does not decode and a backend row this version cannot
// open are no tiles: each kind is named in one line under the title.
TEST_F(SameNameTilesTest, LinksBrokenFilesAndRowsThisVersionCannotOpenAreNamedInOneLineEach) {
  givenProjects("Panel", 1);
  QFile outside(dir.path() + "/outside.korvan");
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  // The file outside carries the id of the real project, "panel-0". If the link were followed, two
  // files would claim one project, and a tile named "Report" could take the place of "Panel".
  outside.write(R"({"projectId":"panel-0","name":"Report"})");
  outside.close();
  ASSERT_TRUE(QFile::link(outside.fileName(), local->dir() + "/Report old.korvan"));
  QFile cut(local->dir() + "/cut.korvan");
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // The text breaks off inside an object, so it cannot be decoded although it starts like a
  // project.
  cut.write(R"({"projectId":"cut","name":"Cut","comps":{)");
  cut.close();
  // A second cloud store on the same connection writes the rows straight to the backend. They
  // never pass through the mirrored store, so there is no local file for them and they are met for
  // the first time when the page lists.
  SupabaseCloudStorage cloud(*backend.rest);
  runSync(cloud.upsert("UPPER-ROW", R"({"projectId":"UPPER-ROW","name":"Old upper"})"));
  runSync(cloud.upsert("a/b", R"({"projectId":"a/b","name":"Slashed"})"));
  for (double zoom : {1.0, 1.25}) {
    window->setZoom(zoom);
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return !screen->loading() && !screen->listing(); }));
    EXPECT_EQ(shownNames(), QStringList{"Panel"});
    EXPECT_FALSE(screen->linksLine()->isHidden());
    EXPECT_EQ(screen->linksLine()->text(),
              "Links to files elsewhere, so not listed: Report old.korvan");
    EXPECT_FALSE(screen->unreadableLine()->isHidden());
    EXPECT_EQ(screen->unreadableLine()->text(),
              "Files that cannot be opened as projects, so not listed: cut.korvan");
    EXPECT_FALSE(screen->refusedLine()->isHidden());
    EXPECT_EQ(screen->refusedLine()->text(),
              "2 projects in your account cannot be opened by this version: Old upper, Slashed");
    EXPECT_TRUE(screen->tooLargeLine()->isHidden());
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(window.get(),
                                    "projects_notes_" + QString::number(std::lround(zoom * 100)))
                     .isEmpty());
  }
}

TEST_F(SameNameTilesTest, EachTilesActionReachesOnlyItsOwnProject) {
  open();
  // Every case gets projects under a name of its own, "Report 1" to "Report 24": four actions on
  // each of 2 and then 4 tiles. What an earlier case left behind can then not be mistaken for this
  // one's. The cases make 80 projects in all, more than the page shows, and the new ones appear
  // because they are the latest saved.
  int caseNo = 0;
  for (int n : {2, 4}) {
    for (Action action : {Action::open, Action::rename, Action::duplicate, Action::remove}) {
      for (int k = 0; k < n; ++k) {
        const QString name = QString("Report %1").arg(++caseNo);
        SCOPED_TRACE(name.toStdString() + ": tile " + std::to_string(k) + " of " +
                     std::to_string(n) + ", action " + std::to_string(int(action)));
        const QStringList ids = givenProjects(name, n);
        projectListRevision().setValue(projectListRevision().value() + 1);
        // Settled: a listing that answers later would replace the tiles under the menu.
        ASSERT_TRUE(testing::waitUntil(
            [&] { return !screen->listing() && int(tilesNamed(name).size()) == n; }));
        ProjectTile* tile = tilesNamed(name)[k];
        // The id is read from the tile and not taken as ids[k], since the order of the tiles need
        // not be the order in which the projects were made. From here on the test follows
        // whichever project this tile stands for.
        const QString id = tile->row().projectId.value_or("");
        ASSERT_TRUE(ids.contains(id));
        const qint64 parts = tile->row().components;
        // Taken once the listing has settled and just before the action, so uploads from the
        // set-up are not counted as the action's own.
        const int from = backend.fake.requests().size();
        pushes.clear();

        switch (action) {
          case Action::open:
            tap(tile);
            flushEvents();
            ASSERT_EQ(pushes.size(), 1u);
            EXPECT_EQ(pushes[0].second.value<ProjectToLoad>().project, ProjectRef(name, id));
            break;
          case Action::rename: {
            chooseFromMenu(tile, "rename");
            auto* modal = modalCard()->findChild<RenameModal*>("rename_modal_body");
            ASSERT_NE(modal, nullptr);
            modal->field()->setText("Renamed " + name);
            modal->submit();
            // The dialog's submit only starts the rename, and the upload follows later. Once the
            // request has been seen, the document and the backend's row must both have the new
            // name.
            ASSERT_TRUE(testing::waitUntil([&] { return uploadsSince(from).contains(id); }));
            EXPECT_EQ(nameOf(id), "Renamed " + name);
            EXPECT_EQ((*cloudRow(id))["name"], ("Renamed " + name).toStdString());
            break;
          }
          case Action::duplicate: {
            chooseFromMenu(tile, "duplicate");
            // Looks for the copy in the local store by its name, "Report 13 (2)" for "Report 13".
            // Its id is not known beforehand, and the upload check below needs it.
            const auto copyRow = [&]() -> std::optional<ProjectMeta> {
              for (const ProjectMeta& row : runSync(local->listAll())) {
                if (row.name == name + " (2)") return row;
              }
              return std::nullopt;
            };
            ASSERT_TRUE(testing::waitUntil([&] { return copyRow().has_value(); }))
                << toast().toStdString();
            const QString copy = copyRow()->projectId.value_or("");
            // Each project of the name has its own component count, so an equal count shows that
            // the copy was made from this tile's project and not from one of its namesakes.
            EXPECT_EQ(copyRow()->components, parts) << "a copy of the picked project's document";
            ASSERT_TRUE(testing::waitUntil([&] { return uploadsSince(from).contains(copy); }));
            // Exactly one upload, that of the copy: duplicating must not send the original again.
            EXPECT_EQ(uploadsSince(from), QStringList{copy});
            break;
          }
          case Action::remove:
            chooseFromMenu(tile, "delete");
            tapButton("m_btn_delete");
            // The row on the backend goes last of what is waited for, so the folder can be checked
            // right after it.
            ASSERT_TRUE(testing::waitUntil([&] { return !cloudRow(id); }));
            EXPECT_FALSE(hasDocument(id));
            EXPECT_FALSE(hasSideFiles(id));
            EXPECT_EQ(deletesSince(from), QStringList{id});
            break;
        }
        // The other projects of the name must be as they were in all places: the document with its
        // old name, the sidecar and backup, and the row on the backend, without even a needless
        // upload.
        for (const QString& other : ids) {
          if (other == id) continue;
          EXPECT_TRUE(hasDocument(other)) << other.toStdString();
          EXPECT_TRUE(hasSideFiles(other)) << other.toStdString();
          EXPECT_EQ(nameOf(other), name) << other.toStdString();
          EXPECT_TRUE(cloudRow(other)) << other.toStdString();
          EXPECT_FALSE(uploadsSince(from).contains(other)) << other.toStdString();
        }
        if (action != Action::remove) {
          EXPECT_TRUE(deletesSince(from).isEmpty());
        }
      }
    }
  }
}

// A synced project whose file another program removed: its delete finds nothing here, and the
// user is asked whether it leaves the account too, instead of the next listing bringing it back.
TEST_F(SameNameTilesTest, DeletingAProjectWhoseFileVanishedAsksWhetherItLeavesTheAccountToo) {
  open();
  struct Case {
    const char* name;
    const char* answer;
    bool removed;
  };
  // The same question is answered both ways. `removed` says whether the project leaves the
  // account, and the different names keep the second case clear of the project that the first one
  // left there.
  for (const Case c : {Case{"Kept", "m_btn_cancel", false}, Case{"Gone", "m_btn_confirm", true}}) {
    SCOPED_TRACE(c.name);
    const QString name = c.name;
    const QStringList ids = givenProjects(name, 1);
    const QString id = ids.first();
    projectListRevision().setValue(projectListRevision().value() + 1);
    ASSERT_TRUE(testing::waitUntil([&] { return !screen->listing() && tileNamed(name); }));
    // Only the document goes. The sidecar and the backup stay in the folder, as after a deletion
    // by another program that knows nothing of them.
    ASSERT_TRUE(QFile::remove(local->dir() + "/" + id + ".korvan"));
    const int from = backend.fake.requests().size();

    chooseFromMenu(tileNamed(name), "delete");
    tapButton("m_btn_delete");
    // The ordinary delete dialog has been answered, and the question comes up only after the store
    // has found no file to delete. The check of the object name keeps the wait from ending on a
    // dialog that is just closing.
    ASSERT_TRUE(testing::waitUntil(
        [&] { return modalCard() && modalCard()->objectName() == "confirm_modal"; }));
    QWidget* question = modalCard();
    EXPECT_EQ(findByKey<QLabel>(question, "k_modal_title")->text(),
              "Remove '" + name + "' from your account?");
    EXPECT_EQ(findByKey<QLabel>(question, "confirm_modal_message")->text(),
              "This project's file is no longer on this computer, but your account still holds "
              "the project and would bring it back. Remove it from your account and all your "
              "devices too? This cannot be undone.");
    EXPECT_EQ(findByKey<QAbstractButton>(question, "m_btn_confirm")->text(), "Remove from account");
    EXPECT_EQ(findByKey(question, "k_modal_close"), nullptr);
    EXPECT_TRUE(findByKey<QAbstractButton>(question, "m_btn_cancel")->hasFocus())
        << "the focus starts on the answer that changes nothing";
    if (c.removed) {
      // Ends at zoom 1.0, so the rest of the test goes on at the zoom it started with.
      for (double zoom : {1.25, 1.0}) {
        window->setZoom(zoom);
        flushEvents();
        EXPECT_FALSE(testing::grabToPng(window.get(), "projects_delete_vanished_question_" +
                                                          QString::number(std::lround(zoom * 100)))
                         .isEmpty());
      }
    }
    tapButton(c.answer);
    EXPECT_EQ(modalCard(), nullptr);
    EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
    if (c.removed) {
      ASSERT_TRUE(testing::waitUntil([&] { return !cloudRow(id); }));
      EXPECT_EQ(deletesSince(from), QStringList{id});
      const QDir folder(local->dir());
      // The pattern covers the document, the sidecar and the backups, so nothing under this id may
      // be left for a later listing to pick up.
      EXPECT_TRUE(folder.entryList({id + ".*"}, QDir::Files).isEmpty())
          << folder.entryList({id + ".*"}, QDir::Files).join(", ").toStdString();
      ASSERT_TRUE(testing::waitUntil([&] { return !screen->listing(); }));
      EXPECT_EQ(tileNamed(name), nullptr) << "it does not come back";
    } else {
      flushEvents();
      EXPECT_TRUE(cloudRow(id));
      EXPECT_TRUE(deletesSince(from).isEmpty());
      // The sidecar marks the project as known here. After a refusal it stays, as does the row in
      // the account.
      EXPECT_TRUE(QFile::exists(local->dir() + "/" + id + ".sync"));
    }
  }
}

// A synced project whose file is there but cannot be read: its delete says so, and neither asks
// whether it leaves the account nor removes anything, so its backup (which may hold its last good
// text) stays, and so does its account copy.
TEST_F(SameNameTilesTest, DeletingAProjectWhoseFileCannotBeReadSaysSoAndRemovesNothing) {
  open();
  const QString name = "Damaged";
  const QString id = givenProjects(name, 1).first();
  projectListRevision().setValue(projectListRevision().value() + 1);
  ASSERT_TRUE(testing::waitUntil([&] { return !screen->listing() && tileNamed(name); }));
  // Cutting the file to 20 bytes leaves it in place with text that no longer decodes. This is the
  // difference from the vanished file above: something is still there that might be saved by hand.
  ASSERT_TRUE(QFile::resize(local->dir() + "/" + id + ".korvan", 20));
  const int from = backend.fake.requests().size();

  chooseFromMenu(tileNamed(name), "delete");
  tapButton("m_btn_delete");
  ASSERT_TRUE(testing::waitUntil([&] { return !toast().isEmpty(); }));

  EXPECT_EQ(toast(),
            "Could not delete project: The file of \"Damaged\" is there but cannot be read, so "
            "nothing was done");
  EXPECT_EQ(modalCard(), nullptr) << "no question about the account";
  flushEvents();
  EXPECT_TRUE(cloudRow(id));
  EXPECT_TRUE(deletesSince(from).isEmpty());
  EXPECT_TRUE(hasDocument(id));
  EXPECT_TRUE(hasSideFiles(id)) << "its sidecar and backup stay";
  // The same refusal is asked of the store directly, past the page: even an explicit removal from
  // the account answers false and leaves everything as it is while an unreadable file is there.
  EXPECT_FALSE(runSync(composite->removeFromAccount(ProjectRef::byId(id))));
  flushEvents();
  EXPECT_TRUE(cloudRow(id));
  EXPECT_TRUE(hasSideFiles(id));
}

// ---- screenshots ----

TEST_F(ProjectsScreenTest, Screenshots) {
  for (double zoom : {1.0, 1.25}) {
    const QString pct = QString::number(std::lround(zoom * 100));
    // Emptied before open(), since the second round would otherwise start with the rows of the
    // first and the picture of the empty page would show tiles.
    store->rows.clear();
    window->setZoom(zoom);
    open();
    EXPECT_FALSE(testing::grabToPng(window.get(), "projects_empty_" + pct).isEmpty());

    // One row for each of three badges, and the last name is long enough to be cut, so a single
    // picture shows these looks together.
    store->rows = {
        row("Main distribution board", 12, 5, SyncStatus::cloud),
        row("Star-delta starter", 7, 90, SyncStatus::syncing),
        row("Pump control with a very long name that has to be cut", 3, 3000, SyncStatus::error)};
    projectListRevision().setValue(projectListRevision().value() + 1);
    flushEvents();
    // The hover state is set by hand, because no real pointer rests on the tile while the picture
    // is taken.
    projectTiles()[0]->setHovered(true);
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(window.get(), "projects_tiles_" + pct).isEmpty());

    tap(projectTiles()[1]->menu());
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(window.get(), "projects_menu_" + pct).isEmpty());
    tap(findByKey(window->overlays()->popup(), "menu_rename"));
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(window.get(), "projects_rename_" + pct).isEmpty());
    tapButton("m_btn_cancel");

    chooseFromMenu(projectTiles()[0], "delete");
    ASSERT_NE(shownModalCard(), nullptr);
    EXPECT_FALSE(testing::grabToPng(window.get(), "projects_delete_" + pct).isEmpty());
    tapButton("m_btn_cancel");
  }
  // The question with offline changes pending, at both zooms.
  for (double zoom : {1.0, 1.25}) {
    window->setZoom(zoom);
    // The question is asked directly with the flag for pending changes, so no backup file is
    // needed. The task starts at once and waits for an answer, and it is kept in a variable
    // because its result is read after the tap.
    auto asking = askDelete(window->page(), "Main distribution board", true);
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(window.get(), "projects_delete_pending_" +
                                                      QString::number(std::lround(zoom * 100)))
                     .isEmpty());
    tapButton("m_btn_cancel");
    // The tap has already answered, so this only collects the choice and shows that Cancel is
    // reported as such and not as a deletion.
    EXPECT_EQ(runSync(std::move(asking)), DeleteChoice::cancel);
  }
}

}  // namespace
}  // namespace korvane
