// An open select list answers the keyboard, however it was opened: the arrows, Home and End move
// among its rows, Enter or Space choose the one reached, Tab closes it and goes on to the next
// control, Shift+Tab goes back to the select, Esc closes it; nothing reaches the page beneath.
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "support/qt/fake_timer_source.h"
#include "support/ui/widget_testing.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/app_select.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/wrap_label.h"

namespace korvane {
namespace {

using testing::flushEvents;
using testing::pressKey;

class ListKeysTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fonts::loadBundledFonts();
    window = std::make_unique<AppWindow>();
    window->overlays()->setTimerSource(timers);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setAlignment(Qt::AlignTop);
    select = new AppSelect<int>(2, {{1, "75%"}, {2, "100%"}, {3, "115%"}, {4, "125%"}},
                                [this](const int& v) {
                                  chosen = v;
                                  select->setValue(v);
                                });
    select->setObjectName("zoom_select");
    after = new AppSelect<int>(1, {{1, "English"}}, nullptr);
    after->setObjectName("after_select");
    column->addWidget(select);
    column->addWidget(after);
    window->setPage(page);
    window->resize(800, 600);
    window->show();
    QApplication::setActiveWindow(window.get());
  }
  void TearDown() override {
    timers.advance(1000);
    window.reset();
    WidgetTest::TearDown();
  }

  // The label of the row holding the focus, with whether its ring shows; "" when none does.
  QString focusedRow(bool* ring = nullptr) const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->objectName() != "app_select_item") return {};
    if (ring) *ring = KeyboardTap::of(focus) && KeyboardTap::of(focus)->ringShown();
    return focus->property("label").toString();
  }
  void open(bool byKeyboard) {
    if (byKeyboard) {
      select->setFocus(Qt::TabFocusReason);
      pressKey(Qt::Key_Return);
    } else {
      if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
      testing::tap(select);
    }
    flushEvents();
    ASSERT_NE(select->menu(), nullptr);
  }

  testing::FakeTimerSource timers;
  std::unique_ptr<AppWindow> window;
  AppSelect<int>* select = nullptr;
  AppSelect<int>* after = nullptr;
  std::optional<int> chosen;
};

TEST_F(ListKeysTest, AnOpenListMovesWithTheArrowsAndChoosesWithEnterOrSpace) {
  struct Case {
    const char* name;
    double zoom;
    bool byKeyboard;
    std::vector<Qt::Key> moves;
    QString reached;  // the row the moves leave the focus on
    Qt::Key choose;
    int value;
  };
  const Case cases[] = {
      // Opened by the keyboard the focus starts on the chosen row; by the pointer the first
      // arrow takes it there.
      {"keyboard, down", 1.0, true, {Qt::Key_Down}, "115%", Qt::Key_Return, 3},
      {"keyboard, up past the top", 1.0, true, {Qt::Key_Up, Qt::Key_Up}, "75%", Qt::Key_Space, 1},
      {"pointer, first arrow enters", 1.0, false, {Qt::Key_Down}, "100%", Qt::Key_Return, 2},
      {"pointer, down twice", 1.25, false, {Qt::Key_Down, Qt::Key_Down}, "115%", Qt::Key_Space, 3},
      {"keyboard, end and past it",
       1.25,
       true,
       {Qt::Key_End, Qt::Key_Down},
       "125%",
       Qt::Key_Return,
       4},
      {"pointer, home", 1.25, false, {Qt::Key_Down, Qt::Key_Home}, "75%", Qt::Key_Return, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->setZoom(c.zoom);
    select->setValue(2);
    flushEvents();
    chosen.reset();
    open(c.byKeyboard);
    EXPECT_EQ(focusedRow(), c.byKeyboard ? "100%" : "");
    for (Qt::Key key : c.moves) pressKey(key, Qt::NoModifier, window->zoomRoot());
    bool ring = false;
    EXPECT_EQ(focusedRow(&ring), c.reached);
    EXPECT_TRUE(ring) << "a row reached by a key shows its ring";
    pressKey(c.choose);
    flushEvents();
    EXPECT_EQ(chosen, c.value);
    EXPECT_EQ(window->overlays()->popup(), nullptr);
    // The keyboard goes on from the select, with its ring, however the list was opened.
    EXPECT_EQ(QApplication::focusWidget(), select);
    EXPECT_TRUE(KeyboardTap::of(select)->ringShown());
  }
}

TEST_F(ListKeysTest, TabLeavesTheListWithoutAChoiceAndEscJustClosesIt) {
  struct Case {
    const char* name;
    bool byKeyboard;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* focusAfter;  // object name; "" for wherever it was
    bool ring;
  };
  const Case cases[] = {
      {"tab from a row", true, Qt::Key_Tab, Qt::NoModifier, "after_select", true},
      {"tab, opened by the pointer", false, Qt::Key_Tab, Qt::NoModifier, "after_select", true},
      {"shift+tab from a row", true, Qt::Key_Backtab, Qt::ShiftModifier, "zoom_select", true},
      {"esc from a row", true, Qt::Key_Escape, Qt::NoModifier, "zoom_select", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chosen.reset();
    open(c.byKeyboard);
    pressKey(c.key, c.modifiers, window->zoomRoot());
    flushEvents();
    EXPECT_EQ(window->overlays()->popup(), nullptr);
    EXPECT_FALSE(chosen.has_value());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), c.focusAfter);
    const KeyboardTap* tap = KeyboardTap::of(focus);
    EXPECT_EQ(tap && tap->ringShown(), c.ring);
    select->clearFocus();
  }
}

// A name too wide for its line, spaces or none, runs on over more lines: the label grows, and
// every character stays inside it.
TEST(WrapLabelTest, LongWordsAndSentencesTakeMoreLinesInsteadOfBeingCut) {
  fonts::loadBundledFonts();
  struct Case {
    QString text;
    int width;
    int lines;
  };
  const Case cases[] = {
      {"Delete 'Pump'?", 400, 1},
      {"Delete 'Photocell light with RCD, MCB, 24 V PSU and DC relay - garden (2)'?", 380, 2},
      {"Delete '" + QString(60, QChar('W')) + "'?", 200, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    WrapLabel label(c.text);
    label.setFont(fonts::make(tokens::kFamilyHeading, 18, 600));
    const int oneLine = label.heightForWidth(10'000);
    label.resize(c.width, label.heightForWidth(c.width));
    EXPECT_GE(label.lineCount(), c.lines);
    EXPECT_GE(label.height(), oneLine * label.lineCount() - 1);
    EXPECT_EQ(label.sizeHint().height(), oneLine) << "its wish is one line";
    EXPECT_LE(label.minimumSizeHint().width(), c.width);
  }
}

}  // namespace
}  // namespace korvane
