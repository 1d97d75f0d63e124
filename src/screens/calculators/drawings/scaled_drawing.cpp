/*
 * Lets layouts keep a drawing's proportions and paints it in two passes: the picture under a
 * painter scaled to design units, then the labels in widget pixels. Subclasses supply both through
 * paintPicture and labels(), and the label helpers turn design coordinates into pixels with
 * scale(). shown_ holds the last labels built for display, and refresh compares against it to skip
 * needless repaints. Because refresh calls the virtual labels(), a subclass may call it from its
 * own constructor, but this base constructor cannot.
 */
#include "screens/calculators/drawings/scaled_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"

namespace korvane {

ScaledDrawing::ScaledDrawing(QSizeF design, QWidget* parent) : QWidget(parent), design_(design) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int ScaledDrawing::heightForWidth(int width) const {
  return static_cast<int>(std::lround(width * design_.height() / design_.width()));
}

QSize ScaledDrawing::sizeHint() const { return UiScale::size(this, design_); }

DrawingLabel ScaledDrawing::cornerLabel(const QString& text, const tokens::TextStyle& style,
                                        QColor color, double x, double y, double right) const {
  const double k = scale();
  tokens::TextStyle fitted = style;
  QFont font = fonts::make(fitted, k);
  // Without a `right` limit this is infinite, so no shrinking happens; at zero width it is NaN,
  // and the comparison below is false as well.
  const double room = (right - x) * k;
  // Font sizes do not scale the advance exactly: a second, smaller step catches the rest.
  for (int step = 0; step < 3 && QFontMetricsF(font).horizontalAdvance(text) > room; ++step) {
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    // A 120-pixel text in 100 pixels of room goes to 5/6 of its size; later steps take a further
    // 2% off. After three steps the result stands even if it is still too wide.
    fitted.size *= room / width * (step == 0 ? 1.0 : 0.98);
    fitted.letterSpacing = style.letterSpacing * fitted.size / style.size;
    font = fonts::make(fitted, k);
  }
  const QFontMetricsF metrics(font);
  const QRectF box(x * k, (y - fitted.size) * k, metrics.horizontalAdvance(text), metrics.height());
  return {text, font, color, box, Qt::AlignLeft | Qt::AlignTop};
}

DrawingLabel ScaledDrawing::centredLabel(const QString& text, const tokens::TextStyle& style,
                                         QColor color, double x, double y) const {
  const double k = scale();
  const double s = UiScale::of(this);
  const QSizeF size(kCentredBox.width() * s, kCentredBox.height() * s);
  const QRectF box(x * k - size.width() / 2, y * k - size.height() / 2, size.width(),
                   size.height());
  return {text, fonts::make(style, k), color, box, Qt::AlignCenter};
}

DrawingLabel ScaledDrawing::boxLabel(const QString& text, const tokens::TextStyle& style,
                                     QColor color, double x, double y, double width,
                                     Qt::Alignment align) const {
  const double k = scale();
  QFont font = fonts::make(style, k);
  double left = x;
  // Right-aligned at x = 494 with a width of 90, the box runs from 404 to 494.
  if (align & Qt::AlignHCenter) left = x - width / 2;
  if (align & Qt::AlignRight) left = x - width;
  const QRectF box(left * k, (y - style.size) * k, width * k, QFontMetricsF(font).height());
  return {text, font, color, box, int(align | Qt::AlignTop)};
}

void ScaledDrawing::refresh(bool pictureChanged) {
  auto now = labels();
  // Label positions and fonts are not compared, so a caller whose labels move must pass true. The
  // size test comes first because std::equal reads as many entries of shown_ as `now` has.
  const bool same = !pictureChanged && now.size() == shown_.size() &&
                    std::equal(now.begin(), now.end(), shown_.begin(),
                               [](const DrawingLabel& a, const DrawingLabel& b) {
                                 return a.text == b.text && a.color == b.color;
                               });
  if (same) return;
  shown_ = std::move(now);
  update();
}

void ScaledDrawing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.save();
  p.scale(scale(), scale());
  paintPicture(p);
  // Labels carry pixel boxes and scaled fonts already, so the painter's scale must be undone
  // before they are drawn.
  p.restore();
  // Built again at each paint, since a resize moves the boxes without passing through refresh.
  shown_ = labels();
  for (const DrawingLabel& label : shown_) {
    p.setFont(label.font);
    p.setPen(label.color);
    p.drawText(label.box, label.flags | Qt::TextDontClip | Qt::TextSingleLine, label.text);
  }
}

}  // namespace korvane
