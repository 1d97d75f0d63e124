/*
 * Makes a parentless spacer with a scaled height; the layout it joins takes ownership.
 */
#include "screens/calculators/pages/page_gap.h"

#include <QWidget>

#include "ui/kit/ui_scale.h"

namespace korvane {

QWidget* pageGap(double logicalHeight) {
  auto* gap = new QWidget;
  gap->setObjectName("page_gap");
  UiScale::bind(gap, {.fixedHeight = logicalHeight});
  return gap;
}

}  // namespace korvane
