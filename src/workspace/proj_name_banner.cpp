#include "workspace/proj_name_banner.h"

#include <QPainter>
#include <algorithm>

#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "workspace/raised_box.h"

namespace korvane {

ProjNameBanner::ProjNameBanner(const QString& text, QWidget* parent) : ElidedLabel(text, parent) {
  setObjectName("proj_name_banner");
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
  const QSize whole = sizeHint();
  resize(std::min(whole.width(), std::max(0, maxWidth)), whole.height());
}

void ProjNameBanner::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    paintRaisedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5), UiScale::pxF(this, kRadius),
                   Qt::white);
  }
  ElidedLabel::paintEvent(event);
}

}  // namespace korvane
