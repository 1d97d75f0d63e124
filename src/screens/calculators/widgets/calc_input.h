// The number box of the calculator fields: one line of editable text in the numeric style, in a
// white box 40 high with a rounded outline that is red while invalid, else bright blue while the
// text has the focus, else line grey. Nothing filters the typing; the page judges the text.
// The box never gets narrower than the widest value a calculator takes needs.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace korvane {

class CalcInput : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 40;
  static constexpr double kRadius = 8;
  static constexpr double kStroke = 1.5;
  static constexpr double kPadding = 12;  // between the outline and the text
  // The widest value the calculators take in full: six digits ("250000", "1000.5", "0.0015").
  static constexpr const char* kWidestValue = "000000";

  // `onChanged` gets the whole text after every edit by the user; a page that writes a text
  // itself (setText) recomputes on its own, so that is not reported.
  explicit CalcInput(QString text = {}, std::function<void(const QString&)> onChanged = {},
                     QWidget* parent = nullptr);

  QString text() const;
  // Writes the text, keeping the cursor where it was when the text is the same.
  void setText(const QString& text);
  void setOnChanged(std::function<void(const QString&)> onChanged);

  bool invalid() const { return invalid_; }
  void setInvalid(bool invalid);
  // The outline's colour now: error red, bright blue or line grey.
  QColor outlineColor() const;

  QLineEdit* edit() const { return edit_; }

  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyScale();

  QLineEdit* edit_;
  std::function<void(const QString&)> onChanged_;
  bool invalid_ = false;
};

}  // namespace korvane
