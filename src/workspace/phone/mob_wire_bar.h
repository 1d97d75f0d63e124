// The phone layout's wire-colour bar: "Wire:" and the seven colour dots in a white pill. A dot
// picks the colour of new wires and recolours a selected wire; selecting a wire picks its colour.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "core/notifier.h"
#include "workspace/wire_subbar.h"

namespace korvane {

class MobWireSwatch;

class MobWireBar : public QWidget {
 public:
  static constexpr double kMaxWidth = 232;
  static constexpr double kRadius = 24;
  static constexpr double kGap = 4;
  static constexpr double kPadX = 12;
  static constexpr double kHeight = 36;
  static constexpr double kLabelPx = 10;
  static constexpr QRgb kRim = 0xFFE0E3E8;
  static constexpr QRgb kLabelInk = 0xFF94A3B8;

  // `onColor` is the page's recolouring of the selected wire.
  MobWireBar(WiringController& wiring, SimController& controller,
             std::function<void(const std::string& color)> onColor, QWidget* parent = nullptr);

  WireSubBarState& state() { return *state_; }
  const std::vector<MobWireSwatch*>& swatches() const { return swatches_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow();
  double logicalWidth() const;

  std::unique_ptr<WireSubBarState> state_;
  QWidget* label_ = nullptr;
  std::vector<MobWireSwatch*> swatches_;
  Subscription selectedSub_;
};

}  // namespace korvane
