// The phone layout's two bottom sheets, the library and the properties: each slides up over the
// page while its flag is set, and is dragged down by its header to be put away.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/notifier.h"
#include "core/timer_source.h"

class QVariantAnimation;
class QVBoxLayout;

namespace korvane {

class LibSheetCats;
class LibSheetGrid;
class PendingPlacementNotifier;
class PropsPanel;
class PropsSheetHeader;
class SimController;

class PhoneSheet : public QWidget {
 public:
  static constexpr double kHeightFraction = 0.55;
  static constexpr double kTopLine = 2;
  static constexpr double kRadius = 16;
  static constexpr QRgb kTopLineColor = 0xFF1348D0;
  static constexpr int kSlideMs = 250;
  static constexpr double kCloseBeyond = 80;       // logical pixels pushed down
  static constexpr double kCloseFasterThan = 200;  // logical pixels per second, downwards
  static constexpr int kCloseMs = 180;
  static constexpr int kSpringMs = 280;
  static constexpr double kPastBottom = 60;

  // Lies at the bottom of its parent (the page), which it follows in size. `onClose` clears
  // `open`; the flag must outlive the sheet.
  PhoneSheet(ValueNotifier<bool>& open, std::function<void()> onClose, const QString& title,
             QWidget* parent);
  ~PhoneSheet() override;

  // Logical pixels below its place that a drag has pushed the sheet; never negative.
  double dragOffset() const { return offset_; }
  // 55 % of the page's height, logical pixels.
  double sheetHeight() const;
  // 0 at its place .. 1 one full height down (may overshoot while sliding in).
  double slide() const { return slide_; }
  PropsSheetHeader* header() const { return header_; }

  // The header's drag: movement of one step, and the release velocity (downwards positive).
  void onDragUpdate(double dy);
  void onDragEnd(double velocity);

  // Follows the parent's size and the slide and offset.
  void place();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QVBoxLayout* body() const { return body_; }

 private:
  void onOpenChanged();
  void stopSnap();

  ValueNotifier<bool>& open_;
  std::function<void()> onClose_;
  PropsSheetHeader* header_;
  QVBoxLayout* body_;
  double offset_ = 0;
  double slide_ = 1;
  bool wasOpen_ = false;
  QPointer<QVariantAnimation> slideAnim_;
  QPointer<QVariantAnimation> snap_;
  Subscription openSub_;
};

// The chips of the eight categories over the grid of the active one; a card tap arms its type
// and closes the sheet. The active category stays while the sheet is closed.
class LibDrawerSheet : public PhoneSheet {
 public:
  LibDrawerSheet(ValueNotifier<bool>& open, PendingPlacementNotifier& pending,
                 std::function<void()> onClose, QWidget* parent);

  std::size_t category() const { return category_; }
  LibSheetCats* cats() const { return cats_; }
  LibSheetGrid* grid() const { return grid_; }

 private:
  std::size_t category_ = 0;
  LibSheetCats* cats_;
  LibSheetGrid* grid_;
};

// The properties panel in its phone form; a tap that no control takes clears the focus, which
// puts away an on-screen keyboard.
class PropsSheet : public PhoneSheet {
 public:
  PropsSheet(ValueNotifier<bool>& open, SimController& controller, std::function<void()> onClose,
             TimerSource& timers, QWidget* parent);

  PropsPanel* panel() const { return panel_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  PropsPanel* panel_;
};

}  // namespace korvane
