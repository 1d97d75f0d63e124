// The Save dialog's overwrite question while the store moves the listed project to another id:
// the question closes with a message, and an overwrite through the row read before the move saves
// nothing, here or on the backend; another project that came to hold the id keeps its text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "core/task_helpers.h"
#include "services/auth_service.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/moved_project_world.h"
#include "support/ui/fake_auth_service.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/modal.h"
#include "workspace/dialogs/save_dialog.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

constexpr std::int64_t kNowMs = 1'714'557'600'000;  // 2024-05-01T10:00:00Z

class SaveDialogMovesTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    AuthService::resetInstanceForTests();
    auth.givenGuest();
  }
  void TearDown() override {
    for (ModalRoute* route : host->modals()) route->pop();
    // The page's backup checks, which hold the store, wait for their turn on the timers.
    timers.advance(0);
    QThreadPool::globalInstance()->waitForDone();
    flushEvents();
    delete window;  // the page's controller holds the store
    window = nullptr;
    page = nullptr;
    flushEvents();
    activeStorageNotifier().setValue(nullptr);
    if (world) {
      EXPECT_TRUE(world->dispose());
    }
    world.reset();
    SimulatorPageTest::TearDown();
    AuthService::resetInstanceForTests();
  }

  // A page open on the victim, as listed before the move, with an edit of the page on it.
  void givenThePageOnTheVictim() {
    world = std::make_unique<MovedProjectWorld>(dir.path() + "/docs" + QString::number(++worlds),
                                                kNowMs);
    activeStorageNotifier().setValue(world->store);
    window->resize(1280, 748);
    open();
    nextFrame();
    const auto rows = runSync(world->store->listAll());
    ASSERT_EQ(rows.size(), 1);
    runSync(sim().loadProject(ProjectRef::of(rows[0])));
    sim().placeComponent("bulb", 0, 0);
  }
  // The dialog asks whether to overwrite the listed row of the victim, under D.
  void whenSaveAsAsksToOverwriteTheVictim(bool saveAs) {
    result = presentSaveModal(
        window, {.initialName = QString(), .controller = &sim(), .saveAs = saveAs, .auth = &auth});
    flushEvents();
    auto* field = findByKey<QLineEdit>(findByKey(window, "save_modal"), "m_inp");
    QTest::keyClicks(field, MovedProjectWorld::kVictim);
    tap(findByKey(findByKey(window, "save_modal"), "m_btn_save"));
    ASSERT_TRUE(testing::waitUntil([&] { return findByKey(window, "confirm_modal"); }));
  }
  QString toast() const {
    QWidget* shown = host->toast();
    auto* label = shown ? findByKey<QLabel>(shown, "k_toast_message") : nullptr;
    return label ? label->text() : QString();
  }

  QTemporaryDir dir;
  std::unique_ptr<MovedProjectWorld> world;
  int worlds = 0;
  FakeAuthService auth;
  std::optional<QCoro::Task<std::optional<bool>>> result;
};

TEST_F(SaveDialogMovesTest, AnOverwriteQuestionOpenAcrossTheMoveClosesAndSavesNothing) {
  const QString message =
      "'" + MovedProjectWorld::kVictim + "' moved while you were deciding; nothing was saved.";
  for (const bool saveAs : {true, false}) {
    SCOPED_TRACE(saveAs ? "Save As" : "Save");
    if (!saveAs) {
      TearDown();
      SetUp();
    }
    givenThePageOnTheVictim();
    whenSaveAsAsksToOverwriteTheVictim(saveAs);

    world->move();
    flushEvents();

    EXPECT_EQ(findByKey(window, "confirm_modal"), nullptr) << "the question closed";
    if (QWidget* left = findByKey(window, "confirm_modal")) {
      // Left open, its answer still saves nothing.
      tap(findByKey(left, "m_btn_confirm"));
      flushEvents();
    }
    EXPECT_EQ(toast(), message);
    EXPECT_NE(findByKey(window, "save_modal"), nullptr) << "the dialog stays for another try";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    world->expectOnlyTheMove();
    EXPECT_TRUE(sim().isDirty()) << "nothing was saved";
  }
}

// The answer given through the row read before the move, as the dialog hands it on: the store
// refuses it, and the dialog says so under the name.
TEST_F(SaveDialogMovesTest, AnOverwriteThroughTheRowReadBeforeTheMoveIsRefused) {
  givenThePageOnTheVictim();
  const auto rows = runSync(world->store->listAll());
  ASSERT_EQ(rows.size(), 1);
  const ProjectRef listed = ProjectRef::of(rows[0]);

  world->move();
  flushEvents();

  try {
    runSync(sim().saveProjectAsNew(listed.name, listed));
    ADD_FAILURE() << "saved";
  } catch (const ProjectMovedError& e) {
    EXPECT_STREQ(e.what(), "'Victim upper' moved while you were deciding; nothing was saved.");
  }
  flushEvents();
  world->expectOnlyTheMove();
  EXPECT_TRUE(sim().isDirty());
}

}  // namespace
}  // namespace korvane
