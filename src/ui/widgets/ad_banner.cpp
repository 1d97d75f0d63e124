/*
 * Holds a zero-size slot that passes changes of its serving flag to the owner's callback, and
 * builds a fixed-size box around an ad view on request.
 */
#include "ui/widgets/ad_banner.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/kit/ui_scale.h"

namespace korvane {

AdBanner::AdBanner(AdPlacement placement, ServingChanged onServingChanged, QWidget* parent)
    : QWidget(parent), placement_(placement), onServingChanged_(std::move(onServingChanged)) {
  setObjectName("ad_banner");
  setFixedSize(0, 0);
  // The flag starts false, so reporting false returns early and queues no callback.
  report(adsAllowed());
}

AdBanner::~AdBanner() {
  // Called directly, because a timer bound to this object would be dropped with it.
  if (lastReported_ && onServingChanged_) onServingChanged_(false);
}

void AdBanner::report(bool serving) {
  if (serving == lastReported_) return;
  lastReported_ = serving;
  // After the present frame: the owner may be in the middle of laying itself out.
  QTimer::singleShot(0, this, [this, serving] {
    if (onServingChanged_) onServingChanged_(serving);
  });
}

// Height comes before width here, the reverse of QSizeF. The returned box has no parent, so the
// caller must give it one or delete it.
QWidget* AdBanner::buildServedBanner(QWidget* adView, double height, double width) {
  auto* box = new QWidget;
  box->setObjectName("ad_served_banner");
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addStretch();
  column->addWidget(adView, 0, Qt::AlignHCenter | Qt::AlignBottom);
  UiScale::bind(adView, {.fixedSize = QSizeF(width, height)});
  UiScale::bind(box, {.fixedSize = QSizeF(width, height)});
  return box;
}

}  // namespace korvane
