// The keyboard's way to the painted tap targets: Tab reaches them, Enter and Space run them, a
// ring shows while the keyboard brought the focus and never for the pointer; and the kit's own
// controls (call-to-action buttons, switch, select) carry it.
#include "ui/widgets/keyboard_tap.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "support/ui/widget_testing.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/app_select.h"
#include "ui/widgets/app_switch.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {
namespace {

using testing::flushEvents;
using testing::pressKey;

// A white card, as the screens paint theirs.
class Card : public QWidget {
 public:
  Card() { setFixedSize(160, 60); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

class PlainButton : public QAbstractButton {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

// Pixels of the focus colour along the widget's left edge, where the ring runs.
int ringPixels(QWidget* w) {
  const QImage shot = w->grab().toImage();
  const QColor ring = tokens::color(tokens::kSkyBlue);
  int count = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < 3; ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (std::abs(c.red() - ring.red()) < 40 && std::abs(c.green() - ring.green()) < 40 &&
          std::abs(c.blue() - ring.blue()) < 40) {
        ++count;
      }
    }
  }
  return count;
}

class KeyboardTapTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fonts::loadBundledFonts();
    window = std::make_unique<AppWindow>();
    page = new QWidget;
    column = new QVBoxLayout(page);
    column->setAlignment(Qt::AlignTop);
    before = new QLineEdit(page);
    column->addWidget(before);
    window->setPage(page);
    window->resize(600, 500);
    window->show();
    QApplication::setActiveWindow(window.get());
  }
  void TearDown() override {
    window.reset();
    WidgetTest::TearDown();
  }
  template <typename W>
  W* place(W* w) {
    column->addWidget(w);
    flushEvents();
    return w;
  }
  // Tab from the field above onto the next control.
  void tabIn() {
    before->setFocus(Qt::MouseFocusReason);
    pressKey(Qt::Key_Tab);
  }

  std::unique_ptr<AppWindow> window;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
  QLineEdit* before = nullptr;
};

TEST_F(KeyboardTapTest, TabBringsTheRingAndEnterOrSpaceRunTheActionOncePerPress) {
  int taps = 0;
  auto* card = place(new Card);
  KeyboardTap* tap = KeyboardTap::attach(card, [&] { ++taps; }, {.radius = 12});
  EXPECT_EQ(ringPixels(card), 0);

  tabIn();
  ASSERT_TRUE(card->hasFocus());
  EXPECT_TRUE(tap->ringShown());
  EXPECT_GT(ringPixels(card), 20);  // most of the left edge, less the rounded corners

  pressKey(Qt::Key_Return);
  pressKey(Qt::Key_Enter, Qt::KeypadModifier);
  pressKey(Qt::Key_Space);
  EXPECT_EQ(taps, 3);
  // A held key repeats no tap; a key with a modifier is someone else's shortcut.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", /*autorep=*/true);
  QApplication::sendEvent(card, &repeat);
  pressKey(Qt::Key_Return, Qt::ControlModifier);
  pressKey(Qt::Key_A);
  EXPECT_EQ(taps, 3);

  pressKey(Qt::Key_Tab);
  EXPECT_FALSE(card->hasFocus());
  EXPECT_EQ(ringPixels(card), 0);
}

TEST_F(KeyboardTapTest, ThePointerTakesNoFocusAndSeesNoRing) {
  int taps = 0;
  auto* card = place(new Card);
  KeyboardTap* tap = KeyboardTap::attach(card, [&] { ++taps; });
  before->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(card, Qt::LeftButton);
  EXPECT_TRUE(before->hasFocus());  // a click leaves the focus where it was
  EXPECT_FALSE(tap->ringShown());

  // Reached by Tab, then pressed with the mouse: the mouse looks come back at once, and the
  // next key brings the ring again.
  tabIn();
  ASSERT_TRUE(tap->ringShown());
  QTest::mousePress(card, Qt::LeftButton);
  EXPECT_FALSE(tap->ringShown());
  EXPECT_EQ(ringPixels(card), 0);
  QTest::mouseRelease(card, Qt::LeftButton);
  pressKey(Qt::Key_Space);
  EXPECT_TRUE(tap->ringShown());
  EXPECT_EQ(taps, 1);
}

// Another window is made active and then this one again: the focus stays where the user put
// it, by Tab or by Tab and a click, whether the user comes back by the window system or by a
// click on the control (the press comes before the window is active again, as on X); the ring
// shows only while the keyboard had the last word. Space then runs it and Tab goes on from it.
TEST_F(KeyboardTapTest, AFocusTheUserPutStaysWhenTheWindowBecomesActiveAgain) {
  int taps = 0;
  auto* card = place(new Card);
  KeyboardTap* tap = KeyboardTap::attach(card, [&] { ++taps; });
  auto* after = place(new Card);
  KeyboardTap::attach(after, [] {});
  QWidget other;
  other.resize(200, 100);
  other.show();
  struct Case {
    const char* name;
    bool clickedBefore;  // after Tab brought the focus, the pointer pressed the control
    bool backByClick;    // the user comes back by a click on the control
  };
  const Case cases[] = {
      {"by Tab", false, false},
      {"by Tab, then a click", true, false},
      {"by Tab, back by a click on it", false, true},
      {"by Tab, then a click, back by a click on it", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tabIn();
    ASSERT_TRUE(card->hasFocus());
    if (c.clickedBefore) QTest::mouseClick(card, Qt::LeftButton);
    QApplication::setActiveWindow(&other);
    flushEvents();
    ASSERT_FALSE(card->hasFocus());
    if (c.backByClick) QTest::mouseClick(card, Qt::LeftButton);
    QApplication::setActiveWindow(window.get());
    flushEvents();
    ASSERT_TRUE(card->hasFocus()) << "the focus was dropped";
    EXPECT_EQ(tap->ringShown(), !c.clickedBefore && !c.backByClick);
    const int before = taps;
    pressKey(Qt::Key_Space);
    EXPECT_EQ(taps, before + 1);
    EXPECT_TRUE(tap->ringShown());
    pressKey(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
  }
}

// A window that comes up with no focus of its own hands one to its first stop: that one the
// control gives back, so the first Tab lands there with the ring. Once the user has put it
// there, leaving and coming back keeps it.
TEST_F(KeyboardTapTest, OnlyAFocusHandedOutAsTheWindowFirstComesUpIsGivenBack) {
  AppWindow fresh;
  auto* first = new Card;
  KeyboardTap* tap = KeyboardTap::attach(first, [] {});
  fresh.setPage(first);
  fresh.resize(300, 200);
  fresh.show();
  QApplication::setActiveWindow(&fresh);
  flushEvents();
  EXPECT_FALSE(first->hasFocus());
  pressKey(Qt::Key_Tab, Qt::NoModifier, &fresh);
  ASSERT_TRUE(first->hasFocus());
  EXPECT_TRUE(tap->ringShown());

  QTest::mouseClick(first, Qt::LeftButton);
  QApplication::setActiveWindow(window.get());
  flushEvents();
  QApplication::setActiveWindow(&fresh);
  flushEvents();
  EXPECT_TRUE(first->hasFocus());
  EXPECT_FALSE(tap->ringShown());
}

TEST_F(KeyboardTapTest, AButtonClicksOncePerKeyAndAnInertTargetNotAtAll) {
  int clicks = 0;
  auto* button = place(new PlainButton);
  button->setFixedSize(100, 40);
  QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
  KeyboardTap::attach(button);
  EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
  tabIn();
  ASSERT_TRUE(button->hasFocus());
  pressKey(Qt::Key_Space);  // the button's own Space handling would click on the release too
  pressKey(Qt::Key_Return);
  EXPECT_EQ(clicks, 2);

  // A busy control ignores the pointer; the keys do not go round it.
  button->setAttribute(Qt::WA_TransparentForMouseEvents);
  pressKey(Qt::Key_Return);
  EXPECT_EQ(clicks, 2);
}

TEST_F(KeyboardTapTest, TheKitsControlsAnswerTheKeyboard) {
  int ctaRuns = 0;
  std::vector<bool> switched;
  std::vector<int> chosen;
  auto* cta = place(new GradientPrimaryCta({.label = "Go", .onPressed = [&] { ++ctaRuns; }}));
  auto* outline = place(new OutlineCta({.label = "Also", .onPressed = [&] { ++ctaRuns; }}));
  auto* toggle = place(new AppSwitch(
      false, [&](bool on) { switched.push_back(on); }, Qt::gray));
  auto* select = place(new AppSelect<int>(2, {{1, "One"}, {2, "Two"}, {3, "Three"}},
                                          [&](const int& v) { chosen.push_back(v); }));
  const std::vector<QWidget*> order{cta, outline, toggle, select};

  tabIn();
  for (std::size_t i = 0; i < order.size(); ++i) {
    ASSERT_TRUE(order[i]->hasFocus()) << i;
    EXPECT_TRUE(KeyboardTap::of(order[i])->ringShown()) << i;
    if (i + 1 < order.size()) pressKey(Qt::Key_Tab);
  }
  // Back over the buttons and the switch, pressing each.
  pressKey(Qt::Key_Backtab);
  pressKey(Qt::Key_Space);
  pressKey(Qt::Key_Backtab);
  pressKey(Qt::Key_Return);
  pressKey(Qt::Key_Backtab);
  pressKey(Qt::Key_Return);
  EXPECT_EQ(ctaRuns, 2);
  EXPECT_EQ(switched, std::vector<bool>{true});

  // The select opens on Enter with the keyboard on its current item; Down, then Enter chooses.
  select->setFocus(Qt::TabFocusReason);
  pressKey(Qt::Key_Return);
  ASSERT_NE(select->menu(), nullptr);
  QWidget* current = QApplication::focusWidget();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->property("label").toString(), "Two");
  pressKey(Qt::Key_Down);
  pressKey(Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<int>{3});
  flushEvents();
  EXPECT_EQ(select->menu(), nullptr);
}

TEST_F(KeyboardTapTest, ASliderToggleGroupIsOneStopWhoseArrowsMoveAndKeysPick) {
  std::vector<QString> picked;
  AppToggleGroup* group = nullptr;
  group = place(new AppToggleGroup({"DC", "1-Phase", "3-Phase"}, "3-Phase",
                                   [&](const QString& label) {
                                     picked.push_back(label);
                                     group->setSelected(label);
                                   },
                                   {.thumbGradient = brandGradient()}));
  auto* after = place(new QLineEdit);
  ASSERT_TRUE(group->isSlider());
  const auto segments = group->sliderSegments();

  // Tab lands on the selected segment, with the ring.
  tabIn();
  ASSERT_TRUE(segments[2]->hasFocus());
  EXPECT_TRUE(KeyboardTap::of(segments[2])->ringShown());
  EXPECT_GT(ringPixels(segments[2]), 0);

  // The arrows move without picking; Enter or Space pick the segment reached.
  pressKey(Qt::Key_Left);
  ASSERT_TRUE(segments[1]->hasFocus());
  EXPECT_TRUE(KeyboardTap::of(segments[1])->ringShown());
  EXPECT_TRUE(picked.empty());
  pressKey(Qt::Key_Space);
  pressKey(Qt::Key_Home);
  ASSERT_TRUE(segments[0]->hasFocus());
  pressKey(Qt::Key_Return);
  EXPECT_EQ(picked, (std::vector<QString>{"1-Phase", "DC"}));
  EXPECT_EQ(group->selected(), "DC");

  // The whole group is one stop, and coming back lands on the new selection.
  pressKey(Qt::Key_Tab);
  EXPECT_TRUE(after->hasFocus());
  pressKey(Qt::Key_Backtab);
  EXPECT_TRUE(segments[0]->hasFocus());
  pressKey(Qt::Key_Backtab);
  EXPECT_TRUE(before->hasFocus());
  flushEvents();
}

}  // namespace
}  // namespace korvane
