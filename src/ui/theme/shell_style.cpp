/*
 * Computes scroll bar geometry and paints from it, passing other controls on to QProxyStyle. The
 * widths in pixelMetric feed subControlRect, which splits the bar's rectangle into thumb and page
 * areas, and drawComplexControl asks subControlRect for the thumb it paints. Drawing and mouse
 * handling therefore agree as long as both go through that one function. The style keeps no state
 * of its own: each call works from the option and the widget's scale.
 */
#include "ui/theme/shell_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr QRgb kScrollTrack = tokens::kSlate100;
constexpr QRgb kScrollThumb = tokens::kSlate400;
constexpr QRgb kScrollThumbActive = tokens::kSlate500;  // under the pointer or dragged

// Metrics may be asked for without a widget; they then come out at scale 1.
double styleScale(const QWidget* widget) { return widget ? UiScale::of(widget) : 1.0; }

}  // namespace

// Over the platform's own style: only the scroll bars are ours.
ShellStyle::ShellStyle() = default;

void ShellStyle::install() {
  if (dynamic_cast<ShellStyle*>(QApplication::style())) return;
  // QApplication takes ownership of the style, so it is not deleted here.
  QApplication::setStyle(new ShellStyle);
}

int ShellStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
  switch (metric) {
    case PM_ScrollBarExtent:
      // Rounded to whole pixels: at scale 1.25 the bar is 13 across (12.5 rounded up) and the
      // shortest thumb 40 long.
      return qRound(kExtent * styleScale(widget));
    case PM_ScrollBarSliderMin:
      return qRound(kMinThumb * styleScale(widget));
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

QRect ShellStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl sub, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) {
    return QProxyStyle::subControlRect(control, option, sub, widget);
  }
  const QRect r = bar->rect;
  const bool horizontal = bar->orientation == Qt::Horizontal;
  const int length = horizontal ? r.width() : r.height();
  // 64 bits, since the span between two int limits, and the product below, can exceed an int.
  const qint64 range = qint64(bar->maximum) - bar->minimum;
  int thumb = length;
  if (range > 0) {
    // The thumb's share of the track is the page's share of the content. A 400 px track with range
    // 0..600 and page 400 gives 400 * 400 / 1000 = 160.
    const qint64 share = qint64(length) * bar->pageStep / (range + bar->pageStep);
    thumb = int(std::max<qint64>(share, pixelMetric(PM_ScrollBarSliderMin, option, widget)));
    // Applied after the minimum, so a track shorter than the minimum thumb is filled and never
    // overrun.
    thumb = std::min(thumb, length);
  }
  // The thumb travels only over the track it leaves free: with the 160 px thumb above, position
  // 300 of 600 starts it at 120 of 240.
  const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                            length - thumb, bar->upsideDown);
  auto along = [&](int from, int extent) {
    return horizontal ? QRect(r.x() + from, r.y(), extent, r.height())
                      : QRect(r.x(), r.y() + from, r.width(), extent);
  };
  switch (sub) {
    case SC_ScrollBarAddLine:
    case SC_ScrollBarSubLine:
      return {};  // no arrow buttons
    case SC_ScrollBarGroove:
      return r;
    case SC_ScrollBarSlider:
      return along(start, thumb);
    case SC_ScrollBarSubPage:
      return along(0, start);
    case SC_ScrollBarAddPage:
      return along(start + thumb, length - start - thumb);
    default:
      return QProxyStyle::subControlRect(control, option, sub, widget);
  }
}

void ShellStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  painter->save();
  painter->fillRect(bar->rect, tokens::color(kScrollTrack));
  // With nothing to scroll, only the track is painted.
  if (bar->maximum > bar->minimum) {
    const double inset = kThumbInset * styleScale(widget);
    const bool across = bar->orientation == Qt::Horizontal;
    // The inset narrows the thumb across the bar only; its ends still reach the track's ends.
    const QRectF thumb = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                             .adjusted(across ? 0 : inset, across ? inset : 0, across ? 0 : -inset,
                                       across ? -inset : 0);
    // The slider itself must be the active part, so hovering over the bare track leaves the
    // thumb's colour alone.
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider) &&
                        (bar->state & (State_MouseOver | State_Sunken));
    const double radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tokens::color(active ? kScrollThumbActive : kScrollThumb));
    painter->drawRoundedRect(thumb, radius, radius);
  }
  painter->restore();
}

}  // namespace korvane
