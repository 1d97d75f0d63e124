// The zoom column over the canvas: zoom in, the zoom percentage, zoom out and reset, rebuilt on
// every change of the view so the percentage follows wheel and pinch zoom too.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/notifier.h"
#include "engine/models/component.h"

class QLabel;
class QVariantAnimation;

namespace korvane {

class ViewportController;
class ViewportNotifier;

// A 32 x 32 white rounded box with a centred text, tinted while hovered.
class ZoomBtn : public QWidget {
 public:
  static constexpr double kSize = 32;
  static constexpr int kHoverMs = 100;

  ZoomBtn(const QString& key, QString text, double fontPx, std::function<void()> onTap,
          QWidget* parent = nullptr);

  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void animateHover(double to);

  QString text_;
  double fontPx_;
  std::function<void()> onTap_;
  double hoverT_ = 0;
  QPointer<QVariantAnimation> anim_;
  struct PictureKey {
    QSize size;
    double dpr = 0, scale = 0, hover = 0;
    QString text;
    bool operator==(const PictureKey&) const = default;
  };
  PictureKey pictureKey_;
  QPixmap picture_;
};

class ZoomCtrl : public QWidget {
 public:
  static constexpr double kGap = 4;

  // `canvasCenter` gives the point zoom keeps in place, in canvas-area coordinates.
  ZoomCtrl(ViewportController& controller, ViewportNotifier& viewport,
           std::function<Point()> canvasCenter, QWidget* parent = nullptr);

  // The scale times 100, rounded, and "%".
  static QString percentText(double scale);

 private:
  void follow();

  ViewportNotifier& viewport_;
  QLabel* pct_ = nullptr;
  Subscription viewportSub_;
};

}  // namespace korvane
