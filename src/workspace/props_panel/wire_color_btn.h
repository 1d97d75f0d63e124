// One colour chip of the wire body: the colour's label in white on the swatch, lighter under the
// pointer, ringed and glowing in blue while it is the wire's colour.
#pragma once

#include <QColor>
#include <QString>
#include <functional>

#include "core/timer_source.h"
#include "workspace/props_panel/frame_animation.h"
#include "workspace/props_panel/tap_target.h"

namespace korvane {

class WireColorBtn : public TapTarget {
  Q_OBJECT

 public:
  static constexpr double kFontPx = 9;
  static constexpr double kPadX = 8;
  static constexpr double kPadY = 4;
  static constexpr double kRadius = 5;
  static constexpr double kRing = 2.5;
  static constexpr double kGlow = 6;  // how far the glow reaches beyond the ring
  static constexpr double kHoverOpacity = 0.85;
  static constexpr int kChangeMs = 100;

  WireColorBtn(QColor color, QString label, bool selected, std::function<void()> onTap,
               double textScale = 1, TimerSource& timers = TimerSource::system(),
               QWidget* parent = nullptr);

  void setSelected(bool selected);
  using TapTarget::setOnTap;

  const QColor& color() const { return color_; }
  const QString& label() const { return label_; }
  bool selected() const { return selected_; }
  // Eased 0..1 ways towards the hovered and the selected looks.
  double hoverProgress() const { return hover_.value(); }
  double selectProgress() const { return select_.value(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void hoverChanged() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;
  QRectF chip() const;

  QColor color_;
  QString label_;
  bool selected_;
  double textScale_;
  FrameAnimation hover_;
  FrameAnimation select_;
};

}  // namespace korvane
