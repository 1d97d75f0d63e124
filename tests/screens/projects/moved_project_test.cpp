// The projects page while the store moves a project to another id: a question open about the
// moved card closes with a message, a card read before the move acts on nothing, here or on the
// backend, and the cards of a listing made after the move act as usual.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "screens/projects/project_actions.h"
#include "screens/projects/project_tiles.h"
#include "screens/projects/projects_screen.h"
#include "state/sim_session.h"
#include "support/fake_clock.h"
#include "support/moved_project_world.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/projects_page_driver.h"
#include "support/ui/widget_testing.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using testing::MovedProjectWorld;
using testing::tap;

constexpr std::int64_t kNowMs = 1'714'557'600'000;  // 2024-05-01T10:00:00Z

enum class Act { remove, rename, duplicate, removeFromAccount };

QString movedMessage(Act act) {
  const QString start = "'" + MovedProjectWorld::kVictim + "' moved while you were deciding; ";
  switch (act) {
    case Act::rename:
      return start + "nothing was renamed.";
    case Act::duplicate:
      return start + "no copy was made.";
    default:
      return start + "nothing was deleted.";
  }
}

class MovedProjectTest : public testing::WidgetTest, protected testing::ProjectsPageDriver {
 protected:
  AppWindow& pageWindow() const override { return *window; }
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    resetSimSessionForTests(dir.path());
    clock.setNowMs(kNowMs);
    // A folder of its own for each world a test sets up.
    world = std::make_unique<MovedProjectWorld>(dir.path() + "/docs" + QString::number(++worlds),
                                                kNowMs);
    activeStorageNotifier().setValue(world->store);
    window = std::make_unique<AppWindow>();
    window->overlays()->setTimerSource(timers);
    window->resize(1280, 748);
    screen = new ProjectsScreen(
        {.push = [](const QString&, QVariant) {},
         .clock = &clock,
         .timers = &timers,
         .validate = [](QWidget*, std::shared_ptr<SaveStorage>, ProjectRef,
                        std::shared_ptr<const ProjectData>*) -> QCoro::Task<bool> {
           co_return true;
         }});
    window->setPage(screen);
    window->show();
    flushEvents();
    ASSERT_TRUE(settled());
  }
  void TearDown() override {
    for (ModalRoute* route : window->overlays()->modals()) route->pop();
    window.reset();
    flushEvents();
    activeStorageNotifier().setValue(nullptr);
    EXPECT_TRUE(world->dispose());
    timers.runOut();
    resetSimSessionForTests();
    WidgetTest::TearDown();
  }

  bool settled() {
    return testing::waitUntil([&] { return !screen->loading() && !screen->listing(); });
  }
  ProjectTile* tileNamed(const QString& name) const {
    for (HoverTile* tile : screen->grid()->tiles()) {
      auto* t = dynamic_cast<ProjectTile*>(tile);
      if (t && t->row().name == name) return t;
    }
    return nullptr;
  }
  // The move, then the page's listing after it.
  void move() {
    world->move();
    flushEvents();
    ASSERT_TRUE(settled());
  }

  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeTimerSource timers;
  std::unique_ptr<MovedProjectWorld> world;
  std::unique_ptr<AppWindow> window;
  ProjectsScreen* screen = nullptr;
  int worlds = 0;
};

// The question is up when the move lands: it closes, the toast says what did not happen, and the
// move alone is what changed. "Remove from account" asks once the delete found no file; the
// file comes back before the move (another program restored it).
TEST_F(MovedProjectTest, AQuestionOpenAcrossTheMoveClosesWithTheMessageAndNothingIsDone) {
  struct Case {
    Act act;
    const char* question;  // the card's key
  };
  const Case cases[] = {{Act::remove, "delete_confirm_dialog"},
                        {Act::rename, "rename_modal"},
                        {Act::removeFromAccount, "confirm_modal"}};
  ProjectTile* tile = tileNamed(MovedProjectWorld::kVictim);
  ASSERT_NE(tile, nullptr);
  ASSERT_EQ(tile->row().projectId, MovedProjectWorld::kDerived);
  const ProjectMeta seen = tile->row();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.act));
    if (&c != &cases[0]) {  // a fresh world each time: the move happens once
      TearDown();
      SetUp();
    }
    switch (c.act) {
      case Act::remove:
        chooseFromMenu(tileNamed(MovedProjectWorld::kVictim), "delete");
        break;
      case Act::rename: {
        chooseFromMenu(tileNamed(MovedProjectWorld::kVictim), "rename");
        auto* field = findByKey<QLineEdit>(modalCard(), "rename_field");
        ASSERT_NE(field, nullptr);
        field->setText("Renamed victim");
        break;
      }
      default: {
        // A card that showed the project as in the account, whose file is gone by the delete.
        ProjectMeta row = seen;
        row.status = SyncStatus::cloud;
        const QByteArray text = world->read(MovedProjectWorld::kDerived + ".korvan");
        ASSERT_TRUE(
            QFile::remove(world->local->dir() + "/" + MovedProjectWorld::kDerived + ".korvan"));
        screen->remove(row);
        ASSERT_TRUE(testing::waitUntil([&] { return modalCard(); }));
        tapButton("m_btn_delete");
        ASSERT_TRUE(testing::waitUntil(
            [&] { return modalCard() && modalCard()->objectName() == "confirm_modal"; }));
        world->write(MovedProjectWorld::kDerived + ".korvan", text);
        break;
      }
    }
    // The delete question opens once its backup check came back from the thread pool.
    ASSERT_NE(shownModalCard(), nullptr);
    EXPECT_EQ(modalCard()->objectName(), c.question);

    move();

    EXPECT_EQ(modalCard(), nullptr) << "the question about the moved card is closed";
    if (modalCard()) {  // left open: its answer still acts on nothing
      tapButton(c.act == Act::remove   ? "m_btn_delete"
                : c.act == Act::rename ? "m_btn_rename"
                                       : "m_btn_confirm");
      testing::waitUntil([&] {
        return !toast().isEmpty() || world->read(MovedProjectWorld::kDerived + ".korvan") !=
                                         MovedProjectWorld::otherText();
      });
      ASSERT_TRUE(settled());
    }
    EXPECT_EQ(toast(), movedMessage(c.act));
    world->expectOnlyTheMove();
    EXPECT_NE(tileNamed(MovedProjectWorld::kVictim), nullptr);
    EXPECT_NE(tileNamed(MovedProjectWorld::kOther), nullptr) << "the page listed again";
    if (c.act == Act::rename) {
      flushEvents();
      EXPECT_EQ(tileNamed("Renamed victim"), nullptr);
    }
  }
}

// A card read before the move and acted on after it, before the page's new listing replaced it:
// no question is asked, the toast says what did not happen, and nothing is done.
TEST_F(MovedProjectTest, ACardReadBeforeTheMoveActsOnNothing) {
  for (const Act act : {Act::remove, Act::rename, Act::duplicate}) {
    SCOPED_TRACE(int(act));
    if (act != Act::remove) {
      TearDown();
      SetUp();
    }
    const ProjectMeta seen = tileNamed(MovedProjectWorld::kVictim)->row();
    move();

    switch (act) {
      case Act::remove:
        screen->remove(seen);
        break;
      case Act::rename:
        screen->rename(ProjectRef::of(seen));
        break;
      default:
        screen->duplicate(ProjectRef::of(seen));
        break;
    }
    ASSERT_TRUE(testing::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), movedMessage(act));
    EXPECT_EQ(modalCard(), nullptr) << "nothing is asked about a project that moved";
    ASSERT_TRUE(settled());
    world->expectOnlyTheMove();
  }
}

// After the move the page's cards are read afresh: "Other project" under the old id and the
// victim under its new one act as any card does.
TEST_F(MovedProjectTest, CardsOfAListingAfterTheMoveActAsUsual) {
  move();
  ProjectTile* other = tileNamed(MovedProjectWorld::kOther);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->row().projectId, MovedProjectWorld::kDerived);
  const QString victim = world->victimId();

  chooseFromMenu(tileNamed(MovedProjectWorld::kVictim), "rename");
  auto* field = findByKey<QLineEdit>(modalCard(), "rename_field");
  ASSERT_NE(field, nullptr);
  field->setText("Renamed victim");
  tapButton("m_btn_rename");
  ASSERT_TRUE(testing::waitUntil([&] { return modalCard() == nullptr; })) << toast().toStdString();
  ASSERT_TRUE(settled());
  EXPECT_EQ(world->victimId(), QString()) << "no project bears the old name";
  EXPECT_NE(tileNamed("Renamed victim"), nullptr);
  EXPECT_EQ(testing::FakeJson::parse(world->read(victim + ".korvan").toStdString())["name"],
            "Renamed victim");

  chooseFromMenu(tileNamed(MovedProjectWorld::kOther), "delete");
  tapButton("m_btn_delete");
  ASSERT_TRUE(testing::waitUntil([&] { return !world->cloudRow(MovedProjectWorld::kDerived); }));
  EXPECT_FALSE(QFile::exists(world->local->dir() + "/" + MovedProjectWorld::kDerived + ".korvan"));
  EXPECT_TRUE(world->writesSinceMove().contains("DELETE " + MovedProjectWorld::kDerived));
  EXPECT_TRUE(QFile::exists(world->local->dir() + "/" + victim + ".korvan"));
  EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
}

// The toast over the page once the delete question closed: looked at as the user sees it.
TEST_F(MovedProjectTest, Screenshot) {
  for (double zoom : {1.0, 1.25}) {
    if (zoom != 1.0) {
      TearDown();
      SetUp();
    }
    window->setZoom(zoom);
    flushEvents();
    chooseFromMenu(tileNamed(MovedProjectWorld::kVictim), "delete");
    ASSERT_NE(shownModalCard(), nullptr);
    move();
    flushEvents();
    ASSERT_EQ(toast(), movedMessage(Act::remove));
    EXPECT_FALSE(testing::grabToPng(window.get(), "projects_moved_while_deciding_" +
                                                      QString::number(std::lround(zoom * 100)))
                     .isEmpty());
  }
}

}  // namespace
}  // namespace korvane
