#include "workspace/phone/mobile_top_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/tb_btn.h"

namespace korvane {

namespace {

constexpr double kLeadingGap = 4;
constexpr double kButtonGap = 6;
constexpr double kNamePx = 11;
constexpr double kNameInset = 12;
constexpr QRgb kNameInk = 0xFF64748B;

TbLabel plain(const char* text) { return {QString(), QString::fromUtf8(text), std::nullopt}; }

}  // namespace

MobileTopbar::MobileTopbar(SimController& controller, QWidget* leading, ToolbarActions actions,
                           QWidget* parent)
    : QWidget(parent), controller_(controller), actions_(std::move(actions)) {
  setObjectName("mobile_topbar");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  row_->setSpacing(0);
  if (leading) {
    leading->setParent(this);
    row_->addWidget(leading);
    addGap(kLeadingGap);
  }
  const auto call = [this](auto member) {
    return [this, member] {
      if (actions_.*member) (actions_.*member)(this, controller_);
    };
  };
  buttons_
      << new TbBtn("btn_save", plain("Save"), TbVariant::normal, call(&ToolbarActions::save), this)
      << new TbBtn("btn_save_as", plain("Save As..."), TbVariant::normal,
                   call(&ToolbarActions::saveAs), this)
      << new TbBtn("btn_open", plain("Open"), TbVariant::normal, call(&ToolbarActions::open), this)
      << new TbBtn("btn_clear", TbLabel{icons::textNamed("delete_sweep"), "Clear", std::nullopt},
                   TbVariant::dng, call(&ToolbarActions::clear), this);
  for (int i = 0; i < buttons_.size(); ++i) {
    if (i == 1 || i == 2) addGap(kButtonGap);
    if (i == 3) row_->addStretch(1);
    row_->addWidget(buttons_[i], 0, Qt::AlignVCenter);
  }
  arrange();
}

void MobileTopbar::addGap(double logical) {
  auto* item = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  row_->addSpacerItem(item);
  gaps_.append({item, logical});
}

bool MobileTopbar::portrait() const {
  const QWidget* w = window();
  const QWidget* frame = w && w != this ? w : this;
  return frame->width() <= frame->height();
}

double MobileTopbar::logicalHeight() const {
  // This build has no top system inset.
  return portrait() ? kPortraitHeight + kPortraitLift : kLandscapeHeight;
}

void MobileTopbar::arrange() {
  const double width = UiScale::logicalSize(this).width();
  const QSizeF padding = width > kRoomyAbove ? kRoomyPadding : kTightPadding;
  for (TbBtn* button : buttons_) button->setPadding(padding);
  for (const auto& [item, logical] : gaps_) item->changeSize(UiScale::px(this, logical), 0);
  const int side = UiScale::px(this, 8);
  row_->setContentsMargins(side, 0, side, portrait() ? UiScale::px(this, kPortraitLift) : 0);
  row_->invalidate();
  const int h = UiScale::px(this, logicalHeight());
  if (height() != h || minimumHeight() != h) setFixedHeight(h);
}

void MobileTopbar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // The faint shadow sits inside the bar's last pixels, above the light border.
  p.fillRect(QRect(0, height() - 2, width(), 1), QColor(0, 0, 0, 8));
  p.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(tokens::kRule));
}

void MobileTopbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void MobileTopbar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (watchedWindow_ != window()) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
  }
  arrange();
}

bool MobileTopbar::event(QEvent* event) {
  if (isScaleEvent(event)) arrange();
  return QWidget::event(event);
}

bool MobileTopbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) arrange();
  return QWidget::eventFilter(watched, event);
}

// ---- MobileProjectNameRow

MobileProjectNameRow::MobileProjectNameRow(SimController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName("mobile_project_name_row");
  UiScale::bind(this, {.fixedHeight = kHeight});
  nameSub_ = controller_.projectNameNotifier().addListener([this] { follow(); });
  dirtySub_ = controller_.dirtyNotifier().addListener([this] { follow(); });
  follow();
}

void MobileProjectNameRow::follow() {
  text_ = ProjectNameChip::textFor(controller_.projectNameNotifier().value(),
                                   controller_.dirtyNotifier().value());
  update();
}

void MobileProjectNameRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(kBackground));
  const QFont font = UiScale::font(this, tokens::TextStyle{tokens::kFamilyInterface, kNamePx, 500});
  const double inset = UiScale::pxF(this, kNameInset);
  const QRectF box = QRectF(rect()).adjusted(inset, 0, -inset, 0);
  p.setFont(font);
  p.setPen(QColor::fromRgba(kNameInk));
  p.drawText(box, Qt::AlignCenter,
             QFontMetricsF(font).elidedText(text_, Qt::ElideRight, box.width()));
}

}  // namespace korvane
