// The calculator index: tiles in registry order, the column rule at 640, tile height, the open
// action, hover, ellipsis; the page dispatch; screenshots at two interface zooms.
#include "screens/calculators/calculators_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <set>

#include "screens/calculators/calc_registry.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/coming_soon_calc_screen.h"
#include "support/ui/tab_walk.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {
namespace {

using testing::findByKey;

class CalcIndex : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fonts::loadBundledFonts();
  }

  // A grid whose tiles have `logical` pixels of width to share.
  std::unique_ptr<CalcGrid> gridWithContentWidth(int logical) {
    auto grid = std::make_unique<CalcGrid>([this](const QString& id) { opened.push_back(id); });
    const QMargins m = grid->shadowBleed();
    const int outer = logical + m.left() + m.right();
    grid->resize(outer, grid->heightForWidth(outer));
    grid->show();  // a hidden widget gets its resize only when shown
    return grid;
  }

  static void hover(QWidget* w, bool in) {
    if (in) {
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QApplication::sendEvent(w, &enter);
    } else {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(w, &leave);
    }
  }

  // The index as the page of a shown window of `size`.
  static CalculatorsScreen* openIn(AppWindow& window, QSize size) {
    auto* screen = new CalculatorsScreen([](const QString&) {});
    window.setPage(screen);
    window.resize(size);
    window.show();
    testing::flushEvents();
    return screen;
  }
  static int hoveredCount(const CalculatorsScreen* screen) {
    int count = 0;
    for (const CalcTile* tile : screen->grid()->tiles()) count += tile->hovered();
    return count;
  }

  std::vector<QString> opened;
};

TEST_F(CalcIndex, TwentyTilesInRegistryOrder) {
  CalculatorsScreen screen([](const QString&) {});
  const auto& tiles = screen.grid()->tiles();
  ASSERT_EQ(tiles.size(), kCalcRegistry.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(&tiles[i]->meta(), &kCalcRegistry[i]);
    EXPECT_EQ(tiles[i]->objectName(), "calc_tile_" + calcText(kCalcRegistry[i].id));
    EXPECT_FALSE(calcGlyph(kCalcRegistry[i]).isEmpty()) << i;
  }
  // Power and power-factor correction show the same glyph.
  EXPECT_EQ(calcGlyph(*calcMetaFor("power")), calcGlyph(*calcMetaFor("pf_correction")));
}

TEST_F(CalcIndex, OneColumnBelow640TwoFrom640) {
  auto narrow = gridWithContentWidth(639);
  EXPECT_EQ(narrow->columns(), 1);
  const auto& n = narrow->tiles();
  EXPECT_EQ(n[0]->x(), n[1]->x());
  EXPECT_LT(n[0]->y(), n[1]->y());
  EXPECT_EQ(n[0]->width(), 639);
  EXPECT_EQ(narrow->heightForWidth(narrow->width()) - narrow->shadowBleed().top() -
                narrow->shadowBleed().bottom(),
            20 * 80 + 19 * 12);

  auto wide = gridWithContentWidth(640);
  EXPECT_EQ(wide->columns(), 2);
  const auto& w = wide->tiles();
  EXPECT_EQ(w[0]->meta().title, "Ohm's Law");
  EXPECT_EQ(w[1]->meta().title, "Power Calculator");
  EXPECT_EQ(w[0]->y(), w[1]->y());
  EXPECT_EQ(w[1]->x() - w[0]->geometry().right() - 1, 12);   // the gap between columns
  EXPECT_EQ(w[2]->y() - w[0]->geometry().bottom() - 1, 12);  // and between rows
  for (const CalcTile* tile : w) EXPECT_EQ(tile->height(), 80);
  EXPECT_EQ(wide->heightForWidth(wide->width()) - wide->shadowBleed().top() -
                wide->shadowBleed().bottom(),
            10 * 80 + 9 * 12);
}

TEST_F(CalcIndex, ScaleMultipliesTheTileHeightNotTheColumnRule) {
  QWidget zoom;
  UiScale::setFactor(&zoom, 1.25);
  auto grid = gridWithContentWidth(0);
  grid->setParent(&zoom);
  const QMargins m = grid->shadowBleed();
  // 640 logical pixels at 125 % are 800 device pixels.
  grid->resize(799 + m.left() + m.right(), 2000);
  EXPECT_EQ(grid->columns(), 1);
  grid->resize(800 + m.left() + m.right(), 2000);
  EXPECT_EQ(grid->columns(), 2);
  EXPECT_EQ(grid->tiles()[0]->height(), 100);
}

TEST_F(CalcIndex, TappingATileOpensItsCalculator) {
  auto grid = gridWithContentWidth(700);
  auto* tile = findByKey<CalcTile>(grid.get(), "calc_tile_resistor_color");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->meta().title, "Resistor Color Code");
  testing::tap(tile);
  EXPECT_EQ(opened, std::vector<QString>{"resistor_color"});
  EXPECT_EQ(tile->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CalcIndex, HoverTurnsTheBorderBlueAndLeavingRestoresIt) {
  auto grid = gridWithContentWidth(700);
  CalcTile* tile = grid->tiles()[3];
  const QImage rest = tile->grab().toImage();
  // The shadow shows on the grid just under the tile's bottom edge.
  const QPoint below(tile->geometry().center().x(), tile->geometry().bottom() + 6);
  const QColor gridAtRest = grid->grab().toImage().pixelColor(below);
  hover(tile, true);
  EXPECT_TRUE(tile->hovered());
  EXPECT_EQ(tile->hoverProgress(), 1);  // animations land at once in tests
  const QImage hovered = tile->grab().toImage();
  // Middle of the top border: grey at rest, blue while hovered.
  const QPoint edge(tile->width() / 2, 0);
  EXPECT_EQ(rest.pixelColor(edge).name(), QColor(0xDF, 0xE5, 0xED).name());
  EXPECT_EQ(hovered.pixelColor(edge).name(), QColor(0x06, 0x3A, 0xD7).name());
  EXPECT_NE(grid->grab().toImage().pixelColor(below), gridAtRest);
  hover(tile, false);
  EXPECT_FALSE(tile->hovered());
  EXPECT_EQ(tile->hoverProgress(), 0);
  EXPECT_EQ(tile->grab().toImage(), rest);
  EXPECT_EQ(grid->grab().toImage().pixelColor(below), gridAtRest);
}

TEST_F(CalcIndex, ALongTitleEndsInAnEllipsisOnOneLine) {
  auto grid = gridWithContentWidth(200);
  const CalcTile* tile = findByKey<CalcTile>(grid.get(), "calc_tile_pf_correction");
  ASSERT_NE(tile, nullptr);
  EXPECT_TRUE(tile->shownTitle().endsWith(QChar(0x2026))) << tile->shownTitle().toStdString();
  EXPECT_EQ(tile->height(), 80);
  auto roomy = gridWithContentWidth(700);
  EXPECT_EQ(roomy->tiles()[16]->shownTitle(), "Power Factor Correction");
}

// The index in a window `width` wide: where its header and first tile landed.
struct PlacedIndex {
  std::unique_ptr<AppWindow> window = std::make_unique<AppWindow>();
  CalculatorsScreen* screen = nullptr;
  QRect header;
  QPoint firstTile;  // in the header's coordinates (the scrolling body)
};

PlacedIndex placeIndex(int width) {
  PlacedIndex placed;
  placed.screen = new CalculatorsScreen([](const QString&) {});
  placed.window->setPage(placed.screen);
  placed.window->resize(width, 800);
  placed.window->show();
  testing::flushEvents();
  placed.header = placed.screen->header()->geometry();
  placed.firstTile = placed.screen->grid()->tiles()[0]->mapTo(
      placed.screen->header()->parentWidget(), QPoint(0, 0));
  return placed;
}

TEST_F(CalcIndex, ColumnIsCentredAndAtMost960Wide) {
  const PlacedIndex placed = placeIndex(1400);
  EXPECT_EQ(placed.header.width(), 960);
  EXPECT_EQ(placed.header.left(), (placed.screen->scrollArea()->viewport()->width() - 960) / 2);
  EXPECT_EQ(placed.header.top(), 40);
  EXPECT_EQ(placed.screen->grid()->columns(), 2);
  // The tiles start 32 below the header, in line with it; the page scrolls for the rest.
  EXPECT_EQ(placed.firstTile.y(), placed.header.bottom() + 1 + 32);
  EXPECT_EQ(placed.firstTile.x(), placed.header.left());
  EXPECT_GT(placed.screen->scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(CalcIndex, PhoneLayoutNarrowsTheSpacing) {
  struct PhoneSwitch {
    PhoneSwitch() { setForcePhoneLayoutForTesting(true); }
    ~PhoneSwitch() { setForcePhoneLayoutForTesting(false); }
  } phone;
  const PlacedIndex placed = placeIndex(420);
  EXPECT_EQ(placed.header.top(), 24);
  EXPECT_EQ(placed.firstTile.y(), placed.header.bottom() + 1 + 20);
  EXPECT_EQ(placed.screen->grid()->columns(), 1);
}

TEST_F(CalcIndex, BuildCalcScreenGivesEachEntryItsPage) {
  EXPECT_EQ(buildCalcScreen("nope"), nullptr);
  EXPECT_EQ(buildCalcScreen(""), nullptr);
  EXPECT_EQ(buildCalcScreen("Power"), nullptr);
  for (const CalcMeta& meta : kCalcRegistry) {
    const auto page = buildCalcScreen(meta.id);
    ASSERT_NE(page, nullptr) << meta.id;
    EXPECT_EQ(&page->meta(), calcMetaFor(meta.id));
  }
  // Every calculator has its page now; the placeholder stays for one that is yet to come.
  const auto soon = std::make_unique<ComingSoonCalcScreen>(*calcMetaFor("lighting_design"));
  auto* text = findByKey<QLabel>(soon.get(), "coming_soon_text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(),
            QString::fromUtf8("Coming soon \u2014 this calculator will be available in a future "
                              "update."));
  EXPECT_EQ(findByKey<QLabel>(soon.get(), "calc_title")->text(), "Lighting Design");
}

TEST_F(CalcIndex, AfterAScrollTheHoverFollowsTheTileUnderThePointer) {
  AppWindow window;
  CalculatorsScreen* screen = openIn(window, {560, 500});  // one column; the page scrolls
  const auto& tiles = screen->grid()->tiles();
  QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 200);
  // The pointer rests on the third tile, which hovers.
  const QPoint pointer = tiles[2]->mapToGlobal(tiles[2]->rect().center());
  QCursor::setPos(pointer);
  hover(tiles[2], true);
  ASSERT_TRUE(tiles[2]->hovered());

  // A wheel scroll moves the list by one tile and its gap; the pointer stays put.
  bar->setValue(bar->value() + 92);
  testing::flushEvents();
  EXPECT_FALSE(tiles[2]->hovered());
  EXPECT_TRUE(tiles[3]->hovered());
  EXPECT_EQ(hoveredCount(screen), 1);

  // The pointer goes on to another tile, which Qt tells; the scrolled-to tile lets go.
  QCursor::setPos(tiles[5]->mapToGlobal(tiles[5]->rect().center()));
  hover(tiles[5], true);
  EXPECT_TRUE(tiles[5]->hovered());
  EXPECT_FALSE(tiles[3]->hovered());
  // And off the list: no tile stays hovered.
  QCursor::setPos(window.mapToGlobal(QPoint(2, 2)));
  hover(tiles[5], false);
  for (const CalcTile* tile : tiles) EXPECT_FALSE(tile->hovered());
}

// A scroll brings a tile under a pointer that rested in a gap of the grid; the pointer then
// moves to another gap. Qt sees the pointer in the grid all along and tells the tile nothing,
// yet its hover clears.
TEST_F(CalcIndex, AScrolledToTileLetsGoWhenThePointerMovesOnWithinTheGrid) {
  AppWindow window;
  CalculatorsScreen* screen = openIn(window, {560, 500});
  const auto& tiles = screen->grid()->tiles();
  QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
  // The middle of the gap under a tile, in the window.
  const auto gapUnder = [&](const CalcTile* tile) {
    const int gap = tiles[3]->y() - tiles[2]->geometry().bottom();
    return window.mapFromGlobal(
        tile->mapToGlobal(QPoint(tile->width() / 2, tile->height() + gap / 2)));
  };
  QTest::mouseMove(&window, gapUnder(tiles[1]));
  testing::flushEvents();
  ASSERT_EQ(hoveredCount(screen), 0);

  bar->setValue(bar->value() + tiles[2]->height() / 2);
  testing::flushEvents();
  ASSERT_TRUE(tiles[2]->hovered());

  QTest::mouseMove(&window, gapUnder(tiles[3]));
  testing::flushEvents();
  EXPECT_EQ(hoveredCount(screen), 0);

  // Again, and then off the list onto its scroll bar.
  bar->setValue(bar->value() + tiles[4]->height() / 2);
  testing::flushEvents();
  ASSERT_TRUE(tiles[4]->hovered());
  ASSERT_TRUE(bar->isVisible());
  QTest::mouseMove(&window, window.mapFromGlobal(bar->mapToGlobal(bar->rect().center())));
  testing::flushEvents();
  EXPECT_EQ(hoveredCount(screen), 0);
  // The pointer stays where it was left; the next window must not open under it on a tile.
  QTest::mouseMove(&window, QPoint(2, 2));
}

TEST_F(CalcIndex, TabReachesTheTilesInReadingOrderAndEnterOrSpaceOpens) {
  AppWindow window;
  auto* screen = new CalculatorsScreen([this](const QString& id) { opened.push_back(id); });
  window.setPage(screen);
  window.resize(1100, 700);
  window.show();
  QApplication::setActiveWindow(&window);
  testing::flushEvents();
  const auto& tiles = screen->grid()->tiles();
  tiles[0]->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(tiles[0]->hasFocus());
  const auto stops = testing::walkTabs(4, nullptr, [&](std::size_t step, QWidget*) {
    const std::size_t i = step + 1;
    EXPECT_TRUE(tiles[i]->hasFocus()) << i;
    EXPECT_TRUE(KeyboardTap::of(tiles[i])->ringShown()) << i;
    EXPECT_FALSE(KeyboardTap::of(tiles[i - 1])->ringShown()) << i;
  });
  EXPECT_EQ(stops.size(), 4u);
  testing::pressKey(Qt::Key_Return);
  testing::pressKey(Qt::Key_Space);
  testing::pressKey(Qt::Key_Backtab);
  testing::pressKey(Qt::Key_Enter);
  EXPECT_EQ(opened, (std::vector<QString>{"voltage_drop", "voltage_drop", "wire_size"}));
}

// The keyboard's focus and the pointer's hover look different, at every zoom: the focused tile
// shows the ring of every other control (2 px of sky blue), the hovered one its 1-px border in
// brand blue, and a focused tile under the pointer keeps its ring.
TEST_F(CalcIndex, FocusShowsTheRingAndHoverTheBorder) {
  const QColor sky(0x0F, 0x92, 0xF7), brand(0x06, 0x3A, 0xD7), white(Qt::white);
  const struct {
    const char* name;
    bool focused;
    bool hovered;
    QColor edge;   // the middle of the top edge
    QColor inner;  // one pixel further in
  } cases[] = {
      {"focused", true, false, sky, sky},
      {"hovered", false, true, brand, white},
      {"focused and hovered", true, true, sky, sky},
  };
  for (double zoom : {1.0, 1.15, 1.25}) {
    AppWindow window;
    auto* screen = openIn(window, {1280, 748});
    window.setZoom(zoom);
    QApplication::setActiveWindow(&window);
    testing::flushEvents();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(zoom));
      CalcTile* tile = screen->grid()->tiles()[2];
      if (c.focused) {
        tile->setFocus(Qt::TabFocusReason);
      } else {
        screen->grid()->tiles()[0]->setFocus(Qt::TabFocusReason);
      }
      hover(tile, c.hovered);
      testing::flushEvents();
      EXPECT_EQ(KeyboardTap::of(tile)->ringShown(), c.focused);
      EXPECT_EQ(tile->hoverProgress(), c.hovered ? 1 : 0) << "focus is no hover";
      const QImage shot = tile->grab().toImage();
      EXPECT_EQ(shot.pixelColor(tile->width() / 2, 0).name(), c.edge.name());
      if (c.edge == sky || zoom == 1.0) {
        EXPECT_EQ(shot.pixelColor(tile->width() / 2, 1).name(), c.inner.name());
      }
      hover(tile, false);
    }
  }
}

// Every Tab stop of the index is a tile, which shows where the focus is: Backtab from the first
// tile leaves it for the last, with no silent stop on the scroll area between.
TEST_F(CalcIndex, EveryTabStopIsATile) {
  AppWindow window;
  auto* screen = new CalculatorsScreen([](const QString&) {});
  window.setPage(screen);
  window.resize(1280, 748);
  window.show();
  QApplication::setActiveWindow(&window);
  testing::flushEvents();
  for (QWidget* w : screen->findChildren<QWidget*>()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(screen)) {
      EXPECT_TRUE(dynamic_cast<CalcTile*>(w)) << w->objectName().toStdString();
    }
  }
  const auto& tiles = screen->grid()->tiles();
  tiles[0]->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), tiles.back());
}

TEST_F(CalcIndex, Screenshots) {
  for (double zoom : {1.0, 1.25}) {
    const QString pct = QString::number(std::lround(zoom * 100));
    AppWindow window;
    auto* screen = new CalculatorsScreen([](const QString&) {});
    window.setPage(screen);
    window.resize(1100, 820);
    window.setZoom(zoom);
    window.show();
    testing::flushEvents();
    hover(screen->grid()->tiles()[3], true);
    EXPECT_FALSE(testing::grabToPng(&window, "calc_index_" + pct).isEmpty());

    window.resize(560, 720);
    testing::flushEvents();
    EXPECT_FALSE(testing::grabToPng(&window, "calc_index_narrow_" + pct).isEmpty());

    AppWindow pageWindow;
    pageWindow.setPage(new ComingSoonCalcScreen(*calcMetaFor("lighting_design")));
    pageWindow.resize(1100, 420);
    pageWindow.setZoom(zoom);
    pageWindow.show();
    testing::flushEvents();
    EXPECT_FALSE(testing::grabToPng(&pageWindow, "calc_coming_soon_" + pct).isEmpty());
  }
}

}  // namespace
}  // namespace korvane
