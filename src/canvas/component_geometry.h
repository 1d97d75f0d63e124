// Where a component's drawing lies on the canvas and which state border it wears: the rules that
// the painter, the frame areas and the wire bubble share.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QRgb>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "state/sim_notifier.h"

namespace korvane {

// Canvas state colours.
namespace canvas_colors {
inline constexpr QRgb kSelection = 0xFF1348D0;
inline constexpr QRgb kSelectionRing = 0x331348D0;
inline constexpr QRgb kError = 0xFFEF4444;
inline constexpr QRgb kPoweredLoad = 0xFFF59E0B;
inline constexpr QRgb kLive = 0xFF22C55E;
inline constexpr QRgb kGlow = 0x551348D0;
inline constexpr QRgb kPulseRing = 0x991348D0;
inline constexpr QRgb kHoverRing = 0x591348D0;
inline constexpr QRgb kChipFill = 0xE6FFFFFF;
inline constexpr QRgb kChipOutline = 0xFFE2E8F0;
inline constexpr QRgb kChipText = 0xFF475569;
}  // namespace canvas_colors

// The label chips' text size, in world units.
inline constexpr double kLabelSize = 9;
// Renderers draw inside their box; dots, borders and antialiasing reach this far beyond it.
inline constexpr double kBodyReach = 16;

// The border colour rules of one scene, with what they need from the wires worked out once.
class BorderRules {
 public:
  explicit BorderRules(const Scene& scene);
  // Selection, then an error fault, then a powered load's amber (loads stop there), then a
  // voltmeter with a live reading, then any component on a live wire; none otherwise.
  std::optional<QRgb> colorFor(const CompInstance& c) const;

 private:
  const Scene& scene_;
  std::unordered_set<std::string_view> errored_;
  std::unordered_set<std::string_view> onLiveWire_;
  // Voltmeters with a wire on "+" and one on "-" (a wire's "from" end looked at first).
  std::unordered_set<std::string_view> voltmeterWired_;
};

// The rounded label chip under a component's visible box, for a text tw wide and th high.
QRectF labelChipRect(const CompInstance& c, double tw, double th);
// The world box a component covers on screen, turned with it.
QRectF turnedBox(const CompInstance& c);
// All the world a component's drawing can reach: its turned box, the dots, border and
// antialiasing just beyond it, and its label chip.
QRectF drawnArea(const CompInstance& c);

// Runs `step` in the component's frame: translated to its box, turned about the box centre.
void inComponentFrame(QPainter& p, const CompInstance& c, const auto& step) {
  p.save();
  p.translate(c.x, c.y);
  if (c.rot != 0) {
    p.translate(c.w / 2, c.h / 2);
    p.rotate(c.rot);
    p.translate(-c.w / 2, -c.h / 2);
  }
  step();
  p.restore();
}

}  // namespace korvane
