// The advertising slot of the tab frame and the dashboard. This build serves no advertisements:
// the slot is an empty box of no size and tells its owner that it does not serve.
#pragma once

#include <QWidget>
#include <functional>

namespace korvane {

enum class AdPlacement { shell, main };

class AdBanner : public QWidget {
 public:
  using ServingChanged = std::function<void(bool serving)>;

  explicit AdBanner(AdPlacement placement, ServingChanged onServingChanged = {},
                    QWidget* parent = nullptr);
  ~AdBanner() override;

  // Whether this build may show advertisements: never.
  static bool adsAllowed() { return false; }

  AdPlacement placement() const { return placement_; }
  bool serving() const { return lastReported_; }

  QSize sizeHint() const override { return {0, 0}; }

  // Where an advertisement was loaded: its view at its own size, centred at the bottom of a
  // box `width` × `height` logical pixels (the box takes the view).
  static QWidget* buildServedBanner(QWidget* adView, double height, double width);

 private:
  // Delivers a changed serving flag after the present frame, while the slot still exists.
  void report(bool serving);

  AdPlacement placement_;
  ServingChanged onServingChanged_;
  bool lastReported_ = false;
};

}  // namespace korvane
