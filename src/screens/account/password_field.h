// A one-line password field of the account pages: the hint, an outline that turns brand blue
// while focused, the characters hidden behind "•" until its eye button shows them, and a red
// message under it. Enter runs the field's keyboard action: move on to the next field, or
// submit from the last one.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace korvane {

class PasswordField : public QWidget {
  Q_OBJECT

 public:
  // `onEnter` is the keyboard action: the next field's focus, or the submit.
  PasswordField(const QString& hint, std::function<void()> onEnter, QWidget* parent = nullptr);

  QLineEdit* input() const { return input_; }
  QToolButton* eye() const { return eye_; }
  QString text() const;
  void setText(const QString& text);
  bool obscured() const;
  void toggleObscure();
  void setMessage(const std::optional<QString>& message);
  std::optional<QString> message() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyScale();

  QLineEdit* input_;
  QToolButton* eye_;
  QLabel* message_;
  std::function<void()> onEnter_;
};

}  // namespace korvane
