/*
 * Turns a message and a kind into a card widget and hands it to the overlay host for a given
 * duration. Both entry points end in the same function, which builds the card only once it has a
 * host. The kind picks an icon and colour from a table. The card derives its sizes from the UI
 * scale, so they are worked out again when the scale or the parent changes.
 */
#include "ui/overlay/k_toast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <QtMath>
#include <array>

#include "core/log.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

// Indexed by the numeric value of KToastType, so the rows must keep the enum's order.
constexpr std::array<KToastLook, 3> kLooks{{
    {0xF1EE, tokens::kBrandBlue},     // success
    {0xF36E, tokens::kInkSecondary},  // info
    {0xF10D, tokens::kErrorRed},      // error
}};

// These sizes are unscaled; applyScale and paintEvent bring in the UI scale.
constexpr double kRadius = 14;
constexpr double kIconPx = 16;
constexpr double kGap = 10;
constexpr double kTextPx = 14;
// Room between the card's edge and its row.
constexpr QMarginsF kPadding{16, 14, 16, 14};

// Drops the alpha byte and pads to six digits: 0xFF0000FF gives "color: #0000ff", where unpadded
// hex would give "#ff".
QString colorCss(QRgb rgb) { return QString("color: #%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')); }

// The card; its contents margins leave room for the shadow around it.
class ToastCard : public QWidget {
 public:
  ToastCard(const QString& message, KToastType kind) {
    setObjectName("k_toast");
    // A message without an action: the pointer goes on to the page under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const KToastLook look = toastLook(kind);
    icon_ = new QLabel(icons::text(look.icon), this);
    icon_->setObjectName("k_toast_icon");
    icon_->setStyleSheet(colorCss(look.color));
    icon_->setAlignment(Qt::AlignCenter);
    text_ = new QLabel(this);
    text_->setObjectName("k_toast_message");
    // QLabel's default format detects rich text; this keeps markup in a message literal.
    text_->setTextFormat(Qt::PlainText);
    text_->setText(message);
    text_->setWordWrap(true);
    text_->setStyleSheet(colorCss(tokens::kInk));
    auto* row = new QHBoxLayout(this);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    applyScale();
  }

 protected:
  bool event(QEvent* e) override {
    // The constructor scales the card while it has no parent, so the scale is read again once it
    // gets one.
    if (e->type() == UiScale::changedEvent() || e->type() == QEvent::ParentChange) applyScale();
    return QWidget::event(e);
  }

  void paintEvent(QPaintEvent*) override {
    const double scale = UiScale::of(this);
    const QRectF card = contentsRect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBoxShadow(p, card, kRadius, AppShellTheme::shadowElegant(), scale);
    const double border = scale;  // a thin line: one logical pixel
    p.setPen(QPen(tokens::color(tokens::kLine), border));
    p.setBrush(Qt::white);
    // The pen is centred on its path: at scale 2 the line is 2 wide, so the path moves in by 1 and
    // its radius is 28 - 1 = 27.
    const double inset = border / 2;
    p.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), kRadius * scale - inset,
                      kRadius * scale - inset);
  }

 private:
  void applyScale() {
    const double scale = UiScale::of(this);
    const QMarginsF reach = AppShellTheme::shadowElegant().reach(scale);
    // Rounded up, so a fractional reach such as 7.2 gets 8 pixels and the shadow isn't clipped.
    const QMargins bleed(qCeil(reach.left()), qCeil(reach.top()), qCeil(reach.right()),
                         qCeil(reach.bottom()));
    setContentsMargins(bleed);
    // The layout works inside the widget's contents rect, so this padding adds to the shadow's
    // room.
    layout()->setContentsMargins(UiScale::margins(this, kPadding));
    layout()->setSpacing(UiScale::px(this, kGap));
    icon_->setFont(icons::font(kIconPx * scale));
    icon_->setFixedSize(UiScale::size(this, {kIconPx, kIconPx}));
    text_->setFont(fonts::make(tokens::kFamilyShell, kTextPx, 400, scale));
  }

  QLabel* icon_;
  QLabel* text_;
};

}  // namespace

// A value outside the enum makes at() throw std::out_of_range.
KToastLook toastLook(KToastType kind) { return kLooks.at(std::size_t(kind)); }

void KToast::show(const QWidget* context, const QString& message, KToastType kind,
                  std::chrono::milliseconds duration) {
  showOnMessenger(OverlayHost::of(context), message, kind, duration);
}

void KToast::showOnMessenger(OverlayHost* messenger, const QString& message, KToastType kind,
                             std::chrono::milliseconds duration) {
  // Checked before the card is created, so no parentless widget is left behind.
  if (!messenger) {
    logLine("toast", "no overlay host to show: " + message);
    return;
  }
  messenger->showToast(new ToastCard(message, kind), duration);
}

}  // namespace korvane
