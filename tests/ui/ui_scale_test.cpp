/*
 * Checks how scale factors set on containers combine for the widgets below them and reach sizes,
 * margins, fonts and layouts. A widget's effective scale is the product of its own factor and
 * those of its ancestors, so the tests nest containers and compare results with hand-worked
 * products. Metrics given to bind are written at scale 1 and are applied again when a factor or
 * the parent changes.
 */
#include "ui/kit/ui_scale.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QVBoxLayout>

#include "support/ui/widget_testing.h"
#include "ui/theme/fonts.h"

namespace korvane {
namespace {

using testing::WidgetTest;

// A kit widget that rebuilds its own metrics on a change of scale.
class CountingWidget : public QWidget {
 public:
  using QWidget::QWidget;
  int changes = 0;

 protected:
  bool event(QEvent* e) override {
    // The event type comes from a function call, so it is compared with an if; the event still
    // goes on to QWidget, which keeps its normal handling.
    if (e->type() == UiScale::changedEvent()) ++changes;
    return QWidget::event(e);
  }
};

class UiScaleTest : public WidgetTest {};

TEST_F(UiScaleTest, FactorsMultiplyDownTheTree) {
  QWidget outer;
  auto* inner = new QWidget(&outer);
  auto* leaf = new QWidget(inner);
  EXPECT_EQ(UiScale::of(leaf), 1.0);
  UiScale::setFactor(&outer, 0.8);
  UiScale::setFactor(inner, 1.25);
  // 0.8 * 1.25 = 1.0, so the inner factor cancels the outer one, while outer itself stays at 0.8.
  EXPECT_EQ(UiScale::of(leaf), 1.0);
  EXPECT_EQ(UiScale::of(inner), 1.0);
  EXPECT_DOUBLE_EQ(UiScale::of(&outer), 0.8);
  UiScale::setFactor(inner, 1.5);
  // Now 0.8 * 1.5 = 1.2: a length of 10 becomes 12, and a margin of 5 becomes 6.
  EXPECT_DOUBLE_EQ(UiScale::of(leaf), 1.2);
  EXPECT_EQ(UiScale::px(leaf, 10), 12);
  EXPECT_EQ(UiScale::size(leaf, {100, 50}), QSize(120, 60));
  EXPECT_EQ(UiScale::margins(leaf, {20, 0, 20, 5}), QMargins(24, 0, 24, 6));
  UiScale::setFactor(inner, 0);  // refused: a factor must be positive
  // factorOf gives the widget's own factor, 1.5, where of would give the product, 1.2.
  EXPECT_DOUBLE_EQ(UiScale::factorOf(inner), 1.5);
}

TEST_F(UiScaleTest, AFactorEndsWithItsContainer) {
  // A widget made after a scaled container ended (often at its address) has no factor.
  for (int i = 0; i < 4; ++i) {
    auto* container = new QWidget;
    UiScale::setFactor(container, 1.25);
    EXPECT_EQ(UiScale::of(container), 1.25);
    delete container;
    QWidget next;
    EXPECT_EQ(UiScale::of(&next), 1.0);
    EXPECT_EQ(UiScale::factorOf(&next), 1.0);
  }
}

TEST_F(UiScaleTest, LabelAtElevenPixelsUnderOnePointTwoFiveInsideZeroPointEight) {
  QWidget outer;
  auto* inner = new QWidget(&outer);
  auto* label = new QLabel("Undo", inner);
  UiScale::setFactor(&outer, 0.8);
  UiScale::setFactor(inner, 1.25);
  UiScale::bind(label, {.textStyle = tokens::TextStyle{tokens::kFamilyInterface, 11, 500}});
  EXPECT_EQ(label->font().pixelSize(), 11);
  EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 11);
  EXPECT_EQ(QFontInfo(label->font()).family(), "Inter");

  // A change re-polishes live: the bound font and sizes follow at once.
  UiScale::setFactor(inner, 1.5625);
  // 11 * 0.8 * 1.5625 = 13.75; the size is read as a fraction because QFont's pixelSize is a whole
  // number.
  EXPECT_NEAR(fonts::pixelSizeF(label->font()), 13.75, 1e-6);
}

TEST_F(UiScaleTest, ChangeReachesEveryWidgetOfTheSubtreeAndRebindsMetrics) {
  QWidget root;
  auto* container = new QWidget(&root);
  auto* kit = new CountingWidget(container);
  auto* layout = new QVBoxLayout(kit);
  auto* outside = new CountingWidget(&root);
  UiScale::bind(
      kit,
      {.fixedSize = QSizeF(100, 40), .layoutMargins = QMarginsF(8, 4, 8, 4), .layoutSpacing = 6});
  EXPECT_EQ(kit->size(), QSize(100, 40));

  UiScale::setFactor(container, 1.25);
  EXPECT_EQ(kit->changes, 1);
  // outside is a sibling of the scaled container, so the change must not reach it.
  EXPECT_EQ(outside->changes, 0);
  EXPECT_EQ(kit->minimumSize(), QSize(125, 50));
  EXPECT_EQ(layout->contentsMargins(), QMargins(10, 5, 10, 5));
  EXPECT_EQ(layout->spacing(), 8);  // 7.5 rounds away from zero

  UiScale::setFactor(container, 1.25);  // unchanged: nobody is told
  EXPECT_EQ(kit->changes, 1);

  // Moving to another parent applies that parent's scale.
  kit->setParent(&root);
  // root has no factor, so the bound 100 by 40 applies again in place of 125 by 50.
  EXPECT_EQ(kit->minimumSize(), QSize(100, 40));
}

TEST_F(UiScaleTest, WindowUnderZoomLaysItsChildOutAtTheReducedSize) {
  QWidget window;
  window.resize(1280, 720);
  auto* zoom = new QWidget(&window);
  zoom->setGeometry(window.rect());
  auto* page = new QWidget(zoom);
  page->setGeometry(zoom->rect());
  UiScale::setFactor(zoom, 1.25);
  // The logical size is the real size divided by the scale: 1280 / 1.25 = 1024 and 720 / 1.25 =
  // 576. Below 1 it exceeds the window, as 1280 / 0.75 is about 1706.67.
  EXPECT_EQ(UiScale::logicalSize(page), QSizeF(1024, 576));
  UiScale::setFactor(zoom, 0.75);
  EXPECT_NEAR(UiScale::logicalSize(page).width(), 1706.67, 0.01);
}

}  // namespace
}  // namespace korvane
