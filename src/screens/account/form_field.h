// A labelled one-line field of the account pages: the label above, the field 38 high with its
// hint and an outline that turns brand blue while focused, and an optional red message under it.
// Pressing Enter in it does nothing: the forms submit only through their button.
#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

namespace korvane {

struct FormFieldOptions {
  QString label;
  QString hint;
  bool email = false;    // the e-mail keyboard
  bool obscure = false;  // shown as "•"
};

class FormField : public QWidget {
  Q_OBJECT

 public:
  explicit FormField(FormFieldOptions options, QWidget* parent = nullptr);

  QLineEdit* input() const { return input_; }
  QString text() const;
  void setText(const QString& text);
  void setMessage(const std::optional<QString>& message);
  std::optional<QString> message() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void applyScale();

  QLabel* label_;
  QLineEdit* input_;
  QLabel* message_;
};

}  // namespace korvane
