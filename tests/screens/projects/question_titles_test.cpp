// The questions that name a project show its whole name: the title keeps its words and runs on
// over more lines as the name needs, at every window size and zoom; nothing is cut at the card's
// edge, a long name without spaces included.
#include <gtest/gtest.h>

#include <QApplication>

#include "screens/projects/project_actions.h"
#include "support/qt/run_sync.h"
#include "support/ui/widget_testing.h"
#include "support/ui/window_fixture.h"
#include "support/ui/window_sizes.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/wrap_label.h"
#include "workspace/dialogs/modal_kit.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

const QString kLongName = "Photocell light with RCD, MCB, 24 V PSU and DC relay - garden (2)";
const QString kUnbroken = "Photocell_light_with_RCD_MCB_24V_PSU_and_DC_relay_garden_2";

struct Question {
  const char* name;
  std::function<QCoro::Task<void>(QWidget*)> ask;
  QString title;
  const char* namedIn;  // the label that holds the project's name
};

QCoro::Task<void> deleteOf(QWidget* at, QString name) {
  auto asking = askDelete(at, name, false, true);
  co_await std::move(asking);
}

QCoro::Task<void> removeFromAccountOf(QWidget* at, QString name) {
  auto asking = askRemoveFromAccount(at, name);
  co_await std::move(asking);
}

QCoro::Task<void> overwriteOf(QWidget* at, QString name) {
  auto asking = confirm(at, {.title = "Overwrite existing project?",
                             .confirmLabel = "Overwrite",
                             .message = "A project named \"" + name + "\" already exists.",
                             .closeCross = false});
  co_await std::move(asking);
}

using QuestionTitlesTest = testing::WindowTest;

// The label shows all of its text: it is tall enough for the lines its width needs, and it
// lies wholly inside the card, which lies wholly inside the window.
void expectWhole(QWidget* window, QWidget* card, const char* key, const QString& text) {
  SCOPED_TRACE(key);
  auto* label = findByKey<WrapLabel>(card, key);
  ASSERT_NE(label, nullptr) << "a label that wraps a long word too";
  EXPECT_EQ(label->text(), text);
  EXPECT_GE(label->height(), label->heightForWidth(label->width()));
  const QRect inCard(label->mapTo(card, QPoint(0, 0)), label->size());
  EXPECT_TRUE(card->rect().contains(inCard));
  const QRect inWindow(card->mapTo(window, QPoint(0, 0)), card->size());
  EXPECT_TRUE(window->rect().contains(inWindow));
}

TEST_F(QuestionTitlesTest, EveryQuestionNamingAProjectShowsTheWholeName) {
  std::vector<testing::WindowSize> sizes(std::begin(testing::kCheckedWindowSizes),
                                         std::end(testing::kCheckedWindowSizes));
  sizes.push_back({{956, 748}, 1.25});
  for (const QString& name : {kLongName, kUnbroken}) {
    const Question questions[] = {
        {"delete", [name](QWidget* at) { return deleteOf(at, name); }, "Delete '" + name + "'?",
         "k_modal_title"},
        {"remove from the account", [name](QWidget* at) { return removeFromAccountOf(at, name); },
         "Remove '" + name + "' from your account?", "k_modal_title"},
        {"overwrite", [name](QWidget* at) { return overwriteOf(at, name); },
         "Overwrite existing project?", "confirm_modal_message"},
    };
    for (const testing::WindowSize& at : sizes) {
      for (const Question& q : questions) {
        SCOPED_TRACE(at.trace() + " " + q.name + " " + name.toStdString());
        window->setZoom(at.zoom);
        window->resize(at.window);
        auto asking = q.ask(window->zoomRoot());
        flushEvents();
        const auto routes = window->overlays()->modals();
        ASSERT_FALSE(routes.empty());
        QWidget* card = routes.back()->card();
        ASSERT_NE(card, nullptr);
        expectWhole(window.get(), card, "k_modal_title", q.title);
        auto* named = findByKey<WrapLabel>(card, q.namedIn);
        ASSERT_NE(named, nullptr);
        EXPECT_TRUE(named->text().contains(name));
        EXPECT_GE(named->lineCount(), 2) << "the name takes a line of its own";
        if (QString(q.namedIn) != "k_modal_title") {
          expectWhole(window.get(), card, q.namedIn, named->text());
        }
        routes.back()->pop();
        testing::runSync(std::move(asking));
        flushEvents();
      }
    }
  }
}

}  // namespace
}  // namespace korvane
