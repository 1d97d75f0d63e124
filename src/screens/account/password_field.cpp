/*
 * Builds a password input with an eye button laid inside it and a message label below. An event
 * filter on the input turns Enter into the onEnter_ callback, and the eye's click goes to
 * toggleObscure(). Neither the hidden state nor the message has a field of its own: the input's
 * echo mode and the label's hidden flag hold them. applyScale() sets the sizes, the style sheets
 * and the eye's icon, so it runs after construction, after each toggle, and when the scale or the
 * parent changes.
 */
#include "screens/account/password_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/account/account_text.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr double kFieldHeight = 44;
constexpr double kInputPx = 15;
constexpr double kMessagePx = 12;
constexpr double kRadius = 10;
constexpr double kEyePx = 18;
constexpr double kEyeBox = 32;

}  // namespace

PasswordField::PasswordField(const QString& hint, std::function<void()> onEnter, QWidget* parent)
    : QWidget(parent), onEnter_(std::move(onEnter)) {
  setObjectName("password_field");
  input_ = new QLineEdit(this);
  input_->setObjectName("password_field_input");
  input_->setPlaceholderText(hint);
  input_->setEchoMode(QLineEdit::Password);
  input_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  // The filter sees key presses before the line edit does, so Enter can be caught without a
  // subclass.
  input_->installEventFilter(this);
  QPalette palette = input_->palette();
  palette.setColor(QPalette::PlaceholderText, QColor::fromRgb(tokens::kInkSecondary));
  input_->setPalette(palette);

  eye_ = new QToolButton(input_);
  eye_->setObjectName("password_field_eye");
  eye_->setCursor(Qt::PointingHandCursor);
  eye_->setAutoRaise(true);
  // With no focus policy, a click on the eye leaves the focus in the input, and Tab passes the eye
  // by.
  eye_->setFocusPolicy(Qt::NoFocus);
  eye_->setStyleSheet("QToolButton { border: none; background: transparent; color: " +
                      accountHex(tokens::kInkSecondary) + "; }");
  connect(eye_, &QToolButton::clicked, this, [this] { toggleObscure(); });
  // A layout on the line edit itself keeps the eye at the right end, whatever the field's width.
  auto* inside = new QHBoxLayout(input_);
  inside->setContentsMargins(0, 0, 4, 0);
  inside->addStretch(1);
  inside->addWidget(eye_);

  message_ = new QLabel(this);
  message_->setObjectName("password_field_message");
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(input_);
  column->addWidget(message_);
  applyScale();
}

QString PasswordField::text() const { return input_->text(); }
void PasswordField::setText(const QString& text) { input_->setText(text); }
bool PasswordField::obscured() const { return input_->echoMode() == QLineEdit::Password; }

void PasswordField::toggleObscure() {
  input_->setEchoMode(obscured() ? QLineEdit::Normal : QLineEdit::Password);
  // The icon is chosen in applyScale(), so without this call the eye would still show the earlier
  // state.
  applyScale();
}

void PasswordField::setMessage(const std::optional<QString>& message) {
  message_->setText(message.value_or(QString()));
  message_->setVisible(message.has_value());
}

std::optional<QString> PasswordField::message() const {
  // Asks about the label itself, so the answer is right even while the page is not on screen.
  if (message_->isHidden()) return std::nullopt;
  return message_->text();
}

bool PasswordField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (onEnter_) onEnter_();
      // Ends the key press here even when there is no callback, so neither the line edit nor a
      // parent's default button gets it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool PasswordField::event(QEvent* event) {
  // The scale is looked up through the widget, so it is read again after a change of parent too.
  if (event->type() == UiScale::changedEvent() || event->type() == QEvent::ParentChange) {
    applyScale();
  }
  return QWidget::event(event);
}

void PasswordField::applyScale() {
  const double scale = UiScale::of(this);
  layout()->setSpacing(UiScale::px(this, 6));
  input_->setFont(fonts::make(tokens::kFamilyShell, kInputPx, 400, scale));
  input_->setFixedHeight(UiScale::px(this, kFieldHeight));
  // Reserves the width of the eye's box on the right, so long text does not run beneath the
  // button.
  input_->setTextMargins(0, 0, UiScale::px(this, kEyeBox), 0);
  // The arg() calls fill %1 to %6 in order. qMax keeps the outline at 1 px or more when a small
  // scale would round it to 0.
  input_->setStyleSheet(QString("QLineEdit { background: white; color: %1; border: %2px solid %3;"
                                " border-radius: %4px; padding: 0 %5px;"
                                " lineedit-password-character: 8226; }"
                                "QLineEdit:focus { border-color: %6; }")
                            .arg(accountHex(tokens::kInk))
                            .arg(qMax(1, UiScale::px(this, 1)))
                            .arg(accountHex(tokens::kLine))
                            .arg(UiScale::px(this, kRadius))
                            .arg(UiScale::px(this, 12))
                            .arg(accountHex(tokens::kBrandBlue)));
  // Struck through while the text is hidden, open while it shows.
  eye_->setText(icons::textNamed(obscured() ? "visibility_off" : "visibility"));
  eye_->setFont(icons::font(kEyePx * scale));
  eye_->setFixedSize(UiScale::px(this, kEyeBox), UiScale::px(this, kEyeBox));
  message_->setFont(fonts::make(tokens::kFamilyShell, kMessagePx, 400, scale));
  message_->setStyleSheet("color: " + accountHex(tokens::kErrorRed));
}

}  // namespace korvane
