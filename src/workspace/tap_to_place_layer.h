// The top layer of the canvas area while a catalogue type is armed for placing with a tap: it
// takes every pointer event over the area, draws the type's ghost where a pressed pointer
// moves, places the type at a tap and (on the desktop) shows the hint bar that disarms.
#pragma once

#include <QMarginsF>
#include <QWidget>
#include <optional>

#include "core/notifier.h"
#include "workspace/library_drawer.h"

class QLabel;

namespace korvane {

class PendingPlacementNotifier;
class SimulatorPageState;

// The dark banner naming the armed type ("Tap canvas to place ...") with "✕ Cancel" at its end;
// a tap anywhere on it disarms. The desktop's sits in the armed area, the phone's under the
// floating buttons, each with its own type size, weights and cancel colour.
class PlaceHintBar : public QWidget {
 public:
  struct Look {
    double textPx;
    int nameWeight;
    int cancelWeight;
    QRgb cancelInk;
    QMarginsF margins;
  };

  PlaceHintBar(PendingPlacementNotifier& pending, Look look, QWidget* parent);

  // Follows the armed type: its display name, or its id when the catalogue lacks it.
  void follow();
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PendingPlacementNotifier& pending_;
  QLabel* name_;
};

class TapToPlaceLayer : public QWidget {
 public:
  static constexpr QSizeF kGhostSize{64, 56};
  static constexpr double kGhostOpacity = 0.72;
  static constexpr QRgb kHintFill = 0xFF1E3A5F;
  static constexpr double kHintInset = 8;
  static constexpr double kHintHeight = 34;

  // Shown exactly while a type is armed. `isMobile` leaves out the hint bar (the phone layout
  // shows its own).
  TapToPlaceLayer(SimulatorPageState& page, bool isMobile, QWidget* parent = nullptr);
  ~TapToPlaceLayer() override;

  PlaceHintBar* hintBar() const { return hint_; }
  QString hintText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void onArmedChanged();
  void placeHint();
  Point logical(QPointF widgetPos) const;

  SimulatorPageState& page_;
  bool isMobile_;
  PlaceHintBar* hint_ = nullptr;
  std::optional<LibThumbPainter> ghost_;
  bool pressed_ = false;
  Subscription armedSub_, ghostSub_;
};

}  // namespace korvane
