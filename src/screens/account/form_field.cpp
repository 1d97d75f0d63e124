/*
 * Stacks a label, an input and a message in one column and restyles them for the current UI scale.
 * The message label doubles as the state: setMessage() shows or hides it, and message() reads the
 * answer back from its hidden flag. Fonts, colours and sizes are set in applyScale(), which the
 * constructor calls last and event() calls again when the scale or the parent changes.
 */
#include "screens/account/form_field.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr double kFieldHeight = 38;
constexpr double kLabelPx = 14;
constexpr double kInputPx = 14;
constexpr double kMessagePx = 12;
constexpr double kRadius = 10;
constexpr double kLabelGap = 6;

QString hex(QRgb rgb) { return QString("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')); }

// Swallows Enter so that no default button or form submission ever hears it.
class FieldInput : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  // Skipping the base class for these two keys also means that returnPressed is not emitted, and
  // accepting the event keeps it from passing on to the parent widgets.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
};

}  // namespace

FormField::FormField(FormFieldOptions options, QWidget* parent) : QWidget(parent) {
  setObjectName("form_field");
  label_ = new QLabel(options.label, this);
  label_->setObjectName("form_field_label");
  label_->setTextFormat(Qt::PlainText);
  input_ = new FieldInput(this);
  input_->setObjectName("form_field_input");
  input_->setPlaceholderText(options.hint);
  if (options.email)
    input_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  if (options.obscure) {
    input_->setEchoMode(QLineEdit::Password);
    // This replaces the whole set of hints, so with both options on, these win over the e-mail
    // ones.
    input_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  }
  message_ = new QLabel(this);
  message_->setObjectName("form_field_message");
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(label_);
  column->addWidget(input_);
  column->addWidget(message_);
  // Comes last because it works on the layout and on all three children.
  applyScale();
}

QString FormField::text() const { return input_->text(); }
void FormField::setText(const QString& text) { input_->setText(text); }

// An empty string still counts as a message: the label shows without text. Only nullopt hides it
// and frees its row in the column.
void FormField::setMessage(const std::optional<QString>& message) {
  message_->setText(message.value_or(QString()));
  message_->setVisible(message.has_value());
}

std::optional<QString> FormField::message() const {
  // isHidden() tells whether the label itself was hidden; isVisible() would also be false while
  // the page around it is not shown.
  if (message_->isHidden()) return std::nullopt;
  return message_->text();
}

bool FormField::event(QEvent* event) {
  if (event->type() == UiScale::changedEvent() || event->type() == QEvent::ParentChange) {
    applyScale();
  }
  return QWidget::event(event);
}

void FormField::applyScale() {
  const double scale = UiScale::of(this);
  layout()->setSpacing(UiScale::px(this, kLabelGap));
  label_->setFont(fonts::make(tokens::kFamilyShell, kLabelPx, 500, scale));
  label_->setStyleSheet("color: " + hex(tokens::kInk));
  input_->setFont(fonts::make(tokens::kFamilyShell, kInputPx, 400, scale));
  input_->setFixedHeight(UiScale::px(this, kFieldHeight));
  const int radius = UiScale::px(this, kRadius);
  const int pad = UiScale::px(this, 12);
  // Each arg() fills the lowest marker left, so the calls must keep the order of %1 to %6. The
  // outline is at least 1 px, so a small scale cannot round it away.
  input_->setStyleSheet(QString("QLineEdit { background: white; color: %1; border: %2px solid %3;"
                                " border-radius: %4px; padding: 0 %5px;"
                                " lineedit-password-character: 8226; }"
                                "QLineEdit:focus { border-color: %6; }")
                            .arg(hex(tokens::kInk))
                            .arg(qMax(1, UiScale::px(this, 1)))
                            .arg(hex(tokens::kLine))
                            .arg(radius)
                            .arg(pad)
                            .arg(hex(tokens::kBrandBlue)));
  message_->setFont(fonts::make(tokens::kFamilyShell, kMessagePx, 400, scale));
  message_->setStyleSheet("color: " + hex(tokens::kErrorRed));
}

}  // namespace korvane
