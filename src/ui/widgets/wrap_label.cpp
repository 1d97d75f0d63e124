/*
 * Wraps and paints a label's text through its own text layout instead of the base label's. The
 * height for a width, the line count and the painting share one layout routine, so they agree on
 * the line breaks for the same text, font and width.
 */
#include "ui/widgets/wrap_label.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace korvane {

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
  setWordWrap(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

double WrapLabel::layOut(QTextLayout& layout, double width) const {
  QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setFont(font());
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  // Each line goes under the last by that line's height, until no text is left. The width stays at
  // 1 or more, as margins wider than the label would make it negative.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1.0, width));
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  return y;
}

int WrapLabel::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  QTextLayout layout(text());
  const double lines = layOut(layout, width - m.left() - m.right());
  // At least one font height, and rounded up so that no fraction of a pixel is lost.
  return qCeil(std::max(lines, QFontMetricsF(font()).height())) + m.top() + m.bottom();
}

QSize WrapLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  const int width = qCeil(QFontMetricsF(font()).horizontalAdvance(text())) + m.left() + m.right();
  return {width, heightForWidth(width)};
}

QSize WrapLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return {m.left() + m.right(), qCeil(QFontMetricsF(font()).height()) + m.top() + m.bottom()};
}

int WrapLabel::lineCount() const {
  QTextLayout layout(text());
  layOut(layout, contentsRect().width());
  return layout.lineCount();
}

void WrapLabel::paintEvent(QPaintEvent*) {
  const QRect box = contentsRect();
  QTextLayout layout(text());
  const double height = layOut(layout, box.width());
  double top = box.top();
  if (alignment() & Qt::AlignVCenter) {
    top += (box.height() - height) / 2;
  } else if (alignment() & Qt::AlignBottom) {
    top += box.height() - height;
  }
  QPainter p(this);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  // Text taller than the box starts at the box's top, not above it: 30 pixels centred in 20 would
  // begin at -5 and begin at 0 instead.
  layout.draw(&p, QPointF(box.left(), std::max<double>(box.top(), top)));
}

}  // namespace korvane
