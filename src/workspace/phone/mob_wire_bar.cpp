/*
 * Lays out the label and the colour dots by hand inside a painted pill, and keeps the marked dot
 * in step with the shared bar state. A tap only calls select() on that state; the mark moves when
 * the state's notifier calls follow(), so a colour chosen elsewhere takes the same path. Swatches
 * and kWireColors share one order, which follow() relies on.
 */
#include "workspace/phone/mob_wire_bar.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "workspace/phone/mob_wire_swatch.h"

namespace korvane {

MobWireBar::MobWireBar(WiringController& wiring, SimController& controller,
                       std::function<void(const std::string&)> onColor, QWidget* parent)
    : QWidget(parent),
      state_(std::make_unique<WireSubBarState>(wiring, controller, std::move(onColor), true)) {
  setObjectName("mob_wire_bar");
  // The corners outside the pill are not painted, so what lies behind shows through.
  setAttribute(Qt::WA_NoSystemBackground);
  auto* label = new QLabel(QStringLiteral("Wire:"), this);
  label_ = label;
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(kLabelInk));
  label->setPalette(pal);
  UiScale::bind(label, {.fontPx = kLabelPx});
  for (const WcoData& entry : kWireColors) {
    const std::string name = entry.name;
    auto* swatch = new MobWireSwatch(
        QColor::fromRgba(entry.color), name == state_->selectedColor(),
        [this, name] { state_->select(name); }, this);
    swatch->setObjectName(QStringLiteral("mob_swatch_") + QString::fromStdString(name));
    swatches_.push_back(swatch);
  }
  // selectedSub_ is declared after state_ and is therefore destroyed before the state it listens
  // to.
  selectedSub_ = state_->selectedNotifier().addListener([this] { follow(); });
}

// The dots stand kDot + kGap apart, centre to centre: a swatch widget is wider than its dot (room
// for the enlarged one), so the widgets overlap a little.
double MobWireBar::logicalWidth() const {
  // The label's hint is in scaled pixels and is divided back to join the logical constants.
  const double label = label_->sizeHint().width() / UiScale::of(this);
  // The last dot has no gap after it. With a label 28 wide and seven colours: 24 + 28 + 4 + 7 * 24
  // - 4 = 220.
  return 2 * kPadX + label + kGap + kWireColors.size() * (MobWireSwatch::kDot + kGap) - kGap;
}

QSize MobWireBar::sizeHint() const {
  return UiScale::size(this, QSizeF(std::min(kMaxWidth, logicalWidth()), kHeight));
}

void MobWireBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const auto px = [this](double v) { return UiScale::pxF(this, v); };
  // Centres the content in a bar of another width: 240 wide with content of 220 at scale 1 starts
  // at 10 + 12 = 22.
  const double start = (width() - px(std::min(kMaxWidth, logicalWidth()))) / 2 + px(kPadX);
  label_->adjustSize();
  label_->move(int(start), (height() - label_->height()) / 2);
  double centre = start + label_->width() + px(kGap) + px(MobWireSwatch::kDot) / 2;
  for (MobWireSwatch* swatch : swatches_) {
    // Placed by its centre, since the widget is 27 wide at scale 1 and the step is only 24.
    swatch->move(int(std::lround(centre - swatch->width() / 2.0)),
                 (height() - swatch->height()) / 2);
    centre += px(MobWireSwatch::kDot + kGap);
  }
}

// A colour not in the table (a loaded wire's) marks no dot.
void MobWireBar::follow() {
  for (std::size_t i = 0; i < swatches_.size(); ++i) {
    swatches_[i]->setSelected(state_->selectedColor() == kWireColors[i].name);
  }
}

void MobWireBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // At a height of 36 the radius of 24 is held to 18, half the height.
  const double r = std::min(UiScale::pxF(this, kRadius), height() / 2.0);
  const double one = UiScale::pxF(this, 1);
  const QRectF pill = QRectF(rect()).adjusted(one, one, -one, -one);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 16));
  // The shadow goes first, so the white pill covers all but its lower edge.
  p.drawRoundedRect(pill.translated(0, 2 * one), r, r);
  p.setPen(QPen(QColor::fromRgba(kRim), one));
  p.setBrush(Qt::white);
  p.drawRoundedRect(pill, r, r);
}

}  // namespace korvane
