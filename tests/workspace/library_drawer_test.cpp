/*
 * Tests the component library from its bare state up to the page that hosts it. The expected lists
 * are computed from the catalogue and the category table, so they follow changes in either. Most
 * drawer tests build a drawer in a bare window at 125 %, drive it with synthetic taps, keys and
 * events, and compare the grid's entries with those lists. What a choice does is read from a
 * shared placement notifier and a pick counter. The last behaviour tests use the full simulator
 * page, where dropping a card or pressing a key on it must add a component to the circuit.
 */
#include "workspace/library_drawer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include "data/catalog/catalog.h"
#include "state/pending_placement.h"
#include "support/ui/tab_walk.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/keyboard_tap.h"
#include "workspace/lcat_button.h"
#include "workspace/lib_card.h"
#include "workspace/lib_grid.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Comparing ids instead of pointers keeps the order in the check and makes a failure readable.
std::vector<std::string> idsOf(const std::vector<const CompDef*>& entries) {
  std::vector<std::string> ids;
  for (const CompDef* e : entries) ids.push_back(e->id);
  return ids;
}

// An id that is not in the table gives the table's size, one past the last valid index.
std::size_t categoryIndex(const std::string& id) {
  for (std::size_t i = 0; i < kLibraryCategories.size(); ++i) {
    if (id == kLibraryCategories[i].id) return i;
  }
  return kLibraryCategories.size();
}

// What a search must list, worked out the long way: categories in table order, then the
// catalogue's order, names compared lower-cased.
std::vector<std::string> expectedMatches(const std::string& query) {
  // The outer loop over the table sets the order, and an entry whose category is not in the table
  // is never reached. The query is not trimmed, so spaces have to match too.
  std::vector<std::string> ids;
  const QString needle = QString::fromStdString(query).toLower();
  for (const LibraryCategory& cat : kLibraryCategories) {
    for (const CompDef& def : kCatalog) {
      if (def.category == cat.id && QString::fromStdString(def.name).toLower().contains(needle)) {
        ids.push_back(def.id);
      }
    }
  }
  return ids;
}

// A drawer in a window at the desktop page's 125 %, 210 x 560 logical pixels.
class LibraryDrawerTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window = new QWidget;
    // Set before any drawer exists, so each one is built at this scale. 210 × 1.25 = 262.5 becomes
    // 263, and 560 × 1.25 = 700.
    UiScale::setFactor(window, 1.25);
    window->resize(263, 700);
    window->show();
  }
  void TearDown() override {
    // Takes the drawer with it as a child, while the pending notifier the drawer was given is
    // still alive. The flush runs any deferred deletions before the base class tears down.
    delete window;
    flushEvents();
    WidgetTest::TearDown();
  }

  LibraryDrawer* build(bool tapToPlace = false,
                       std::vector<const CompDef*> entries = catalogEntries()) {
    // A test may build twice; pointers into the earlier drawer are dead after this. On the first
    // call the pointer is null and the delete does nothing.
    delete drawer;
    drawer = new LibraryDrawer(
        pending, [this] { ++picked; }, tapToPlace, std::move(entries), window);
    // The window has no layout, so the drawer does not follow it: a test that resizes the window
    // has to set this geometry again.
    drawer->setGeometry(window->rect());
    drawer->show();
    flushEvents();
    return drawer;
  }

  // One key at a time, so the drawer goes through every shorter query on the way, unlike a
  // setText() call.
  void type(const QString& text) { QTest::keyClicks(drawer->searchField(), text); }
  // The entries the grid was given, whether or not their cards have been made yet.
  std::vector<std::string> listed() { return idsOf(drawer->grid()->entries()); }
  bool categoriesShown() { return drawer->categoryList()->isVisible(); }

  QWidget* window = nullptr;
  LibraryDrawer* drawer = nullptr;
  PendingPlacementNotifier pending;
  int picked = 0;
};

// ---- grouping -------------------------------------------------------------------------------

TEST(LibraryDrawerStateTest, GroupsIntoTheEightCategoriesInTableAndCatalogueOrder) {
  // One entry of a category the drawer does not offer rides along; it is listed nowhere.
  CompDef stray{.id = "stray", .name = "Stray Relay", .w = 10, .h = 10, .category = "misc"};
  // The state works on pointers, into the catalogue and to the local stray, which both outlive it
  // here.
  std::vector<const CompDef*> entries;
  for (const CompDef& def : kCatalog) {
    // Without the sensors one category is empty, which has to give an empty list and not shift the
    // ones after it.
    if (def.category != "sensors") entries.push_back(&def);
  }
  // Put among the first entries and not at the end, so that skipping it must not disturb the order
  // of those behind it.
  entries.insert(entries.begin() + 3, &stray);
  const LibraryDrawerState state(entries);

  std::size_t listedCount = 0;
  for (std::size_t i = 0; i < kLibraryCategories.size(); ++i) {
    SCOPED_TRACE(kLibraryCategories[i].id);
    std::vector<std::string> expected;
    for (const CompDef& def : kCatalog) {
      if (def.category == kLibraryCategories[i].id && def.category != "sensors") {
        expected.push_back(def.id);
      }
    }
    EXPECT_EQ(idsOf(state.byCategory(i)), expected);
    listedCount += expected.size();
  }
  // Together the categories hold every entry except the stray, so nothing is lost or listed twice.
  EXPECT_EQ(listedCount, entries.size() - 1);
  EXPECT_EQ(state.activeCategory(), 0u);
  EXPECT_EQ(idsOf(state.visible()), idsOf(state.byCategory(0)));
  // The stray's name holds "relay", yet a search does not find it either.
  LibraryDrawerState searching(entries);
  // A search covers only what the categories offer, so even the stray's own name finds nothing.
  searching.setQuery("stray");
  EXPECT_TRUE(searching.visible().empty());
}

// The drawer is built without sensors to have a category with nothing in it; there a line of text
// takes the grid's place, and choosing a filled category brings the grid's list back.
TEST_F(LibraryDrawerTest, StartsOnSourcesAndAnEmptyCategorySaysNoComponents) {
  std::vector<const CompDef*> entries;
  for (const CompDef& def : kCatalog) {
    if (def.category != "sensors") entries.push_back(&def);
  }
  build(false, entries);
  ASSERT_TRUE(drawer->categoryButton(0)->isActive());
  // Object names are built from the category's id, not from its label, and the other tests find
  // buttons by them.
  EXPECT_EQ(drawer->categoryButton(0)->objectName(), "lib_cat_power_supply");
  EXPECT_EQ(drawer->categoryButton(0)->label(), "Sources");
  EXPECT_EQ(listed(), idsOf(drawer->state().byCategory(0)));
  EXPECT_NE(findByKey(drawer, "lib_card_pwr3ph"), nullptr);

  tap(findByKey(drawer, "lib_cat_sensors"));
  EXPECT_EQ(drawer->state().activeCategory(), categoryIndex("sensors"));
  EXPECT_FALSE(drawer->categoryButton(0)->isActive());
  EXPECT_TRUE(drawer->emptyLine()->isVisible());
  EXPECT_EQ(drawer->emptyLine()->text(), "No components");
  EXPECT_FALSE(drawer->grid()->isVisible());

  tap(findByKey(drawer, "lib_cat_loads"));
  EXPECT_FALSE(drawer->emptyLine()->isVisible());
  EXPECT_EQ(listed(), idsOf(drawer->state().byCategory(categoryIndex("loads"))));
}

// ---- search ---------------------------------------------------------------------------------

TEST_F(LibraryDrawerTest, SearchMatchesDisplayNamesOnlyWhateverTheCase) {
  // Both spellings are typed into the same drawer, so the second list also shows that clearing the
  // field leaves nothing behind.
  build();
  type("relay");
  const std::vector<std::string> lower = listed();
  EXPECT_FALSE(lower.empty());
  EXPECT_EQ(lower, expectedMatches("relay"));
  drawer->searchField()->clear();
  type("RELAY");
  EXPECT_EQ(listed(), lower);

  // A piece of a type id that no display name holds finds nothing, and says what was asked.
  const std::string idOnly = "cont_std";
  // Two conditions on the catalogue itself: the id exists and no display name contains it. Should
  // the catalogue change, the test stops here instead of proving nothing.
  ASSERT_NE(kCatalog.find(idOnly), nullptr);
  ASSERT_TRUE(expectedMatches(idOnly).empty());
  drawer->searchField()->setText(QString::fromStdString(idOnly));
  EXPECT_TRUE(drawer->emptyLine()->isVisible());
  EXPECT_FALSE(drawer->grid()->isVisible());
  EXPECT_EQ(drawer->emptyLine()->text(), "No results for \"cont_std\"");
}

TEST_F(LibraryDrawerTest, SpacesInTheQueryCountAsCharacters) {
  build();
  // A trimmed query would be empty and end the search, leaving the active category's list instead
  // of the names with a space in them.
  type(" ");
  const std::vector<std::string> spaced = listed();
  EXPECT_EQ(spaced, expectedMatches(" "));
  // Grouped by category: the categories never step back.
  std::size_t last = 0;
  for (const std::string& id : spaced) {
    const std::size_t cat = categoryIndex(kCatalog.at(id).category);
    EXPECT_GE(cat, last) << id;
    last = cat;
  }
  // Names without a space must drop out; a filter that let everything through would fail here.
  EXPECT_LT(spaced.size(), kCatalog.size());

  // "Supply" ends "1-Phase Supply"; "supply " matches no name that ends there.
  drawer->searchField()->setText("supply ");
  for (const std::string& id : listed()) {
    EXPECT_FALSE(QString::fromStdString(kCatalog.at(id).name).endsWith("Supply")) << id;
  }
  // The loop above would also pass on an empty list, so the whole list is compared as well.
  EXPECT_EQ(listed(), expectedMatches("supply "));
}

TEST_F(LibraryDrawerTest, CategoriesHideWhileSearchingAndComeBackWithTheSameOneActive) {
  build();
  // A category other than the first, so that coming back to it cannot be mistaken for a reset to
  // the start.
  tap(findByKey(drawer, "lib_cat_control"));
  const std::size_t control = categoryIndex("control");
  auto* clear = findByKey<QToolButton>(drawer, "lib_search_clear");
  ASSERT_NE(clear, nullptr);
  EXPECT_TRUE(categoriesShown());
  EXPECT_FALSE(clear->isVisible());

  // Emptied by typing.
  type("la");
  EXPECT_FALSE(categoriesShown());
  EXPECT_TRUE(clear->isVisible());
  // "la" becomes "l", which is still a search; only the second Backspace empties the field and
  // brings the categories back.
  QTest::keyClick(drawer->searchField(), Qt::Key_Backspace);
  EXPECT_FALSE(categoriesShown());
  QTest::keyClick(drawer->searchField(), Qt::Key_Backspace);
  EXPECT_TRUE(categoriesShown());
  EXPECT_EQ(drawer->state().activeCategory(), control);
  EXPECT_TRUE(drawer->categoryButton(control)->isActive());
  EXPECT_EQ(listed(), idsOf(drawer->state().byCategory(control)));

  // Emptied by the clear button.
  type("motor");
  EXPECT_FALSE(categoriesShown());
  // The button has to do all that emptying by hand does: clear the text, show the categories, hide
  // itself and restore the list.
  tap(clear);
  EXPECT_EQ(drawer->searchField()->text(), "");
  EXPECT_TRUE(categoriesShown());
  EXPECT_FALSE(clear->isVisible());
  EXPECT_EQ(listed(), idsOf(drawer->state().byCategory(control)));
}

// ---- category list --------------------------------------------------------------------------

TEST_F(LibraryDrawerTest, TheCategoryListLeavesTheGridEightyAndScrollsBeyond) {
  build();
  // The height the list would take if nothing limited it; the test compares the real height with
  // this, and no pixel number has to be kept up to date.
  const int natural = drawer->categoryList()->widget()->sizeHint().height();
  EXPECT_EQ(drawer->categoryList()->height(), natural);  // 700 px leave room for all eight

  window->resize(263, 380);
  drawer->setGeometry(window->rect());
  flushEvents();
  // 380 − 50 × 1.25 (bar) − 1 (line) − 80 × 1.25
  const int room = 380 - 63 - 1 - 100;
  ASSERT_LT(room, natural);
  // 380 - 63 - 1 - 100 = 216, where 63 is 62.5 rounded up. The list gives way before the grid
  // does.
  EXPECT_EQ(drawer->categoryList()->height(), room);
  // A range above 0 means the buttons that no longer fit can still be scrolled to.
  EXPECT_GT(drawer->categoryList()->verticalScrollBar()->maximum(), 0);

  window->resize(263, 120);
  drawer->setGeometry(window->rect());
  flushEvents();
  // Here the sum is 120 - 63 - 1 - 100 = -44: the height stops at 0 and never goes negative.
  EXPECT_EQ(drawer->categoryList()->height(), 0);
}

TEST_F(LibraryDrawerTest, ButtonLooksFollowActiveAndHover) {
  build();
  LcatButton* active = drawer->categoryButton(0);
  LcatButton* other = drawer->categoryButton(1);
  EXPECT_EQ(active->inkColor(), 0xFF1348D0u);
  EXPECT_EQ(other->inkColor(), 0xFF64748Bu);
  // Enter and leave are sent by hand, so the result does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(other, &enter);
  EXPECT_TRUE(other->isHovered());
  EXPECT_EQ(other->inkColor(), 0xFF1E293Bu);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(other, &leave);
  EXPECT_EQ(other->inkColor(), 0xFF64748Bu);
}

// A row that an overlay closing over it left hovered gets no leave when the pointer goes on to
// the canvas (Qt sends it to the widget the pointer had before): the first move seen outside
// the row ends its hover, a move inside keeps it.
TEST_F(LibraryDrawerTest, AHoverWhoseLeaveWentAstrayEndsAtTheNextMoveOutside) {
  build();
  LcatButton* row = drawer->categoryButton(2);
  // A child of the window but also a local, so it is destroyed when the test body ends and leaves
  // its parent before TearDown() deletes the window; the other way round it would be deleted
  // twice.
  QWidget elsewhere(window);
  elsewhere.setGeometry(0, 650, 263, 50);
  elsewhere.show();
  const QPointF inside = row->mapToGlobal(QPointF(10, 10));
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), inside);
  QApplication::sendEvent(row, &enter);
  ASSERT_TRUE(row->isHovered());
  // Sends a move with no button held straight to one widget. The row gets nothing when the
  // receiver is another widget, so it must learn of the move by watching beyond its own events.
  auto moveTo = [](QWidget* receiver, QPointF global) {
    QMouseEvent move(QEvent::MouseMove, receiver->mapFromGlobal(global), global, Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &move);
  };
  // From (10, 10) to (14, 10) in the row, still inside, so the hover has to survive.
  moveTo(row, inside + QPointF(4, 0));
  EXPECT_TRUE(row->isHovered());
  moveTo(&elsewhere, elsewhere.mapToGlobal(QPointF(20, 20)));
  EXPECT_FALSE(row->isHovered());
  EXPECT_EQ(row->inkColor(), 0xFF64748Bu);
}

TEST(CatIconSvgTest, BuildsAnEighteenPixelStrokedDocumentInTheColour) {
  for (const LibraryCategory& cat : kLibraryCategories) {
    SCOPED_TRACE(cat.id);
    const QString svg = catIconSvg(QString::fromUtf8(cat.shapes), 0xFF1348D0);
    // The shapes in the table use currentColor, and each one must have been replaced by the given
    // colour.
    EXPECT_FALSE(svg.contains("currentColor"));
    // A strict XML parser, so the markup is checked as a document and not just as text.
    QXmlStreamReader xml(svg);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QStringLiteral("svg"));
    EXPECT_EQ(xml.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
    const QXmlStreamAttributes a = xml.attributes();
    EXPECT_EQ(a.value("width"), QStringLiteral("18"));
    EXPECT_EQ(a.value("height"), QStringLiteral("18"));
    EXPECT_EQ(a.value("viewBox"), QStringLiteral("0 0 24 24"));
    EXPECT_EQ(a.value("fill"), QStringLiteral("none"));
    EXPECT_EQ(a.value("stroke"), QStringLiteral("#1348d0"));
    EXPECT_EQ(a.value("stroke-width"), QStringLiteral("1.8"));
    EXPECT_EQ(a.value("stroke-linecap"), QStringLiteral("round"));
    EXPECT_EQ(a.value("stroke-linejoin"), QStringLiteral("round"));
    while (!xml.atEnd()) xml.readNext();
    // An error in the shapes shows only once the reader has gone through them, which is why the
    // document is read to its end first.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  }
  // Small bytes keep their leading zeros; the alpha byte is not written.
  EXPECT_TRUE(catIconSvg("<circle fill=\"currentColor\"/>", 0x80010203)
                  .contains("<circle fill=\"#010203\"/>"));
}

// ---- cards ----------------------------------------------------------------------------------

TEST(LibCardTest, TheThumbnailBoxFitsSixtyByFiftyTwoUndistorted) {
  EXPECT_EQ(LibCard::thumbBox(kCatalog.at("generator")), QSize(60, 45));
  // 41 × 104 at s = 0.5: 20.5 goes up to 21 (not to the even 20).
  CompDef half{.id = "half", .name = "Half", .w = 41, .h = 104};
  // s is the smaller of 60 / 41 and 52 / 104, so 0.5, and the height comes to exactly 52.
  EXPECT_EQ(LibCard::thumbBox(half), QSize(21, 52));

  const auto aspect = [](const CompDef& d) { return d.w / d.h; };
  // The narrowest and the widest entry of the catalogue, found by search so that new components
  // are covered too.
  const CompDef& tall =
      *std::min_element(kCatalog.begin(), kCatalog.end(),
                        [&](const CompDef& a, const CompDef& b) { return aspect(a) < aspect(b); });
  const CompDef& wide =
      *std::max_element(kCatalog.begin(), kCatalog.end(),
                        [&](const CompDef& a, const CompDef& b) { return aspect(a) < aspect(b); });
  // 60 / 52 is the box's own shape, about 1.15. A narrower picture is limited by the height of 52
  // and a wider one by the width of 60; the test needs one of each.
  ASSERT_LT(aspect(tall), 60.0 / 52);
  ASSERT_GT(aspect(wide), 60.0 / 52);
  const QSize tallBox = LibCard::thumbBox(tall);
  const QSize wideBox = LibCard::thumbBox(wide);
  EXPECT_EQ(tallBox.height(), 52) << tall.id;
  EXPECT_LE(tallBox.width(), 60);
  EXPECT_EQ(wideBox.width(), 60) << wide.id;
  EXPECT_LE(wideBox.height(), 52);
  for (const auto& [def, box] : {std::pair{&tall, tallBox}, std::pair{&wide, wideBox}}) {
    // Rounding moves a side by at most half a pixel.
    const double s = std::min(60 / def->w, 52 / def->h);
    EXPECT_NEAR(box.width(), def->w * s, 0.5) << def->id;
    EXPECT_NEAR(box.height(), def->h * s, 0.5) << def->id;
  }
}

TEST_F(LibraryDrawerTest, CardsAreMadeAsTheirRowsComeIntoView) {
  build();
  // A search with many hits, since a single category might fit into the view and leave no card
  // unmade.
  type("a");
  LibGrid* grid = drawer->grid();
  const std::size_t total = grid->entries().size();
  ASSERT_GT(total, 40u);
  EXPECT_LT(grid->madeCards(), total);
  // A card that has not been made is reported as null, so callers of cardAt() have to check.
  EXPECT_EQ(grid->cardAt(total - 1), nullptr);
  // Scrolling alone must make the last row, with no flush in between.
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  ASSERT_NE(grid->cardAt(total - 1), nullptr);

  // Two columns, 92 high and 7 apart, 8 from the edges (at 125 %).
  const QRect first = grid->cardAt(0)->geometry();
  const QRect second = grid->cardAt(1)->geometry();
  const QRect third = grid->cardAt(2)->geometry();
  // Expected pixels are the logical numbers times 1.25: 8 gives 10, 92 gives 115, and 7 gives
  // 8.75, rounded to 9.
  EXPECT_EQ(first.topLeft(), QPoint(10, 10));
  EXPECT_EQ(first.height(), 115);
  // bottom() and right() name the last pixel inside, so the gap to the next card is one less than
  // the plain difference.
  EXPECT_EQ(third.top() - first.bottom() - 1, 9);
  EXPECT_EQ(second.left() - first.right() - 1, 9);
  EXPECT_EQ(first.y(), second.y());
  // One pixel is allowed because the width left for two columns need not divide evenly.
  EXPECT_NEAR(grid->viewport()->width() - second.right() - 1, 10, 1);
}

TEST_F(LibraryDrawerTest, ATapArmsTheTypeOnlyWithTapToPlace) {
  int notified = 0;
  const auto sub = pending.addListener([&] { ++notified; });

  // Without tap-to-place a tap does nothing at all: no type is armed, no listener runs and the
  // pick callback is not called.
  build(false);
  tap(findByKey(drawer, "lib_card_pwr1ph"));
  EXPECT_EQ(pending.value(), std::nullopt);
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(picked, 0);

  build(true);
  tap(findByKey(drawer, "lib_card_pwr1ph"));
  tap(findByKey(drawer, "lib_card_pwr1ph"));
  EXPECT_EQ(pending.value(), std::optional<std::string>("pwr1ph"));
  // The second tap sets the value that is already there, so listeners hear of one change, yet the
  // callback runs for both taps.
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(picked, 2);
}

// The categories and the cards are one Tab stop each, neither list a stop of its own: Tab goes
// search, the active category, the first card; the arrows move within a group, Enter or Space
// choose, and a card the keys reach stands whole in view with its ring.
TEST_F(LibraryDrawerTest, TheKeysReachEveryCategoryAndCardOneTabStopPerGroup) {
  build(true);
  // Focus and key presses need an active window, and nothing else makes this one active in a test.
  QApplication::setActiveWindow(window);
  EXPECT_EQ(drawer->categoryList()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(drawer->grid()->focusPolicy(), Qt::NoFocus);
  const auto focusName = [] {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
  };
  // False when the focused widget has no keyboard handler, or when there is no focused widget to
  // ask.
  const auto ringed = [] {
    const KeyboardTap* tap = KeyboardTap::of(QApplication::focusWidget());
    return tap && tap->ringShown();
  };
  drawer->searchField()->setFocus(Qt::TabFocusReason);
  // Six steps over three stops go round twice, so the walk also shows that Tab wraps; at each step
  // the focused widget must be visible to the user.
  const std::vector<TabStop> stops =
      walkTabs(6, nullptr, [](std::size_t, QWidget* focus) { EXPECT_EQ(unseenFocus(focus), ""); });
  const QString firstCard = "lib_card_" + QString::fromStdString(listed().front());
  EXPECT_EQ(stopNames(stops), (std::vector<QString>{drawer->categoryButton(0)->objectName(),
                                                    firstCard, "lib_search"}));

  // Down to the next category and Enter: it is chosen, and Tab comes back to it.
  drawer->categoryButton(0)->setFocus(Qt::TabFocusReason);
  // Down, Down and Up go 0, 1, 2 and back to 1, so both directions are tried.
  pressKey(Qt::Key_Down);
  pressKey(Qt::Key_Down);
  pressKey(Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), drawer->categoryButton(1));
  EXPECT_TRUE(ringed());
  EXPECT_EQ(drawer->state().activeCategory(), 0u) << "moving alone chooses nothing";
  pressKey(Qt::Key_Return);
  EXPECT_EQ(drawer->state().activeCategory(), 1u);
  EXPECT_EQ(listed(), idsOf(drawer->state().byCategory(1)));
  pressKey(Qt::Key_Tab);
  EXPECT_EQ(focusName(), "lib_card_" + QString::fromStdString(listed().front()));
  // The group's tab stop has moved to the chosen category: Shift+Tab from the cards lands on
  // button 1, not on the first one.
  pressKey(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), drawer->categoryButton(1));

  // Among many cards: End reaches the last, made on the way and scrolled whole into view, Up a
  // row, Left a column; Space arms it as a tap does.
  type("a");
  LibGrid* grid = drawer->grid();
  const std::size_t total = grid->entries().size();
  ASSERT_GT(total, 40u);
  // The last card must not exist yet, or End would not show that the keys can make it.
  ASSERT_EQ(grid->cardAt(total - 1), nullptr);
  grid->cardAt(0)->setFocus(Qt::TabFocusReason);
  // A card lies wholly inside the viewport exactly when cutting it to the viewport changes
  // nothing.
  const auto wholeInView = [grid](QWidget* card) {
    return QRect(card->mapTo(grid->viewport(), QPoint(0, 0)), card->size())
               .intersected(grid->viewport()->rect()) ==
           QRect(card->mapTo(grid->viewport(), QPoint(0, 0)), card->size());
  };
  struct Step {
    Qt::Key key;
    std::size_t to;
  };
  const std::size_t last = total - 1;
  // With two columns, Left and Right change the index by 1, Up and Down by 2. Right on the last
  // card and Up in the first row have nowhere to go and must keep the focus where it is.
  const Step steps[] = {{Qt::Key_Right, 1},    {Qt::Key_Down, 3},      {Qt::Key_Left, 2},
                        {Qt::Key_End, last},   {Qt::Key_Up, last - 2}, {Qt::Key_Down, last},
                        {Qt::Key_Right, last}, {Qt::Key_Home, 0},      {Qt::Key_Up, 0}};
  for (const Step& step : steps) {
    pressKey(step.key);
    SCOPED_TRACE(step.to);
    QWidget* card = grid->cardAt(step.to);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), card);
    EXPECT_TRUE(ringed());
    EXPECT_TRUE(wholeInView(card));
  }
  pressKey(Qt::Key_End);
  pressKey(Qt::Key_Space);
  EXPECT_EQ(pending.value(), std::optional<std::string>(listed().back()));
  // Only the Space on a card counts as a pick; the Enter on a category and all the arrow moves do
  // not.
  EXPECT_EQ(picked, 1);
  // Tab leaves the grid at once, and Shift+Tab comes back to the card last reached.
  pressKey(Qt::Key_Tab);
  EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget()));
  pressKey(Qt::Key_Backtab);
  // The tab stop follows the card last reached, so returning does not start again at the first
  // one.
  EXPECT_EQ(QApplication::focusWidget(), grid->cardAt(last));
}

TEST_F(LibraryDrawerTest, TheDragImageIsTheThumbnailInSixtyFourByFiftySix) {
  build();
  auto* card = findByKey<LibCard>(drawer, "lib_card_generator");
  ASSERT_NE(card, nullptr);
  const QPixmap image = card->dragPixmap();
  // Compared in device-independent units, so the check holds whatever the screen's pixel ratio.
  EXPECT_EQ(image.deviceIndependentSize(), QSizeF(80, 70));  // 64 × 56 at 125 %
  const QImage pixels = image.toImage();
  // The corner stays clear: the image holds the thumbnail alone, without the card's background.
  EXPECT_EQ(qAlpha(pixels.pixel(0, 0)), 0);
  int maxAlpha = 0;
  // The most opaque pixel tells both things checked below: that something was drawn, and that it
  // was drawn see-through.
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x)
      maxAlpha = std::max(maxAlpha, qAlpha(pixels.pixel(x, y)));
  }
  EXPECT_GT(maxAlpha, 0);
  EXPECT_LE(maxAlpha, 218);  // 85 % of 255, rounded up
}

// ---- on the page ----------------------------------------------------------------------------

TEST_F(SimulatorPageTest, ADraggedCardDropsItsTypeWithTheTopLeftCornerAtThePointer) {
  window->resize(1280, 720);
  open();
  nextFrame();
  auto* card = findByKey<LibCard>(page, "lib_card_pwr1ph");
  ASSERT_NE(card, nullptr);
  // The caller owns the drag data. No real drag is started; the enter and drop events below carry
  // this object, so it has to outlive them.
  std::unique_ptr<QMimeData> mime(libraryDragData(card->entry().id));
  EXPECT_EQ(mime->data(kLibraryMimeType), QByteArray("pwr1ph"));

  CanvasStack& stack = *page->canvasStack();
  const double ui = UiScale::of(&stack);
  // Logical (200, 140) in widget pixels. The placed component must come out at exactly these
  // numbers, so the stack has to divide by the scale again.
  const QPointF at = QPointF(200, 140) * ui;
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&stack, &enter);
  // Qt offers a drop only where the enter was accepted, so a refusal here would make the drop
  // below meaningless.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&stack, &drop);
  ASSERT_EQ(componentCount(), 1u);
  const CompInstance& placed = sim().circuit().components().back();
  EXPECT_EQ(placed.defId, "pwr1ph");
  EXPECT_EQ(placed.x, 200);
  EXPECT_EQ(placed.y, 140);

  // On the desktop a tap on a card arms nothing.
  tap(card);
  EXPECT_EQ(page->state().pendingPlacement().value(), std::nullopt);
}

// A keyboard cannot drag: on the desktop Enter or Space on a card places its type in the middle
// of the view, as a tap would place it there, and arms nothing.
TEST_F(SimulatorPageTest, EnterOnACardPlacesItsTypeInTheMiddleOfTheView) {
  window->resize(1280, 720);
  open();
  nextFrame();
  QApplication::setActiveWindow(window);
  auto* card = findByKey<LibCard>(page, "lib_card_pwr1ph");
  ASSERT_NE(card, nullptr);
  card->setFocus(Qt::TabFocusReason);
  pressKey(Qt::Key_Return);
  ASSERT_EQ(componentCount(), 1u);
  const CompInstance& placed = sim().circuit().components().back();
  EXPECT_EQ(placed.defId, "pwr1ph");
  // The page is open and laid out by now, so the canvas size is known and may be dereferenced.
  const QSizeF area = *page->state().canvasSize();
  // x and y are the top-left corner, so half the size is added to compare centres, with 20 units
  // of play on each axis.
  EXPECT_NEAR(placed.x + placed.w / 2, area.width() / 2, 20);
  EXPECT_NEAR(placed.y + placed.h / 2, area.height() / 2, 20);
  EXPECT_EQ(page->state().pendingPlacement().value(), std::nullopt);
  // The focus is still on the card after the first placement, so Space places a second one without
  // going back to it.
  pressKey(Qt::Key_Space);
  EXPECT_EQ(componentCount(), 2u);
}

// ---- screenshot -----------------------------------------------------------------------------

TEST_F(LibraryDrawerTest, Screenshot) {
  // Replaces the fixture's window with one that has a layout; TearDown() deletes the new one.
  delete window;
  window = new QWidget;
  UiScale::setFactor(window, 1.25);
  auto* grid = new QGridLayout(window);
  grid->setSpacing(12);
  std::vector<LibraryDrawer*> drawers;
  // One drawer for each category and two more for searches. Five go in a row, so index 8 lands in
  // row 1, column 3.
  for (std::size_t i = 0; i < kLibraryCategories.size() + 2; ++i) {
    auto* d = new LibraryDrawer(pending, {}, false, catalogEntries(), window);
    // The size is given in logical units and grows with the window's factor.
    UiScale::bind(d, {.fixedSize = QSizeF(210, 470)});
    grid->addWidget(d, static_cast<int>(i / 5), static_cast<int>(i % 5));
    drawers.push_back(d);
  }
  window->show();
  flushEvents();
  for (std::size_t i = 0; i < kLibraryCategories.size(); ++i) {
    tap(findByKey(drawers[i], QStringLiteral("lib_cat_%1").arg(kLibraryCategories[i].id)));
  }
  // Hover looks on the first drawer.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // The same event object serves both targets, since the position is local to whichever widget
  // receives it.
  QApplication::sendEvent(drawers[0]->categoryButton(3), &enter);
  QApplication::sendEvent(findByKey(drawers[0], "lib_card_generator"), &enter);
  // Drawer 8 shows a search with hits and the focus in its field, drawer 9 a query typed to find
  // nothing.
  drawers[8]->searchField()->setFocus();
  QTest::keyClicks(drawers[8]->searchField(), "switch");
  drawers[9]->searchField()->setText("xyz");
  flushEvents();
  EXPECT_FALSE(grabToPng(window, "library_drawer").isEmpty());
}

}  // namespace
}  // namespace korvane
