/*
 * Draws a child through a vertical gradient mask. The widget carries an EdgeFadeEffect, which asks
 * its owner for the stops at each draw, so they follow the present height and nothing has to be
 * stored on a resize.
 */
#include "ui/widgets/edge_fade_scroll.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/ui_scale.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

std::array<double, 4> edgeFadeStops(double extent, double height) {
  // An empty area or a broken extent fades everything (the middle is all there is).
  double f = height > 0 && std::isfinite(extent) ? extent / height : 0.5;
  // With an extent of 48, a height of 400 gives f = 0.12 and stops 0, 0.12, 0.88, 1. A height of
  // 60 gives 0.8, cut to 0.5, so the two fades meet.
  f = std::clamp(f, 0.0, 0.5);
  const double g = std::clamp(1 - f, 0.5, 1.0);
  return {0, f, g, 1};
}

namespace {

class EdgeFadeEffect : public QGraphicsEffect {
 public:
  explicit EdgeFadeEffect(EdgeFadeScroll* owner) : QGraphicsEffect(owner), owner_(owner) {}

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (content.isNull()) return;
    const QSizeF size = content.deviceIndependentSize();
    const auto stops = owner_->stops();
    {
      // The mask painter lives in its own block: it must have finished with the pixmap before the
      // pixmap is drawn below.
      QPainter mask(&content);
      mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      QLinearGradient g(QPointF(0, 0), QPointF(0, size.height()));
      g.setColorAt(stops[0], Qt::transparent);
      g.setColorAt(stops[1], Qt::black);
      g.setColorAt(stops[2], Qt::black);
      g.setColorAt(stops[3], Qt::transparent);
      mask.fillRect(QRectF(QPointF(0, 0), size), g);
    }
    painter->drawPixmap(offset, content);
  }

 private:
  EdgeFadeScroll* owner_;
};

}  // namespace

EdgeFadeScroll::EdgeFadeScroll(QWidget* child, double fadeExtent, QWidget* parent)
    : QWidget(parent), child_(child), extent_(fadeExtent) {
  setObjectName("edge_fade_scroll");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(child_)) {
    area->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns the page's own background fill on, so it is turned off here,
    // after the page is in. A page set later is not reached by this.
    if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget()) {
      scroll->widget()->setAutoFillBackground(false);
    }
  }
  setGraphicsEffect(new EdgeFadeEffect(this));
}

std::array<double, 4> EdgeFadeScroll::stops() const {
  return edgeFadeStops(extent_, UiScale::logicalSize(this).height());
}

bool EdgeFadeScroll::event(QEvent* event) {
  // The extent is in logical pixels, so a new scale changes the share of the height it covers.
  if (isScaleEvent(event)) update();
  return QWidget::event(event);
}

}  // namespace korvane
