// The small dark label that names a terminal of a component: after the mouse has rested on the
// terminal for half a second, or at once for a touch long press. It floats over the canvas just
// above the terminal, follows the view, and never takes pointer input.
#pragma once

#include <QWidget>
#include <optional>

#include "core/notifier.h"
#include "core/timer_source.h"
#include "engine/models/wire.h"

namespace korvane {

class CircuitState;
class HoverNotifier;
class ViewportNotifier;

class TerminalTooltip : public QWidget {
 public:
  static constexpr int kHoverDelayMs = 500;
  static constexpr double kLeftShift = 30;
  static constexpr double kLongPressRise = 34;
  static constexpr double kHoverRise = 28;
  static constexpr double kHoverRisePerScale = 11;
  static constexpr double kMinTop = 4;
  static constexpr double kFontPx = 10;
  static constexpr double kPadX = 6;
  static constexpr double kPadY = 2;
  static constexpr double kRadius = 4;
  static constexpr QRgb kFill = 0xDD1E293B;

  // Every reference must outlive the tooltip; null `timers` means TimerSource::system().
  TerminalTooltip(HoverNotifier& hover, ViewportNotifier& viewport, const CircuitState& circuit,
                  ValueNotifier<std::optional<WireEnd>>& longPressTip,
                  TimerSource* timers = nullptr, QWidget* parent = nullptr);
  ~TerminalTooltip() override;

  const std::optional<WireEnd>& shownTerminal() const { return shown_; }
  bool fromLongPress() const { return fromLongPress_; }
  // The label on screen now, empty when none shows.
  QString text() const { return isVisible() ? text_ : QString(); }
  // Where the label's top-left corner goes, in the parent's logical pixels, and its text;
  // none when nothing is shown or the terminal no longer exists.
  struct Placement {
    QPointF topLeft;
    QString text;
  };
  std::optional<Placement> placement() const;
  // Draws the label again from the circuit as it is now.
  void refresh();

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void onHoverChange();
  void onLongPressChange();
  void showTerminal(std::optional<WireEnd> terminal, bool fromLongPress);
  QFont labelFont() const;

  HoverNotifier& hover_;
  ViewportNotifier& viewport_;
  const CircuitState& circuit_;
  ValueNotifier<std::optional<WireEnd>>& longPressTip_;
  TimerSource& timers_;
  TimerHandle showTimer_;
  std::optional<WireEnd> shown_;
  bool fromLongPress_ = false;
  QString text_;
  Subscription hoverSub_, tipSub_, viewportSub_;
};

}  // namespace korvane
