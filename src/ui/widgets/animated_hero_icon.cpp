#include "ui/widgets/animated_hero_icon.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "ui/kit/animation.h"
#include "ui/kit/loop_while_seen.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr double kBandRows = 8;  // device pixels

}  // namespace

PulseLook pulseLook(double v) {
  v = std::clamp(v, 0.0, 1.0);
  const double alpha = v < 0.05 ? 0.6 * v / 0.05 : 0.6 * (1 - v);
  return {alpha, 10 * v};
}

// Lets the icon paint past its box: the bounding rectangle covers the logo's spill.
class SpillEffect : public QGraphicsEffect {
 public:
  explicit SpillEffect(AnimatedHeroIcon* owner) : QGraphicsEffect(owner), owner_(owner) {}
  void setSpill(double px) {
    spill_ = px;
    updateBoundingRect();
  }
  double spill() const { return spill_; }
  QRectF boundingRectFor(const QRectF& rect) const override {
    return rect.adjusted(-spill_, -spill_, spill_, spill_);
  }

 protected:
  void draw(QPainter* painter) override { owner_->paintIcon(*painter); }

 private:
  AnimatedHeroIcon* owner_;
  double spill_ = 0;
};

AnimatedHeroIcon::AnimatedHeroIcon(double size, QString assetPath, QWidget* parent)
    : QWidget(parent),
      size_(size),
      assetPath_(std::move(assetPath)),
      effect_(new SpillEffect(this)),
      seen_(nullptr) {
  setObjectName("animated_hero_icon");
  setGraphicsEffect(effect_);
  pulse_ = new QVariantAnimation(this);
  pulse_->setStartValue(0.0);
  pulse_->setEndValue(1.0);
  pulse_->setDuration(kPulseMs);
  pulse_->setLoopCount(-1);  // repeats from 0, never reversing
  connect(pulse_, &QVariantAnimation::valueChanged, this, [this] { pulseTicked(); });
  seen_ = new LoopWhileSeen(this, pulse_);
  const int ms = anim::scaledDuration(kPulseMs);
  if (ms > 0) {
    pulse_->setDuration(ms);
    pulse_->start();
  }
  applyScale();
}

AnimatedHeroIcon::~AnimatedHeroIcon() = default;

double AnimatedHeroIcon::pulseValue() const {
  const QVariant v = pulse_->currentValue();
  return v.isValid() ? v.toDouble() : 0.0;
}

QSize AnimatedHeroIcon::sizeHint() const { return UiScale::size(this, {size_, size_}); }

bool AnimatedHeroIcon::pulsing() const {
  return pulse_ && pulse_->state() == QAbstractAnimation::Running;
}

void AnimatedHeroIcon::applyScale() {
  setFixedSize(sizeHint());
  const double reach = std::max((kLogoSize - size_) / 2, 10.0);  // the logo or the widest pulse
  effect_->setSpill(UiScale::pxF(this, reach) + 1);
  const int spill = int(std::ceil(effect_->spill()));
  seen_->setReach({spill, spill, spill, spill});
  updateGeometry();
}

QRect AnimatedHeroIcon::pulseArea() const {
  const int reach = int(std::ceil(UiScale::pxF(this, pulseLook(1).spread))) + 1;
  return geometry().adjusted(-reach, -reach, reach, reach);
}

void AnimatedHeroIcon::pulseTicked() {
  // The parent's region, as the pulse reaches past the box; the logo over it is clipped to it.
  if (QWidget* parent = parentWidget()) parent->update(pulseArea());
}

const QPixmap& AnimatedHeroIcon::logoPixmap(double scale, qreal dpr) const {
  const int side = int(std::ceil(kLogoSize * scale * dpr));
  if (logo_.width() != side || logo_.devicePixelRatio() != dpr) {
    logo_ = QPixmap(side, side);
    logo_.setDevicePixelRatio(dpr);
    logo_.fill(Qt::transparent);
    QPainter p(&logo_);
    p.setRenderHint(QPainter::Antialiasing);
    renderer_->render(&p, QRectF(0, 0, side / dpr, side / dpr));
    ++logoRenders_;
  }
  return logo_;
}

void AnimatedHeroIcon::loadLogo() {
  ++reads_;
  const QString text = readPackagedText(assetPath_);
  if (text.isEmpty()) return;  // logged by the reader; the pulse goes on around an empty space
  auto renderer = std::make_unique<QSvgRenderer>(text.toUtf8());
  if (!renderer->isValid()) {
    logLine("assets", "the hero icon is not a valid SVG: " + assetPath_);
    return;
  }
  svgText_ = text;
  renderer_ = std::move(renderer);
  logo_ = QPixmap();
  effect_->update();
}

bool AnimatedHeroIcon::event(QEvent* event) {
  // The asset is requested when the icon first shows, and again only while none is held.
  if (event->type() == QEvent::Show && svgText_.isEmpty()) loadLogo();
  if (isScaleEvent(event)) applyScale();
  return QWidget::event(event);
}

void AnimatedHeroIcon::paintIcon(QPainter& p) const {
  seen_->painted();  // drawn, so seen: a held pulse goes on
  p.save();
  const double s = UiScale::of(this);
  const QRectF box(0, 0, width(), height());
  const PulseLook look = pulseLook(pulseValue());
  const double spread = look.spread * s;
  const double r = kCornerRadius * s + spread;
  const QRectF pulse = box.adjusted(-spread, -spread, spread, spread);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tokens::withOpacity(tokens::kSkyBlue, look.alpha));
  // Qt's raster engine hands a fill of more than about a hundred spans to its thread pool, whose
  // wake-ups cost far more than the pulse's few thousand pixels: drawn in bands of a few rows,
  // each frame stays on this thread.
  const double dpr = p.device()->devicePixelRatioF();
  const double band = kBandRows / dpr;
  for (double y = pulse.top(); y < pulse.bottom(); y += band) {
    p.save();
    p.setClipRect(QRectF(pulse.left(), y, pulse.width(), band), Qt::IntersectClip);
    p.drawRoundedRect(pulse, r, r);
    p.restore();
  }
  if (renderer_) {
    // Placed on whole device pixels, the kept logo is copied as it is, not resampled.
    const double logo = kLogoSize * s;
    auto onPixel = [dpr](double v) { return std::round(v * dpr) / dpr; };
    p.drawPixmap(
        QPointF(onPixel(box.center().x() - logo / 2), onPixel(box.center().y() - logo / 2)),
        logoPixmap(s, dpr));
  }
  p.restore();
}

}  // namespace korvane
