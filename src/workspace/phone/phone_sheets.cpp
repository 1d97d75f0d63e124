#include "workspace/phone/phone_sheets.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "workspace/phone/lib_sheet.h"
#include "workspace/phone/props_sheet_header.h"
#include "workspace/props_panel/props_panel.h"

namespace korvane {

namespace {

// Slides in with a slight overshoot of its place.
constexpr anim::CubicBezier kOpenCurve{0.34, 1.2, 0.64, 1.0};

QPainterPath sheetShape(const QRectF& r, double radius) {
  QPainterPath path;
  path.moveTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + radius);
  path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
  path.lineTo(r.right() - radius, r.top());
  path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
  path.lineTo(r.bottomRight());
  path.closeSubpath();
  return path;
}

}  // namespace

PhoneSheet::PhoneSheet(ValueNotifier<bool>& open, std::function<void()> onClose,
                       const QString& title, QWidget* parent)
    : QWidget(parent), open_(open), onClose_(std::move(onClose)) {
  setAttribute(Qt::WA_NoSystemBackground);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  header_ = new PropsSheetHeader({.onClose = [this] { onClose_(); },
                                  .onDragUpdate = [this](double dy) { onDragUpdate(dy); },
                                  .onDragEnd = [this](double v) { onDragEnd(v); }},
                                 title, this);
  column->addWidget(header_);
  body_ = new QVBoxLayout;
  body_->setSpacing(0);
  column->addLayout(body_, 1);
  UiScale::bind(this, {.layoutMargins = QMarginsF(0, kTopLine, 0, 0)});
  if (parent) parent->installEventFilter(this);
  wasOpen_ = open_.value();
  slide_ = wasOpen_ ? 0 : 1;
  setAttribute(Qt::WA_TransparentForMouseEvents, !wasOpen_);
  openSub_ = open_.addListener([this] { onOpenChanged(); });
  place();
}

PhoneSheet::~PhoneSheet() {
  openSub_.reset();
  stopSnap();
}

double PhoneSheet::sheetHeight() const {
  const QWidget* page = parentWidget();
  if (!page) return 0;
  return page->height() / UiScale::of(page) * kHeightFraction;
}

void PhoneSheet::place() {
  const QWidget* page = parentWidget();
  if (!page) return;
  const double ui = UiScale::of(page);
  const double h = sheetHeight();
  const double top = page->height() / ui - h + slide_ * h + offset_;
  setGeometry(0, int(std::lround(top * ui)), page->width(), int(std::lround(h * ui)));
}

bool PhoneSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void PhoneSheet::onOpenChanged() {
  const bool open = open_.value();
  if (open == wasOpen_) return;
  wasOpen_ = open;
  if (open) {
    stopSnap();
    offset_ = 0;
  }
  setAttribute(Qt::WA_TransparentForMouseEvents, !open);
  if (open) raise();
  delete slideAnim_;
  slideAnim_ = anim::animate(this, slide_, open ? 0 : 1, kSlideMs, kOpenCurve.toEasingCurve(),
                             [this](double v) {
                               slide_ = v;
                               place();
                             });
}

void PhoneSheet::stopSnap() {
  if (snap_) {
    snap_->stop();
    delete snap_;
  }
}

void PhoneSheet::onDragUpdate(double dy) {
  stopSnap();
  offset_ = std::max(0.0, offset_ + dy);
  place();
}

void PhoneSheet::onDragEnd(double velocity) {
  stopSnap();
  const bool dismiss = offset_ > kCloseBeyond || velocity > kCloseFasterThan;
  const auto follow = [this](double v) {
    offset_ = v;
    place();
  };
  if (dismiss) {
    // The animation belongs to the sheet: a sheet gone with its page calls nothing more.
    snap_ = anim::animate(this, offset_, sheetHeight() + kPastBottom, kCloseMs,
                          anim::kEaseIn.toEasingCurve(), follow, [this] { onClose_(); });
  } else {
    snap_ = anim::animate(this, offset_, 0, kSpringMs, anim::kEaseOut.toEasingCurve(), follow);
  }
}

void PhoneSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = UiScale::pxF(this, kRadius);
  const QPainterPath shape = sheetShape(QRectF(rect()), radius);
  // A soft shadow cast upwards: a few faint bands above the top edge.
  for (int i = 1; i <= 4; ++i) {
    p.fillPath(shape.translated(0, -i), QColor(0, 0, 0, 6));
  }
  p.fillPath(shape, Qt::white);
  p.save();
  p.setClipPath(shape);
  p.fillRect(QRectF(0, 0, width(), UiScale::pxF(this, kTopLine)), QColor::fromRgba(kTopLineColor));
  p.restore();
}

// ---- library sheet --------------------------------------------------------------------------

LibDrawerSheet::LibDrawerSheet(ValueNotifier<bool>& open, PendingPlacementNotifier& pending,
                               std::function<void()> onClose, QWidget* parent)
    : PhoneSheet(open, onClose, QStringLiteral("Library"), parent) {
  setObjectName("lib_drawer_sheet");
  cats_ = new LibSheetCats(
      category_,
      [this](std::size_t index) {
        category_ = index;
        cats_->setSelected(index);
        grid_->setCategory(index);
      },
      this);
  grid_ = new LibSheetGrid(category_, pending, onClose, catalogEntries(), this);
  body()->addWidget(cats_);
  body()->addWidget(grid_, 1);
}

// ---- properties sheet -----------------------------------------------------------------------

PropsSheet::PropsSheet(ValueNotifier<bool>& open, SimController& controller,
                       std::function<void()> onClose, TimerSource& timers, QWidget* parent)
    : PhoneSheet(open, std::move(onClose), QStringLiteral("Properties"), parent) {
  setObjectName("props_sheet");
  panel_ = new PropsPanel(controller, true, timers, this);
  body()->addWidget(panel_, 1);
}

// Reached only by presses that no control of the panel took.
void PropsSheet::mousePressEvent(QMouseEvent* event) {
  QWidget* focus = QApplication::focusWidget();
  if (focus && isAncestorOf(focus)) focus->clearFocus();
  event->accept();
}

}  // namespace korvane
