// The pill that briefly names the project after a save or an open. The page places it and
// cross-fades it; it never takes the pointer.
#pragma once

#include "ui/widgets/elided_label.h"

namespace korvane {

class ProjNameBanner : public ElidedLabel {
 public:
  static constexpr double kRadius = 8;
  static constexpr double kTextPx = 11;

  explicit ProjNameBanner(const QString& text, QWidget* parent = nullptr);

  // Sizes the pill to its name, or, when that is wider than `maxWidth`, to `maxWidth` with the
  // name cut by an ellipsis.
  void fitWidth(int maxWidth);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvane
