// The properties panel's buttons: a full-width rounded button in one of three looks that runs its
// action on a tap (inert without one), and the press-and-hold button that keeps a push button
// or foot switch pressed for as long as the pointer is down on it.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "core/timer_source.h"
#include "workspace/props_panel/frame_animation.h"
#include "workspace/props_panel/tap_target.h"

namespace korvane {

enum class BtnV { normal, pri, dng };

class Pbtn : public TapTarget {
  Q_OBJECT

 public:
  static constexpr double kFontPx = 11;
  static constexpr double kPadY = 6;
  static constexpr double kGapAbove = 4;
  static constexpr double kRadius = 6;
  static constexpr int kHoverMs = 100;

  // `textScale` enlarges the label alone (the phone sheet); `timers` drives the hover fade and
  // must outlive the button.
  Pbtn(QString label, std::function<void()> action, BtnV v = BtnV::normal, double textScale = 1,
       TimerSource& timers = TimerSource::system(), QWidget* parent = nullptr);

  // The panel's redraw: the same button with what the component's state now says.
  void set(QString label, std::function<void()> action, BtnV v);

  const QString& label() const { return label_; }
  BtnV look() const { return v_; }
  bool hasAction() const { return hasTap(); }
  // The fill's way from its resting colour to its hover colour, 0..1.
  double hoverProgress() const { return hover_.value(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The gap above the button takes no press.
  bool takesPressAt(QPointF pos) const override { return face().contains(pos); }
  void hoverChanged() override;
  QRectF face() const;

 private:
  QFont labelFont() const;

  QString label_;
  BtnV v_;
  double textScale_;
  FrameAnimation hover_;
};

class PbtnHold : public Pbtn {
  Q_OBJECT

 public:
  static inline const QString kLabel = QStringLiteral("⬤ Press (hold)");

  // Reaches the controller through the properties panel that holds it; elsewhere it does
  // nothing.
  explicit PbtnHold(std::string componentId, double textScale = 1,
                    TimerSource& timers = TimerSource::system(), QWidget* parent = nullptr);
  ~PbtnHold() override;

  const std::string& componentId() const { return componentId_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void pressDown() override;
  void pressUp(bool inside) override;
  void release();

  std::string componentId_;
};

}  // namespace korvane
