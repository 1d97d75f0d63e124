#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <functional>
#include <vector>

#include "support/qt/run_sync.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using testing::runSync;
using testing::tapAt;

// A dialog view that prefers 400 × 200 and can be narrower.
class SizedCard : public QWidget {
 public:
  QSize sizeHint() const override { return {400, 200}; }
};

// A 1280 × 720 window with a button on its page and an overlay host over it.
class OverlayTest : public testing::WidgetTest {
 public:
  void SetUp() override {
    WidgetTest::SetUp();
    window = new QWidget;
    window->resize(1280, 720);
    pageButton = new QPushButton("Page", window);
    pageButton->setObjectName("page_button");
    pageButton->setGeometry(20, 20, 120, 40);
    QObject::connect(pageButton, &QPushButton::clicked, [this] { ++pageClicks; });
    host = new OverlayHost(window);
    window->show();
    QApplication::setActiveWindow(window);
  }
  void TearDown() override {
    delete window;
    WidgetTest::TearDown();
  }

  // A card 400 × 200 with an OK button closing with `value` and two fields.
  static QWidget* card(ModalContext<int> ctx, int value = 42) {
    auto* c = new SizedCard;
    c->setObjectName("card");
    auto* layout = new QVBoxLayout(c);
    for (const char* key : {"field_a", "field_b"}) {
      auto* field = new QLineEdit(c);
      field->setObjectName(key);
      layout->addWidget(field);
    }
    auto* ok = new QPushButton("OK", c);
    ok->setObjectName("btn_ok");
    ok->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, c, [ctx, value] { ctx.close(value); });
    return c;
  }

  QCoro::Task<std::optional<int>> open(ModalOptions options = {}) {
    return showKModal<int>(
        window, [](ModalContext<int> ctx) { return card(ctx); }, options);
  }

  ModalRoute* route() const {
    auto all = host->modals();
    return all.empty() ? nullptr : all.back();
  }

  QWidget* window = nullptr;
  QPushButton* pageButton = nullptr;
  OverlayHost* host = nullptr;
  int pageClicks = 0;
};

TEST_F(OverlayTest, ModalResolvesWithTheValueItClosesWith) {
  auto task = open();
  ASSERT_TRUE(host->modalOpen());
  testing::tap(findByKey<QPushButton>(window, "btn_ok"));
  EXPECT_FALSE(host->modalOpen());
  EXPECT_EQ(runSync(std::move(task)), std::optional<int>(42));
  flushEvents();
  EXPECT_TRUE(host->modals().empty());
  EXPECT_EQ(findByKey(window, "card"), nullptr);
}

TEST_F(OverlayTest, ModalCompletesWithNoneWhenDismissedOrDestroyed) {
  struct Case {
    const char* how;
    std::function<void(OverlayTest&)> act;
  };
  const Case cases[] = {
      {"barrier tap",
       [](OverlayTest& t) {
         tapAt(t.window, {5, 700});
       }},
      {"Esc", [](OverlayTest&) { testing::pressKey(Qt::Key_Escape); }},
      {"card destroyed", [](OverlayTest& t) { delete findByKey(t.window, "card"); }},
      {"route destroyed", [](OverlayTest& t) { delete t.route(); }},
  };
  for (const auto& c : cases) {
    auto task = open();
    ASSERT_TRUE(host->modalOpen()) << c.how;
    c.act(*this);
    EXPECT_EQ(runSync(std::move(task)), std::nullopt) << c.how;
    flushEvents();
    EXPECT_TRUE(host->modals().empty()) << c.how;
  }
  EXPECT_EQ(pageClicks, 0);
}

TEST_F(OverlayTest, DestroyingTheWindowCompletesTheAwaitingTask) {
  auto task = open();
  delete window;
  window = nullptr;
  EXPECT_EQ(runSync(std::move(task)), std::nullopt);
}

TEST_F(OverlayTest, BarrierNamedDismissKeepsAnUndismissibleModalOpen) {
  auto task = open({.barrierDismissible = false});
  auto* barrier = findByKey(window, "modal_barrier");
  ASSERT_NE(barrier, nullptr);
  EXPECT_EQ(barrier->accessibleName(), "Dismiss");
  tapAt(window, pageButton->geometry().center());
  testing::pressKey(Qt::Key_Escape);
  EXPECT_TRUE(host->modalOpen());
  EXPECT_EQ(pageClicks, 0);  // the page beneath got nothing
  testing::tap(findByKey<QPushButton>(window, "btn_ok"));
  EXPECT_EQ(runSync(std::move(task)), std::optional<int>(42));
}

TEST_F(OverlayTest, FirstCloseWins) {
  std::optional<ModalContext<int>> context;
  auto task = showKModal<int>(window, [&](ModalContext<int> ctx) {
    context = ctx;
    return card(ctx);
  });
  context->close(1);
  context->close(2);
  context->dismiss();
  EXPECT_FALSE(context->isOpen());
  EXPECT_EQ(runSync(std::move(task)), std::optional<int>(1));
}

TEST_F(OverlayTest, NoHostGivesNoneAtOnce) {
  QWidget orphan;
  bool built = false;
  auto task = showKModal<int>(&orphan, [&](ModalContext<int>) {
    built = true;
    return new QWidget;
  });
  EXPECT_EQ(runSync(std::move(task)), std::nullopt);
  EXPECT_FALSE(built);
}

TEST_F(OverlayTest, CardIsCentredWithSideMarginsAndRisesByHalfTheKeyboardInset) {
  auto task = open();
  ModalRoute* r = route();
  EXPECT_EQ(r->geometry(), window->rect()) << window->width() << "x" << window->height();
  EXPECT_EQ(r->cardRect().center(), QPointF(640, 360));
  EXPECT_EQ(r->card()->geometry(), QRect(440, 260, 400, 200));

  host->setKeyboardHeight(300);
  EXPECT_DOUBLE_EQ(r->bottomInset(), 135);
  EXPECT_DOUBLE_EQ(r->cardRect().center().y(), 360 - 67.5);

  host->setKeyboardHeight(0);
  window->resize(300, 720);  // narrower than the card: 20 px free on each side
  EXPECT_EQ(r->cardRect(), QRectF(20, 260, 260, 200));
  r->pop();
  runSync(std::move(task));
}

TEST_F(OverlayTest, KeyboardInsetEasesOutOverTwoHundredMilliseconds) {
  anim::setDurationFactor(1);
  auto task = open();
  ModalRoute* r = route();
  r->transition()->stop();
  host->setKeyboardHeight(300);
  auto* inset = r->findChildren<QVariantAnimation*>().last();
  ASSERT_EQ(inset->duration(), 200);
  inset->pause();
  inset->setCurrentTime(100);
  EXPECT_NEAR(r->bottomInset(), 135 * anim::kEaseOut.valueAt(0.5), 0.5);
  anim::setDurationFactor(0);
  r->pop();
  runSync(std::move(task));
}

TEST_F(OverlayTest, EntranceIsHalfOpaqueAtNinetyMilliseconds) {
  anim::setDurationFactor(1);
  auto task = open();
  ModalRoute* r = route();
  QVariantAnimation* transition = r->transition();
  ASSERT_NE(transition, nullptr);
  EXPECT_EQ(transition->duration(), 180);
  EXPECT_FALSE(r->card()->isVisible());  // a snapshot stands in while the entrance runs
  transition->pause();
  transition->setCurrentTime(90);
  EXPECT_DOUBLE_EQ(r->cardOpacity(), 0.5);
  EXPECT_NEAR(r->cardScale(), 0.9 + 0.1 * anim::CubicBezier(0.34, 1.56, 0.64, 1).valueAt(0.5),
              1e-12);
  EXPECT_GT(r->cardScale(), 1.0);  // the curve overshoots half-way
  transition->setCurrentTime(180);
  EXPECT_EQ(r->cardOpacity(), 1.0);
  EXPECT_EQ(r->cardScale(), 1.0);
  EXPECT_TRUE(r->card()->isVisible());

  // The exit runs the same way back and only then removes the route.
  r->pop();
  QVariantAnimation* exit = r->transition();
  ASSERT_NE(exit, nullptr);
  exit->pause();
  exit->setCurrentTime(90);
  EXPECT_DOUBLE_EQ(r->cardOpacity(), 0.5);
  EXPECT_EQ(runSync(std::move(task)), std::nullopt);  // completes at the close, not the exit
  exit->setCurrentTime(180);
  flushEvents();
  EXPECT_TRUE(host->modals().empty());
}

// The card's button takes Tab too, though it was built to take no focus; a press on the card
// that takes the focus from a field leaves it with the dialog, not the page beneath.
TEST_F(OverlayTest, TabStaysInsideTheCard) {
  auto* pageField = new QLineEdit(window);
  pageField->show();
  auto task = open();
  auto* a = findByKey(window, "field_a");
  auto* b = findByKey(window, "field_b");
  auto* ok = findByKey(window, "btn_ok");
  EXPECT_EQ(QApplication::focusWidget(), a);
  testing::pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), b);
  testing::pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), ok);
  testing::pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), a);
  testing::pressKey(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), ok);

  b->setFocus(Qt::MouseFocusReason);
  b->clearFocus();
  flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), route());
  testing::pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), a);
  EXPECT_FALSE(pageField->hasFocus());
  route()->pop();
  runSync(std::move(task));
}

// A view built apart from the window takes the window's zoom once it is shown, down to the
// labels inside it (the unsaved-changes question kept its 100 % title at 125 %).
TEST_F(OverlayTest, ADialogBuiltApartTakesTheWindowsZoom) {
  UiScale::setFactor(window, 1.25);
  auto task = showKModal<int>(window, [](ModalContext<int>) {
    auto* c = new SizedCard;
    auto* layout = new QVBoxLayout(c);
    auto* label = new QLabel("Unsaved changes", c);
    label->setObjectName("title");
    UiScale::bind(label, {.textStyle = tokens::TextStyle{tokens::kFamilyHeading, 16, 600}});
    layout->addWidget(label);
    return static_cast<QWidget*>(c);
  });
  flushEvents();
  EXPECT_NEAR(fonts::pixelSizeF(findByKey(window, "title")->font()), 20, 1e-6);
  route()->pop();
  runSync(std::move(task));
}

TEST_F(OverlayTest, NestedModalClosesIndependently) {
  auto outer = open();
  auto inner = showKModal<QString>(route(), [](ModalContext<QString> ctx) {
    auto* c = new QWidget;
    c->setFixedSize(200, 100);
    ctx.close("inner");
    return c;
  });
  EXPECT_EQ(runSync(std::move(inner)), std::optional<QString>("inner"));
  EXPECT_TRUE(host->modalOpen());
  testing::pressKey(Qt::Key_Escape);
  EXPECT_EQ(runSync(std::move(outer)), std::nullopt);
}

// A question asked over a dialog: the dialog beneath is put out of sight and the page stays
// dimmed as under one dialog (through two barriers it showed as a grey ghost); answering
// brings the dialog back with the focus where it was.
TEST_F(OverlayTest, AQuestionOverADialogCoversItAndThePageIsDimmedOnce) {
  auto outer = open();
  flushEvents();
  ModalRoute* below = route();
  QWidget* dialog = below->card();
  ASSERT_TRUE(dialog->isVisible());
  auto* field = findByKey<QLineEdit>(dialog, "field_b");
  field->setFocus(Qt::MouseFocusReason);
  const QPoint corner(5, 700);
  const QRgb dimmed = window->grab().toImage().pixel(corner);

  auto inner = showKModal<int>(field, [](ModalContext<int> ctx) { return card(ctx, 7); });
  flushEvents();
  ASSERT_NE(route(), below);
  EXPECT_TRUE(below->isCovered());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(route()->card()->isVisible());
  EXPECT_EQ(window->grab().toImage().pixel(corner), dimmed);

  testing::tap(findByKey<QPushButton>(route()->card(), "btn_ok"));
  EXPECT_EQ(runSync(std::move(inner)), std::optional<int>(7));
  flushEvents();
  EXPECT_FALSE(below->isCovered());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), field);
  below->pop();
  EXPECT_EQ(runSync(std::move(outer)), std::nullopt);
}

TEST_F(OverlayTest, ASecondToastReplacesTheFirstAtOnce) {
  QPointer<QWidget> first = new QWidget;
  first->setFixedHeight(48);
  host->showToast(first);
  auto* second = new QWidget;
  second->setFixedHeight(48);
  host->showToast(second);
  EXPECT_EQ(host->toast(), second);
  EXPECT_TRUE(first.isNull() || first->isHidden());
  flushEvents();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(second->geometry(), QRect(16, 720 - 16 - 48, 1280 - 32, 48));
  // A toast does not block the page around it.
  tapAt(window, pageButton->geometry().center());
  EXPECT_EQ(pageClicks, 1);
}

TEST_F(OverlayTest, ToastStaysOverAModalOpenedLater) {
  host->showToast(new QLabel("Saved"));
  auto task = open();
  EXPECT_EQ(window->childAt(640, 690), host->toast());
  route()->pop();
  runSync(std::move(task));
}

TEST_F(OverlayTest, PopupSitsUnderItsAnchorAndAnOutsideTapOnlyClosesIt) {
  auto* anchor = new QPushButton("Menu", window);
  anchor->setGeometry(100, 100, 80, 30);
  anchor->show();
  QPointer<QWidget> popup = new QWidget;
  popup->setFixedSize(120, 60);
  QSignalSpy closed(host, &OverlayHost::popupClosed);
  host->showPopup(popup, anchor);
  EXPECT_EQ(host->popup(), popup);
  EXPECT_EQ(popup->mapTo(window, QPoint(0, 0)), QPoint(100, 134));

  tapAt(window, pageButton->geometry().center());
  EXPECT_EQ(pageClicks, 0);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(host->popup(), nullptr);
  flushEvents();
  EXPECT_TRUE(popup.isNull());
}

TEST_F(OverlayTest, PopupWithAnExitStaysUntilItsExitRemovesItAndLetsTapsThroughMeanwhile) {
  auto* anchor = new QPushButton("Menu", window);
  anchor->setGeometry(100, 100, 80, 30);
  anchor->show();
  QPointer<QWidget> popup = new QWidget;
  popup->setFixedSize(120, 60);
  QSignalSpy closed(host, &OverlayHost::popupClosed);
  std::vector<std::function<void()>> exits;
  PopupOptions options;
  options.exit = [&](std::function<void()> remove) { exits.push_back(std::move(remove)); };
  host->showPopup(popup, anchor, options);

  tapAt(window, pageButton->geometry().center());  // caught: only starts the exit
  EXPECT_EQ(pageClicks, 0);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(host->popup(), nullptr);
  EXPECT_TRUE(popup->isVisible());

  tapAt(window, pageButton->geometry().center());  // reaches the page while the exit plays
  testing::pressKey(Qt::Key_Escape);
  host->closePopup(popup);
  EXPECT_EQ(pageClicks, 1);
  EXPECT_EQ(exits.size(), 1u);
  EXPECT_EQ(closed.count(), 1);

  exits.front()();
  flushEvents();
  EXPECT_TRUE(popup.isNull());
}

TEST_F(OverlayTest, PopupWithoutRoomBelowOpensAboveAndStaysInside) {
  auto* anchor = new QPushButton("Menu", window);
  anchor->setGeometry(1250, 680, 30, 30);
  anchor->show();
  auto* popup = new QWidget;
  popup->setFixedSize(120, 60);
  host->showPopup(popup, anchor);
  EXPECT_EQ(popup->mapTo(window, QPoint(0, 0)), QPoint(1280 - 8 - 120, 680 - 4 - 60));
  testing::pressKey(Qt::Key_Escape);
  EXPECT_EQ(host->popup(), nullptr);
}

// A closing popup gives the focus back to what held it, or to nothing: the window never hands
// it to its next control, which would ring that control and scroll its page there.
TEST_F(OverlayTest, AClosingPopupGivesTheFocusBackOrDropsIt) {
  auto* before = new QLineEdit(window);
  auto* after = new QPushButton("Next", window);  // the next control in the window's chain
  after->setFocusPolicy(Qt::TabFocus);
  before->show();
  after->show();
  window->activateWindow();
  for (const bool focused : {true, false}) {
    SCOPED_TRACE(focused ? "opened from a field" : "opened with no focus");
    if (focused) {
      before->setFocus();
    } else if (QWidget* f = QApplication::focusWidget()) {
      f->clearFocus();
    }
    auto* popup = new QWidget;
    popup->setFixedSize(120, 60);
    host->showPopup(popup, before);
    host->closePopup(popup);
    testing::flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), focused ? before : nullptr);
    EXPECT_FALSE(after->hasFocus());
  }
}

// Wherever a popup's owner puts it, or however it grows, after it opened, and whatever the window
// does meanwhile, it lies wholly inside the window, 8 pixels from its edges: shifted back from
// an edge, or flipped to its anchor's other side where that side has the room.
TEST_F(OverlayTest, PopupsAndOverlaysStayInsideTheWindowAfterTheyOpened) {
  auto* anchor = new QPushButton("Menu", window);
  anchor->setGeometry(1200, 600, 40, 30);
  anchor->show();
  const QRect inside(8, 8, 1280 - 16, 720 - 16);
  struct Case {
    const char* what;
    std::function<void(QWidget*)> act;
    QPoint expected;
  };
  const Case cases[] = {
      {"moved past the right edge", [](QWidget* p) { p->move(1250, 634); }, {1152, 634}},
      {"grown past the right edge", [](QWidget* p) { p->setFixedSize(300, 60); }, {972, 634}},
      {"grown past the bottom: flipped above the anchor",
       [](QWidget* p) { p->setFixedSize(120, 160); },
       {1152, 600 - 4 - 160}},
      {"taller than the window: from its top",
       [](QWidget* p) { p->setFixedSize(120, 900); },
       {1152, 0}},
  };
  for (const Case& c : cases) {
    auto* popup = new QWidget;
    popup->setFixedSize(120, 60);
    host->showPopup(popup, anchor);
    ASSERT_TRUE(inside.contains(popup->geometry())) << c.what << " (on opening)";
    c.act(popup);
    EXPECT_EQ(popup->pos(), c.expected) << c.what;
    host->closePopup(popup);
    flushEvents();
  }

  // A window that shrinks under an open popup takes it along; so it does an overlay (a bubble).
  auto* popup = new QWidget;
  popup->setFixedSize(120, 60);
  host->showPopup(popup, anchor);
  auto* bubble = new QLabel("Bubble");
  bubble->setFixedSize(100, 30);
  host->addOverlay(bubble);
  bubble->move(1250, 700);
  EXPECT_EQ(bubble->pos(), QPoint(1280 - 8 - 100, 720 - 8 - 30));
  bubble->move(-20, -5);
  EXPECT_EQ(bubble->pos(), QPoint(8, 8));
  bubble->move(1250, 700);
  window->resize(900, 500);
  flushEvents();
  EXPECT_TRUE(QRect(8, 8, 900 - 16, 500 - 16).contains(popup->geometry())) << popup->geometry().x();
  EXPECT_TRUE(QRect(8, 8, 900 - 16, 500 - 16).contains(bubble->geometry()));
}

TEST_F(OverlayTest, PointerTransparentOverlayLetsTapsThrough) {
  auto* tip = new QLabel("Tooltip");
  host->addOverlay(tip);
  tip->setGeometry(pageButton->geometry());
  tapAt(window, pageButton->geometry().center());
  EXPECT_EQ(pageClicks, 1);
  EXPECT_TRUE(tip->isVisible());
}

TEST_F(OverlayTest, PageAddedAfterTheHostStaysBeneathItsLayers) {
  auto task = open();
  auto* late = new QPushButton("Late", window);
  late->setGeometry(0, 0, 1280, 720);
  late->show();
  int lateClicks = 0;
  QObject::connect(late, &QPushButton::clicked, [&] { ++lateClicks; });
  tapAt(window, {5, 5});
  EXPECT_EQ(lateClicks, 0);
  EXPECT_EQ(runSync(std::move(task)), std::nullopt);
}

}  // namespace
}  // namespace korvane
