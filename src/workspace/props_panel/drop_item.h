// One row of a select's menu: the whole row taps; the selected row carries a blue bar and a
// blue semi-bold label on a pale blue fill, and the others highlight under the pointer.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class DropItem : public QWidget {
 public:
  static constexpr double kPadX = 10;
  static constexpr double kPadY = 8;
  static constexpr double kBarWidth = 3;
  static constexpr double kBarHeight = 14;
  static constexpr double kBarGap = 8;
  static constexpr double kFontPx = 11;

  DropItem(QString label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  bool selected() const { return selected_; }
  bool hovered() const { return hovered_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;

  QString label_;
  bool selected_;
  std::function<void()> onTap_;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace korvane
