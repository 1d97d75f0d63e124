// The contact form's inputs: the topic buttons, and the labelled one-line and multi-line fields
// whose errors show only after a send, under the input and in its red border.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTextEdit;

namespace korvane {

using FieldValidator = std::function<std::optional<QString>(const std::optional<QString>&)>;

// One of the equal-width topic buttons; highlighted when its value is the selected one.
class TopicButton : public QWidget {
 public:
  TopicButton(QString value, QString label, std::function<void(const QString&)> onSelect,
              QWidget* parent = nullptr);

  const QString& value() const { return value_; }
  void setSelectedValue(const QString& selected);
  bool selected() const { return selected_; }
  // Hover is tracked only where there is a pointer to hover with (not under the phone layout).
  void setHoverEnabled(bool enabled);
  bool hovered() const { return hovered_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString value_;
  QString label_;
  std::function<void(const QString&)> onSelect_;
  bool selected_ = false;
  bool hoverEnabled_ = true;
  bool hovered_ = false;
};

// Common to both fields: the label, the input below it, the error line under the input, and
// scrolling the input into view with room kept below it when it takes the focus.
class ContactField : public QWidget {
 public:
  // Runs the validator on the text, shows its message (or none); true when it passed.
  bool validate();
  std::optional<QString> errorText() const { return error_; }
  virtual QString text() const = 0;
  virtual QWidget* input() const = 0;

 protected:
  ContactField(const QString& label, FieldValidator validator, double scrollRoom, QWidget* parent);
  // Puts the input between the label and the error line; call once from the constructor.
  void placeInput(QWidget* input);
  void restyle();
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scrollIntoView();

  QLabel* label_;
  QLabel* errorLabel_;
  FieldValidator validator_;
  double scrollRoom_;
  std::optional<QString> error_;
};

class LabeledInput : public ContactField {
 public:
  static constexpr double kScrollRoom = 220;

  LabeledInput(const QString& label, const QString& hint, bool emailKeyboard,
               FieldValidator validator, QWidget* parent = nullptr);

  QString text() const override;
  QWidget* input() const override;
  QLineEdit* lineEdit() const { return edit_; }

 private:
  QLineEdit* edit_;
};

// At least six lines high, growing with its text without a limit.
class LabeledTextarea : public ContactField {
 public:
  static constexpr double kScrollRoom = 260;
  static constexpr int kMinLines = 6;

  LabeledTextarea(const QString& label, const QString& hint, FieldValidator validator,
                  QWidget* parent = nullptr);

  QString text() const override;
  QWidget* input() const override;
  QTextEdit* textEdit() const { return edit_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void fitHeight();
  QTextEdit* edit_;
};

}  // namespace korvane
