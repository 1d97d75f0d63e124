/*
 * Holds one button in a margin-free layout and switches it between its idle and busy looks through
 * setBusy. A busy label set while idle is just stored until the next setBusy(true).
 */
#include "ui/widgets/busy_cta.h"

#include <QVBoxLayout>

#include "ui/kit/animation.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {

BusyCta::BusyCta(CtaButton* button, QString busyLabel, QWidget* parent)
    : QWidget(parent), button_(button), busyLabel_(std::move(busyLabel)) {
  setObjectName("busy_cta");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button_);
  setSizePolicy(button_->sizePolicy());
}

void BusyCta::setBusyLabel(const QString& label) {
  busyLabel_ = label;
  if (busy_) button_->setLabel(label);
}

double BusyCta::opacity() const { return button_->fadeOpacity(); }

void BusyCta::setBusy(bool busy) {
  // Without this return a second setBusy(true) would save the busy label as the idle one.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    idleLabel_ = button_->label();
    button_->setLabel(busyLabel_);
    button_->cancelPress();
  } else {
    button_->setLabel(idleLabel_);
  }
  button_->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
  if (fade_) fade_->stop();
  // Starts at the button's present fade, so a switch made mid-fade carries on without a jump.
  fade_ = anim::animate(this, button_->fadeOpacity(), busy ? kBusyOpacity : 1.0, kFadeMs,
                        QEasingCurve(QEasingCurve::Linear),
                        [this](double v) { button_->setFadeOpacity(v); });
}

}  // namespace korvane
