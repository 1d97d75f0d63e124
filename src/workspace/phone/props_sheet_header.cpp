#include "workspace/phone/props_sheet_header.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/ui_scale.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr QRgb kHandleColor = 0xFFC8CDD6;
constexpr QRgb kTitleInk = 0xFF1E293B;
constexpr QRgb kCloseInk = 0xFF94A3B8;
constexpr double kTitlePx = 13;
constexpr double kClosePx = 16;

// The close cross: a 26 x 26 target that acts on release over itself.
class CloseTarget : public QWidget {
 public:
  CloseTarget(std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName("props_sheet_close");
    setCursor(Qt::PointingHandCursor);
    UiScale::bind(this, {.fixedSize = QSizeF(PropsSheetHeader::kCloseTarget,
                                             PropsSheetHeader::kCloseTarget)});
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(UiScale::font(this, tokens::TextStyle{tokens::kFamilyInterface, kClosePx, 400}));
    p.setPen(QColor::fromRgba(kCloseInk));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("\u00D7"));
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

PropsSheetHeader::PropsSheetHeader(Callbacks callbacks, QString title, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)), title_(std::move(title)) {
  setObjectName("props_sheet_header");
  UiScale::bind(this, {.fixedHeight = kHandleBand + kRowHeight + 1});
  close_ = new CloseTarget(
      [this] {
        if (callbacks_.onClose) callbacks_.onClose();
      },
      this);
}

void PropsSheetHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto px = [this](double v) { return UiScale::pxF(this, v); };
  const QSizeF handle(px(kHandle.width()), px(kHandle.height()));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(kHandleColor));
  p.drawRoundedRect(
      QRectF(QPointF((width() - handle.width()) / 2, (px(kHandleBand) - handle.height()) / 2),
             handle),
      px(2), px(2));
  const QRectF row(px(kSidePad), px(kHandleBand), width() - 2 * px(kSidePad), px(kRowHeight));
  p.setFont(UiScale::font(this, tokens::TextStyle{tokens::kFamilyInterface, kTitlePx, 600}));
  p.setPen(QColor::fromRgba(kTitleInk));
  p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, title_);
  p.fillRect(QRectF(0, height() - 1, width(), 1), QColor::fromRgba(tokens::kRule));
}

void PropsSheetHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The cross at the row's right end, its glyph lined up with the side padding.
  const auto px = [this](double v) { return UiScale::pxF(this, v); };
  const double right = width() - px(kSidePad) + (close_->width() - px(kClosePx)) / 2;
  close_->move(int(right - close_->width()),
               int(px(kHandleBand) + (px(kRowHeight) - close_->height()) / 2));
}

void PropsSheetHeader::mousePressEvent(QMouseEvent* event) {
  event->accept();
  dragging_ = true;
  lastY_ = event->globalPosition().y();
  lastMs_ = event->timestamp();
  velocity_ = 0;
}

void PropsSheetHeader::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  const double dy = (event->globalPosition().y() - lastY_) / UiScale::of(this);
  const qint64 dt = qint64(event->timestamp()) - lastMs_;
  velocity_ = dt > 0 ? dy * 1000.0 / dt : 0;
  lastY_ = event->globalPosition().y();
  lastMs_ = event->timestamp();
  if (callbacks_.onDragUpdate) callbacks_.onDragUpdate(dy);
}

void PropsSheetHeader::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  dragging_ = false;
  if (callbacks_.onDragEnd) callbacks_.onDragEnd(velocity_);
}

}  // namespace korvane
