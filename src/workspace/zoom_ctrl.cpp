/*
 * Stacks the zoom buttons and a percentage label, passes taps to the viewport controller and shows
 * the viewport's scale. The buttons do not touch the label: it follows the viewport's notifier, so
 * a zoom made by other means shows as well. Buttons and label paint through kept pixmaps, redrawn
 * only when a value in their comparison changes.
 */
#include "workspace/zoom_ctrl.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "canvas/viewport.h"
#include "interaction/viewport_controller.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/raised_box.h"

namespace korvane {
namespace {

constexpr double kRadius = 8;
constexpr double kPctRadius = 6;
constexpr tokens::TextStyle kPctStyle{tokens::kFamilyNumbers, 9, 400};

// The percentage between the buttons: a small white rounded box.
class PctLabel : public QLabel {
 public:
  explicit PctLabel(QWidget* parent) : QLabel(parent) {
    setObjectName("zoom_pct");
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(tokens::kMutedText));
    setPalette(pal);
    UiScale::bind(this, {.textStyle = kPctStyle});
  }

 protected:
  // Drawn into a picture kept while the text and size stay, as the buttons are: the running
  // canvas beneath repaints it every frame.
  void paintEvent(QPaintEvent*) override {
    const double dpr = devicePixelRatioF();
    const double r = UiScale::pxF(this, kPctRadius);
    // Whatever the drawing depends on has to be compared here and stored below, or a stale picture
    // stays on screen. The colours are left out because the constructor fixes them.
    if (picture_.isNull() || pictureText_ != text() || pictureSize_ != size() ||
        pictureDpr_ != dpr || pictureRadius_ != r || pictureFont_ != font()) {
      // The pixmap is sized in device pixels: a label of 30 by 20 at a ratio of 2 needs 60 by 40.
      // Setting the ratio lets the painter go on in widget coordinates.
      picture_ = QPixmap((QSizeF(size()) * dpr).toSize());
      picture_.setDevicePixelRatio(dpr);
      // A new pixmap's content is undefined, and the corners outside the rounded box must let the
      // canvas through.
      picture_.fill(Qt::transparent);
      QPainter p(&picture_);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(QColor::fromRgba(tokens::kRule), 1));
      p.setBrush(Qt::white);
      // Half a pixel in, the 1-wide outline falls on whole pixels and stays inside the label.
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
      p.setFont(font());
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(rect(), static_cast<int>(alignment()), text());
      pictureText_ = text();
      pictureSize_ = size();
      pictureDpr_ = dpr;
      pictureRadius_ = r;
      pictureFont_ = font();
    }
    QPainter(this).drawPixmap(0, 0, picture_);
  }

 private:
  QPixmap picture_;
  QString pictureText_;
  QSize pictureSize_;
  double pictureDpr_ = 0, pictureRadius_ = 0;
  QFont pictureFont_;
};

}  // namespace

ZoomBtn::ZoomBtn(const QString& key, QString text, double fontPx, std::function<void()> onTap,
                 QWidget* parent)
    : QWidget(parent), text_(std::move(text)), fontPx_(fontPx), onTap_(std::move(onTap)) {
  setObjectName(key);
  setCursor(Qt::PointingHandCursor);
  UiScale::bind(this, {.fixedSize = QSizeF(kSize, kSize)});
  // Gives the keyboard the same action as a click; an empty onTap_ does nothing either way.
  KeyboardTap::attach(this,
                      [this] {
                        if (onTap_) onTap_();
                      },
                      {.radius = kRadius});
}

void ZoomBtn::paintEvent(QPaintEvent*) {
  // Drawn into a picture kept while its look stays: a running canvas beneath repaints every
  // frame, and the buttons over it with it.
  const double dpr = devicePixelRatioF();
  // The scale is part of the key because radius and font follow it, and hoverT_ because each step
  // of the hover fade needs a new picture.
  const PictureKey key{size(), dpr, UiScale::of(this), hoverT_, text_};
  if (picture_.isNull() || !(key == pictureKey_)) {
    picture_ = QPixmap((QSizeF(size()) * dpr).toSize());
    picture_.setDevicePixelRatio(dpr);
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    p.setRenderHint(QPainter::Antialiasing);
    paintRaisedBox(p, QRectF(rect()).adjusted(1, 1, -1, -1), UiScale::pxF(this, kRadius),
                   mixColors(Qt::white, QColor::fromRgba(tokens::kRule), hoverT_));
    p.setFont(UiScale::font(this, {tokens::kFamilyInterface, fontPx_, 600}));
    p.setPen(QColor::fromRgba(tokens::kBodyText));
    p.drawText(rect(), Qt::AlignCenter, text_);
    pictureKey_ = key;
  }
  QPainter p(this);
  p.drawPixmap(0, 0, picture_);
}

void ZoomBtn::animateHover(double to) {
  // Entering and leaving in quick succession turns the fade round from its present value, so two
  // runs never write hoverT_ at once.
  if (anim_) anim_->stop();
  anim_ =
      anim::animate(this, hoverT_, to, kHoverMs, anim::kEaseOut.toEasingCurve(), [this](double t) {
        hoverT_ = t;
        update();
      });
}

void ZoomBtn::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  animateHover(1);
}

void ZoomBtn::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  animateHover(0);
}

// Accepting the press keeps it from the parent and brings the matching release to this button.
void ZoomBtn::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ZoomBtn::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    onTap_();
  }
}

ZoomCtrl::ZoomCtrl(ViewportController& controller, ViewportNotifier& viewport,
                   std::function<Point()> canvasCenter, QWidget* parent)
    : QWidget(parent), viewport_(viewport) {
  setObjectName("zoom_ctrl");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Each zoom button keeps its own copy and calls it at every tap, so the zoom uses the canvas
  // centre of that moment. It is called unchecked and must not be empty.
  auto centre = std::move(canvasCenter);
  // The buttons are made without a parent; the column hands them to this widget, which then owns
  // them. Their lambdas hold the controller by reference, so it must outlive them.
  column->addWidget(new ZoomBtn("btn_zoom_in", QStringLiteral("+"), 16,
                                [&controller, centre] { controller.zoomInCenter(centre()); }));
  pct_ = new PctLabel(this);
  column->addWidget(pct_, 1);
  column->addWidget(new ZoomBtn("btn_zoom_out", QStringLiteral("\u2212"), 16,
                                [&controller, centre] { controller.zoomOutCenter(centre()); }));
  column->addWidget(new ZoomBtn("btn_zoom_reset", QStringLiteral("\u229F"), 11,
                                [&controller] { controller.reset(); }));
  UiScale::bind(this, {.layoutSpacing = kGap});
  viewportSub_ = viewport_.addListener([this] { follow(); });
  // Fills the label at once, without waiting for the first viewport change.
  follow();
}

QString ZoomCtrl::percentText(double scale) {
  // Rounds to the nearest whole percent: a scale of 0.666 gives 66.6 and shows as 67%. Only %1 is
  // replaced; the last percent sign is literal.
  return QStringLiteral("%1%").arg(std::lround(scale * 100));
}

void ZoomCtrl::follow() { pct_->setText(percentText(viewport_.state().scale)); }

}  // namespace korvane
