#include "workspace/proj_name_banner.h"

#include <QPainter>
#include <algorithm>

#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "workspace/raised_box.h"

namespace korvane {

ProjNameBanner::ProjNameBanner(const QString& text, QWidget* parent)
    : QLabel(text, parent), name_(text) {
  setObjectName("proj_name_banner");
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(tokens::kMutedTextStrong));
  setPalette(pal);
  setFont(QFont(tokens::kFamilyNumbers));
  // One more pixel below for the faint shadow under the pill.
  UiScale::bind(this, {.fontPx = kTextPx, .contentsMargins = QMarginsF(10, 4, 10, 5)});
}

void ProjNameBanner::fitWidth(int maxWidth) {
  setText(name_);
  const QSize whole = sizeHint();
  if (whole.width() > maxWidth) {
    const QMargins m = contentsMargins();
    const int room = std::max(0, maxWidth - m.left() - m.right());
    setText(fontMetrics().elidedText(name_, Qt::ElideRight, room));
  }
  resize(std::min(sizeHint().width(), std::max(0, maxWidth)), whole.height());
}

void ProjNameBanner::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    paintRaisedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5), UiScale::pxF(this, kRadius),
                   Qt::white);
  }
  QLabel::paintEvent(event);
}

}  // namespace korvane
