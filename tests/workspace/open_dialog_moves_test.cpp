// The Open Project dialog while the store moves a project to another id: its rows are read
// again, a delete question open about the moved row closes with a message, a row read before the
// move deletes nothing, here or on the backend, and the rows read after it act as usual.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

#include "core/task_helpers.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/moved_project_world.h"
#include "ui/overlay/modal.h"
#include "ui/widgets/elided_label.h"
#include "workspace/dialogs/open_dialog.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

constexpr std::int64_t kNowMs = 1'714'557'600'000;  // 2024-05-01T10:00:00Z

class OpenDialogMovesTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    // A folder of its own for each world a test sets up.
    world = std::make_unique<MovedProjectWorld>(dir.path() + "/docs" + QString::number(++worlds),
                                                kNowMs);
    activeStorageNotifier().setValue(world->store);
    window->resize(1280, 748);
    open();
    nextFrame();
    fireAndForget(showOpenDialog(window, sim()));
    // A store on disk lists on the thread pool: the dialog shows once its listing has ended.
    ASSERT_TRUE(testing::waitUntil([this] { return card("open_modal"); }));
    flushEvents();
  }
  void TearDown() override {
    for (ModalRoute* route : host->modals()) route->pop();
    flushEvents();
    delete window;  // the page's controller holds the store
    window = nullptr;
    page = nullptr;
    flushEvents();
    activeStorageNotifier().setValue(nullptr);
    EXPECT_TRUE(world->dispose());
    SimulatorPageTest::TearDown();
  }

  QWidget* card(const char* key) { return findByKey(window, key); }
  OpenModal* list() { return card("open_modal")->findChild<OpenModal*>(); }
  QList<ProjItem*> rows() {
    QList<ProjItem*> items;
    for (QWidget* w : card("open_modal")->findChildren<QWidget*>("proj_item")) {
      items << static_cast<ProjItem*>(w);
    }
    return items;
  }
  ProjItem* rowNamed(const QString& name) {
    for (ProjItem* row : rows()) {
      if (row->nameLabel()->text() == name) return row;
    }
    return nullptr;
  }
  // Joined, so that a failure reads.
  QString rowNames() {
    QStringList names;
    for (ProjItem* row : rows()) names << row->nameLabel()->text();
    names.sort();
    return names.join(", ");
  }
  QString toast() const {
    QWidget* shown = host->toast();
    auto* label = shown ? findByKey<QLabel>(shown, "k_toast_message") : nullptr;
    return label ? label->text() : QString();
  }
  void move() {
    world->move();
    flushEvents();
    // The dialog reads its rows again.
    ASSERT_TRUE(testing::waitUntil([&] { return rows().size() == 2; }));
  }

  QTemporaryDir dir;
  std::unique_ptr<MovedProjectWorld> world;
  int worlds = 0;
};

TEST_F(OpenDialogMovesTest, ADeleteThroughARowReadBeforeTheMoveDeletesNothing) {
  const QString message =
      "'" + MovedProjectWorld::kVictim + "' moved while you were deciding; nothing was deleted.";
  for (const bool questionOpen : {true, false}) {
    SCOPED_TRACE(questionOpen ? "the question is open across the move"
                              : "the row is acted on after the move");
    if (!questionOpen) {
      TearDown();
      SetUp();
    }
    ASSERT_EQ(rowNames(), MovedProjectWorld::kVictim);
    const ProjectMeta seen = list()->state().projects().first();
    ASSERT_EQ(seen.projectId, MovedProjectWorld::kDerived);
    if (questionOpen) {
      tap(rowNamed(MovedProjectWorld::kVictim)->deleteButton());
      flushEvents();
      ASSERT_NE(card("confirm_modal"), nullptr);
    }

    move();
    if (!questionOpen) {
      fireAndForget(OpenModal::deleteProject(list(), seen));
      flushEvents();
    }

    EXPECT_EQ(card("confirm_modal"), nullptr) << "no question about the moved row stays open";
    if (QWidget* left = card("confirm_modal")) {  // left open: its answer still deletes nothing
      tap(findByKey(left, "m_btn_confirm"));
      testing::waitUntil([&] {
        return !toast().isEmpty() || !alerts.isEmpty() ||
               !QFile::exists(world->local->dir() + "/" + MovedProjectWorld::kDerived + ".korvan");
      });
      flushEvents();
    }
    EXPECT_EQ(toast(), message);
    EXPECT_NE(card("open_modal"), nullptr) << "the dialog stays, with its rows read again";
    EXPECT_EQ(rowNames(), MovedProjectWorld::kOther + ", " + MovedProjectWorld::kVictim);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    world->expectOnlyTheMove();
  }
}

TEST_F(OpenDialogMovesTest, RowsReadAfterTheMoveDeleteAsUsual) {
  move();
  const QString victim = world->victimId();
  ASSERT_NE(rowNamed(MovedProjectWorld::kOther), nullptr);
  tap(rowNamed(MovedProjectWorld::kOther)->deleteButton());
  flushEvents();
  ASSERT_NE(card("confirm_modal"), nullptr) << toast().toStdString();
  tap(findByKey(card("confirm_modal"), "m_btn_confirm"));
  ASSERT_TRUE(testing::waitUntil([&] { return rows().size() == 1; }));
  EXPECT_EQ(rowNames(), MovedProjectWorld::kVictim);
  EXPECT_FALSE(QFile::exists(world->local->dir() + "/" + MovedProjectWorld::kDerived + ".korvan"));
  EXPECT_TRUE(world->writesSinceMove().contains("DELETE " + MovedProjectWorld::kDerived));
  EXPECT_TRUE(QFile::exists(world->local->dir() + "/" + victim + ".korvan"));
  EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
}

TEST_F(OpenDialogMovesTest, Screenshot) {
  tap(rowNamed(MovedProjectWorld::kVictim)->deleteButton());
  flushEvents();
  move();
  flushEvents();
  EXPECT_FALSE(grabToPng(window, "open_dialog_moved_while_deciding").isEmpty());
}

}  // namespace
}  // namespace korvane
