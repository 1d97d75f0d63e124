#include "workspace/page_dialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

#include "ui/kit/ui_scale.h"
#include "ui/overlay/modal.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {
namespace {

constexpr double kCardWidth = 420;
constexpr double kRadius = 14;
constexpr QMarginsF kPadding{24, 22, 24, 18};
constexpr double kSpacing = 14;
constexpr double kButtonHeight = 38;
constexpr double kButtonPadding = 16;
constexpr double kButtonRadius = 8;
constexpr double kButtonGap = 8;
constexpr double kLabelPx = 14;

QString colorCss(QRgb rgb) { return QString("color: #%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')); }

// A rounded face: the primary gradient with white text, or flat with the secondary text colour.
class DialogButton : public QAbstractButton {
 public:
  DialogButton(const PageDialogButton& spec, QWidget* parent)
      : QAbstractButton(parent), primary_(spec.primary) {
    setObjectName(spec.key);
    setText(spec.label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

  QSize sizeHint() const override {
    const double scale = UiScale::of(this);
    const QFontMetricsF metrics(labelFont());
    return {qCeil(metrics.horizontalAdvance(text()) + 2 * kButtonPadding * scale),
            qCeil(kButtonHeight * scale)};
  }

 protected:
  bool event(QEvent* e) override {
    if (isScaleEvent(e)) updateGeometry();
    return QAbstractButton::event(e);
  }

  void paintEvent(QPaintEvent*) override {
    const double scale = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    if (primary_) {
      p.setBrush(primaryGradient().over(face));
    } else {
      p.setBrush(underMouse() ? tokens::color(tokens::kLine) : QColor(Qt::transparent));
    }
    p.drawRoundedRect(face, kButtonRadius * scale, kButtonRadius * scale);
    p.setPen(primary_ ? QColor(Qt::white) : tokens::color(tokens::kInkSecondary));
    p.setFont(labelFont());
    p.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  QFont labelFont() const {
    return fonts::make(tokens::kFamilyShell, kLabelPx, primary_ ? 600 : 500, UiScale::of(this));
  }

  bool primary_;
};

class DialogCard : public QWidget {
 public:
  DialogCard(const QString& title, const QString& message, std::vector<PageDialogButton> buttons) {
    title_ = plainLabel("dialog_title", title, tokens::kInk);
    message_ = plainLabel("dialog_message", message, tokens::kInkSecondary);

    row_ = new QHBoxLayout;
    row_->addStretch(1);
    for (auto& spec : buttons) {
      auto* button = new DialogButton(spec, this);
      QObject::connect(button, &QAbstractButton::clicked, button, spec.onTap);
      row_->addWidget(button);
    }
    column_ = new QVBoxLayout(this);
    column_->addWidget(title_);
    column_->addWidget(message_);
    column_->addLayout(row_);
    applyScale();
  }

 protected:
  bool event(QEvent* e) override {
    if (isScaleEvent(e)) applyScale();
    return QWidget::event(e);
  }

  void paintEvent(QPaintEvent*) override {
    const double scale = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), kRadius * scale, kRadius * scale);
  }

 private:
  void applyScale() {
    const double scale = UiScale::of(this);
    setFixedWidth(UiScale::px(this, kCardWidth));
    column_->setContentsMargins(UiScale::margins(this, kPadding));
    column_->setSpacing(UiScale::px(this, kSpacing));
    row_->setSpacing(UiScale::px(this, kButtonGap));
    title_->setFont(fonts::make(tokens::kFamilyShell, 18, 600, scale));
    message_->setFont(fonts::make(tokens::kFamilyShell, 14, 400, scale));
  }

  // Text from the project or a user: shown as it stands, never as rich text.
  QLabel* plainLabel(const char* key, const QString& text, QRgb color) {
    auto* label = new QLabel(this);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setStyleSheet(colorCss(color));
    return label;
  }

  QLabel* title_;
  QLabel* message_;
  QHBoxLayout* row_;
  QVBoxLayout* column_;
};

}  // namespace

QWidget* makePageDialogCard(const QString& key, const QString& title, const QString& message,
                            std::vector<PageDialogButton> buttons) {
  auto* card = new DialogCard(title, message, std::move(buttons));
  card->setObjectName(key);
  return card;
}

QCoro::Task<void> showPageAlert(QWidget* context, QString message) {
  auto shown = showKModal<bool>(context, [message](ModalContext<bool> ctx) {
    return makePageDialogCard(
        "alert_dialog", QStringLiteral("Error"), message,
        {{"btn_alert_ok", QStringLiteral("OK"), false, [ctx] { ctx.dismiss(); }}});
  });
  co_await std::move(shown);
}

}  // namespace korvane
