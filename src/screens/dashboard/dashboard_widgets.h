// The dashboard's pieces below the welcome block: the guest's sign-up strip, the featured
// simulator card with its grid lines and pulsing dot, the quick actions and the bottom caption.
// Each card is painted, reacts to hovering over 150 ms and runs its action on a tap.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QPainter;
class QVariantAnimation;

namespace korvane {

class PacedLoop;
class TimerSource;

// Faint lines every `spacing` pixels, vertical ones first, each at most at the far edge.
void paintGridLines(QPainter& painter, QSizeF size, const QColor& color, double spacing);
inline constexpr double kGridLineSpacing = 22;

// A painted, tappable card whose hover look eases in and out; Tab reaches it and Enter or Space
// taps it, with a focus ring round its `radius` corners (logical pixels).
class HoverCard : public QWidget {
 public:
  HoverCard(std::function<void()> onTap, double radius, QWidget* parent = nullptr);

  bool hovered() const { return hovered_; }
  double hoverProgress() const { return progress_; }  // 0 at rest, 1 hovered

 protected:
  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setHovered(bool hovered);

  std::function<void()> onTap_;
  bool hovered_ = false;
  bool pressed_ = false;
  double progress_ = 0;
  QVariantAnimation* animation_ = nullptr;
};

// "Create free account — Stay connected", for a guest; without an account server it promises
// nothing it cannot keep and says where the projects are.
class StatusStrip : public HoverCard {
 public:
  explicit StatusStrip(std::function<void()> onTap, QWidget* parent = nullptr);
  QSize sizeHint() const override;

  void setAccountServer(bool accountServer);
  // The bold lead and the quieter tail that follows it.
  QString lead() const;
  QString tail() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool accountServer_ = true;
};

// A dot whose opacity runs 1.0 → 0.4 → 1.0 without end, 750 ms each way, from its first showing,
// in eight steps each way: a frame only when the step changes, at most 30 a second.
class PulsingDot : public QWidget {
 public:
  static constexpr int kHalfPeriodMs = 750;
  static constexpr double kMinOpacity = 0.4;
  static constexpr int kOpacitySteps = 8;  // each way

  PulsingDot(QColor color, double diameter, TimerSource& timers, QWidget* parent = nullptr);

  double opacity() const { return opacity_; }
  bool animating() const { return ctrl_ != nullptr; }
  // Running now: it holds still while it cannot be seen.
  bool pulsing() const;
  // The opacity's step at `ms` into a period (0: opaque, kOpacitySteps: the faintest), and the
  // opacity shown then.
  static int opacityStep(int ms);
  static double opacityAt(int ms);

  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  double diameter_;
  double opacity_ = 1.0;
  TimerSource& timers_;
  PacedLoop* ctrl_ = nullptr;
};

// The brand-gradient card that leads into the simulator. All but its sliding arrow is drawn once
// per size and scale and kept, so the dot's frames repaint only a few pixels of it.
class FeaturedSimulatorCard : public HoverCard {
 public:
  FeaturedSimulatorCard(std::function<void()> onTap, TimerSource& timers,
                        QWidget* parent = nullptr);
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return false; }
  PulsingDot* dot() const { return dot_; }
  // How many times all but the arrow was drawn (once per size and scale).
  int backdropRenders() const { return backdropRenders_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintBackdrop(QPainter& painter) const;
  QRectF arrowRect() const;

  PulsingDot* dot_;
  QPixmap backdrop_;
  double backdropScale_ = 0;
  int backdropRenders_ = 0;
};

struct QuickAction {
  char32_t glyph;
  QString title;
  QString subtitle;
  QString key;  // the tile's objectName
  std::function<void()> onTap;
};

class QuickActionTile : public HoverCard {
 public:
  explicit QuickActionTile(QuickAction action, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QuickAction action_;
};

// "QUICK ACTIONS" with its fading rule over two columns of tiles.
class QuickActionsGrid : public QWidget {
 public:
  explicit QuickActionsGrid(std::vector<QuickAction> actions, QWidget* parent = nullptr);
};

class BottomCaption : public QLabel {
 public:
  explicit BottomCaption(QWidget* parent = nullptr);
};

}  // namespace korvane
