// A wrapped plain-text line of the account pages in the given face, size and colour, its size
// following the UI scale.
#pragma once

#include <QLabel>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"

namespace korvane {

inline QString accountHex(QRgb rgb) {
  return QString("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0'));
}

inline QLabel* accountText(const QString& key, const char* family, double px, int weight,
                           QRgb color, QWidget* parent = nullptr) {
  auto* label = new QLabel(parent);
  label->setObjectName(key);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(fonts::make(family, px, weight));
  label->setStyleSheet("color: " + accountHex(color));
  UiScale::bind(label, {.fontPx = px});
  return label;
}

}  // namespace korvane
