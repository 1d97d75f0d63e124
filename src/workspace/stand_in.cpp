/*
 * Draws a filled, dashed box with a centred title, and lets the pointer through until a tap
 * callback is set.
 */
#include "workspace/stand_in.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/theme/tokens.h"

namespace korvane {

StandIn::StandIn(const QString& key, QString title, ScaledMetrics metrics, QRgb fill,
                 QWidget* parent)
    : QWidget(parent), title_(std::move(title)), fill_(fill) {
  setObjectName(key);
  // Only a fully opaque fill covers each pixel of the box; with a translucent one Qt must still
  // draw what lies beneath.
  setAttribute(Qt::WA_OpaquePaintEvent, qAlpha(fill) == 0xFF);
  QFont f = font();
  f.setFamily(tokens::kFamilyInterface);
  setFont(f);
  // The default size has to go in before the metrics are moved into the binding.
  if (!metrics.fontPx) metrics.fontPx = 11;
  UiScale::bind(this, std::move(metrics));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StandIn::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  setAttribute(Qt::WA_TransparentForMouseEvents, !onTap_);
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void StandIn::mousePressEvent(QMouseEvent* event) { event->accept(); }

void StandIn::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
}

void StandIn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(fill_));
  QPen pen(QColor::fromRgba(tokens::kRule));
  pen.setStyle(Qt::DashLine);
  p.setPen(pen);
  // An outline is drawn one pixel past its rectangle's right and bottom, so a 100 x 40 box is
  // outlined as 99 x 39 to stay inside.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(QColor::fromRgba(tokens::kMutedText));
  p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, title_);
}

}  // namespace korvane
