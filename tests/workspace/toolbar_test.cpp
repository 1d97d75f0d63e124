#include "workspace/toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "state/sim_state.h"
#include "ui/kit/ui_scale.h"
#include "workspace/simulator_page_fixture.h"
#include "workspace/tb_btn.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// A toolbar over a real page's controller, whose file controls record what they were asked.
class ToolbarTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
    open();
    nextFrame();
    page->hide();
  }

  Toolbar* build(int width, double scale = 1.0) {
    delete bar;
    holder = new QWidget(window);
    UiScale::setFactor(holder, scale);
    ToolbarActions actions;
    for (auto [slot, name] :
         {std::pair{&actions.save, "save"}, std::pair{&actions.saveAs, "saveAs"},
          std::pair{&actions.open, "open"}, std::pair{&actions.clear, "clear"}}) {
      *slot = [this, name = QString(name)](QWidget* context, SimController& c) {
        EXPECT_EQ(&c, &sim());
        EXPECT_NE(context, nullptr);
        asked << name;
      };
    }
    bar = new Toolbar(sim(), nullptr, std::move(actions), holder);
    holder->setGeometry(0, 0, width, 200);
    bar->setGeometry(0, 0, width, bar->height());
    holder->show();
    flushEvents();
    return bar;
  }
  void resizeBar(int width) {
    holder->resize(width, holder->height());
    bar->setGeometry(0, 0, width, bar->height());
    flushEvents();
  }
  TbBtn* button(const char* key) { return findByKey<TbBtn>(bar, key); }
  QString chip() {
    return static_cast<ProjectNameChip*>(findByKey(bar, "project_name_chip"))->text();
  }

  QWidget* holder = nullptr;
  Toolbar* bar = nullptr;
  QStringList asked;
};

TEST_F(ToolbarTest, EachButtonMakesItsCall) {
  build(1000);
  int published = 0;
  const auto sub = sim().notifier().addListener([&] { ++published; });

  // Stop calls stop while stopped too: the scene is published again.
  tap(button("btn_stop"));
  EXPECT_GT(published, 0);

  const std::size_t ticks = driver->calls.size();
  tap(button("btn_run"));
  tap(button("btn_run"));
  EXPECT_TRUE(sim().running());
  EXPECT_EQ(driver->calls.size(), ticks + 1);  // one start tick
  tap(button("btn_stop"));
  EXPECT_FALSE(sim().running());

  sim().placeComponent("bulb", 40, 40);
  tap(button("btn_undo"));
  EXPECT_EQ(componentCount(), 0u);
  tap(button("btn_undo"));  // nothing left to undo
  EXPECT_EQ(componentCount(), 0u);

  const std::string other = sim().placeComponent("bulb", 40, 40);
  sim().circuit().select(other);
  tap(button("btn_del"));
  EXPECT_EQ(componentCount(), 0u);

  for (const char* key : {"btn_clear", "btn_save", "btn_save_as", "btn_open"}) tap(button(key));
  EXPECT_EQ(asked, QStringList({"clear", "save", "saveAs", "open"}));
}

TEST_F(ToolbarTest, ButtonsShowTheirTextsAndLooks) {
  build(1000);
  struct Case {
    const char* key;
    const char* text;
    QRgb fill, border, ink, hoverFill, hoverInk;
  };
  const Case cases[] = {
      {"btn_run", "Run", 0xFFF0FDF4, 0xFF86EFAC, 0xFF16A34A, 0xFFF0FDF4, 0xFF16A34A},
      {"btn_stop", "Stop", 0xFFF8F9FA, 0xFFE0E3E8, 0xFF64748B, 0xFFE0E3E8, 0xFF1E293B},
      {"btn_undo", "Undo", 0xFFF8F9FA, 0xFFE0E3E8, 0xFF64748B, 0xFFE0E3E8, 0xFF1E293B},
      {"btn_del", "Delete", 0xFFF8F9FA, 0xFFDC2626, 0xFFDC2626, 0xFFE0E3E8, 0xFFDC2626},
      {"btn_clear", "Clear", 0xFFFEF2F2, 0xFFFCA5A5, 0xFFDC2626, 0xFFFEF2F2, 0xFFDC2626},
      {"btn_save", "Save", 0xFFF8F9FA, 0xFFE0E3E8, 0xFF64748B, 0xFFE0E3E8, 0xFF1E293B},
      {"btn_save_as", "Save As...", 0xFFF8F9FA, 0xFFE0E3E8, 0xFF64748B, 0xFFE0E3E8, 0xFF1E293B},
      {"btn_open", "Open", 0xFFF8F9FA, 0xFFE0E3E8, 0xFF64748B, 0xFFE0E3E8, 0xFF1E293B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TbBtn* b = button(c.key);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), c.text);
    EXPECT_EQ(b->look().fill, c.fill);
    EXPECT_EQ(b->look().border, c.border);
    EXPECT_EQ(b->look().ink, c.ink);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->look().fill, c.hoverFill);
    EXPECT_EQ(b->look().ink, c.hoverInk);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_FALSE(b->isHovered());
  }
}

TEST_F(ToolbarTest, TheChipNamesTheProjectAndMarksUnsavedChanges) {
  build(1000);
  EXPECT_EQ(chip(), "New project");
  sim().placeComponent("bulb", 40, 40);
  EXPECT_EQ(chip(), "New project *");
  runSync(sim().saveProject("Circuit A"));
  EXPECT_EQ(chip(), "Circuit A");
  EXPECT_EQ(window->windowTitle(), QString());  // the page leaves the title alone

  sim().placeComponent("bulb", 140, 40);
  runSync(
      sim().saveProject(QStringLiteral("A very long project name that runs on and on and on "
                                       "well past two hundred pixels of width")));
  flushEvents();
  EXPECT_LE(findByKey(bar, "project_name_chip")->width(), 200);
}

TEST_F(ToolbarTest, TheChipGivesUpItsRoomToTheButtonsAndKeepsItsMark) {
  // The bar as the workspace shows it in a 1280 wide window: 953 pixels at its 125 % scale.
  build(953, 1.25);
  sim().placeComponent("bulb", 40, 40);
  flushEvents();
  auto* chipWidget = static_cast<ProjectNameChip*>(findByKey(bar, "project_name_chip"));
  const auto wholeInView = [&](QWidget* w) {
    const QRect inBar(w->mapTo(bar, QPoint(0, 0)), w->size());
    return w->isVisible() && bar->rect().contains(inBar) &&
           w->visibleRegion() == QRegion(w->rect());
  };
  const auto allButtonsInView = [&] {
    for (const char* key : {"btn_run", "btn_stop", "btn_undo", "btn_del", "btn_clear", "btn_save",
                            "btn_save_as", "btn_open"}) {
      if (!wholeInView(button(key))) return ::testing::AssertionFailure() << key;
    }
    return ::testing::AssertionSuccess();
  };
  // The buttons come first; the chip is cut short of them, its mark whole.
  EXPECT_TRUE(allButtonsInView());
  EXPECT_TRUE(wholeInView(chipWidget));
  EXPECT_TRUE(chipWidget->shownText().endsWith(QStringLiteral("… *")))
      << chipWidget->shownText().toStdString();
  runSync(sim().saveProject(QStringLiteral("A very long project name that runs on and on")));
  sim().placeComponent("bulb", 140, 40);
  flushEvents();
  EXPECT_TRUE(allButtonsInView());
  EXPECT_TRUE(wholeInView(chipWidget));
  EXPECT_TRUE(chipWidget->shownText().endsWith(QStringLiteral("… *")));

  // With room to spare the chip takes its whole 200 and follows the buttons' separator.
  resizeBar(1800);
  EXPECT_EQ(chipWidget->width(), 250);
  EXPECT_TRUE(chipWidget->shownText().startsWith("A very long project"));
  EXPECT_TRUE(chipWidget->shownText().endsWith(QStringLiteral("… *")));
  QWidget* clear = button("btn_clear");
  const int clearRight = clear->mapTo(bar, QPoint(clear->width(), 0)).x();
  const int chipLeft = chipWidget->mapTo(bar, QPoint(0, 0)).x();
  EXPECT_LT(chipLeft - clearRight, 40);
  EXPECT_EQ(bar->scrollingStrip()->horizontalScrollBar()->maximum(), 0);

  // Too short for every button: the chip keeps its ellipsis and mark, the buttons scroll.
  resizeBar(629);
  EXPECT_TRUE(wholeInView(chipWidget));
  EXPECT_EQ(chipWidget->shownText(), QStringLiteral("… *"));
  EXPECT_GT(bar->scrollingStrip()->horizontalScrollBar()->maximum(), 0);
}

// A mouse wheel turns only vertically: each notch moves the strip sideways; one with nothing
// more to show is passed on.
TEST_F(ToolbarTest, AVerticalWheelScrollsTheStripThatHasMoreToShow) {
  build(629, 1.25);
  QScrollArea* strip = bar->scrollingStrip();
  QScrollBar* scroll = strip->horizontalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  const auto turn = [&](QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* under = button("btn_stop");
    return testing::wheelOn(under, under->rect().center(), angle, modifiers);
  };
  EXPECT_TRUE(turn({0, -120}));    // down: further right
  EXPECT_EQ(scroll->value(), 30);  // 24 at 125 %
  EXPECT_TRUE(turn({0, 120}, Qt::ShiftModifier));
  EXPECT_EQ(scroll->value(), 0);
  EXPECT_FALSE(turn({0, 120}));  // nothing more to the left
  for (int i = 0; i < 40 && scroll->value() < scroll->maximum(); ++i) turn({0, -120});
  EXPECT_EQ(scroll->value(), scroll->maximum());
  EXPECT_TRUE(button("btn_clear")->visibleRegion() == QRegion(button("btn_clear")->rect()));
  EXPECT_FALSE(turn({0, -120}));

  // Below 330 the whole row takes the turn.
  resizeBar(320);
  ASSERT_TRUE(bar->isNarrow());
  EXPECT_TRUE(turn({0, -120}));
  EXPECT_GT(bar->scrollingStrip()->horizontalScrollBar()->value(), 0);
}

TEST_F(ToolbarTest, BelowThreeThirtyTheWholeRowScrollsAboveOnlyTheMiddle) {
  build(330);
  EXPECT_FALSE(bar->isNarrow());
  QWidget* save = button("btn_save");
  QWidget* run = button("btn_run");
  // The middle strip scrolls between the leading and the right group.
  EXPECT_TRUE(bar->scrollingStrip()->isAncestorOf(run));
  EXPECT_FALSE(bar->scrollingStrip()->isAncestorOf(save));
  EXPECT_GT(bar->scrollingStrip()->horizontalScrollBar()->maximum(), 0);

  resizeBar(329);
  EXPECT_TRUE(bar->isNarrow());
  EXPECT_TRUE(bar->scrollingStrip()->isAncestorOf(run));
  EXPECT_TRUE(bar->scrollingStrip()->isAncestorOf(save));
  EXPECT_TRUE(save->isVisible());
  EXPECT_GT(bar->scrollingStrip()->horizontalScrollBar()->maximum(), 0);

  resizeBar(1000);
  EXPECT_FALSE(bar->isNarrow());
  // The right group at the right edge.
  EXPECT_EQ(save->parentWidget()->mapTo(bar, save->parentWidget()->rect().topRight()).x() + 1,
            1000);
  EXPECT_FALSE(bar->scrollingStrip()->isAncestorOf(save));
  EXPECT_TRUE(save->isVisible());
  EXPECT_TRUE(run->isVisible());
  tap(button("btn_open"));
  EXPECT_EQ(asked, QStringList({"open"}));
}

TEST_F(ToolbarTest, FiftyHighAndItsContentFourLowerInPortrait) {
  build(1000, 1.25);
  EXPECT_EQ(bar->height(), 63);
  QWidget* run = button("btn_run");
  const int landscape = run->mapTo(bar, QPoint(0, 0)).y();
  window->resize(700, 900);
  flushEvents();
  EXPECT_EQ(run->mapTo(bar, QPoint(0, 0)).y(), landscape + 5)  // 4 at 125 %
      << landscape << " " << bar->scrollingStrip()->geometry().y() << " "
      << bar->findChild<QWidget*>("toolbar_row_strip")->geometry().y() << " "
      << bar->findChild<QWidget*>("toolbar_row_strip")->height() << " " << run->height();
}

TEST_F(ToolbarTest, Screenshot) {
  build(1000, 1.25);
  holder->setGeometry(0, 0, 1000, 63);
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(button("btn_save"), &enter);
  sim().placeComponent("bulb", 40, 40);
  flushEvents();
  EXPECT_FALSE(grabToPng(holder, "toolbar_desktop").isEmpty());
}

}  // namespace
}  // namespace korvane
