// A plain box that holds the place, the size and the key of a view of the simulator page that is
// not built yet; the view replaces it when it lands.
#pragma once

#include <QRgb>
#include <QString>
#include <QWidget>
#include <functional>

#include "ui/kit/ui_scale.h"

namespace korvane {

class StandIn : public QWidget {
 public:
  // `metrics` in logical pixels; `fill` the box's colour.
  StandIn(const QString& key, QString title, ScaledMetrics metrics, QRgb fill = 0xFFF8F9FA,
          QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  // A click on the box runs `onTap`; without one the box lets the pointer through to whatever
  // lies under it.
  void setOnTap(std::function<void()> onTap);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  QRgb fill_;
  std::function<void()> onTap_;
};

}  // namespace korvane
