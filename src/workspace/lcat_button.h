// One category button of the component library: a blue bar, tint and blue icon and label while
// active, a light tint while hovered.
#pragma once

#include <QRgb>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QSvgRenderer;

namespace korvane {

class HoverEnd;

class LcatButton : public QWidget {
 public:
  static constexpr double kHeight = 36;
  static constexpr double kIconSize = 18;
  static constexpr QRgb kActiveFill = 0xFFE8EFFF;
  static constexpr QRgb kHoverFill = 0xFFF3F6FF;
  static constexpr double kInactiveIconOpacity = 0.85;

  LcatButton(QString label, QString iconShapes, std::function<void()> onTap,
             QWidget* parent = nullptr);
  ~LcatButton() override;

  void setActive(bool active);
  bool isActive() const { return active_; }
  bool isHovered() const { return hovered_; }
  const QString& label() const { return label_; }
  // The colour of the icon and the label in the current look.
  QRgb inkColor() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString label_;
  QString shapes_;
  std::function<void()> onTap_;
  bool active_ = false;
  bool hovered_ = false;
  HoverEnd* hoverEnd_;
  // The icon in the colour it was last drawn in.
  std::unique_ptr<QSvgRenderer> icon_;
  QRgb iconColor_ = 0;
};

}  // namespace korvane
