/*
 * Turns press, move and release into a tap that a scrolling finger cancels, and paints the card
 * through the shared card drawing functions. pressed_ serves both as the look and as the record
 * that a tap is still possible: a left press sets it, too much travel clears it, and the release
 * reads it. pressT_ follows it over time and is what the box is painted with.
 */
#include "workspace/phone/mob_lib_card.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "data/catalog/catalog.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "workspace/lib_card.h"

namespace korvane {

namespace {

constexpr tokens::TextStyle kNameStyle{tokens::kFamilyInterface, 9, 500};

}  // namespace

MobLibCard::MobLibCard(const CompDef& entry, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), entry_(entry), thumb_(entry), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("mob_lib_card_%1").arg(QString::fromStdString(entry.id)));
  UiScale::bind(this, {.fixedHeight = kHeight});
}

void MobLibCard::setPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  // The next run starts from the present pressT_, so a quick tap reverses smoothly.
  if (anim_) anim_->stop();
  anim_ = anim::animate(this, pressT_, pressed ? 1.0 : 0.0, kPressMs,
                        QEasingCurve(QEasingCurve::Linear), [this](double t) {
                          pressT_ = t;
                          update();
                        });
}

void MobLibCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintCardBox(p, this, kRadius, kBorder, pressT_);
  paintCardContent(p, this, {entry_, thumb_, kThumbWithin, kNameBand, kNameStyle});
}

void MobLibCard::mousePressEvent(QMouseEvent* event) {
  // Other buttons get the default handling and never start a tap.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  pressPos_ = event->position().toPoint();
  setPressed(true);
}

void MobLibCard::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // A finger that travels is scrolling the grid: the tap is cancelled.
  if (pressed_ && (event->position().toPoint() - pressPos_).manhattanLength() >=
                      QApplication::startDragDistance()) {
    // Moving back does not restore the press, so the coming release picks nothing.
    setPressed(false);
  }
}

void MobLibCard::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Read before setPressed(false) clears the flag.
  const bool tapped = pressed_ && rect().contains(event->position().toPoint());
  setPressed(false);
  if (tapped && onTap_) onTap_();
}

}  // namespace korvane
