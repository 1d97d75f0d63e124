// The properties panel's editors: the text field's commits, filter, focus parts and redraws, and
// the select's menu (its opening and exit, outside taps, placement at the page's scale).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "support/qt/fake_timer_source.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/overlay_tooltip.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/keyboard_tap.h"
#include "workspace/props_panel/drop_item.h"
#include "workspace/props_panel/prop_text_field.h"
#include "workspace/props_panel/sel_dropdown.h"

namespace korvane {
namespace {

using testing::flushEvents;
using testing::tap;
using testing::tapAt;

// The application window with a page whose column (in a container of its own, for a scale)
// holds the editors, and a plain line edit to move the focus to.
class PropsEditorsTest : public testing::WidgetTest {
 protected:
  // The page lays out only a 240-wide panel in its top left corner, so a tap at (700, 500) in the
  // 800 by 600 window falls well outside the editors. The bundled fonts are loaded before the
  // widgets are made, so the texts are measured with them from the start.
  void SetUp() override {
    WidgetTest::SetUp();
    fonts::loadBundledFonts();
    window = std::make_unique<AppWindow>();
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    panel = new QWidget;
    panel->setFixedWidth(240);
    column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 24, 16, 16);
    column->setAlignment(Qt::AlignTop);
    elsewhere = new QLineEdit;
    elsewhere->setObjectName("elsewhere");
    column->addWidget(elsewhere);
    outer->addWidget(panel, 0, Qt::AlignLeft | Qt::AlignTop);
    window->setPage(page);
    window->resize(800, 600);
    window->show();
    // Qt reports hasFocus() as true only inside the active window, so without this the focus
    // checks in the tests below would fail although setFocus() was called.
    QApplication::setActiveWindow(window.get());
  }
  void TearDown() override {
    // The window goes first, while `timers` still exists: the editors were handed that source when
    // they were made, and whatever their removal leaves scheduled can then be run out on it.
    window.reset();
    timers.runOut();  // the closed editors' detached steps end
    WidgetTest::TearDown();
  }

  // Adding the widget to the layout gives it to the panel, which deletes it with the rest of the
  // page unless a test deletes it earlier. The events are processed here so that the widget has
  // its geometry before a test taps or measures it.
  template <typename W>
  W* place(W* w) {
    column->addWidget(w);
    QApplication::processEvents();
    return w;
  }
  QWidget* root() const { return window->zoomRoot(); }
  // Field, menu and tooltip bubble have different parents, so their rectangles can be compared
  // only after mapping them to one common ancestor.
  QRect inRoot(const QWidget* w) const { return {w->mapTo(root(), QPoint(0, 0)), w->size()}; }

  // Declared before `window`, hence destroyed after it: members go in reverse order, and the
  // editors in the window refer to this source.
  testing::FakeTimerSource timers;
  std::unique_ptr<AppWindow> window;
  // These three point into the page's widget tree and own nothing. They must not be used once the
  // window is gone.
  QWidget* panel = nullptr;
  QVBoxLayout* column = nullptr;
  QLineEdit* elsewhere = nullptr;
};

// ---- text field ----

// A number row as the panel makes it: its commit reads the text as a decimal number, stores it
// in its text form (20 as "20.0") and redraws the field with what is stored; other text stores
// nothing.
struct NumberRow {
  QString stored = "16";
  // Records each text handed to the callback, refused ones too, so a test can tell "committed and
  // refused" from "not committed at all".
  QStringList commits;
  // Must be set before the first commit that parses, because the callback redraws through it.
  PropTextField* field = nullptr;

  // The callback captures `this`, so the row has to stay at its address for as long as a field may
  // still commit. The key names the edited value; a redraw that passes the same key counts as the
  // same field.
  PropTextField::Config config(const QString& key = "12:rating") {
    // In order: key, shown value, numeric filter on or off, placeholder, range text, commit
    // callback. The range is display only here: 20 lies outside "0.1 – 1.0" and is stored all the
    // same.
    return {key, stored, true, {}, "0.1 – 1.0", [this](const QString& text) {
              commits << text;
              bool ok = false;
              const double v = text.toDouble(&ok);
              // Refused text returns before the redraw below, so bringing the stored value back is
              // left to the field itself.
              if (!ok) return;
              // One decimal makes the stored text differ from the typed one ("20" becomes "20.0"),
              // which lets a test see whether the field shows the typing or the stored value.
              stored = QString::number(v, 'f', 1);
              field->setConfig(config(field->config().key));
            }};
  }
};

class TextFieldTest : public PropsEditorsTest {
 protected:
  // Connects the new field to `row` so that the commit callback can redraw it. A second call
  // points `row` at the newer field, which is why the looping tests delete the old one first.
  PropTextField* numberField() {
    row.field = place(new PropTextField(row.config(), timers));
    return row.field;
  }
  // Focuses the field and types `text` over what it shows.
  void typeOver(PropTextField* f, const QString& text) {
    f->input()->setFocus();
    f->input()->selectAll();
    // Delete empties the field before the typing, so an empty `text`, for which keyClicks sends
    // nothing, really leaves the field empty.
    QTest::keyClick(f->input(), Qt::Key_Delete);
    QTest::keyClicks(f->input(), text);
  }
  NumberRow row;
};

TEST_F(TextFieldTest, EachWayOfEndingAnEditCommitsTheWholeTextAndLeavesTheStoredValue) {
  struct Case {
    const char* how;
    std::function<void(PropTextField*)> end;
    // How many times the callback has run once the edit has ended. The repeats leave the value
    // alone: "20.0" reads as 20 and is stored as "20.0" again.
    int commits;
  };
  const std::vector<Case> cases{
      {"leaving", [this](PropTextField*) { elsewhere->setFocus(); }, 1},
      {"Enter", [](PropTextField* f) { QTest::keyClick(f->input(), Qt::Key_Return); }, 3},
      {"confirm", [](PropTextField* f) { tap(f->confirmButton()); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Assigned in place rather than made anew: the address captured by the callbacks stays the
    // same, while the value and the recorded commits start afresh.
    row = NumberRow{};
    PropTextField* f = numberField();
    EXPECT_EQ(f->objectName(), "12:rating");
    typeOver(f, "20");
    ASSERT_TRUE(f->input()->hasFocus());
    EXPECT_TRUE(row.commits.isEmpty());  // typing alone commits nothing

    c.end(f);
    // A redraw after the first commit may show the stored "20.0" to the later ones.
    ASSERT_EQ(row.commits.size(), c.commits);
    EXPECT_EQ(row.commits.front(), "20");
    EXPECT_FALSE(f->input()->hasFocus());
    EXPECT_EQ(row.stored, "20.0");
    // Zero time is enough to run what was put off to the end of the frame; after it the field
    // shows the stored form and no longer "20".
    timers.advance(0);
    EXPECT_EQ(f->input()->text(), "20.0");
    EXPECT_FALSE(f->confirmButton()->isVisible());
    delete f;
  }
}

TEST_F(TextFieldTest, RefusedTextGivesWayToTheValueAfterTheNextFrame) {
  for (const char* text : {"-", ".", "1.2.3", ""}) {
    SCOPED_TRACE(text);
    row = NumberRow{};
    PropTextField* f = numberField();
    typeOver(f, text);
    elsewhere->setFocus();
    EXPECT_EQ(row.commits, QStringList{text});
    EXPECT_EQ(row.stored, "16");
    EXPECT_EQ(f->input()->text(), text);  // not before the frame ends
    timers.advance(0);
    EXPECT_EQ(f->input()->text(), "16");
    delete f;
  }
}

// Losing the focus leaves a pending step that would put "16" back. When the field has the focus
// again by the time that step is due, the user is still typing, perhaps a negative number, and the
// "-" must survive.
TEST_F(TextFieldTest, AFieldFocusedAgainBeforeTheFrameEndsKeepsWhatWasTyped) {
  PropTextField* f = numberField();
  typeOver(f, "-");
  elsewhere->setFocus();
  f->input()->setFocus();
  timers.advance(0);
  EXPECT_EQ(f->input()->text(), "-");
}

TEST_F(TextFieldTest, NumericFilterStripsTypedAndPastedTextAndAPlainFieldKeepsIt) {
  PropTextField* f = numberField();
  f->input()->setFocus();
  f->input()->setText("9");
  // With the caret before the "9", the paste goes in front of it. From "12a.5-" the filter drops
  // the "a" and keeps "12.5-", giving "12.5-9" and a caret at 5; counting the raw six characters
  // would put it at 6.
  f->input()->setCursorPosition(0);
  QApplication::clipboard()->setText("12a.5-");
  QTest::keyClick(f->input(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f->input()->text(), "12.5-9");
  EXPECT_EQ(f->input()->cursorPosition(), 5);  // after the pasted part that was kept
  QTest::keyClicks(f->input(), "x e");
  EXPECT_EQ(f->input()->text(), "12.5-9");
  EXPECT_EQ(f->input()->cursorPosition(), 5);

  auto* plain = place(new PropTextField({"12:label", "", false, "Name", {}, nullptr}, timers));
  EXPECT_EQ(plain->input()->placeholderText(), "Name");
  plain->input()->setFocus();
  // The clipboard still holds "12a.5-"; without the numeric flag it arrives whole.
  QTest::keyClick(plain->input(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(plain->input()->text(), "12a.5-");
  // The typographic minus, the comma, the "e", the "+" and the space all go, so what is left is
  // "352.-". The filter works by character and does not try to keep the number's meaning.
  EXPECT_EQ(PropTextField::numericOnly("−3,5e+2 .-"), "352.-");  // only ASCII digits, "." and "-"
}

TEST_F(TextFieldTest, ConfirmAndRangeLineShowOnlyWhileFocused) {
  PropTextField* ranged = numberField();
  // Numeric like the other field but with an empty range text, so its range line has to stay
  // hidden even while it is focused.
  auto* bare = place(new PropTextField({"12:rating2", "3", true, {}, {}, nullptr}, timers));
  // Pairs the visibility of the confirm button with that of the range line, in this order.
  const auto parts = [](PropTextField* f) {
    return std::pair(f->confirmButton()->isVisible(), f->rangeLabel()->isVisible());
  };
  EXPECT_EQ(parts(ranged), std::pair(false, false));
  ranged->input()->setFocus();
  EXPECT_EQ(parts(ranged), std::pair(true, true));
  EXPECT_EQ(ranged->rangeLabel()->text(), "Range: 0.1 – 1.0");
  EXPECT_EQ(ranged->confirmButton()->size(), QSize(28, 28));
  bare->input()->setFocus();
  EXPECT_EQ(parts(ranged), std::pair(false, false));
  EXPECT_EQ(parts(bare), std::pair(true, false));
}

TEST_F(TextFieldTest, RedrawsKeepTheTypingUnderOneKeyAndStartAfreshUnderAnother) {
  PropTextField* f = numberField();
  f->input()->setFocus();
  f->input()->setCursorPosition(1);
  // Typing "5" after the first character turns "16" into "156" with the caret at 2. The redraws
  // that follow still carry the old "16", so the field must compare the new config with the
  // previous one, not with its own text.
  QTest::keyClicks(f->input(), "5");
  for (int i = 0; i < 3; ++i) f->setConfig(row.config());  // the running simulation redraws
  EXPECT_EQ(f->input()->text(), "156");
  EXPECT_EQ(f->input()->cursorPosition(), 2);
  EXPECT_TRUE(f->input()->hasFocus());

  // A new stored value replaces the text, also while focused.
  row.stored = "18.0";
  f->setConfig(row.config());
  EXPECT_EQ(f->input()->text(), "18.0");
  EXPECT_TRUE(f->input()->hasFocus());

  // Another component's field: its own value, no focus, and nothing committed for the old one.
  QTest::keyClicks(f->input(), "7");
  row.stored = "4";
  // A new key means another component's value. The unfinished "7" is dropped rather than
  // committed, since a commit would now mix the old field's typing with the new one's target.
  f->setConfig(row.config("13:rating"));
  EXPECT_EQ(f->objectName(), "13:rating");
  EXPECT_EQ(f->input()->text(), "4");
  EXPECT_FALSE(f->input()->hasFocus());
  EXPECT_FALSE(f->confirmButton()->isVisible());
  // Gives a step left over from the lost focus the chance to run; it must not touch the new
  // field's "4".
  timers.advance(0);
  EXPECT_EQ(f->input()->text(), "4");
  EXPECT_TRUE(row.commits.isEmpty());
}

// Destroying a focused input ends its focus as well, and that must not count as leaving the field:
// the row that would take the value may be going away too. Running the timers shows that nothing
// was left scheduled either.
TEST_F(TextFieldTest, AFieldDestroyedWhileFocusedCommitsNothing) {
  PropTextField* f = numberField();
  typeOver(f, "20");
  delete f;
  elsewhere->setFocus();
  timers.advance(0);
  EXPECT_TRUE(row.commits.isEmpty());
  EXPECT_EQ(row.stored, "16");
}

// ---- select ----

class SelectTest : public PropsEditorsTest {
 protected:
  // The callback only records the choice and does not redraw, so the select keeps the value it was
  // given until a test calls setConfig().
  SelDropdown* select(const QString& value = "B") {
    return place(
        new SelDropdown({value, options, [this](const QString& v) { changes << v; }}, timers));
  }
  // Labels in the order the rows were made, which is the option order. With `selectedOnly` it
  // tells which row carries the mark.
  static QStringList rows(QWidget* menu, bool selectedOnly = false) {
    QStringList out;
    for (auto* item : menu->findChildren<DropItem*>()) {
      if (!selectedOnly || item->selected()) out << item->label();
    }
    return out;
  }
  // Popup catchers on screen: one per menu shown, fading ones included.
  int catchers() const {
    // Hidden catchers that are still waiting to be deleted are found as well, so the count adds up
    // visibility and not the widgets.
    int n = 0;
    for (auto* c : root()->findChildren<QWidget*>("popup_catcher")) n += c->isVisible();
    return n;
  }

  std::vector<SelOption> options{{"A", "Type A"}, {"B", "Type B"}, {"C", "Type C"}};
  QStringList changes;
};

// A value without a matching option, such as "Z9", is shown as it is instead of leaving the field
// blank.
TEST_F(SelectTest, ShowsTheLabelOfItsValueOrTheRawValue) {
  EXPECT_EQ(select("B")->shownText(), "Type B");
  EXPECT_EQ(select("Z9")->shownText(), "Z9");
}

TEST_F(SelectTest, ChoosingAnOptionCallsBackOnceThenTheMenuFadesOutAndGoes) {
  // Gives the animations their real length so that the menu can be looked at halfway. The test
  // with two selects leaves this out and finds the menu gone after flushEvents() alone.
  anim::setDurationFactor(1);
  SelDropdown* s = select();
  tap(s);
  QPointer<QWidget> menu = s->menu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(s->isOpen());
  EXPECT_EQ(window->overlays()->popup(), menu);
  EXPECT_EQ(rows(menu), (QStringList{"Type A", "Type B", "Type C"}));
  EXPECT_EQ(rows(menu, true), QStringList{"Type B"});
  EXPECT_EQ(s->menuProgress(), 0);
  // The opening lasts 150 ms, checked at its half and at its end.
  timers.advance(75);
  EXPECT_GT(s->menuProgress(), 0.5);  // eased out: past half at half time
  EXPECT_LT(s->menuProgress(), 1);
  timers.advance(75);
  EXPECT_EQ(s->menuProgress(), 1);

  tap(menu->findChildren<DropItem*>()[2]);
  EXPECT_EQ(changes, QStringList{"C"});
  EXPECT_FALSE(s->isOpen());
  // Choosing closes the menu for the overlay at once, while its widget lives on for the 150 ms
  // exit: still visible after 100, deleted after 50 more, when the QPointer turns null.
  EXPECT_EQ(window->overlays()->popup(), nullptr);
  timers.advance(100);
  flushEvents();
  ASSERT_TRUE(menu);  // still fading
  EXPECT_TRUE(menu->isVisible());
  EXPECT_GT(s->menuProgress(), 0);
  EXPECT_LT(s->menuProgress(), 1);
  timers.advance(50);
  flushEvents();
  EXPECT_FALSE(menu);
  EXPECT_EQ(s->menu(), nullptr);
  EXPECT_EQ(changes, QStringList{"C"});
}

TEST_F(SelectTest, AnOutsideTapOrEscRunsTheExitBeforeRemovalAndChoosesNothing) {
  anim::setDurationFactor(1);
  SelDropdown* s = select();
  // Both ways run on one select, so the second pass also shows that it opens again after a
  // finished exit.
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "outside tap");
    tap(s);
    timers.advance(150);
    QPointer<QWidget> menu = s->menu();
    if (esc) {
      testing::pressKey(Qt::Key_Escape);
    } else {
      tapAt(window.get(), {700, 500});
    }
    EXPECT_FALSE(s->isOpen());
    // Ten milliseconds short of the 150 ms exit the menu must still be on screen, so closing
    // cannot have removed it outright.
    timers.advance(140);
    flushEvents();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    timers.advance(10);
    flushEvents();
    EXPECT_FALSE(menu);
    EXPECT_EQ(catchers(), 0);
  }
  EXPECT_TRUE(changes.isEmpty());
}

// The select is a Tab stop like every other. However its list was opened, the focus starts on
// the chosen row and the first arrow moves it; a choice by Enter or Space brings the focus back
// to the select, with its ring, also through the panel's redraw with the new value: never on to
// the next field, whose text the next digits would replace.
TEST_F(SelectTest, TheListTakesTheFirstKeyAndAChoiceByKeyStaysOnTheSelect) {
  anim::setDurationFactor(1);
  // Declared before it is made because the callback captures it by reference; it is set by the
  // time a row can be chosen.
  SelDropdown* s = nullptr;
  s = place(new SelDropdown({"B", options,
                             [this, &s](const QString& v) {
                               changes << v;
                               s->setConfig({v, options, s->config().onChanged});  // the redraw
                             }},
                            timers));
  // Stands right after the select in the Tab order, where the focus would land if a choice moved
  // it onwards.
  auto* next = place(new QLineEdit("6"));
  next->setObjectName("next_field");
  enum class Opener { click, enter, space };
  const std::pair<Opener, const char*> openers[] = {
      {Opener::click, "click"}, {Opener::enter, "Enter"}, {Opener::space, "Space"}};
  for (const auto& [opener, openerName] : openers) {
    for (const Qt::Key choose : {Qt::Key_Return, Qt::Key_Space}) {
      SCOPED_TRACE(std::string(openerName) + (choose == Qt::Key_Return ? ", Enter" : ", Space"));
      changes.clear();
      // The previous pass left the select on "C"; each pass has to start with the mark on "B".
      s->setConfig({"B", options, s->config().onChanged});
      if (opener == Opener::click) {
        // Starts the click case with no focus anywhere, so the focus found on a row afterwards can
        // only come from opening the list.
        elsewhere->clearFocus();
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        tap(s);
      } else {
        elsewhere->setFocus(Qt::TabFocusReason);
        testing::pressKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), s) << "Tab reaches the select";
        testing::pressKey(opener == Opener::enter ? Qt::Key_Return : Qt::Key_Space);
      }
      ASSERT_TRUE(s->menu());
      auto* row = dynamic_cast<DropItem*>(QApplication::focusWidget());
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->label(), "Type B");
      // The first Down goes from "Type B" to "Type C"; the second finds no row below and must stay
      // there rather than wrap to "Type A".
      testing::pressKey(Qt::Key_Down);
      testing::pressKey(Qt::Key_Down);  // the last row holds it
      row = dynamic_cast<DropItem*>(QApplication::focusWidget());
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->label(), "Type C");
      EXPECT_TRUE(KeyboardTap::of(row)->ringShown());
      testing::pressKey(choose);
      EXPECT_EQ(changes, QStringList{"C"});
      EXPECT_FALSE(s->isOpen());
      // Longer than the 150 ms exit, so the focus is checked after the menu has really gone and
      // not just while it fades.
      timers.advance(200);
      flushEvents();
      EXPECT_EQ(s->menu(), nullptr);
      EXPECT_EQ(QApplication::focusWidget(), s);
      EXPECT_TRUE(KeyboardTap::of(s)->ringShown());
      EXPECT_FALSE(next->hasFocus());
      // A line edit selects its whole text when Tab brings the focus in, so a selection here would
      // betray that the focus had passed through.
      EXPECT_EQ(next->selectedText(), "");
    }
  }
}

TEST_F(SelectTest, WithOneMenuOpenTheFirstTapOnAnotherSelectOnlyClosesIt) {
  SelDropdown* first = select();
  SelDropdown* second = select("A");
  tap(first);
  ASSERT_TRUE(first->isOpen());
  // The open menu's catcher takes this tap, so it closes the first menu without reaching the
  // second select, which needs a tap of its own.
  tap(second);
  flushEvents();
  EXPECT_FALSE(first->isOpen());
  EXPECT_EQ(first->menu(), nullptr);
  EXPECT_FALSE(second->isOpen());
  tap(second);
  EXPECT_TRUE(second->isOpen());
  EXPECT_EQ(catchers(), 1);
}

TEST_F(SelectTest, ReopeningWhileTheMenuFadesOutReplacesItAtOnce) {
  anim::setDurationFactor(1);
  SelDropdown* s = select();
  tap(s);
  timers.advance(150);
  QPointer<QWidget> fading = s->menu();
  tapAt(window.get(), {700, 500});
  // A third of the way through the exit, so the old menu is still on screen when the field is
  // tapped again.
  timers.advance(50);
  tap(s);  // the fading menu lets taps through to the field
  EXPECT_TRUE(s->isOpen());
  EXPECT_NE(s->menu(), fading);
  flushEvents();
  EXPECT_FALSE(fading);
  EXPECT_EQ(catchers(), 1);
  // The new menu runs its full opening; what remained of the old one's exit must not pull its
  // progress back.
  timers.advance(150);
  EXPECT_EQ(s->menuProgress(), 1);
}

TEST_F(SelectTest, RemovingTheFieldRemovesItsMenuAtOnceOpenOrFading) {
  anim::setDurationFactor(1);
  for (const bool fading : {false, true}) {
    SCOPED_TRACE(fading ? "fading" : "open");
    SelDropdown* s = select();
    tap(s);
    timers.advance(150);
    QPointer<QWidget> menu = s->menu();
    if (fading) tapAt(window.get(), {700, 500});
    // The menu is shown in the window's overlay, so the field has to take it down itself. A
    // catcher left behind would swallow later taps on the page.
    delete s;
    EXPECT_TRUE(!menu || !menu->isVisible());
    EXPECT_EQ(catchers(), 0);
    timers.advance(150);
    flushEvents();
    EXPECT_FALSE(menu);
  }
  // The page takes taps again.
  tap(elsewhere);
  EXPECT_TRUE(elsewhere->hasFocus());
}

TEST_F(SelectTest, ANewValueWhileOpenIsMarkedAfterTheNextFrame) {
  SelDropdown* s = select();
  tap(s);
  s->setConfig({"C", options, nullptr});
  EXPECT_EQ(s->shownText(), "Type C");
  // The field's own text changes immediately, while the open rows still mark the old value until
  // the next frame. The row count below shows that the list was replaced and not added to.
  EXPECT_EQ(rows(s->menu(), true), QStringList{"Type B"});
  timers.advance(0);
  flushEvents();
  EXPECT_EQ(rows(s->menu(), true), QStringList{"Type C"});
  EXPECT_EQ(rows(s->menu()).size(), 3);
}

// In a narrow panel a row that cuts its label shows the whole label as its tooltip, and only such
// a row; the menu keeps the field's width. The tooltip stands beside the list, over no row.
TEST_F(SelectTest, ARowThatCutsItsLabelShowsItWholeAsItsTooltip) {
  OverlayTooltip tips;
  options = {{"B", "B — 3-5×In (lighting)"},
             {"C", "C — 5-10×In (general)"},
             {"D", "D — 10-20×In (motors)"},
             {"K", "K"}};
  // Leaves 150 − 2 × 16 = 118 pixels for the field at zoom 1: too little for the three long
  // labels, enough for "K".
  panel->setFixedWidth(150);
  SelDropdown* s = select("C");
  for (const double zoom : {1.0, 1.15, 1.25}) {
    SCOPED_TRACE(zoom);
    window->setZoom(zoom);
    flushEvents();
    tap(s);
    QWidget* menu = s->menu();
    ASSERT_NE(menu, nullptr);
    flushEvents();
    EXPECT_EQ(menu->width(), s->width());
    int cut = 0;
    for (auto* row : menu->findChildren<DropItem*>()) {
      SCOPED_TRACE(row->label().toStdString());
      // A row is cut when the width it asks for exceeds the width it got. The tooltip must match
      // this for each row, so a whole label must have an empty one.
      const bool cuts = row->sizeHint().width() > row->width();
      EXPECT_EQ(row->toolTip(), cuts ? row->label() : QString());
      cut += cuts;
      if (!cuts) continue;
      const QPoint rest = row->rect().center();
      // Sends the event Qt would send when the pointer rests on the row, so the test need not wait
      // for the tooltip delay.
      QHelpEvent help(QEvent::ToolTip, rest, row->mapToGlobal(rest));
      QApplication::sendEvent(row, &help);
      ASSERT_NE(tips.bubble(), nullptr);
      const QRect bubble(tips.bubble()->mapTo(root(), QPoint(0, 0)), tips.bubble()->size());
      EXPECT_FALSE(bubble.intersects(inRoot(menu))) << "over the list";
      tips.hide();
    }
    EXPECT_EQ(cut, 3) << "the long labels are cut, the short one is whole";
    testing::pressKey(Qt::Key_Escape);
    timers.advance(200);
    flushEvents();
  }
}

TEST_F(SelectTest, NothingHappensBeforeTheFieldIsLaidOut) {
  // Never shown and without a parent, so there is no window whose overlay could hold a menu;
  // toggle() has to do nothing.
  SelDropdown loose({"B", options, nullptr}, timers);
  loose.toggle();
  EXPECT_FALSE(loose.isOpen());
  EXPECT_EQ(loose.menu(), nullptr);
}

TEST_F(SelectTest, TheMenuSitsUnderTheFieldAsShownAtThePagesScale) {
  for (const double zoom : {1.0, 0.8}) {
    SCOPED_TRACE(zoom);
    window->setZoom(zoom);
    // The panel's factor multiplies with the page's zoom: 1.25 × 1.0 = 1.25 and 1.25 × 0.8 = 1.0.
    // The menu lives outside the panel and still has to come out at that product.
    UiScale::setFactor(panel, 1.25);
    QApplication::processEvents();
    SelDropdown* s = select();
    tap(s);
    QWidget* menu = s->menu();
    ASSERT_NE(menu, nullptr);
    const QRect field = inRoot(s);
    // Top plus height is used because QRect::bottom() is one pixel less. The gap of 4 is taken at
    // the root's scale, not at the panel's.
    EXPECT_EQ(inRoot(menu).top(), field.top() + field.height() + UiScale::px(root(), 4));
    EXPECT_EQ(inRoot(menu).left(), field.left());
    EXPECT_EQ(menu->width(), field.width());
    EXPECT_DOUBLE_EQ(UiScale::of(menu), 1.25 * zoom);
    const auto items = menu->findChildren<DropItem*>();
    ASSERT_EQ(items.size(), 3);
    // The rows are as large as they are on the page itself.
    DropItem onPage("Type A", false, nullptr, panel);
    EXPECT_EQ(items[0]->height(), onPage.sizeHint().height());
    tap(s);
    delete s;
    flushEvents();
  }
}

// ---- menu rows ----

TEST_F(PropsEditorsTest, ARowTapsAnywhereAndPaintsItsState) {
  int taps = 0;
  auto* selected = place(new DropItem("Selected", true, [&] { ++taps; }));
  auto* plain = place(new DropItem("A label far too long to fit in the row", false, nullptr));
  // Two pixels from the top right corner, far from the label, to show that the whole row takes the
  // tap.
  tapAt(window.get(), selected->mapTo(window.get(), QPoint(selected->width() - 2, 2)));
  EXPECT_EQ(taps, 1);

  // Reads the background near the top right corner, clear of the bar and the start of the label.
  const auto fill = [](QWidget* w) { return w->grab().toImage().pixelColor(w->width() - 3, 2); };
  EXPECT_EQ(fill(selected), QColor(0xE8, 0xEF, 0xFF));
  const QColor before = fill(plain);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(plain, &enter);
  EXPECT_TRUE(plain->hovered());
  EXPECT_EQ(fill(plain), QColor(0xF3, 0xF6, 0xFF));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plain, &leave);
  EXPECT_FALSE(plain->hovered());
  EXPECT_EQ(fill(plain), before);
  // The blue bar stands before the selected label only.
  const QImage shot = selected->grab().toImage();
  // The bar begins at the scaled left padding; one pixel further lies inside it.
  const int barX = UiScale::px(selected, DropItem::kPadX) + 1;
  EXPECT_EQ(shot.pixelColor(barX, selected->height() / 2), QColor(0x13, 0x48, 0xD0));
  EXPECT_NE(plain->grab().toImage().pixelColor(barX, plain->height() / 2),
            QColor(0x13, 0x48, 0xD0));
}

// ---- screenshots ----

TEST_F(PropsEditorsTest, ScreenshotsOfAFocusedNumberFieldAndAnOpenMenu) {
  UiScale::setFactor(panel, 1.25);
  column->insertWidget(0, new QLabel("RATING"));
  NumberRow row;
  row.field = place(new PropTextField(row.config("12:cosφ"), timers));
  row.field->input()->setFocus();
  row.field->input()->setCursorPosition(1);
  auto* s = place(
      new SelDropdown({"B", {{"A", "Type A"}, {"B", "Type B"}, {"C", "Type C"}}, nullptr}, timers));
  place(new PropTextField({"12:label", "", false, "Optional name", {}, nullptr}, timers));
  QApplication::processEvents();
  // Asks only that a picture was made; its looks are not compared with anything.
  EXPECT_FALSE(testing::grabToPng(window.get(), "props_editors_focused_field").isEmpty());

  // Takes the focus out of the number field first, so its confirm button and range line are gone
  // before the menu is pictured.
  elsewhere->setFocus();
  tap(s);
  QApplication::processEvents();
  EXPECT_FALSE(testing::grabToPng(window.get(), "props_editors_open_menu").isEmpty());

  // Early in the opening: faded and unfolding downwards from the top edge.
  tap(s);
  flushEvents();
  anim::setDurationFactor(1);
  tap(s);
  // About a fifth of the 150 ms opening. The menu had to be closed first, before the durations
  // were switched on, so that this tap opens a new one.
  timers.advance(32);
  EXPECT_FALSE(testing::grabToPng(window.get(), "props_editors_menu_unfolding").isEmpty());
}

}  // namespace
}  // namespace korvane
