// The fault log: a dark box near the bottom of the simulator page that lists the faults of the
// scene current when it opens. It is drawn only; every pointer event passes through it to the
// canvas beneath.
#pragma once

#include <QRgb>
#include <QString>
#include <QWidget>
#include <vector>

#include "engine/models/solve_result.h"

namespace korvane {

struct Scene;

struct FlRowSpec {
  QRgb color;
  QString message;
  friend bool operator==(const FlRowSpec&, const FlRowSpec&) = default;
};

struct FaultLogSpec {
  std::vector<FlRowSpec> rows;
  QRgb border;  // red with any "err" fault, else amber
};

inline constexpr QRgb kFaultLightRed = 0xFFFCA5A5;
inline constexpr QRgb kFaultLightAmber = 0xFFFDE68A;

// One line per fault (light red for "err", light amber otherwise), or "Circuit fault detected"
// when the result has none.
FaultLogSpec faultLogOf(const SolveResult& result);

// A warning triangle and the message in monospace, both in the line's colour; long text wraps.
class FlRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kFontPx = 11;
  static constexpr double kIconPx = 14;
  static constexpr double kIconGap = 6;

  explicit FlRow(FlRowSpec spec, QWidget* parent = nullptr);
  const FlRowSpec& spec() const { return spec_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont messageFont() const;
  double textLeft() const;
  FlRowSpec spec_;
};

// Spans the area it is given; its box (at least 280 logical pixels wide) stands centred at the
// area's bottom. The height it asks for is the box's.
class FaultLog : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinWidth = 280;
  static constexpr double kSideMargin = 16;
  static constexpr double kPadX = 14;
  static constexpr double kPadY = 10;
  static constexpr double kRowGap = 4;
  static constexpr double kRadius = 10;
  static constexpr double kBorderWidth = 1.5;
  // The backdrop's blur is left out: the nearly opaque fill hides what it would soften.
  static constexpr QRgb kFill = 0xF70F172A;
  static constexpr double kShadowOpacity = 0.25;

  explicit FaultLog(const Scene& scene, QWidget* parent = nullptr);
  const FaultLogSpec& spec() const { return spec_; }
  QWidget* box() const { return box_; }

  // The box's height when the log spans an area `areaWidth` pixels wide.
  int heightForArea(int areaWidth) const;
  // Spans `areaWidth` with the box's bottom edge at `boxBottom` (parent pixels), with room
  // above and below for the box's shadow.
  void placeAbove(int boxBottom, int areaWidth);
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void placeBox();
  int boxWidth(int areaWidth) const;
  QMargins shadowRoom() const;

  FaultLogSpec spec_;
  QWidget* box_ = nullptr;
};

}  // namespace korvane
