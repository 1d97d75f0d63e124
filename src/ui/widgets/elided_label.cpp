#include "ui/widgets/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace korvane {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  refreshTip();
}

void ElidedLabel::setText(const QString& text) {
  QLabel::setText(text);
  refreshTip();
}

bool ElidedLabel::elided() const {
  return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::setKeptEnd(int chars) {
  chars = std::clamp(chars, 0, int(text().size()));
  if (chars == keptEnd_) return;
  keptEnd_ = chars;
  update();
}

QString ElidedLabel::shownText() const {
  const QFontMetrics metrics = fontMetrics();
  const int width = contentsRect().width();
  if (keptEnd_ == 0 || !elided()) return metrics.elidedText(text(), Qt::ElideRight, width);
  const QString end = text().right(keptEnd_);
  const QString start = text().left(text().size() - keptEnd_);
  const int endWidth = metrics.horizontalAdvance(end);
  // The end takes at most half the line, so the start still says what the text is about.
  if (endWidth > width / 2) return metrics.elidedText(text(), Qt::ElideMiddle, width);
  return metrics.elidedText(start + QChar(0x2026), Qt::ElideRight, width - endWidth) + end;
}

QSize ElidedLabel::minimumSizeHint() const {
  const QSize full = QLabel::minimumSizeHint();
  const QMargins m = contentsMargins();
  const int ellipsis = fontMetrics().horizontalAdvance(QChar(0x2026));
  return {std::min(full.width(), ellipsis + m.left() + m.right()), full.height()};
}

bool ElidedLabel::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
      refreshTip();
      break;
    default:
      break;
  }
  return handled;
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  if (!elided()) return QLabel::paintEvent(event);
  QPainter p(this);
  style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(),
                        isEnabled(), shownText(), foregroundRole());
}

void ElidedLabel::refreshTip() {
  const QString tip = elided() ? text() : QString();
  if (toolTip() != tip) setToolTip(tip);
}

}  // namespace korvane
