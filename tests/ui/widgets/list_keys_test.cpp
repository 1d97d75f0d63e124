// An open select list answers the keyboard, however it was opened: the arrows, Home and End move
// among its rows, Enter or Space choose the one reached, Tab closes it and goes on to the next
// control, Shift+Tab goes back to the select, Esc closes it; nothing reaches the page beneath.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "support/ui/widget_testing.h"
#include "support/ui/window_fixture.h"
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

class ListKeysTest : public testing::WindowTest {
 protected:
  ListKeysTest() : WindowTest({800, 600}) {}
  void fillPage(QWidget* page) override {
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
  }

  // The label of the row holding the focus, with whether its ring shows; "" when none does.
  QString focusedRow(bool* ring = nullptr) const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->objectName() != "app_select_item") return {};
    if (ring) *ring = KeyboardTap::of(focus) && KeyboardTap::of(focus)->ringShown();
    return focus->property("label").toString();
  }
  enum class Opener { click, space, enter };
  void open(Opener by) {
    if (by == Opener::click) {
      if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
      testing::tap(select);
    } else {
      select->setFocus(Qt::TabFocusReason);
      pressKey(by == Opener::space ? Qt::Key_Space : Qt::Key_Return);
    }
    flushEvents();
    ASSERT_NE(select->menu(), nullptr);
  }
  void open(bool byKeyboard) { open(byKeyboard ? Opener::enter : Opener::click); }

  AppSelect<int>* select = nullptr;
  AppSelect<int>* after = nullptr;
  std::optional<int> chosen;
};

// However the list was opened, the focus starts on the current value and the first key moves it:
// End then Enter chooses the last item. Its ring shows from the first key; after the choice the
// keyboard goes on from the select, with its ring.
TEST_F(ListKeysTest, AnOpenListTakesTheFirstKeyHoweverItWasOpened) {
  struct Key {
    Qt::Key key;
    QString reached;  // the row the key leaves the focus on; "" when it chose
    int value;        // chosen by Enter from there
  };
  const Key keys[] = {{Qt::Key_End, "125%", 4},
                      {Qt::Key_Home, "75%", 1},
                      {Qt::Key_Down, "115%", 3},
                      {Qt::Key_Up, "75%", 1},
                      {Qt::Key_Return, "", 2}};
  const std::pair<Opener, const char*> openers[] = {
      {Opener::click, "click"}, {Opener::space, "Space"}, {Opener::enter, "Enter"}};
  for (const double zoom : {1.0, 1.25}) {
    window->setZoom(zoom);
    for (const auto& [opener, openerName] : openers) {
      for (const Key& k : keys) {
        SCOPED_TRACE(QString("%1 at %2, first key %3")
                         .arg(openerName)
                         .arg(zoom)
                         .arg(QKeySequence(k.key).toString())
                         .toStdString());
        select->setValue(2);
        flushEvents();
        chosen.reset();
        open(opener);
        bool ring = false;
        EXPECT_EQ(focusedRow(&ring), "100%") << "the focus starts on the current value";
        EXPECT_EQ(ring, opener != Opener::click) << "a ring only where a key opened it";
        pressKey(k.key, Qt::NoModifier, window->zoomRoot());
        if (!k.reached.isEmpty()) {
          EXPECT_EQ(focusedRow(&ring), k.reached);
          EXPECT_TRUE(ring) << "the ring shows from the first key";
          pressKey(Qt::Key_Return);
        }
        flushEvents();
        EXPECT_EQ(chosen, k.value);
        EXPECT_EQ(window->overlays()->popup(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), select);
        EXPECT_TRUE(KeyboardTap::of(select)->ringShown());
      }
    }
  }
}

// The arrows stop at the first and last rows rather than leaving the list or wrapping round, and
// Space chooses the row whose ring shows, as Enter does.
TEST_F(ListKeysTest, ArrowsStopAtTheEndsAndSpaceChoosesTheRingedRow) {
  struct Case {
    std::vector<Qt::Key> moves;
    QString reached;
    int value;
  };
  const Case cases[] = {
      {{Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, "75%", 1},
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "125%", 4},
      {{Qt::Key_Home, Qt::Key_Up}, "75%", 1},
      {{Qt::Key_End, Qt::Key_Down}, "125%", 4},
      {{Qt::Key_Down}, "115%", 3},
  };
  for (const double zoom : {1.0, 1.25}) {
    window->setZoom(zoom);
    for (const Opener opener : {Opener::click, Opener::enter}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 at %2, %3 keys to %4")
                         .arg(opener == Opener::click ? "click" : "Enter")
                         .arg(zoom)
                         .arg(c.moves.size())
                         .arg(c.reached)
                         .toStdString());
        select->setValue(2);
        flushEvents();
        chosen.reset();
        open(opener);
        for (const Qt::Key key : c.moves) pressKey(key, Qt::NoModifier, window->zoomRoot());
        bool ring = false;
        EXPECT_EQ(focusedRow(&ring), c.reached);
        EXPECT_TRUE(ring);
        ASSERT_NE(window->overlays()->popup(), nullptr) << "an arrow at an end closes nothing";
        pressKey(Qt::Key_Space);
        flushEvents();
        EXPECT_EQ(chosen, c.value);
        EXPECT_EQ(window->overlays()->popup(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), select);
      }
    }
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
