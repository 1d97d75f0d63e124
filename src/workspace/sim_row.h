// One line of the live simulation panel: a label at the left and a value at the right in the
// colour of its severity, on a background that lights up under the pointer.
#pragma once

#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace korvane {

enum class SimRowV { ok, warn, err };

class SimRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kPadX = 12;
  static constexpr double kPadY = 5;
  static constexpr double kGap = 4;  // at least this much between label and value
  static constexpr double kLabelPx = 9.5;
  static constexpr double kValuePx = 10;
  static constexpr QRgb kLabelColor = 0xFF94A3B8;
  static constexpr QRgb kRuleColor = 0x0AFFFFFF;
  static constexpr QRgb kHoverColor = 0x0AFFFFFF;
  static constexpr int kHoverMs = 150;

  SimRow(QString label, QString value, SimRowV severity, QWidget* parent = nullptr);

  static QRgb severityColor(SimRowV severity);

  const QString& label() const { return label_; }
  const QString& value() const { return value_; }
  SimRowV severity() const { return severity_; }
  // A new reading; nothing is repainted when it says what the row already shows.
  void setValue(QString value, SimRowV severity);
  bool hovered() const { return hovered_; }
  // The hover background's strength, 0 (none) to 1 (full).
  double hoverAmount() const { return hoverT_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;
  QFont valueFont() const;
  void setHovered(bool hovered);

  QString label_;
  QString value_;
  SimRowV severity_;
  bool hovered_ = false;
  bool painted_ = false;
  double hoverT_ = 0;
  QPointer<QVariantAnimation> hoverAnimation_;
};

}  // namespace korvane
