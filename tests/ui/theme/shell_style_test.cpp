// The program's scroll bars: no arrow buttons, a thumb darker than its track, sized by the zoom.
#include "ui/theme/shell_style.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStyleOptionSlider>
#include <memory>

#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"

namespace korvane {
namespace {

class ShellStyleTest : public testing::WidgetTest {
 protected:
  // A vertical bar of 200 at the top of a range that is four pages long.
  QScrollBar* bar(double zoom) {
    holder = std::make_unique<QWidget>();
    UiScale::setFactor(holder.get(), zoom);
    auto* bar = new QScrollBar(Qt::Vertical, holder.get());
    bar->setStyle(&style);
    bar->setRange(0, 300);
    bar->setPageStep(100);
    bar->resize(style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar), 200);
    holder->show();
    return bar;
  }
  QStyleOptionSlider optionOf(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.subControls = QStyle::SC_All;
    return option;
  }

  ShellStyle style;
  std::unique_ptr<QWidget> holder;
};

TEST_F(ShellStyleTest, BarsHaveNoArrowsAndAThumbDarkerThanTheTrackAtEveryZoom) {
  for (double zoom : {1.0, 1.25}) {
    SCOPED_TRACE(zoom);
    QScrollBar* scroll = bar(zoom);
    EXPECT_EQ(scroll->width(), qRound(ShellStyle::kExtent * zoom));
    const QStyleOptionSlider option = optionOf(scroll);
    for (auto arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
      EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &option, arrow, scroll).isEmpty());
    }
    // At the top: the thumb starts at the bar's top and is a quarter of it.
    const QRect thumb =
        style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, scroll);
    EXPECT_EQ(thumb.top(), 0);
    EXPECT_EQ(thumb.height(), 50);

    const QImage shot = scroll->grab().toImage();
    const int x = shot.width() / 2;
    const QColor inThumb = shot.pixelColor(x, thumb.center().y());
    const QColor inTrack = shot.pixelColor(x, 150);
    EXPECT_LT(inThumb.lightness() + 40, inTrack.lightness())
        << "thumb " << inThumb.name().toStdString() << ", track " << inTrack.name().toStdString();
    // Nothing drawn at the ends where arrows would stand: the track's colour to the very bottom.
    EXPECT_EQ(shot.pixelColor(x, shot.height() - 2), inTrack);

    // Scrolled to the end, the thumb ends at the bar's end.
    scroll->setValue(300);
    const QStyleOptionSlider end = optionOf(scroll);
    EXPECT_EQ(style.subControlRect(QStyle::CC_ScrollBar, &end, QStyle::SC_ScrollBarSlider, scroll)
                  .bottom(),
              199);
  }
}

TEST_F(ShellStyleTest, APressBelowTheThumbScrollsDownAndTheBarsEndIsTrack) {
  QScrollBar* scroll = bar(1.0);
  const QStyleOptionSlider option = optionOf(scroll);
  EXPECT_EQ(style.hitTestComplexControl(QStyle::CC_ScrollBar, &option,
                                        QPoint(scroll->width() / 2, 199), scroll),
            QStyle::SC_ScrollBarAddPage)
      << "no arrow at the end";
  testing::tapAt(holder.get(), QPoint(scroll->width() / 2, 190));
  EXPECT_GT(scroll->value(), 0);
}

}  // namespace
}  // namespace korvane
