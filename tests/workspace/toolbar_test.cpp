#include "workspace/toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>

#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/keyboard_tap.h"
#include "workspace/simulator_canvas_body.h"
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

  Toolbar* build(int width, double scale = 1.0, QWidget* leading = nullptr) {
    delete holder;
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
    bar = new Toolbar(sim(), leading, std::move(actions), holder);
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
  // The buttons, the name and the back button that show in part only, each with how much.
  std::string cutParts() {
    std::vector<QWidget*> parts{findByKey(bar, "project_name_chip")};
    for (TbBtn* b : bar->findChildren<TbBtn*>()) parts.push_back(b);
    if (auto* back = bar->findChild<QPushButton*>()) parts.push_back(back);
    QStringList cut;
    for (QWidget* part : parts) {
      const QRect shown = part->visibleRegion().boundingRect();
      if (!shown.isEmpty() && shown.width() != part->width()) {
        cut << QString("%1 %2/%3").arg(part->objectName()).arg(shown.width()).arg(part->width());
      }
    }
    return cut.join(", ").toStdString();
  }
  // Runs `check` on a bar with a back button at every width within the 1280 window, at each
  // zoom the settings offer.
  void forEachWidthAndZoom(const std::function<void()>& check) {
    for (const double zoom : {1.0, 1.15, 1.25}) {
      const double scale = zoom * SimulatorCanvasBody::kDesktopScale;
      for (int width = 260; width <= 1270; width += 9) {
        SCOPED_TRACE(QString("%1 wide at %2").arg(width).arg(zoom).toStdString());
        if (!bar || UiScale::of(bar) != scale) {
          build(width, scale, new QPushButton("Back"));
        } else {
          resizeBar(width);
        }
        check();
      }
    }
  }
  // The strip that scrolls, at its start; null where all fits.
  QScrollArea* stripAtRest() {
    QScrollArea* strip = bar->scrollingStrip();
    strip->horizontalScrollBar()->setValue(0);
    flushEvents();
    return strip->horizontalScrollBar()->maximum() > 0 ? strip : nullptr;
  }
  // The keys of the buttons and the name that show whole.
  QSet<QString> wholeParts() {
    QSet<QString> whole;
    for (QWidget* part : bar->findChildren<QWidget*>()) {
      if (!qobject_cast<TbBtn*>(part) && part->objectName() != "project_name_chip") continue;
      if (part->isVisible() && part->visibleRegion() == QRegion(part->rect())) {
        whole << part->objectName();
      }
    }
    return whole;
  }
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

// A click on Save opens its dialog over the button; when the dialog closes over a pointer that
// has not moved, Qt hands the button an Enter: it brings back no hover fill, the next move of the
// pointer over the button does.
TEST_F(ToolbarTest, AClickedButtonTakesItsHoverFillOnlyWhenThePointerMovesAgain) {
  build(1000);
  TbBtn* save = button("btn_save");
  const QPoint middle = save->rect().center();
  QEnterEvent enter(middle, save->mapTo(window, middle), save->mapToGlobal(middle));
  QApplication::sendEvent(save, &enter);
  ASSERT_TRUE(save->isHovered());

  QTest::mouseClick(save, Qt::LeftButton, Qt::NoModifier, middle);
  EXPECT_EQ(asked, QStringList({"save"}));
  // The dialog's layer takes the pointer, then goes.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(save, &leave);
  QApplication::sendEvent(save, &enter);
  EXPECT_FALSE(save->isHovered());
  EXPECT_EQ(save->look().fill, 0xFFF8F9FAu);

  QMouseEvent move(QEvent::MouseMove, middle + QPoint(1, 0), save->mapToGlobal(middle),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(save, &move);
  EXPECT_TRUE(save->isHovered());
  EXPECT_EQ(save->look().fill, 0xFFE0E3E8u);
  QApplication::sendEvent(save, &leave);
  QApplication::sendEvent(save, &enter);
  EXPECT_TRUE(save->isHovered()) << "an Enter after a move brings the fill at once";
  timers.advance(0);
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

// The bar as the workspace shows it (at its own 125 %) in windows of 956, 1280 and 1920, and
// in 1280 at a UI zoom of 125 %.
struct BarSize {
  int width;
  double scale;
};
constexpr BarSize kBarSizes[] = {{629, 1.25}, {953, 1.25}, {1593, 1.25}, {763, 1.5625}};

TEST_F(ToolbarTest, TheChipScrollsWithTheButtonsAtItsOwnWidth) {
  const QString longName =
      QStringLiteral("Distribution board 3, ground floor, east wing, lighting 1-12");
  for (const BarSize size : kBarSizes) {
    SCOPED_TRACE(size.width);
    build(size.width, size.scale);
    auto* chipWidget = static_cast<ProjectNameChip*>(findByKey(bar, "project_name_chip"));
    QScrollArea* strip = bar->scrollingStrip();
    // After Clear and a separator, inside the strip.
    ASSERT_TRUE(strip->widget()->isAncestorOf(chipWidget));
    QWidget* clear = button("btn_clear");
    EXPECT_GT(chipWidget->mapTo(strip->widget(), QPoint(0, 0)).x(),
              clear->mapTo(strip->widget(), QPoint(clear->width(), 0)).x());

    for (const QString& name : {QStringLiteral("Latch lamp"), longName}) {
      runSync(sim().saveProject(name));
      sim().placeComponent("bulb", 40, 40);
      flushEvents();
      const QString shown = chipWidget->shownText();
      if (name == longName) {
        // 200 wide, or as wide as the strip shows between its cues (its end may stop short of
        // a button it would cut).
        const int cues = 2 * strip->findChild<QWidget*>("strip_cue_start")->width();
        const int view = strip->width() - cues - 2 * qRound(10 * size.scale);
        EXPECT_NEAR(chipWidget->width(), std::min(qRound(200 * size.scale), view), 2);
        EXPECT_TRUE(shown.startsWith("Distribution board")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("… *"))) << shown.toStdString();
      } else {
        EXPECT_EQ(shown, "Latch lamp *");
      }
      // Scrolled to its end, the strip shows the whole chip.
      strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
      flushEvents();
      EXPECT_EQ(chipWidget->visibleRegion(), QRegion(chipWidget->rect()))
          << name.toStdString() << " view " << strip->viewport()->width() << " chip "
          << chipWidget->width() << " lead " << bar->findChild<QWidget*>("toolbar_leading")->width()
          << " right " << bar->findChild<QWidget*>("toolbar_right")->width();
      strip->horizontalScrollBar()->setValue(0);
    }
  }
}

// Where the strip has more to show, a cue marks its end; a click on it moves the strip.
TEST_F(ToolbarTest, EdgeCuesShowWhereMoreLiesBeyondAndScrollOnClick) {
  build(629, 1.25);
  QScrollArea* strip = bar->scrollingStrip();
  QScrollBar* scroll = strip->horizontalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  QWidget* start = strip->findChild<QWidget*>("strip_cue_start");
  QWidget* end = strip->findChild<QWidget*>("strip_cue_end");
  ASSERT_TRUE(start && end);
  const auto shown = [&] { return std::pair{start->isVisible(), end->isVisible()}; };
  EXPECT_EQ(shown(), std::pair(false, true));
  // At the strip's ends, not over its content; the end one stays under the pointer from one
  // press to the next, however far short of it the buttons shown end.
  const auto left = [&](QWidget* w) { return w->mapTo(bar, QPoint(0, 0)).x(); };
  EXPECT_EQ(left(end) + end->width(), left(strip) + strip->width());
  EXPECT_LE(left(strip->viewport()) + strip->viewport()->width(), left(end));
  EXPECT_EQ(left(start) + start->width(), left(strip->viewport()));
  const int endAt = left(end);

  tap(end);
  EXPECT_GT(scroll->value(), 0);
  for (int i = 0; i < 10 && end->isVisible(); ++i) {
    EXPECT_EQ(left(end), endAt);
    tap(end);
  }
  EXPECT_EQ(scroll->value(), scroll->maximum());
  EXPECT_EQ(shown(), std::pair(true, false));
  tap(start);
  EXPECT_LT(scroll->value(), scroll->maximum());
  EXPECT_EQ(shown(), std::pair(true, true));

  resizeBar(1800);
  EXPECT_EQ(scroll->maximum(), 0);
  EXPECT_EQ(shown(), std::pair(false, false));
}

// Each press of the end cue moves the strip a page of whole buttons: the first part it cut or
// hid at its end leads the view after the press (the last page ends where the content ends).
// Each press of the start cue brings back the page before: the part just before the view comes
// in whole, and the part before the new first would not have fitted beside them. Nothing is cut
// at either end, at every width of the bar and at every zoom.
TEST_F(ToolbarTest, EachCuePressMovesTheStripAPageOfWholeButtons) {
  forEachWidthAndZoom([&] {
    QScrollArea* strip = stripAtRest();
    if (!strip) return;
    QScrollBar* scroll = strip->horizontalScrollBar();
    QWidget* content = strip->widget();
    std::vector<QWidget*> parts;
    for (QWidget* part : content->findChildren<QWidget*>()) {
      if (qobject_cast<TbBtn*>(part) || qobject_cast<QPushButton*>(part) ||
          part->objectName() == "project_name_chip") {
        parts.push_back(part);
      }
    }
    const auto leftOf = [&](QWidget* w) { return w->mapTo(content, QPoint(0, 0)).x(); };
    std::sort(parts.begin(), parts.end(),
              [&](QWidget* a, QWidget* b) { return leftOf(a) < leftOf(b); });
    const auto whole = [](QWidget* w) { return w->visibleRegion() == QRegion(w->rect()); };
    const auto firstWhole = [&] {
      return static_cast<int>(std::find_if(parts.begin(), parts.end(), whole) - parts.begin());
    };
    const auto lastWhole = [&] {
      return static_cast<int>(parts.rend() - std::find_if(parts.rbegin(), parts.rend(), whole)) - 1;
    };
    QWidget* start = strip->findChild<QWidget*>("strip_cue_start");
    QWidget* end = strip->findChild<QWidget*>("strip_cue_end");
    ASSERT_TRUE(start && end);
    const int view = strip->width() - start->width() - end->width();
    const int last = static_cast<int>(parts.size()) - 1;
    // Where the strip rests with a part first: in the middle of the gap before it.
    const auto restOf = [&](int i) {
      return i == 0 ? 0 : (leftOf(parts[i - 1]) + parts[i - 1]->width() + leftOf(parts[i])) / 2;
    };
    for (int press = 0; press < 12 && end->isVisible(); ++press) {
      SCOPED_TRACE(press + 1);
      const int wasFirst = firstWhole();
      const int wasLast = lastWhole();
      tap(end);
      flushEvents();
      ASSERT_EQ(cutParts(), "");
      if (end->isVisible()) {
        ASSERT_LT(wasLast, last);
        EXPECT_EQ(firstWhole(), wasLast + 1) << parts[wasLast + 1]->objectName().toStdString();
      } else {
        EXPECT_EQ(lastWhole(), last);
        EXPECT_LE(firstWhole(), wasLast + 1);
        if (wasLast < last) {
          EXPECT_GT(firstWhole(), wasFirst);
        }
      }
    }
    for (int press = 0; press < 12 && start->isVisible(); ++press) {
      SCOPED_TRACE(-(press + 1));
      const int wasFirst = firstWhole();
      ASSERT_GT(wasFirst, 0);
      tap(start);
      flushEvents();
      ASSERT_EQ(cutParts(), "");
      EXPECT_GE(lastWhole(), wasFirst - 1);
      // A page: resting with one more part first, the view would not reach the old first.
      const int first = firstWhole();
      if (first > 0) {
        EXPECT_GT(leftOf(parts[wasFirst]) - restOf(first - 1), view)
            << parts[first - 1]->objectName().toStdString() << " would have fitted";
      }
    }
    EXPECT_EQ(scroll->value(), 0);
  });
}

// At rest (scrolled to its start) the strip that scrolls ends where a button ends: every button
// shows whole or not at all, at every width of the bar and at every zoom.
TEST_F(ToolbarTest, AtRestTheStripShowsNoCutButton) {
  forEachWidthAndZoom([&] {
    QScrollArea* strip = bar->scrollingStrip();
    strip->horizontalScrollBar()->setValue(0);
    flushEvents();
    std::vector<QWidget*> buttons;
    for (TbBtn* b : bar->findChildren<TbBtn*>()) buttons.push_back(b);
    buttons.push_back(bar->findChild<QPushButton*>());
    for (QWidget* b : buttons) {
      const QRect shown = b->visibleRegion().boundingRect();
      EXPECT_TRUE(shown.isEmpty() || shown.width() == b->width())
          << b->objectName().toStdString() << " shows " << shown.width() << " of " << b->width();
    }
  });
}

// Each press of the end cue shows the next buttons whole, and the start cue's brings them back,
// at every width of the bar and at every zoom: no button or name is ever cut at either end,
// none is passed over, and the strip comes back to Run at its start.
TEST_F(ToolbarTest, TheCuesMoveTheStripByWholeButtons) {
  forEachWidthAndZoom([&] {
    QScrollArea* strip = stripAtRest();
    if (!strip) return;
    QScrollBar* scroll = strip->horizontalScrollBar();
    QWidget* start = strip->findChild<QWidget*>("strip_cue_start");
    QWidget* end = strip->findChild<QWidget*>("strip_cue_end");
    ASSERT_TRUE(start && end);
    QSet<QString> seen = wholeParts();
    for (int press = 0; press < 12 && end->isVisible(); ++press) {
      const int before = scroll->value();
      tap(end);
      flushEvents();
      EXPECT_GT(scroll->value(), before);
      EXPECT_EQ(cutParts(), "") << "after " << press + 1 << " presses of the end";
      seen += wholeParts();
    }
    EXPECT_FALSE(end->isVisible());
    EXPECT_EQ(scroll->value(), scroll->maximum());
    for (TbBtn* b : bar->findChildren<TbBtn*>()) {
      EXPECT_TRUE(seen.contains(b->objectName())) << b->objectName().toStdString();
    }
    EXPECT_TRUE(seen.contains("project_name_chip"));
    for (int press = 0; press < 12 && start->isVisible(); ++press) {
      tap(start);
      flushEvents();
      EXPECT_EQ(cutParts(), "") << "after " << press + 1 << " presses of the start";
    }
    EXPECT_EQ(scroll->value(), 0);
    // Where the whole row scrolls, the back button leads it.
    if (!bar->isNarrow()) {
      EXPECT_EQ(button("btn_run")->visibleRegion(), QRegion(button("btn_run")->rect()));
    }
  });
}

// Where everything fits, nothing scrolls: not after Tab has walked through the whole bar and
// back, not by the wheel. Where it does not, Tab and Shift+Tab bring each button whole into
// view, with no other cut beside it, and once the focus has left the strip it stands at Run
// again, as it stood when the focus came in.
TEST_F(ToolbarTest, TheKeyboardMovesTheStripOnlyByWholeButtonsAndOnlyWhereItMustScroll) {
  window->resize(1700, 720);
  for (const BarSize size : kBarSizes) {
    SCOPED_TRACE(size.width);
    auto* back = new QPushButton("Back");
    build(size.width, size.scale, back);
    QScrollArea* strip = bar->scrollingStrip();
    QScrollBar* scroll = strip->horizontalScrollBar();
    const bool fits = scroll->maximum() == 0;
    back->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (const bool forward : {true, false}) {
      for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        flushEvents();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        reached << focused->objectName();
        EXPECT_EQ(focused->visibleRegion(), QRegion(focused->rect()))
            << reached.last().toStdString();
        EXPECT_EQ(cutParts(), "") << reached.last().toStdString();
        if (fits || !strip->isAncestorOf(focused)) {
          EXPECT_EQ(scroll->value(), 0) << reached.last().toStdString();
        }
      }
    }
    EXPECT_EQ(reached.mid(0, 8), QStringList({"btn_run", "btn_stop", "btn_undo", "btn_del",
                                              "btn_clear", "btn_save", "btn_save_as", "btn_open"}));
    if (fits) {
      QWidget* under = button("btn_stop");
      EXPECT_FALSE(testing::wheelOn(under, under->rect().center(), {0, -120}));
      EXPECT_EQ(scroll->value(), 0);
    }
    EXPECT_EQ(button("btn_run")->visibleRegion(), QRegion(button("btn_run")->rect()));
  }
}

// A bar made while its page is narrower (the rail stands open over it) and then widened starts
// at Run, as does one made at its own width.
TEST_F(ToolbarTest, ABarMadeNarrowerThenWidenedStaysAtItsStart) {
  window->resize(1700, 720);
  for (const BarSize size : kBarSizes) {
    SCOPED_TRACE(size.width);
    for (const int first : {size.width - qRound(192 * size.scale / 1.25), size.width}) {
      build(first, size.scale, new QPushButton("Back"));
      resizeBar(size.width);
      EXPECT_EQ(bar->scrollingStrip()->horizontalScrollBar()->value(), 0);
      EXPECT_EQ(button("btn_run")->visibleRegion(), QRegion(button("btn_run")->rect()));
      EXPECT_EQ(cutParts(), "");
    }
  }
}

// Scrolled to the end in a short bar, then made longer: the offset stays within the new range,
// and once everything fits, Run stands first again.
TEST_F(ToolbarTest, GrowingTheBarKeepsTheOffsetInRangeAndRunFirstWhenAllFits) {
  build(629, 1.25);
  QScrollArea* strip = bar->scrollingStrip();
  QScrollBar* scroll = strip->horizontalScrollBar();
  scroll->setValue(scroll->maximum());
  flushEvents();
  QWidget* run = button("btn_run");
  QWidget* lead = bar->findChild<QWidget*>("toolbar_leading");
  for (const int width : {700, 800, 1000, 1222, 1600}) {
    SCOPED_TRACE(width);
    resizeBar(width);
    EXPECT_LE(scroll->value(), scroll->maximum());
    // The content stands where the offset says.
    EXPECT_EQ(strip->widget()->x(), -scroll->value());
    const bool fits = strip->widget()->sizeHint().width() <= strip->viewport()->width();
    if (fits) {
      EXPECT_EQ(scroll->value(), 0);
      EXPECT_EQ(run->visibleRegion(), QRegion(run->rect()));
      EXPECT_GT(run->mapTo(bar, QPoint(0, 0)).x(), lead->mapTo(bar, QPoint(lead->width(), 0)).x());
    }
  }
  EXPECT_EQ(scroll->maximum(), 0);
}

// Tab runs through the buttons left to right, each showing the ring and scrolled into view;
// Enter and Space press them. A click leaves no ring.
TEST_F(ToolbarTest, TabReachesEveryButtonWhichEnterAndSpacePress) {
  auto* back = new QPushButton("Back");
  build(629, 1.25, back);

  back->setFocus(Qt::TabFocusReason);
  QStringList reached;
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    flushEvents();
    auto* focused = qobject_cast<TbBtn*>(QApplication::focusWidget());
    ASSERT_TRUE(focused) << i;
    reached << focused->objectName();
    SCOPED_TRACE(focused->objectName().toStdString());
    ASSERT_TRUE(KeyboardTap::of(focused));
    EXPECT_TRUE(KeyboardTap::of(focused)->ringShown());
    // Whole in view inside the bar.
    const QRect inBar(focused->mapTo(bar, QPoint(0, 0)), focused->size());
    EXPECT_TRUE(bar->rect().contains(inBar));
    EXPECT_EQ(focused->visibleRegion(), QRegion(focused->rect()));
  }
  EXPECT_EQ(reached, QStringList({"btn_run", "btn_stop", "btn_undo", "btn_del", "btn_clear",
                                  "btn_save", "btn_save_as", "btn_open"}));

  QTest::keyClick(button("btn_save"), Qt::Key_Return);
  QTest::keyClick(button("btn_open"), Qt::Key_Space);
  EXPECT_EQ(asked, QStringList({"save", "open"}));
  button("btn_run")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(button("btn_run"), Qt::Key_Space);
  EXPECT_TRUE(sim().running());

  // The pointer gives no focus and so no ring.
  back->setFocus(Qt::MouseFocusReason);
  tap(bar->scrollingStrip()->findChild<QWidget*>("strip_cue_end"));
  flushEvents();
  tap(bar->scrollingStrip()->findChild<QWidget*>("strip_cue_start"));
  flushEvents();
  ASSERT_EQ(button("btn_stop")->visibleRegion(), QRegion(button("btn_stop")->rect()));
  tap(button("btn_stop"));
  EXPECT_FALSE(sim().running());
  EXPECT_EQ(QApplication::focusWidget(), back)
      << QApplication::focusWidget()->metaObject()->className() << " "
      << QApplication::focusWidget()->objectName().toStdString();
  EXPECT_FALSE(KeyboardTap::of(button("btn_stop"))->ringShown());
}

// A mouse wheel turns only vertically: each notch moves the strip sideways by one button, a
// finer wheel's half notches by one button every second; a turn with nothing more to show is
// passed on.
TEST_F(ToolbarTest, AVerticalWheelScrollsTheStripThatHasMoreToShow) {
  build(629, 1.25);
  QScrollArea* strip = bar->scrollingStrip();
  QScrollBar* scroll = strip->horizontalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  const auto turn = [&](QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* under = button("btn_stop");
    return testing::wheelOn(under, under->rect().center(), angle, modifiers);
  };
  QWidget* run = button("btn_run");
  QWidget* stop = button("btn_stop");
  ASSERT_EQ(run->visibleRegion(), QRegion(run->rect()));
  EXPECT_TRUE(turn({0, -120}));  // down: further right
  EXPECT_TRUE(run->visibleRegion().isEmpty());
  EXPECT_EQ(stop->visibleRegion(), QRegion(stop->rect()));
  const int stopFirst = scroll->value();
  EXPECT_TRUE(turn({0, 120}, Qt::ShiftModifier));
  EXPECT_EQ(scroll->value(), 0);
  EXPECT_TRUE(turn({0, -60}));
  EXPECT_EQ(scroll->value(), 0);
  EXPECT_TRUE(turn({0, -60}));
  EXPECT_EQ(scroll->value(), stopFirst);
  EXPECT_TRUE(turn({0, 120}));
  EXPECT_EQ(scroll->value(), 0);
  EXPECT_FALSE(turn({0, 120}));  // nothing more to the left
  for (int i = 0; i < 40 && scroll->value() < scroll->maximum(); ++i) turn({0, -120});
  EXPECT_EQ(scroll->value(), scroll->maximum());
  QWidget* chipWidget = findByKey(bar, "project_name_chip");
  EXPECT_EQ(chipWidget->visibleRegion(), QRegion(chipWidget->rect()));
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
