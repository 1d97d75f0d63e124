// The desktop page's "Live Simulation" panel: a small dark box over the top-right corner of the
// canvas that fades and slides in when the simulation starts, out when it stops, folds to its
// title bar on a tap there, and shows the rows of every scene published while it runs.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/notifier.h"

namespace korvane {

class CanvasBackdrop;
class CircuitCanvas;
class FadeSlideEffect;
class SimController;
struct Scene;

// The panel's body: made once, for the first scene it shows (the panel owns what `make`
// returns), then brought up to each later scene in place by `show`, so a tick that changes no
// reading rebuilds and repaints nothing. Without `show` the body is made again for each scene.
struct SimRowsView {
  SimRowsView() = default;
  SimRowsView(std::function<QWidget*(const Scene&)> makeBody,
              std::function<void(QWidget*, const Scene&)> showScene = {})
      : make(std::move(makeBody)), show(std::move(showScene)) {}

  std::function<QWidget*(const Scene&)> make;
  std::function<void(QWidget*, const Scene&)> show;
};

// What differs between the desktop panel and the phone's.
struct SimPanelLook {
  double width = 220;
  double titleHeight = 44;
  double slideFraction = 0.06;  // of the panel's height, upwards
  int showMs = 200;
  int sizeMs = 200;
  // Starts folded, and folds when the simulation stops.
  bool foldWhenStopped = false;
};

class SimPanel : public QWidget {
 public:
  static constexpr double kWidth = 220;
  static constexpr double kRadius = 10;
  static constexpr double kTitleHeight = 44;
  static constexpr double kPadX = 12;
  static constexpr double kBlurSigma = 6;
  static constexpr double kSlideFraction = 0.06;  // of the panel's height, upwards
  static constexpr int kShowMs = 200;
  static constexpr int kSizeMs = 200;
  static constexpr QRgb kFill = 0xEB0F172A;
  static constexpr QRgb kBorder = 0x1AFFFFFF;
  static constexpr QRgb kAccent = 0xFF22C55E;
  static constexpr QRgb kChevron = 0xFF64748B;

  // `controller` must outlive the panel. Without `rows` the panel has an empty body.
  explicit SimPanel(SimController& controller, SimRowsView rows = {}, QWidget* parent = nullptr,
                    SimPanelLook look = {});
  ~SimPanel() override;

  // The canvas whose blurred picture shows through the panel; none draws the fill alone.
  void setBackdrop(CircuitCanvas* canvas);

  bool collapsed() const { return collapsed_; }
  void setCollapsed(bool collapsed);
  // The most height the panel may take, in pixels: below its title the rows scroll within what
  // is left. None: the rows alone set it.
  void setHeightLimit(std::optional<int> pixels);
  // On screen, also while the hiding runs.
  bool shown() const { return visible_; }
  // The show animation's linear progress, 0 (hidden) to 1 (in place), the opacity it gives and
  // the upward offset of the slide in pixels.
  double progress() const { return t_; }
  double opacity() const;
  double slideOffset() const;
  // The show or hide animation now running, or null.
  QVariantAnimation* animation() const { return anim_; }
  // The body's height now (logical pixels) and the one it moves to.
  double bodyHeight() const { return bodyH_; }
  double bodyTarget() const { return bodyTarget_; }
  QVariantAnimation* bodyAnimation() const { return bodyAnim_; }

  // What the panel hides of what lies under it, in its own pixels: all but its rounded corners
  // while it stands in place, nothing while hidden, and none while it fades and slides.
  std::optional<QRegion> solidRegion() const;

  QWidget* titleBar() const { return title_; }
  // The body showing the rows of the last running scene, or null.
  QWidget* rows() const { return rows_; }
  const CanvasBackdrop& backdrop() const { return *backdrop_; }
  // Times the rounded frame was composed (tests check that a repaint reuses it).
  int frameComposes() const { return frameComposes_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void onNotify();
  void runTo(double target);
  void applyProgress();
  // Brings the rows up to the scene (none while folded: unfolding does it).
  void showRows(const Scene& scene, bool snap);
  // Moves the body to the rows' height (none while collapsed): over 200 ms, or at once.
  void followRowsHeight(bool snap);
  // The rows' height in pixels at the panel's width.
  int rowsHeight() const;
  void layoutParts();

  SimController& controller_;
  SimRowsView rowsView_;
  SimPanelLook look_;
  QWidget* title_ = nullptr;
  QWidget* body_ = nullptr;
  QRegion solid_;  // what the panel covers whole, made with its size
  QWidget* rows_ = nullptr;
  FadeSlideEffect* effect_ = nullptr;
  std::unique_ptr<CanvasBackdrop> backdrop_;
  // The rounded frame (backdrop, fill, border) as last composed, and what it was composed from:
  // a flow frame that only touches the panel's corners then copies a few pixels of it.
  QImage frame_;
  struct FrameKey {
    QSize size;
    double dpr = 0;
    double radius = 0;
    int backdropRenders = -1;
    bool hasBackdrop = false;
    bool operator==(const FrameKey&) const = default;
  } frameKey_;
  // The rounded outline at the frame's size: how much of each pixel it covers, and its border.
  struct Outline {
    QImage cover, border;
  } outline_;
  Outline makeOutline(const FrameKey& key) const;
  QImage composeFrame(const QImage* backdrop) const;
  int frameComposes_ = 0;
  std::optional<int> heightLimit_;
  bool collapsed_ = false;
  bool visible_ = false;
  bool forward_ = false;
  double t_ = 0;
  double bodyH_ = 0;
  double bodyTarget_ = 0;
  QPointer<QVariantAnimation> anim_;
  QPointer<QVariantAnimation> bodyAnim_;
  Subscription simSub_;
};

}  // namespace korvane
