/*
 * Lays a border over a child widget. DashedRRect holds the child in a layout without margins and
 * keeps an Overlay above it, which draws with the owner's painter_.
 */
#include "screens/calculators/widgets/dashed_border.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/ui_scale.h"

namespace korvane {

// Above the child, letting every click through to it.
class DashedRRect::Overlay : public QWidget {
 public:
  explicit Overlay(DashedRRect* owner) : QWidget(owner), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const double s = UiScale::of(this);
    // Painting happens in logical units: at scale 1.5, an overlay 300 pixels wide is passed on as
    // 200.
    p.scale(s, s);
    owner_->painter_.paint(p, QSizeF(width() / s, height() / s));
  }

 private:
  DashedRRect* owner_;
};

DashedRRect::DashedRRect(QWidget* child, QColor color, QWidget* parent)
    : QWidget(parent), child_(child), painter_(color) {
  setObjectName("dashed_rrect");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  overlay_ = new Overlay(this);
  overlay_->raise();
  QSizePolicy policy = child->sizePolicy();
  setSizePolicy(policy);
}

void DashedRRect::resizeEvent(QResizeEvent*) {
  // The overlay is not in the layout, so its geometry must follow the frame by hand.
  overlay_->setGeometry(rect());
  overlay_->raise();
}

void DashedRRect::setColor(const QColor& color) {
  const DashedBorderPainter next(color);
  // The comparison needs the old painter_, so it comes before the assignment.
  const bool repaint = next.shouldRepaint(painter_);
  painter_ = next;
  if (repaint) overlay_->update();
}

}  // namespace korvane
