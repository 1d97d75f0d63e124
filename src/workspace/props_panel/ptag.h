// The properties panel's status tag: a small rounded badge in the colours of a state word
// ("on" green, "trip" red, anything else grey).
#pragma once

#include <QString>
#include <QWidget>

namespace korvane {

class Ptag : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kFontPx = 9;
  static constexpr double kPadX = 7;
  static constexpr double kPadY = 3;
  static constexpr double kRadius = 4;

  struct Colors {
    QRgb text, fill, border;
  };
  static Colors colorsOf(const QString& state);

  Ptag(QString text, QString state, double textScale = 1, QWidget* parent = nullptr);
  void set(QString text, QString state);

  const QString& text() const { return text_; }
  const QString& state() const { return state_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont textFont() const;

  QString text_;
  QString state_;
  double textScale_;
};

}  // namespace korvane
