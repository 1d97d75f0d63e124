/*
 * Works out which part of a name may be cut and draws the result. A new text or list of neighbours
 * makes findDistinctEnd record where the name parts from its nearest twin; keptEndNow then
 * decides, at the present width, whether that end is kept, and shownText builds the line that
 * paintEvent draws.
 */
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
  // Reads text(), so it has to come after QLabel::setText.
  findDistinctEnd();
  refreshTip();
}

bool ElidedLabel::elided() const {
  return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::setKeptEnd(int chars) {
  // The limit is the present text's length, so set the text first: on an empty label the count
  // becomes 0.
  chars = std::clamp(chars, 0, int(text().size()));
  if (chars == keptEnd_) return;
  keptEnd_ = chars;
  update();
}

void ElidedLabel::setDistinctAmong(const QStringList& names) {
  neighbours_ = names;
  findDistinctEnd();
  update();
}

// "Panel (2)" beside "Panel (3)" shares 7 characters; stepping back to the word's start gives 6,
// and taking in the space gives 5. So sharedStart_ is 5 and distinctEnd_ is 4, the end " (2)".
void ElidedLabel::findDistinctEnd() {
  const QString name = text();
  // The longest start it shares with another name: where it parts from its nearest twin.
  int shared = 0;
  for (const QString& other : neighbours_) {
    if (other == name) continue;
    int same = 0;
    const int most = int(std::min(name.size(), other.size()));
    while (same < most && name[same] == other[same]) ++same;
    shared = std::max(shared, same);
  }
  sharedStart_ = 0;
  distinctEnd_ = 0;
  // Nothing is kept for a name without a twin, nor for one that is itself the start of another, as
  // "Panel" is of "Panel (2)".
  if (shared == 0 || shared >= name.size()) return;
  // The end keeps the whole word where they part, and the space before it: "… (2)".
  int from = shared;
  while (from > 0 && !name[from - 1].isSpace() && !name[from].isSpace()) --from;
  if (from > 0 && name[from - 1].isSpace()) --from;
  sharedStart_ = from;
  distinctEnd_ = int(name.size()) - from;
}

int ElidedLabel::keptEndNow() const {
  // A count given through setKeptEnd wins over the end found among the neighbours.
  if (distinctEnd_ == 0 || keptEnd_ != 0) return keptEnd_;
  // Cut at its end, the name would read as its twin's: only their shared start would show.
  const QString cut = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
  // The 1 is the ellipsis: "Panel…" shows 5 characters, no more than the shared 5, so the end is
  // kept.
  const bool readsAsTheOther = cut != text() && cut.size() - 1 <= sharedStart_;
  return readsAsTheOther ? distinctEnd_ : 0;
}

QString ElidedLabel::shownText() const {
  const QFontMetrics metrics = fontMetrics();
  const int width = contentsRect().width();
  const int kept = keptEndNow();
  if (kept == 0 || !elided()) return metrics.elidedText(text(), Qt::ElideRight, width);
  const QString end = text().right(kept);
  const QString start = text().left(text().size() - kept);
  const int endWidth = metrics.horizontalAdvance(end);
  // The end takes at most half the line, so the start still says what the text is about.
  if (endWidth > width / 2) return metrics.elidedText(text(), Qt::ElideMiddle, width);
  // The ellipsis is added by hand so that it stands there even if the start just fits; otherwise
  // elidedText cuts further back and puts its own.
  return metrics.elidedText(start + QChar(0x2026), Qt::ElideRight, width - endWidth) + end;
}

QSize ElidedLabel::minimumSizeHint() const {
  const QSize full = QLabel::minimumSizeHint();
  const QMargins m = contentsMargins();
  const int ellipsis = fontMetrics().horizontalAdvance(QChar(0x2026));
  return {std::min(full.width(), ellipsis + m.left() + m.right()), full.height()};
}

bool ElidedLabel::event(QEvent* event) {
  // QLabel handles the event first, then the tooltip is checked against the new width or font.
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
