// A fixed vertical gap in a column of the account pages, its height following the UI scale.
#pragma once

#include <QWidget>

#include "ui/kit/ui_scale.h"

namespace korvane {

inline QWidget* accountGap(double logicalHeight) {
  auto* gap = new QWidget;
  gap->setAttribute(Qt::WA_TransparentForMouseEvents);
  UiScale::bind(gap, {.fixedHeight = logicalHeight});
  return gap;
}

}  // namespace korvane
