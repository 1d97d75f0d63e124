#include "ui/widgets/animated_hero_icon.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "ui/kit/animation.h"
#include "ui/kit/loop_while_seen.h"
#include "ui/kit/paced_loop.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr double kBandRows = 8;  // device pixels

// How far from its centre a picture is wholly opaque, in its pixels.
double opaqueRadius(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const double cx = argb.width() / 2.0, cy = argb.height() / 2.0;
  double nearest = std::min(cx, cy);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(row[x]) == 255) continue;
      nearest = std::min(nearest, std::hypot(x + 0.5 - cx, y + 0.5 - cy) - 0.5);
    }
  }
  return std::max(nearest, 0.0);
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

AnimatedHeroIcon::AnimatedHeroIcon(double size, TimerSource& timers, QString assetPath,
                                   QWidget* parent)
    : QWidget(parent),
      size_(size),
      assetPath_(std::move(assetPath)),
      effect_(new SpillEffect(this)) {
  setObjectName("animated_hero_icon");
  setGraphicsEffect(effect_);
  pulse_ = new PacedLoop(
      this,
      {.periodMs = kPulseMs,
       .frameMs = PacedLoop::kFastestPulseMs,
       .fastMs = kFlashMs,
       .step = [this](int ms) { return shownStep(ms); }},
      [this] { pulseTicked(); }, timers);
  applyScale();
}

AnimatedHeroIcon::~AnimatedHeroIcon() = default;

double AnimatedHeroIcon::pulseValue() const { return pulse_->progress(); }

int AnimatedHeroIcon::pulseStep(int ms) {
  ms = std::clamp(ms, 0, kPulseMs - 1);
  if (ms < kFlashMs) return ms;
  return kFlashMs + (ms - kFlashMs) * kFadeSteps / (kPulseMs - kFlashMs);
}

int AnimatedHeroIcon::shownStep(int ms) const {
  const int step = pulseStep(ms);
  const PulseLook look = pulseLook(stepValue(step));
  if (look.alpha <= 0) return kHidden;
  // The square's rounded corner reaches farthest from the centre, on the diagonal.
  const double s = UiScale::of(this);
  const double half = width() / 2.0 + look.spread * s;
  const double r = (kCornerRadius + look.spread) * s;
  const double reach = (half - r) * std::sqrt(2.0) + r;
  return reach + 1 <= logoOpaque_ ? kHidden : step;  // a pixel to spare for the edge's smoothing
}

double AnimatedHeroIcon::stepValue(int step) {
  if (step < kFlashMs) return double(step) / kPulseMs;
  const double ms = kFlashMs + double(step - kFlashMs) * (kPulseMs - kFlashMs) / kFadeSteps;
  return ms / kPulseMs;
}

QSize AnimatedHeroIcon::sizeHint() const { return UiScale::size(this, {size_, size_}); }

bool AnimatedHeroIcon::pulsing() const { return pulse_->running(); }

void AnimatedHeroIcon::applyScale() {
  setFixedSize(sizeHint());
  const double reach = std::max((kLogoSize - size_) / 2, 10.0);  // the logo or the widest pulse
  effect_->setSpill(UiScale::pxF(this, reach) + 1);
  const int spill = int(std::ceil(effect_->spill()));
  pulse_->seen()->setReach({spill, spill, spill, spill});
  updateGeometry();
}

QRect AnimatedHeroIcon::pulseArea(double spread) const {
  const int reach = int(std::ceil(UiScale::pxF(this, spread))) + 1;
  return geometry().adjusted(-reach, -reach, reach, reach);
}

QRect AnimatedHeroIcon::pulseArea() const { return pulseArea(pulseLook(1).spread); }

void AnimatedHeroIcon::pulseTicked() {
  // The parent's region, as the pulse reaches past the box: where the last frame's square was
  // and where this one's is (it widens through a cycle, then starts small again). The logo over
  // it is clipped to it.
  const double spread = pulseLook(shownValue()).spread;
  const QRect area = pulseArea(std::max(spread, lastSpread_));
  lastSpread_ = spread;
  if (QWidget* parent = parentWidget()) parent->repaint(area);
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
    p.end();
    ++logoRenders_;
    logoOpaque_ = opaqueRadius(logo_.toImage()) / dpr;
  }
  return logo_;
}

QPointF AnimatedHeroIcon::logoOrigin(double scale, qreal dpr) const {
  // On whole device pixels, so the kept logo is copied as it is, not resampled.
  const double logo = kLogoSize * scale;
  auto onPixel = [dpr](double v) { return std::round(v * dpr) / dpr; };
  return {onPixel(width() / 2.0 - logo / 2), onPixel(height() / 2.0 - logo / 2)};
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
  pulse_->seen()->painted();  // drawn, so seen: a held pulse goes on
  p.save();
  const double s = UiScale::of(this);
  const double dpr = p.device()->devicePixelRatioF();
  const QRectF box(0, 0, width(), height());
  const PulseLook look = pulseLook(shownValue());
  if (look.alpha > 0) {
    QColor color = tokens::color(tokens::kSkyBlue);
    color.setAlphaF(look.alpha);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double spread = look.spread * s;
    const QRectF square = box.adjusted(-spread, -spread, spread, spread);
    const double r = kCornerRadius * s + spread;
    // Qt's raster engine hands a fill of more than about a hundred spans to its thread pool,
    // and waking the pool costs more than the fill; in bands of a few rows it stays here.
    const double band = kBandRows / dpr;
    for (double y = square.top(); y < square.bottom(); y += band) {
      p.save();
      p.setClipRect(QRectF(square.left(), y, square.width(), band), Qt::IntersectClip);
      p.drawRoundedRect(square, r, r);
      p.restore();
    }
  }
  if (renderer_) {
    // The logo's curves would go to that pool on every frame: it is drawn once per scale and
    // copied.
    const QPixmap& logo = logoPixmap(s, dpr);
    p.drawPixmap(logoOrigin(s, dpr), logo);
  }
  p.restore();
}

}  // namespace korvane
