// One colour dot of the phone layout's wire bar.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace korvane {

// A dot 20 across with a 2-wide rim (blue when selected, else white) and a faint shadow; the
// selected dot is drawn 1.25 times larger, the change taking 100 ms.
class MobWireSwatch : public QWidget {
 public:
  static constexpr double kDot = 20;
  static constexpr double kRim = 2;
  static constexpr double kSelectedScale = 1.25;
  static constexpr int kChangeMs = 100;

  MobWireSwatch(QColor color, bool selected, std::function<void()> onTap,
                QWidget* parent = nullptr);

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  double drawnScale() const { return scale_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor color_;
  bool selected_;
  double scale_;
  std::function<void()> onTap_;
  QPointer<QVariantAnimation> anim_;
};

}  // namespace korvane
