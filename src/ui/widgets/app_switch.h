// The shell's on/off switch, painted (no native style): a white thumb in both states, the track
// brand blue when on and the owner's colour when off, outlined while off, drawn at 0.85 of the
// toolkit switch's size and shifted 8 pixels right, so that it ends at the widget's right edge.
// It is centred in the widget's height, so a row's label centred on the widget stands level with
// it. The owner sets the new value after the callback.
#pragma once

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace korvane {

class AppSwitch : public QWidget {
 public:
  // The toolkit switch's measures, before the 0.85 scale.
  static constexpr double kWidth = 60;
  static constexpr double kHeight = 48;
  static constexpr double kTrackWidth = 52;
  static constexpr double kTrackHeight = 32;
  static constexpr double kThumbOn = 24;   // diameter
  static constexpr double kThumbOff = 16;  // diameter
  static constexpr double kDrawScale = 0.85;
  static constexpr double kShift = 8;       // to the right only
  static constexpr double kOffOutline = 2;  // the off track's outline, before the 0.85 scale
  static constexpr int kToggleMs = 200;

  AppSwitch(bool value, std::function<void(bool)> onChanged, QColor offTrack,
            QWidget* parent = nullptr);

  bool value() const { return value_; }
  void setValue(bool value);
  QColor offTrack() const { return offTrack_; }
  // 0 off … 1 on, moving over the toggle animation.
  double position() const { return position_; }
  QColor trackColor() const;

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyScale();

  bool value_;
  std::function<void(bool)> onChanged_;
  QColor offTrack_;
  double position_;
  bool pressed_ = false;
  QPointer<QVariantAnimation> animation_;
};

}  // namespace korvane
