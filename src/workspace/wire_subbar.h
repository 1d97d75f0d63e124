// The desktop wire-colour bar: its state (the swatch it marks, the choice of a swatch: the
// colour of new wires, then the page's recolouring; the marking of a selected wire's colour) and
// its view ("Wire:", the seven swatches and the key hint).
#pragma once

#include <QPointer>
#include <QRgb>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "core/notifier.h"

class QScrollArea;
class QVariantAnimation;

namespace korvane {

class ArrowFocusGroup;
class SimController;
class WiringController;

class WireSubBarState {
 public:
  // The wire palette's names in the bar's order.
  static constexpr std::array<const char*, 7> kColorNames = {"default", "brown",  "blue", "green",
                                                             "red",     "yellow", "black"};

  // Follows the controller's scenes until destroyed. Both must outlive the state.
  // `followSetsWiring`: a selected wire's colour also becomes the colour of new wires (the phone
  // bar); the desktop bar only marks it.
  WireSubBarState(WiringController& wiring, SimController& controller,
                  std::function<void(const std::string& color)> onSelect,
                  bool followSetsWiring = false);
  WireSubBarState(const WireSubBarState&) = delete;
  WireSubBarState& operator=(const WireSubBarState&) = delete;

  // A swatch chosen: new wires get it, the on-select action runs, the bar marks it.
  void select(const std::string& name);

  // The marked swatch; notifies (the bar redraws) only when it changes.
  const std::string& selectedColor() const { return selected_.value(); }
  ValueNotifier<std::string>& selectedNotifier() { return selected_; }

 private:
  void onSimNotify();

  WiringController& wiring_;
  SimController& controller_;
  std::function<void(const std::string&)> onSelect_;
  bool followSetsWiring_;
  ValueNotifier<std::string> selected_{"default"};
  Subscription simSub_;
};

struct WcoData {
  const char* name;
  QRgb color;
  const char* label;  // carried with the list; the desktop bar does not show it
};
extern const std::array<WcoData, 7> kWireColors;

// One colour: a circle 18 across with a ring, blue while selected; it grows when selected or
// hovered.
class WcoSwatch : public QWidget {
 public:
  static constexpr double kDiameter = 18;
  static constexpr double kRing = 2;
  static constexpr double kSelectedScale = 1.25;
  static constexpr double kHoverScale = 1.2;
  static constexpr int kScaleMs = 100;

  WcoSwatch(const WcoData& data, std::function<void()> onTap, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  double targetScale() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void animateScale();

  const WcoData& data_;
  std::function<void()> onTap_;
  bool selected_ = false;
  bool hovered_ = false;
  double scale_ = 1;
  QPointer<QVariantAnimation> anim_;
};

class WireSubBar : public QWidget {
 public:
  static constexpr double kHeight = 40;
  // Narrower than this the hint goes and the swatches scroll sideways.
  static constexpr double kHintFrom = 220;

  explicit WireSubBar(WireSubBarState& state, QWidget* parent = nullptr);

  static QString hintText();
  bool showsHint() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow();

  WireSubBarState& state_;
  std::array<WcoSwatch*, 7> swatches_{};
  ArrowFocusGroup* swatchKeys_ = nullptr;
  QScrollArea* strip_ = nullptr;
  QWidget* hint_ = nullptr;
  Subscription selectedSub_;
};

}  // namespace korvane
