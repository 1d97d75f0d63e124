// The shell's select, switch and toggle group: the select's text and menu in the overlay layer,
// the switch's callback, and the toggle group's measuring, widening, slider and select forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <memory>

#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/app_select.h"
#include "ui/widgets/app_switch.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/menu_row_look.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

// The application window with a page whose column holds the control under test.
class ControlsWindow : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fonts::loadBundledFonts();
    window = std::make_unique<AppWindow>();
    page = new QWidget;
    column = new QVBoxLayout(page);
    column->setContentsMargins(40, 60, 40, 40);
    column->setAlignment(Qt::AlignTop);
    window->setPage(page);
    window->resize(800, 600);
    window->show();
  }
  void TearDown() override {
    window.reset();
    WidgetTest::TearDown();
  }

  template <typename W>
  W* place(W* w) {
    column->addWidget(w);
    QApplication::processEvents();
    return w;
  }
  QWidget* root() const { return window->zoomRoot(); }
  QRect inRoot(const QWidget* w) const { return {w->mapTo(root(), QPoint(0, 0)), w->size()}; }
  std::vector<QString> menuLabels(QWidget* menu) const {
    std::vector<QString> out;
    for (auto* item : menu->findChildren<QWidget*>("app_select_item")) {
      out.push_back(item->property("label").toString());
    }
    return out;
  }

  std::unique_ptr<AppWindow> window;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
};

using Select = AppSelect<int>;

TEST_F(ControlsWindow, SelectShowsTheMatchingLabelOrNothingAndListsEveryItem) {
  std::vector<int> changes;
  auto* select =
      place(new Select(7, {{1, "One"}, {2, "Two"}, {3, "Three"}},
                       [&](const int& v) { changes.push_back(v); }, {36, 14, std::nullopt, 34}));
  EXPECT_EQ(select->objectName(), "app_select");
  EXPECT_EQ(select->shownText(), "");
  select->setValue(2);
  EXPECT_EQ(select->shownText(), "Two");
  select->setValue(9);

  testing::tap(select);
  flushEvents();  // the menu lays out before a person can reach it
  QWidget* menu = select->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "app_select_menu");
  EXPECT_EQ(window->overlays()->popup(), menu);  // in the overlay layer, not a window
  EXPECT_FALSE(menu->isWindow());
  EXPECT_EQ(menuLabels(menu), (std::vector<QString>{"One", "Two", "Three"}));
  // 40 below the top of the 36-high box, as wide as the box.
  EXPECT_EQ(inRoot(menu).top(), inRoot(select).top() + 40);
  EXPECT_EQ(menu->width(), select->width());
  auto items = menu->findChildren<QWidget*>("app_select_item");
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->height(), 34);

  // Choosing calls back with the value and closes the menu; the owner sets the value.
  testing::tap(items[2]);
  flushEvents();
  EXPECT_EQ(changes, std::vector<int>{3});
  EXPECT_EQ(window->overlays()->popup(), nullptr);
  EXPECT_EQ(select->shownText(), "");

  // Dismissing, by a tap outside or Esc, calls nothing.
  testing::tap(select);
  ASSERT_NE(select->menu(), nullptr);
  testing::tapAt(root(), QPoint(700, 500));
  flushEvents();
  EXPECT_EQ(window->overlays()->popup(), nullptr);
  testing::tap(select);
  ASSERT_NE(window->overlays()->popup(), nullptr);
  testing::pressKey(Qt::Key_Escape);
  flushEvents();
  EXPECT_EQ(window->overlays()->popup(), nullptr);
  EXPECT_EQ(changes, std::vector<int>{3});
}

TEST_F(ControlsWindow, SelectFillsABoundedWidthAndIsContentSizedOtherwise) {
  auto* bounded = place(new Select(1, {{1, "One"}}, nullptr, {40, 16, 16, 40}));
  EXPECT_EQ(bounded->width(), 800 - 80);
  EXPECT_EQ(bounded->height(), 40);

  QWidget free;
  auto* sized = new Select(1, {{1, "One"}}, nullptr, {40, 16, 16, 40}, &free);
  const double text = QFontMetricsF(fonts::make(tokens::kFamilyShell, 16)).horizontalAdvance("One");
  // Border and padding each side, the gap and the 20-pixel chevron.
  EXPECT_NEAR(sized->sizeHint().width(), text + 2 * 13 + 8 + 20, 1);
  UiScale::setFactor(&free, 1.25);
  EXPECT_EQ(sized->height(), 50);
}

TEST_F(ControlsWindow, SelectMenuFollowsTheBoxAtAZoom) {
  window->setZoom(1.25);
  QApplication::processEvents();
  auto* select = place(new Select(1, {{1, "One"}, {2, "Two"}}, nullptr, {40, 16, 16, 40}));
  select->openMenu();
  QWidget* menu = select->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(inRoot(menu).top(), inRoot(select).top() + 50);
  EXPECT_EQ(menu->width(), select->width());
  EXPECT_EQ(menu->findChildren<QWidget*>("app_select_item")[0]->height(), 50);
}

// A narrow box opens a list wide enough for its longest option, kept inside the window: it
// grows to the right, shifts left near the right edge, and at most spans the window less its
// margins. The box itself ends a cut label in an ellipsis and shows it whole as a tooltip.
TEST_F(ControlsWindow, ANarrowSelectListsItsOptionsWholeInsideTheWindow) {
  const QString longest = "C \u2014 clipped direct / tray";
  // The chosen row's label is semi-bold and starts after the bar's room.
  const QWidget unscaled;
  const double needed =
      QFontMetricsF(menuRowFont(&unscaled, {tokens::kFamilyShell, 16, 500, 12}, true))
          .horizontalAdvance(longest) +
      2 * AppSelectBase::kPadding + kMenuRowBarWidth + kMenuRowBarGap;
  auto* row = new QWidget;
  auto* select = new Select(2, {{1, "B1"}, {2, longest}}, nullptr, {40, 16, 16, 40}, row);
  place(row)->setFixedHeight(40);
  const struct {
    const char* name;
    int x;
    int windowWidth;
  } cases[] = {
      {"room to the right", 0, 800},
      {"at the right edge", 800 - 80 - 90, 800},
      {"window narrower than the option", 0, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->resize(c.windowWidth, 600);
    select->setGeometry(c.x, 0, 90, 40);
    flushEvents();
    EXPECT_EQ(select->toolTip(), longest);  // 90 wide cuts it
    select->openMenu();
    flushEvents();
    QWidget* menu = select->menu();
    ASSERT_NE(menu, nullptr);
    const QRect shown = inRoot(menu);
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.right(), root()->width() - 8);
    if (needed + 16 <= c.windowWidth) {
      EXPECT_GE(menu->width(), needed);
      EXPECT_LE(menu->width(), needed + 2);
    } else {
      EXPECT_EQ(menu->width(), c.windowWidth - 16);
    }
    if (c.x == 0 && needed + 16 <= c.windowWidth) {
      EXPECT_EQ(shown.left(), inRoot(select).left());
    }
    window->overlays()->closePopup(menu);
    flushEvents();
  }
  select->setGeometry(0, 0, int(needed) + 60, 40);
  flushEvents();
  EXPECT_EQ(select->toolTip(), "");  // whole again: no tooltip
  select->setValue(1);
  select->setGeometry(0, 0, 90, 40);
  flushEvents();
  EXPECT_EQ(select->toolTip(), "");  // "B1" fits
}

// The current choice carries the bar and the semi-bold accent label of every select's menu;
// the other rows carry neither, whatever the zoom.
TEST_F(ControlsWindow, SelectMenuMarksTheCurrentChoiceWithABarAndBoldText) {
  for (double zoom : {1.0, 1.25}) {
    SCOPED_TRACE(zoom);
    window->setZoom(zoom);
    QApplication::processEvents();
    auto* select = place(
        new Select(2, {{1, "One"}, {2, "Two"}, {3, "Three"}}, nullptr, {36, 14, std::nullopt, 34}));
    select->openMenu();
    flushEvents();
    auto items = select->menu()->findChildren<QWidget*>("app_select_item");
    ASSERT_EQ(items.size(), 3);
    const int barX = qRound((AppSelectBase::kPadding + kMenuRowBarWidth / 2) * zoom);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const bool chosen = i == 1;
      EXPECT_EQ(items[i]->property("chosen").toBool(), chosen);
      const QImage shot = items[i]->grab().toImage();
      EXPECT_EQ(
          shot.pixelColor(barX, shot.height() / 2).rgb() == tokens::color(tokens::kAccent).rgb(),
          chosen);
      // Accent-coloured ink only in the chosen row's label.
      int accentInk = 0;
      const int textLeft =
          qRound((AppSelectBase::kPadding + kMenuRowBarWidth + kMenuRowBarGap) * zoom);
      for (int y = 0; y < shot.height(); ++y) {
        for (int x = textLeft; x < shot.width(); ++x) {
          accentInk += shot.pixelColor(x, y).rgb() == tokens::color(tokens::kAccent).rgb();
        }
      }
      EXPECT_EQ(accentInk > 0, chosen);
    }
    EXPECT_EQ(menuRowFont(items[1], {tokens::kFamilyShell, 14, 500, 12}, true).weight(),
              QFont::DemiBold);
    window->overlays()->closePopup(select->menu());
    flushEvents();
    delete select;
  }
}

// Off, the switch shows on a white card; its track is centred in the widget's height (where a row
// centres its label) and ends at its right edge, at any zoom.
TEST(AppSwitchTest, TheOffSwitchShowsOnWhiteAndItsTrackIsCentredInTheWidgetsHeight) {
  anim::setDurationFactor(0);
  for (double zoom : {1.0, 1.25}) {
    SCOPED_TRACE(zoom);
    QWidget card;
    card.setStyleSheet("background: white;");
    auto* sw = new AppSwitch(
        false, [](bool) {}, QColor(0xDA, 0xED, 0xFF), &card);
    UiScale::setFactor(&card, zoom);
    card.resize(sw->size());
    card.show();
    QImage shot = card.grab().toImage();
    // The rows and columns that carry anything darker than the pale off track.
    int top = shot.height(), bottom = -1, left = shot.width(), right = -1;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (qGray(shot.pixel(x, y)) < 190) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    ASSERT_GE(bottom, 0) << "an off switch with nothing darker than its pale track";
    EXPECT_NEAR((top + bottom) / 2.0, shot.height() / 2.0, 1.0);
    EXPECT_NEAR(right, shot.width() - 1, 1.0) << "ends at the widget's right edge";
    EXPECT_NEAR(bottom - top + 1, AppSwitch::kTrackHeight * AppSwitch::kDrawScale * zoom, 2.0);
  }
  anim::setDurationFactor(1);
}

TEST(AppSwitchTest, ATapAsksForTheOtherValueAndTheOwnerSetsIt) {
  anim::setDurationFactor(0);
  std::vector<bool> asked;
  AppSwitch sw(
      false, [&](bool v) { asked.push_back(v); }, QColor(0xDA, 0xED, 0xFF));
  EXPECT_EQ(sw.objectName(), "app_switch");
  sw.show();
  testing::tap(&sw);
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_FALSE(sw.value());  // stateless: the owner decides
  EXPECT_EQ(sw.trackColor().rgb(), QColor(0xDA, 0xED, 0xFF).rgb());
  sw.setValue(true);
  EXPECT_DOUBLE_EQ(sw.position(), 1.0);
  EXPECT_EQ(sw.trackColor().rgb(), QColor(0x06, 0x3A, 0xD7).rgb());
  QTest::mousePress(&sw, Qt::LeftButton, {}, QPoint(30, 24));
  QTest::mouseRelease(&sw, Qt::LeftButton, {}, QPoint(200, 24));  // released away
  EXPECT_EQ(asked.size(), 1u);
  anim::setDurationFactor(1);
}

TEST(ToggleGroupLayoutTest, NaturalWidenedAndSelectForms) {
  const std::vector<double> labels{40.5, 60};
  // Natural: labels plus 2 × 16 padding, one divider, the border.
  auto natural = layoutToggleGroup(labels, 16, std::nullopt, std::nullopt, true);
  EXPECT_FALSE(natural.widened);
  EXPECT_FALSE(natural.useSelect);
  EXPECT_DOUBLE_EQ(natural.naturalWidth, 72.5 + 92 + 1 + 2);
  EXPECT_EQ(natural.widths, (std::vector<double>{72.5, 92}));

  // A minimum of 300: 297 inside, shared in whole pixels, the last taking the rest.
  auto widened = layoutToggleGroup(labels, 16, 300.0, std::nullopt, true);
  EXPECT_TRUE(widened.widened);
  EXPECT_DOUBLE_EQ(widened.neededWidth, 300);
  EXPECT_EQ(widened.widths, (std::vector<double>{148, 149}));
  auto three = layoutToggleGroup({10, 10, 10}, 16, 301.0, std::nullopt, true);
  EXPECT_EQ(three.widths, (std::vector<double>{99, 99, 99}));  // 297 inside

  // A minimum below the natural width changes nothing.
  auto small = layoutToggleGroup(labels, 16, 100.0, std::nullopt, true);
  EXPECT_FALSE(small.widened);
  EXPECT_EQ(small.widths, natural.widths);

  // The select below the needed width + 8.
  const double needed = natural.neededWidth;
  EXPECT_TRUE(layoutToggleGroup(labels, 16, std::nullopt, needed + 7.9, true).useSelect);
  EXPECT_FALSE(layoutToggleGroup(labels, 16, std::nullopt, needed + 8, true).useSelect);
  EXPECT_TRUE(layoutToggleGroup(labels, 16, 300.0, 307.0, true).useSelect);
  EXPECT_FALSE(layoutToggleGroup(labels, 16, 300.0, 308.0, true).useSelect);

  // Read-only: always its natural size, never a select.
  auto readOnly = layoutToggleGroup(labels, 16, 300.0, 10.0, false);
  EXPECT_FALSE(readOnly.useSelect);
  EXPECT_FALSE(readOnly.widened);
  EXPECT_EQ(readOnly.widths, natural.widths);
}

AppToggleGroupOptions sliderLook() {
  return {.height = 40,
          .padding = 16,
          .fontSize = 15,
          .fontWeight = 600,
          .selectedBackground = Qt::transparent,
          .selectedText = Qt::white,
          .thumbGradient = brandGradient()};
}

TEST_F(ControlsWindow, ToggleGroupMeasuresAtTextScaleOneInTheGivenFace) {
  window->setZoom(1.25);
  auto* group = place(new AppToggleGroup(
      {"Single phase", "Three phase"}, "Three phase", [](const QString&) {}, sliderLook()));
  const QFontMetricsF fm(fonts::make(tokens::kFamilyShell, 15, 600));
  const auto widths = group->labelWidths();
  EXPECT_DOUBLE_EQ(widths[0], fm.horizontalAdvance("Single phase"));
  EXPECT_DOUBLE_EQ(widths[1], fm.horizontalAdvance("Three phase"));
  EXPECT_EQ(group->height(), 50);
}

TEST_F(ControlsWindow, ToggleGroupTurnsIntoASelectWhenNarrowAndBackWhenWidened) {
  std::vector<QString> taps;
  auto* holder = place(new QWidget);
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  auto* group = new AppToggleGroup(
      {"Single phase", "Three phase"}, "Three phase", [&](const QString& l) { taps.push_back(l); },
      sliderLook());
  holderLayout->addWidget(group);
  const double needed = group->currentLayout().neededWidth;

  holder->setFixedWidth(int(needed + 7));
  QApplication::processEvents();
  ASSERT_TRUE(group->showsSelect());
  ASSERT_NE(group->select(), nullptr);
  EXPECT_TRUE(group->select()->isVisible());
  EXPECT_EQ(group->select()->shownText(), "Three phase");
  EXPECT_EQ(group->select()->labels(), (QStringList{"Single phase", "Three phase"}));
  // A choice in the select reaches the group's callback.
  group->select()->openMenu();
  flushEvents();
  testing::tap(group->select()->menu()->findChildren<QWidget*>("app_select_item")[0]);
  EXPECT_EQ(taps, std::vector<QString>{"Single phase"});
  flushEvents();

  holder->setFixedWidth(int(std::ceil(needed + 8)));
  QApplication::processEvents();
  EXPECT_FALSE(group->showsSelect());
  EXPECT_FALSE(group->select()->isVisible());
  EXPECT_TRUE(group->isSlider());
  EXPECT_EQ(group->sliderSegments().size(), 2u);
}

TEST_F(ControlsWindow, WidenedSliderSharesTheMinimumWidthAndSlidesItsThumb) {
  std::vector<QString> taps;
  auto look = sliderLook();
  look.minWidth = 300;
  auto* group = place(new AppToggleGroup(
      {"Cu", "Al"}, "Cu", [&](const QString& l) { taps.push_back(l); }, look));
  EXPECT_EQ(group->currentLayout().widths, (std::vector<double>{148, 149}));
  EXPECT_EQ(group->segmentRect(0), QRect(1, 1, 148, 38));
  EXPECT_EQ(group->segmentRect(1), QRect(150, 1, 149, 38));
  EXPECT_DOUBLE_EQ(group->thumbLeft(), 0);
  EXPECT_DOUBLE_EQ(group->thumbWidth(), 148);

  testing::tap(group->sliderSegments()[1]);
  EXPECT_EQ(taps, std::vector<QString>{"Al"});
  EXPECT_DOUBLE_EQ(group->thumbLeft(), 0);  // the owner has not chosen yet

  anim::setDurationFactor(1);
  group->setSelected("Al");
  auto* slide = group->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->duration(), 160);
  slide->setCurrentTime(80);
  EXPECT_GT(group->thumbLeft(), 0);
  EXPECT_LT(group->thumbLeft(), 149);
  slide->setCurrentTime(160);
  EXPECT_DOUBLE_EQ(group->thumbLeft(), 149);
  EXPECT_DOUBLE_EQ(group->thumbWidth(), 149);
  anim::setDurationFactor(0);
  EXPECT_TRUE(group->sliderSegments()[1]->isSelected());
}

TEST_F(ControlsWindow, AnAbsentLabelPutsTheThumbOnTheFirstSegment) {
  auto* group = place(new AppToggleGroup(
      {"AC", "DC", "Both"}, "Three", [](const QString&) {}, sliderLook()));
  EXPECT_EQ(group->sliderIndex(), 0);
  EXPECT_DOUBLE_EQ(group->thumbLeft(), 0);
  EXPECT_DOUBLE_EQ(group->thumbWidth(), group->currentLayout().widths[0]);
  const auto segments = group->sliderSegments();
  EXPECT_TRUE(segments[0]->isSelected());
  EXPECT_EQ(segments[0]->textColor().rgb(), QColor(Qt::white).rgb());
  EXPECT_FALSE(segments[1]->isSelected());
}

TEST_F(ControlsWindow, SliderSegmentTintsOnHoverUnlessSelected) {
  auto* group = place(new AppToggleGroup(
      {"AC", "DC"}, "AC", [](const QString&) {}, sliderLook()));
  const auto segments = group->sliderSegments();
  EXPECT_EQ(segments[1]->objectName(), "slider_segment");
  EXPECT_EQ(segments[1]->cursor().shape(), Qt::PointingHandCursor);
  for (auto* s : segments) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(s, &e);
  }
  EXPECT_EQ(segments[1]->background().rgba(), QColor(0xF3, 0xF6, 0xFF).rgba());
  EXPECT_EQ(segments[0]->background().alpha(), 0);  // selected: no tint
}

TEST_F(ControlsWindow, PlainGroupTapsByLabelAndReadOnlyGroupIgnoresInput) {
  std::vector<QString> taps;
  const AppToggleGroupOptions settings{
      .height = 32, .padding = 10, .fontSize = 14, .fontWeight = 500};
  auto* plain = place(new AppToggleGroup(
      {"Bezier", "Orthogonal"}, "Bezier", [&](const QString& l) { taps.push_back(l); }, settings));
  EXPECT_FALSE(plain->isSlider());
  testing::tapAt(plain, plain->segmentRect(1).center());
  EXPECT_EQ(taps, std::vector<QString>{"Orthogonal"});

  // Read-only, even with a thumb gradient and a minimum width, and far too narrow.
  auto look = sliderLook();
  look.minWidth = 400;
  auto* readOnly = new AppToggleGroup({"Light", "Dark"}, "Light", nullptr, look);
  readOnly->setFixedWidth(20);
  place(readOnly);
  EXPECT_FALSE(readOnly->showsSelect());
  EXPECT_FALSE(readOnly->isSlider());
  EXPECT_FALSE(readOnly->currentLayout().widened);
  EXPECT_TRUE(readOnly->sliderSegments().empty());
  EXPECT_EQ(readOnly->sizeHint().width(), int(std::ceil(readOnly->currentLayout().naturalWidth)));
  QTest::mouseMove(readOnly, readOnly->segmentRect(1).center());
  EXPECT_NE(readOnly->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(readOnly, Qt::LeftButton, {}, readOnly->segmentRect(1).center());
  EXPECT_EQ(taps.size(), 1u);
  EXPECT_EQ(readOnly->selected(), "Light");
}

}  // namespace
}  // namespace korvane
