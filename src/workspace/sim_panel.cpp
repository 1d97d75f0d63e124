#include "workspace/sim_panel.h"

#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

#include "canvas/device_pixels.h"
#include "state/sim_controller.h"
#include "ui/kit/animation.h"
#include "ui/kit/frame_threads.h"
#include "ui/kit/premultiplied.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/canvas_backdrop.h"

namespace korvane {

// Paints the panel, children included, at an opacity and shifted up or down, while the panel
// keeps its place for layout and hit testing.
class FadeSlideEffect : public QGraphicsEffect {
 public:
  explicit FadeSlideEffect(QObject* parent) : QGraphicsEffect(parent) {}

  void set(double opacity, double offset) {
    if (opacity == opacity_ && offset == offset_) return;
    opacity_ = opacity;
    offset_ = offset;
    updateBoundingRect();
    update();
  }

  QRectF boundingRectFor(const QRectF& rect) const override {
    return rect.united(rect.translated(0, offset_));
  }

 protected:
  void draw(QPainter* painter) override {
    if (opacity_ >= 1 && offset_ == 0) {
      drawSource(painter);
      return;
    }
    if (opacity_ <= 0) return;
    QPoint at;
    const QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &at, QGraphicsEffect::NoPad);
    if (picture.isNull()) return;
    painter->save();
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * opacity_);
    painter->drawPixmap(at + QPointF(0, offset_ * world.m22()), picture);
    painter->restore();
  }

 private:
  double opacity_ = 1;
  double offset_ = 0;
};

namespace {

constexpr double kIconPx = 12;
constexpr double kIconGap = 4;
constexpr double kTitlePx = 11;
constexpr double kChevronPx = 14;

// The panel's title bar: bolt, name and the chevron that tells whether the rows show; a tap
// anywhere on it folds or unfolds the panel.
class SimPanelTitle : public QWidget {
 public:
  SimPanelTitle(std::function<bool()> collapsed, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), collapsed_(std::move(collapsed)), onTap_(std::move(onTap)) {
    setObjectName("sim_panel_title");
    setCursor(Qt::PointingHandCursor);
    // Folds and unfolds from the keyboard too.
    KeyboardTap::attach(this, [this] { onTap_(); }, {.radius = 0});
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!std::exchange(pressed_, false)) return;
    event->accept();
    if (rect().contains(event->position().toPoint())) onTap_();
  }
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    const double ui = UiScale::of(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), tokens::color(SimPanel::kBorder));
    const double padX = SimPanel::kPadX * ui;
    const QRectF line(padX, 0, std::max(0.0, width() - 2 * padX), height() - 1);
    // Flowing wires under the panel's rounded corners repaint only the padding: no text there.
    if (!event->region().intersects(line.toAlignedRect())) return;

    p.setFont(icons::font(kIconPx * ui));
    p.setPen(tokens::color(SimPanel::kAccent));
    const QRectF bolt(line.left(), line.top(), kIconPx * ui, line.height());
    p.drawText(bolt, Qt::AlignCenter, icons::textNamed("bolt"));

    p.setFont(icons::font(kChevronPx * ui));
    p.setPen(tokens::color(SimPanel::kChevron));
    const QRectF chevron(line.right() - kChevronPx * ui, line.top(), kChevronPx * ui,
                         line.height());
    p.drawText(chevron, Qt::AlignCenter,
               icons::textNamed(collapsed_() ? "chevron_right" : "keyboard_arrow_down"));

    const QFont title = fonts::make(tokens::kFamilyNumbers, kTitlePx, 600, ui);
    p.setFont(title);
    p.setPen(tokens::color(SimPanel::kAccent));
    const double left = bolt.right() + kIconGap * ui;
    const QRectF text(left, line.top(), std::max(0.0, chevron.left() - left), line.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(title).elidedText(QStringLiteral("Live Simulation"), Qt::ElideRight,
                                               text.width()));
  }

 private:
  std::function<bool()> collapsed_;
  std::function<void()> onTap_;
  bool pressed_ = false;
};

double eased(double t) { return anim::kEaseOut.valueAt(t); }

}  // namespace

SimPanel::SimPanel(SimController& controller, SimRowsView rows, QWidget* parent, SimPanelLook look)
    : QWidget(parent),
      controller_(controller),
      rowsView_(std::move(rows)),
      look_(std::move(look)),
      backdrop_(std::make_unique<CanvasBackdrop>(kBlurSigma)) {
  collapsed_ = look_.foldWhenStopped;
  setObjectName("sim_panel");
  setAttribute(Qt::WA_NoSystemBackground);
  title_ =
      new SimPanelTitle([this] { return collapsed_; }, [this] { setCollapsed(!collapsed_); }, this);
  body_ = new QWidget(this);
  body_->setObjectName("sim_panel_body");
  effect_ = new FadeSlideEffect(this);
  setGraphicsEffect(effect_);

  simSub_ = controller_.notifier().addListener([this] { onNotify(); });
  const Scene& scene = controller_.notifier().scene();
  // A page opened on a running simulation shows the panel at once.
  if (scene.running) {
    visible_ = true;
    forward_ = true;
    t_ = 1;
    showRows(scene, true);
  }
  applyProgress();
  layoutParts();
  setVisible(visible_);
}

SimPanel::~SimPanel() = default;

void SimPanel::setBackdrop(CircuitCanvas* canvas) {
  backdrop_->setCanvas(canvas);
  update();
}

double SimPanel::opacity() const { return eased(t_); }

namespace {

// The pixels of `rect` that its rounded outline of radius `r` covers whole: in the rows within r
// of the top or the bottom, what lies outside the arc and the pixel its antialiasing touches go.
QRegion solidInterior(QRect rect, double r) {
  const int rows = std::min(static_cast<int>(std::ceil(r)), rect.height() / 2);
  QRegion region(rect.adjusted(0, rows, 0, -rows));
  for (int i = 0; i < rows; ++i) {
    // The row's outer edge meets the arc furthest in.
    const double up = r - i;
    const int inset =
        static_cast<int>(std::ceil(r - std::sqrt(std::max(0.0, r * r - up * up)))) + 1;
    if (2 * inset >= rect.width()) continue;
    region += QRect(rect.left() + inset, rect.top() + i, rect.width() - 2 * inset, 1);
    region += QRect(rect.left() + inset, rect.bottom() - i, rect.width() - 2 * inset, 1);
  }
  return region;
}

}  // namespace

std::optional<QRegion> SimPanel::solidRegion() const {
  if (!isVisible()) return QRegion();
  if (t_ < 1) return std::nullopt;
  return solid_;
}

double SimPanel::slideOffset() const { return -look_.slideFraction * height() * (1 - eased(t_)); }

void SimPanel::onNotify() {
  const Scene& scene = controller_.notifier().scene();
  if (scene.running) {
    // Also a Run that arrives while the hiding still runs: the panel comes back and stays.
    if (!visible_ || !forward_) {
      const bool appearing = !visible_;
      visible_ = true;
      show();
      runTo(1);
      showRows(scene, appearing);
    } else {
      showRows(scene, false);
    }
  } else if (visible_ && forward_) {
    if (look_.foldWhenStopped) setCollapsed(true);
    // The last rows stay while it fades out.
    runTo(0);
  }
}

void SimPanel::runTo(double target) {
  forward_ = target > 0;
  if (anim_) anim_->stop();
  // From wherever the last run stood, at the full run's pace.
  const int ms = static_cast<int>(std::lround(look_.showMs * std::abs(target - t_)));
  anim_ = anim::animate(
      this, t_, target, ms, QEasingCurve(QEasingCurve::Linear),
      [this](double v) {
        t_ = v;
        applyProgress();
      },
      [this, target] {
        if (target > 0) return;
        visible_ = false;
        hide();
      });
}

void SimPanel::applyProgress() {
  // Fading or sliding, the effect draws the panel into a picture first. In place it is off: an
  // enabled effect repaints its widget over the whole bounding rectangle of what changed there,
  // so the canvas's frames touching two of its corners repainted every row of the panel.
  const bool moving = t_ < 1;
  effect_->set(moving ? opacity() : 1.0, moving ? slideOffset() : 0.0);
  effect_->setEnabled(moving);
}

void SimPanel::setCollapsed(bool collapsed) {
  if (collapsed == collapsed_) return;
  collapsed_ = collapsed;
  title_->update();
  // Unfolding brings back the current figures.
  if (!collapsed_ && visible_ && controller_.notifier().scene().running) {
    showRows(controller_.notifier().scene(), false);
  }
  followRowsHeight(false);
}

void SimPanel::setHeightLimit(std::optional<int> pixels) {
  if (pixels == heightLimit_) return;
  heightLimit_ = pixels;
  // A new room comes with a new layout around the panel: it takes it at once, never standing
  // over its neighbour while it shrinks.
  followRowsHeight(true);
}

void SimPanel::showRows(const Scene& scene, bool snap) {
  // Folded rows are not seen: they catch up when the panel unfolds.
  if (rowsView_.make && !collapsed_) {
    if (rows_ && rowsView_.show) {
      rowsView_.show(rows_, scene);
    } else {
      delete rows_;
      rows_ = rowsView_.make(scene);
      rows_->setParent(body_);
      rows_->show();
      if (rows_->focusPolicy() & Qt::TabFocus) QWidget::setTabOrder(title_, rows_);
    }
  }
  layoutParts();
  followRowsHeight(snap);
}

void SimPanel::followRowsHeight(bool snap) {
  double target = 0;
  if (!collapsed_ && rows_) {
    target = rowsHeight() / UiScale::of(this);
  }
  if (!snap && target == bodyTarget_ && (bodyAnim_ || bodyH_ == target)) return;
  bodyTarget_ = target;
  if (bodyAnim_) bodyAnim_->stop();
  // A panel that only now appears takes its rows' height at once.
  if (snap) {
    bodyH_ = target;
    layoutParts();
    return;
  }
  bodyAnim_ = anim::animate(this, 0, 1, look_.sizeMs, QEasingCurve(QEasingCurve::Linear),
                            [this, from = bodyH_, target](double v) {
                              bodyH_ = from + (target - from) * eased(v);
                              layoutParts();
                            });
}

int SimPanel::rowsHeight() const {
  const int w = UiScale::px(this, look_.width) - 2;
  const int wanted =
      rows_->hasHeightForWidth() ? rows_->heightForWidth(w) : rows_->sizeHint().height();
  // A body without a layout has no size hint of its own, only its fixed size.
  const int rows = std::max({wanted, rows_->minimumHeight(), 0});
  if (!heightLimit_) return rows;
  const int room = *heightLimit_ - UiScale::px(this, look_.titleHeight) - 1;
  return std::clamp(rows, 0, std::max(room, 0));
}

void SimPanel::layoutParts() {
  const double ui = UiScale::of(this);
  const int w = UiScale::px(this, look_.width);
  const int titleH = UiScale::px(this, look_.titleHeight);
  const int bodyPx = static_cast<int>(std::lround(bodyH_ * ui));
  title_->setGeometry(0, 0, w, titleH);
  body_->setGeometry(1, titleH, w - 2, bodyPx);
  body_->setVisible(bodyPx > 0);
  if (rows_) {
    rows_->setGeometry(0, 0, w - 2, rowsHeight());
  }
  setFixedSize(w, titleH + bodyPx + (bodyPx > 0 ? 1 : 0));
  // The parts end where the rounded outline does: the canvas's frames repaint the corners outside
  // it, and a part reaching there (the rows' scroll bar) would be painted again with every frame.
  solid_ = solidInterior(rect(), UiScale::pxF(this, kRadius));
  for (QWidget* part : {static_cast<QWidget*>(title_), static_cast<QWidget*>(body_)}) {
    part->setMask(solid_.translated(-part->pos()) & QRegion(part->rect()));
  }
  applyProgress();
}

bool SimPanel::event(QEvent* event) {
  if (isScaleEvent(event)) {
    layoutParts();
    followRowsHeight(true);
  }
  return QWidget::event(event);
}

void SimPanel::paintEvent(QPaintEvent*) {
  const QImage* backdrop = backdrop_->picture(this, rect());
  const double dpr = devicePixelRatioF();
  const FrameKey key{size(), dpr, UiScale::pxF(this, kRadius), backdrop_->renders(),
                     backdrop != nullptr};
  if (frame_.isNull() || !(key == frameKey_)) {
    if (!(key.size == frameKey_.size && key.dpr == frameKey_.dpr &&
          key.radius == frameKey_.radius)) {
      outline_ = makeOutline(key);
    }
    frameKey_ = key;
    ++frameComposes_;
    frame_ = composeFrame(backdrop);
  }
  QPainter p(this);
  // In device pixels, a rectangle at a time: against a clip of many rectangles Qt blends run by
  // run on its thread pool.
  const QPoint at = deviceMatrix(p).map(QPointF(0, 0)).toPoint();
  layInParts(p, QRegion(QRect(at, frame_.size())),
             [&](const QRect& part) { p.drawImage(part.topLeft(), frame_, part.translated(-at)); });
}

// The rounded outline at the frame's size, drawn once: how much of each pixel it covers and the
// border over it.
SimPanel::Outline SimPanel::makeOutline(const FrameKey& key) const {
  const QSize pixels = (QSizeF(key.size) * key.dpr).toSize();
  const QRectF box = QRectF(QPointF(0, 0), QSizeF(key.size)).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, key.radius, key.radius);
  Outline outline{QImage(pixels, QImage::Format_Alpha8),
                  QImage(pixels, QImage::Format_ARGB32_Premultiplied)};
  for (QImage* image : {&outline.cover, &outline.border}) {
    image->setDevicePixelRatio(key.dpr);
    image->fill(Qt::transparent);
  }
  QPainter cover(&outline.cover);
  cover.setRenderHint(QPainter::Antialiasing);
  cover.fillPath(shape, Qt::black);
  cover.end();
  QPainter border(&outline.border);
  border.setRenderHint(QPainter::Antialiasing);
  border.setPen(QPen(tokens::color(kBorder), 1));
  border.setBrush(Qt::NoBrush);
  border.drawPath(shape);
  return outline;
}

// The backdrop (at the frame's pixels) under the fill, within the outline, the border over it:
// a pixel at a time, as the backdrop changes with every new zoom beneath.
QImage SimPanel::composeFrame(const QImage* backdrop) const {
  const QImage& cover = outline_.cover;
  // Laid in device pixels, one to one.
  QImage frame(cover.size(), QImage::Format_ARGB32_Premultiplied);
  QImage under;
  if (backdrop) {
    under = backdrop->size() == frame.size()
                ? *backdrop
                : backdrop->scaled(frame.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    under.convertTo(QImage::Format_ARGB32_Premultiplied);
  }
  const QRgb fill = qPremultiply(tokens::color(kFill).rgba());
  const int fillRest = 255 - qAlpha(fill);
  const int width = frame.width();
  const int height = frame.height();
  uchar* const pixels = frame.bits();
  const qsizetype line = frame.bytesPerLine();
  // Rows in parts, one to each frame thread.
  const int parts = width * height < kLeastPartPixels ? 1 : frameParts();
  runInRanges(height, parts, [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      auto* out = reinterpret_cast<QRgb*>(pixels + y * line);
      const uchar* covered = cover.constScanLine(y);
      const auto* edge = reinterpret_cast<const QRgb*>(outline_.border.constScanLine(y));
      const auto* below =
          under.isNull() ? nullptr : reinterpret_cast<const QRgb*>(under.constScanLine(y));
      for (int x = 0; x < width; ++x) {
        const std::uint32_t c = below ? fill + byteMul(below[x], fillRest) : fill;
        out[x] = sourceOver(edge[x], byteMul(c, covered[x]));
      }
    }
  });
  return frame;
}

// Presses on the panel stay on it: the canvas beneath must not select or pan through it.
void SimPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace korvane
