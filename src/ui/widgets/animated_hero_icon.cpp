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

// How far a pulse sprite reaches past the box: the widest pulse, in whole device pixels so the
// sprite is copied to the pixels it was drawn for.
double spriteReach(double scale, qreal dpr) {
  return std::ceil(pulseLook(1).spread * scale * dpr + 1) / dpr;
}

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

const QImage& AnimatedHeroIcon::pulseSprite(int quarters, double scale, qreal dpr) const {
  if (spritesScale_ != scale || spritesDpr_ != dpr) {
    sprites_.clear();
    spritesScale_ = scale;
    spritesDpr_ = dpr;
  }
  auto found = sprites_.find(quarters);
  if (found != sprites_.end()) return found->second;
  // The image spans the widest pulse around the box; the square sits at its spread inside.
  const double reach = spriteReach(scale, dpr);
  const QSizeF logical(width() + 2 * reach, height() + 2 * reach);
  QImage sprite((logical * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  sprite.setDevicePixelRatio(dpr);
  sprite.fill(Qt::transparent);
  QPainter p(&sprite);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tokens::color(tokens::kSkyBlue));
  const double spread = quarters / (4 * dpr);
  const QRectF square(reach - spread, reach - spread, width() + 2 * spread, height() + 2 * spread);
  const double r = kCornerRadius * scale + spread;
  // Qt's raster engine hands a fill of more than about a hundred spans to its thread pool; in
  // bands of a few rows the drawing stays on this thread.
  const double band = kBandRows / dpr;
  for (double y = square.top(); y < square.bottom(); y += band) {
    p.save();
    p.setClipRect(QRectF(square.left(), y, square.width(), band));
    p.drawRoundedRect(square, r, r);
    p.restore();
  }
  p.end();
  return sprites_.emplace(quarters, std::move(sprite)).first->second;
}

void AnimatedHeroIcon::paintIcon(QPainter& p) const {
  seen_->painted();  // drawn, so seen: a held pulse goes on
  p.save();
  const double s = UiScale::of(this);
  const double dpr = p.device()->devicePixelRatioF();
  const PulseLook look = pulseLook(pulseValue());
  if (look.alpha > 0) {
    // The square at its spread, kept, copied at the frame's strength: the frames of a loop only
    // copy pixels once the first loop has drawn them.
    const double reach = spriteReach(s, dpr);
    p.setOpacity(look.alpha);
    p.drawImage(QPointF(-reach, -reach),
                pulseSprite(int(std::lround(look.spread * s * dpr * 4)), s, dpr));
    p.setOpacity(1);
  }
  if (renderer_) {
    // Placed on whole device pixels, the kept logo is copied as it is, not resampled.
    const QRectF box(0, 0, width(), height());
    const double logo = kLogoSize * s;
    auto onPixel = [dpr](double v) { return std::round(v * dpr) / dpr; };
    p.drawPixmap(
        QPointF(onPixel(box.center().x() - logo / 2), onPixel(box.center().y() - logo / 2)),
        logoPixmap(s, dpr));
  }
  p.restore();
}

}  // namespace korvane
