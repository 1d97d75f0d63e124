// The phone layout's pieces of the simulator page over a real page's controller: the top bar and
// name strip, the action bar, the wire swatch, the library sheet's chips, grid and cards, and the
// properties sheet's header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/task_helpers.h"
#include "services/auth_service.h"
#include "state/pending_placement.h"
#include "state/sim_controller.h"
#include "support/ui/fake_auth_service.h"
#include "ui/kit/ui_scale.h"
#include "workspace/dialogs/modal_kit.h"
#include "workspace/dialogs/save_dialog.h"
#include "workspace/lib_card.h"
#include "workspace/phone/fab_bar.h"
#include "workspace/phone/lib_sheet.h"
#include "workspace/phone/mob_lib_card.h"
#include "workspace/phone/mob_wire_swatch.h"
#include "workspace/phone/mobile_bottom_chrome.h"
#include "workspace/phone/mobile_top_bar.h"
#include "workspace/phone/props_sheet_header.h"
#include "workspace/simulator_page_fixture.h"
#include "workspace/tb_btn.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Sends one event straight to the target, even when pos lies outside it, so a test can play a
// press that leaves the widget. As in Qt's own events, a move names no button, and held is the
// state after the event: LeftButton for a press, NoButton for a release. Delivery is synchronous,
// so a check may follow at once.
void sendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A plain ground behind the pieces (a style sheet would reach into them).
void paintGround(QWidget* widget, const QColor& color) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
}

// Opens a real page to get a working controller, hides it, and gives each test an empty holder
// over the window to build its pieces on. The account singleton is reset on both sides of a test,
// so no sign-in state passes from one to the next.
class PhoneChromeTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    AuthService::resetInstanceForTests();
    auth.givenGuest();
    window->resize(390, 844);
    open();
    nextFrame();
    page->hide();
    holder = new QWidget(window);
    holder->setGeometry(window->rect());
    holder->show();
  }
  void TearDown() override {
    // Dialogs that a test leaves open are popped, and the events this raises are handled, before
    // the base fixture tears down.
    for (ModalRoute* route : host->modals()) route->pop();
    flushEvents();
    // The inset is set without naming a widget, so it would outlast the test that set it.
    setBottomSystemInsetForTesting(0);
    SimulatorPageTest::TearDown();
    AuthService::resetInstanceForTests();
  }

  // A top bar with the production file controls, except that Save goes to the fake account.
  MobileTopbar* topbar(int width) {
    ToolbarActions actions = defaultToolbarActions();
    // The save is started and not awaited, so a test has to call flushEvents() after the tap
    // before it looks at the result.
    actions.save = [this](QWidget* w, SimController& c) { fireAndForget(handleSave(w, c, &auth)); };
    auto* bar = new MobileTopbar(sim(), nullptr, std::move(actions), holder);
    bar->setGeometry(0, 0, width, bar->height());
    bar->show();
    flushEvents();
    return bar;
  }
  // Gives null both when the key is missing and when the widget is of another type, so one null
  // check covers the two.
  template <typename T>
  T* key(QWidget* root, const QString& name) {
    return dynamic_cast<T*>(findByKey(root, name));
  }

  // The save action keeps this object's address, so it has to live as long as the fixture.
  FakeAuthService auth;
  // Owned by window as its parent. The screenshot test deletes it and puts a new one in its place.
  QWidget* holder = nullptr;
};

TEST_F(PhoneChromeTest, TopBarSaveAsksForANameThenSavesSilentlyAndReportsAFailure) {
  MobileTopbar* bar = topbar(390);
  sim().placeComponent("bulb", 0, 0);

  // given an unnamed circuit, when Save is tapped, then the dialog opens
  tap(findByKey(bar, "btn_save"));
  flushEvents();
  ASSERT_NE(findByKey(window, "save_modal"), nullptr);
  // The dialog is dismissed without a name, so the circuit is still unnamed and unsaved here.
  for (ModalRoute* route : host->modals()) route->pop();
  flushEvents();

  // given a named circuit, Save writes it at once without a dialog
  runSync(sim().saveProject("Shed"));
  // A new edit after the named save makes the circuit dirty again. Without it, the isDirty() check
  // below would pass even if the tap did nothing.
  sim().placeComponent("bulb", 100, 0);
  tap(findByKey(bar, "btn_save"));
  flushEvents();
  EXPECT_FALSE(host->modalOpen());
  EXPECT_FALSE(sim().isDirty());
  EXPECT_TRUE(store->docs.contains("Shed"));

  // a failing direct save is reported in an alert
  sim().placeComponent("bulb", 200, 0);
  store->failSave = true;
  tap(findByKey(bar, "btn_save"));
  flushEvents();
  QWidget* alertCard = findByKey(window, "alert_modal");
  ASSERT_NE(alertCard, nullptr);
  EXPECT_EQ(findByKey<QLabel>(alertCard, "alert_modal_message")->text(),
            "Could not save project: disk full");
  // A failed save must leave the edit marked as unsaved.
  EXPECT_TRUE(sim().isDirty());
}

TEST_F(PhoneChromeTest, TopBarButtonsInOrderWithMarginsByWidth) {
  // The window grows to make room for a 481 wide bar but stays portrait, 600 by 844, which the
  // bottom margin check further down relies on.
  window->resize(600, 844);
  holder->resize(600, 844);
  QStringList asked;
  ToolbarActions actions;
  // Each slot gets a recorder that adds its own name to the list. The name is copied into the
  // lambda, as the loop variable is gone by the time a button is tapped.
  for (auto [slot, name] : {std::pair{&actions.save, "save"}, std::pair{&actions.saveAs, "saveAs"},
                            std::pair{&actions.open, "open"}, std::pair{&actions.clear, "clear"}}) {
    *slot = [&asked, name = QString(name)](QWidget*, SimController&) { asked << name; };
  }
  auto* back = new QWidget;
  back->setObjectName("back");
  back->setFixedSize(30, 30);
  auto* bar = new MobileTopbar(sim(), back, std::move(actions), holder);
  bar->setGeometry(0, 0, 481, bar->height());
  bar->show();
  flushEvents();

  const char* keys[] = {"btn_save", "btn_save_as", "btn_open", "btn_clear"};
  // Starting from the back widget's edge makes the first button prove that it comes after back,
  // too.
  int lastX = back->geometry().right();
  for (const char* k : keys) {
    SCOPED_TRACE(k);
    auto* b = key<TbBtn>(bar, k);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->x(), lastX);
    lastX = b->geometry().right();
    EXPECT_EQ(b->padding(), MobileTopbar::kRoomyPadding);
  }
  // QRect::right() is the last pixel inside the widget, hence the extra 1. A widget at x 0 and 30
  // wide has right() 29, so a neighbour at x 34 gives 34 - 29 - 1 = 4.
  EXPECT_EQ(key<TbBtn>(bar, "btn_save")->x() - back->geometry().right() - 1, 4);
  EXPECT_EQ(
      key<TbBtn>(bar, "btn_save_as")->x() - key<TbBtn>(bar, "btn_save")->geometry().right() - 1, 6);
  EXPECT_EQ(key<TbBtn>(bar, "btn_clear")->look().ink, 0xFFDC2626u);
  // Clear sits at the far end.
  EXPECT_EQ(key<TbBtn>(bar, "btn_clear")->geometry().right(), 481 - 8 - 1);

  // One pixel narrower is enough to change the padding: 481 is roomy, 480 is tight.
  bar->resize(480, bar->height());
  flushEvents();
  EXPECT_EQ(key<TbBtn>(bar, "btn_open")->padding(), MobileTopbar::kTightPadding);

  for (const char* k : keys) tap(findByKey(bar, k));
  EXPECT_EQ(asked, QStringList({"save", "saveAs", "open", "clear"}));

  // 36 + 4 in portrait (the row lifted by the 4 below it), 40 in landscape.
  EXPECT_EQ(bar->height(), 40);
  EXPECT_EQ(bar->layout()->contentsMargins().bottom(), 4);
  // Only the window turns to landscape here. The bar keeps its width of 480, so the margin has to
  // follow the window's shape and not the bar's.
  window->resize(844, 600);
  flushEvents();
  EXPECT_EQ(bar->height(), 40);
  EXPECT_EQ(bar->layout()->contentsMargins().bottom(), 0);
}

// No events are flushed between an edit and the check, so the strip has to take its text while the
// controller call is still running. The star follows the unsaved state: a save removes it and the
// next edit brings it back.
TEST_F(PhoneChromeTest, NameStripMarksAnEditAndShowsTheNameAfterASave) {
  auto* row = new MobileProjectNameRow(sim(), holder);
  EXPECT_EQ(row->text(), "New project");
  sim().placeComponent("bulb", 40, 40);
  EXPECT_EQ(row->text(), "New project *");
  runSync(sim().saveProject("Garage"));
  EXPECT_EQ(row->text(), "Garage");
  sim().placeComponent("bulb", 140, 40);
  EXPECT_EQ(row->text(), "Garage *");
}

TEST_F(PhoneChromeTest, ActionBarRunsStopsUndoesDeletesAndAdds) {
  int adds = 0;
  auto* bar = new FabBar(
      sim(), [&] { ++adds; }, holder);
  bar->show();
  flushEvents();
  EXPECT_LE(bar->width(), 232);
  FabRunBtn* run = bar->runButton();
  EXPECT_FALSE(run->running());

  int scenes = 0;
  bool stopLookAtFirstScene = false;
  // Records the button's look at the first notification after the tap and ignores later ones. A
  // button that turned to its stop look only afterwards would still pass a check made once the tap
  // is over, but not this one.
  const auto sub = sim().notifier().addListener([&] {
    if (++scenes == 1) stopLookAtFirstScene = run->running();
  });
  tap(run);
  EXPECT_TRUE(sim().running());
  EXPECT_TRUE(stopLookAtFirstScene);
  tap(run);
  EXPECT_FALSE(sim().running());
  EXPECT_FALSE(run->running());

  // Delete acts on the selection, so the bulb is selected first. Undo then has to take back the
  // deletion, not the placement, which brings the count from 0 to 1.
  const std::string id = sim().placeComponent("bulb", 40, 40);
  sim().circuit().select(id);
  tap(findByKey(bar, "fab_delete"));
  EXPECT_EQ(componentCount(), 0u);
  tap(findByKey(bar, "fab_undo"));
  EXPECT_EQ(componentCount(), 1u);
  tap(findByKey(bar, "fab_add"));
  EXPECT_EQ(adds, 1);
}

TEST_F(PhoneChromeTest, AButtonShrinksWhilePressedAndALeavingPressTapsNothing) {
  int adds = 0;
  auto* add = new FabAddBtn([&] { ++adds; }, holder);
  add->show();
  sendMouse(add, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(add->drawnScale(), 0.92);
  // The pointer leaves the button while still held. The release outside must restore the full size
  // without counting as a tap.
  sendMouse(add, QEvent::MouseMove, QPoint(200, 20), Qt::LeftButton);
  sendMouse(add, QEvent::MouseButtonRelease, QPoint(200, 20), Qt::NoButton);
  EXPECT_DOUBLE_EQ(add->drawnScale(), 1.0);
  EXPECT_EQ(adds, 0);
}

TEST_F(PhoneChromeTest, SwatchGrowsWhenSelectedAndCallsBack) {
  int taps = 0;
  auto* swatch = new MobWireSwatch(
      Qt::red, false, [&] { ++taps; }, holder);
  swatch->show();
  EXPECT_DOUBLE_EQ(swatch->drawnScale(), 1.0);
  // The scale is read straight after the call, with no flush, so the growth has to show at once.
  swatch->setSelected(true);
  EXPECT_DOUBLE_EQ(swatch->drawnScale(), 1.25);
  tap(swatch);
  EXPECT_EQ(taps, 1);
}

TEST_F(PhoneChromeTest, ChipsInTheirOrderAndATapSelects) {
  std::vector<std::size_t> picked;
  auto* cats = new LibSheetCats(
      0, [&](std::size_t i) { picked.push_back(i); }, holder);
  cats->setGeometry(0, 0, 390, 40);
  cats->show();
  flushEvents();
  QStringList labels;
  // The chips are read in the order of kLibraryCategories, so adding, renaming or moving a
  // category means changing the expected list as well.
  for (std::size_t i = 0; i < kLibraryCategories.size(); ++i) labels << cats->chip(i)->text();
  EXPECT_EQ(labels, QStringList({"Sources", "Protection", "Switching", "Control Gear", "Loads",
                                 "Sensing", "Metering", "Accessories"}));
  EXPECT_EQ(cats->height(), 40);
  EXPECT_TRUE(cats->chip(0)->isSelected());
  EXPECT_NE(findByKey(cats, "lib_sheet_cat_switches"), nullptr);
  tap(cats->chip(2));
  EXPECT_EQ(picked, std::vector<std::size_t>({2}));
  // The tap is checked through the callback, and the selected look only after this explicit call.
  // Moving the selection must also clear the chip that had it.
  cats->setSelected(2);
  EXPECT_FALSE(cats->chip(0)->isSelected());
  EXPECT_TRUE(cats->chip(2)->isSelected());
}

TEST_F(PhoneChromeTest, GridColumnsByWidthCardsAndInsetBottom) {
  PendingPlacementNotifier pending;
  auto* grid = new LibSheetGrid(0, pending, nullptr, catalogEntries(), holder);
  grid->setGeometry(0, 0, 481, 400);
  grid->show();
  flushEvents();
  // Stops the test here if there are too few cards, as cards()[4] is read below.
  ASSERT_GE(grid->cards().size(), 5u);
  EXPECT_EQ(grid->columns(), 4);
  // The fifth card starts the second line, under the first: 8 margin, 88 high, 6 apart.
  EXPECT_EQ(grid->cards()[4]->geometry().topLeft(), QPoint(8, 8 + 88 + 6));
  EXPECT_EQ(grid->cards()[1]->x() - grid->cards()[0]->geometry().right() - 1, 6);

  grid->resize(480, 400);
  flushEvents();
  EXPECT_EQ(grid->columns(), 3);
  // With three columns the fourth card wraps, to the same spot the fifth had with four: y is 8 +
  // 88 + 6 = 102. Card height therefore doesn't change with the column count.
  EXPECT_EQ(grid->cards()[3]->geometry().topLeft(), QPoint(8, 8 + 88 + 6));

  const int plainHeight = grid->widget()->height();
  setBottomSystemInsetForTesting(34);
  // Qt sends no resize event when the size stays the same, so the height goes up by one to bring
  // on a new layout with the inset. The width is kept, so the number of lines can't account for
  // the difference in height.
  grid->resize(480, 401);
  flushEvents();
  EXPECT_EQ(grid->widget()->height(), plainHeight + 34);
  // In catalogue order.
  const auto& first = grid->cards();
  // Compares every card with the first, so a card from another category would fail here.
  for (std::size_t i = 1; i < first.size(); ++i) {
    EXPECT_EQ(first[i]->entry().category, first[0]->entry().category);
  }
}

TEST_F(PhoneChromeTest, AnEmptyCategorySaysNoComponents) {
  PendingPlacementNotifier pending;
  auto* grid = new LibSheetGrid(0, pending, nullptr, {}, holder);
  grid->setGeometry(0, 0, 390, 300);
  grid->show();
  flushEvents();
  EXPECT_TRUE(grid->cards().empty());
  // isVisible() is true only when every ancestor is shown as well, which is why the grid is shown
  // first.
  EXPECT_TRUE(grid->emptyLine()->isVisible());
  EXPECT_EQ(grid->emptyLine()->text(), "No components");
}

TEST_F(PhoneChromeTest, ACardTapArmsTheTypeAndCallsBackAMovedPressArmsNothing) {
  PendingPlacementNotifier pending;
  int picked = 0;
  // Holds what was armed at the moment of the callback. The type must be set before the callback
  // runs, so that whoever is called can already read it.
  std::optional<std::string> armedWhenPicked;
  auto* grid = new LibSheetGrid(
      0, pending,
      [&] {
        ++picked;
        armedWhenPicked = pending.value();
      },
      catalogEntries(), holder);
  grid->setGeometry(0, 0, 390, 400);
  grid->show();
  flushEvents();
  MobLibCard* card = grid->cards()[1];

  sendMouse(card, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
  EXPECT_TRUE(card->isPressed());
  // Moving 40 down turns the press into a scroll. The card drops its pressed look during the move,
  // and the release that follows must neither arm a type nor call back.
  sendMouse(card, QEvent::MouseMove, QPoint(20, 60), Qt::LeftButton);  // the grid scrolls
  EXPECT_FALSE(card->isPressed());
  sendMouse(card, QEvent::MouseButtonRelease, QPoint(20, 60), Qt::NoButton);
  EXPECT_EQ(pending.value(), std::nullopt);
  EXPECT_EQ(picked, 0);

  tap(card);
  EXPECT_EQ(pending.value(), card->entry().id);
  EXPECT_EQ(armedWhenPicked, card->entry().id);
  EXPECT_EQ(picked, 1);
}

// The size is scaled by the smaller of 48 / w and 44 / h, then rounded. For 64 x 50 that is the
// smaller of 0.75 and 0.88, giving 48 x 37.5 and so 48 x 38. For 20 x 88 it is 0.5, giving 10 x
// 44. The empty box expected for a zero width is a default QSize, which is -1 x -1 and not 0 x 0.
TEST(MobLibCardThumb, FitsFortyEightByFortyFourRoundingHalvesAway) {
  struct Case {
    double w, h;
    QSize box;
  };
  const Case cases[] = {
      {100, 40, {48, 19}},  // width-bound: 19.2
      {64, 50, {48, 38}},   // 37.5 goes up
      {20, 88, {10, 44}},   // height-bound
      {0, 10, {}},          // no size, no thumbnail
  };
  for (const Case& c : cases) {
    CompDef entry;
    entry.w = c.w;
    entry.h = c.h;
    EXPECT_EQ(fitThumbBox(entry, MobLibCard::kThumbWithin), c.box) << c.w << " x " << c.h;
  }
}

TEST_F(PhoneChromeTest, PropsHeaderClosesAndReportsDrags) {
  int closes = 0;
  std::vector<double> moves;
  std::optional<double> ended;
  auto* header = new PropsSheetHeader({.onClose = [&] { ++closes; },
                                       .onDragUpdate = [&](double dy) { moves.push_back(dy); },
                                       .onDragEnd = [&](double v) { ended = v; }},
                                      QStringLiteral("Properties"), holder);
  header->setGeometry(0, 0, 390, header->height());
  header->show();
  flushEvents();
  EXPECT_EQ(header->height(), 57);
  EXPECT_EQ(header->closeTarget()->size(), QSize(26, 26));
  tap(header->closeTarget());
  EXPECT_EQ(closes, 1);

  sendMouse(header, QEvent::MouseButtonPress, QPoint(100, 10), Qt::LeftButton);
  sendMouse(header, QEvent::MouseMove, QPoint(100, 40), Qt::LeftButton);
  sendMouse(header, QEvent::MouseMove, QPoint(100, 30), Qt::LeftButton);
  sendMouse(header, QEvent::MouseButtonRelease, QPoint(100, 30), Qt::NoButton);
  // Each move reports its distance from the previous event, not from the press: 10 to 40 is 30,
  // then 40 to 30 is -10.
  EXPECT_EQ(moves, std::vector<double>({30, -10}));
  // Just the arrival of the end value is checked, not its size.
  EXPECT_TRUE(ended.has_value());
  // Still the one close from the tap above, so a drag on the header doesn't count as closing.
  EXPECT_EQ(closes, 1);
}

TEST_F(PhoneChromeTest, BottomChromeFollowsTheFlagAndTheShortestSide) {
  setBottomSystemInsetForTesting(34);
  // An explicit flag decides by itself: the same holder gives 0 or the full inset.
  EXPECT_EQ(mobileBottomChrome(holder, false), 0);
  EXPECT_EQ(mobileBottomChrome(holder, true), 34);
  EXPECT_EQ(mobileBottomChrome(holder), 34);  // 390 wide
  // The holder has no layout to stretch it and stays 390 wide, so the answer has to come from the
  // window. Its shortest side is now 700, which no longer counts as a phone.
  window->resize(1000, 700);
  EXPECT_EQ(mobileBottomChrome(holder), 0);
}

// The pieces at a phone's size, at 100 % and 125 %.
TEST_F(PhoneChromeTest, Screenshots) {
  for (double scale : {1.0, 1.25}) {
    // Takes all the pieces of the previous pass with it, or on the first pass the holder from
    // SetUp.
    delete holder;
    holder = new QWidget(window);
    // Set before any piece exists, so that all of them are built under this factor. The holder
    // itself stays 390 by 844, which leaves the pieces less room at 125 %.
    UiScale::setFactor(holder, scale);
    holder->setGeometry(0, 0, 390, 844);
    paintGround(holder, QColor(0xEE, 0xF1, 0xF5));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* back =
        new TbBtn("btn_back", TbLabel{QString(), "Back", std::nullopt}, TbVariant::normal, nullptr);
    column->addWidget(new MobileTopbar(sim(), back, defaultToolbarActions(), holder));
    column->addWidget(new MobileProjectNameRow(sim(), holder));
    auto* band = new QWidget(holder);
    auto* swatches = new QHBoxLayout(band);
    // The colours are written as alpha, red, green, blue. The second one is drawn selected, to
    // have both looks in the picture.
    for (QRgb c : {0xFF8B4513u, 0xFF1E88E5u, 0xFF43A047u, 0xFFDC2626u})
      swatches->addWidget(new MobWireSwatch(QColor::fromRgba(c), c == 0xFF1E88E5u, nullptr));
    swatches->addStretch(1);
    column->addWidget(band);
    column->addStretch(1);
    auto* fab = new FabBar(sim(), nullptr, holder);
    column->addWidget(fab, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* sheet = new QWidget(holder);
    paintGround(sheet, Qt::white);
    auto* sheetColumn = new QVBoxLayout(sheet);
    sheetColumn->setContentsMargins(0, 0, 0, 0);
    sheetColumn->setSpacing(0);
    sheetColumn->addWidget(new PropsSheetHeader({}, QStringLiteral("Properties"), sheet));
    // The grid lives on under holder after this block ends, so a local notifier would be gone
    // before it. Static storage keeps it in place for both passes.
    static PendingPlacementNotifier pending;
    sheetColumn->addWidget(new LibSheetCats(0, nullptr, sheet));
    auto* grid = new LibSheetGrid(0, pending, nullptr, catalogEntries(), sheet);
    sheetColumn->addWidget(grid, 1);
    sheet->setFixedHeight(UiScale::px(holder, 380));
    column->addWidget(sheet);
    holder->show();
    // The edit and the run come after the pieces are built, so the picture shows how they follow
    // the controller. The circuit isn't reset between passes, so the second one adds another bulb.
    sim().placeComponent("bulb", 40, 40);
    sim().run();
    flushEvents();
    EXPECT_FALSE(
        grabToPng(holder, scale == 1.0 ? "phone_chrome_100" : "phone_chrome_125").isEmpty());
    // The next pass has to build its action bar over a stopped simulation again.
    sim().stop();
  }
}

}  // namespace
}  // namespace korvane
