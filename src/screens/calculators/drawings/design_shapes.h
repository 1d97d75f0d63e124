// What the calculator painters draw in design units beside lines and circles: a one-line
// caption and a filled lightning bolt.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <initializer_list>

#include "ui/theme/tokens.h"

class QPainter;

namespace korvane {

enum class TextAnchor { left, centre, right };

// The caption's top edge at y less the font size; its left edge at x, its centre or its right
// edge at x by the anchor.
void paintDesignText(QPainter& painter, const QString& text, const tokens::TextStyle& style,
                     const QColor& color, double x, double y,
                     TextAnchor anchor = TextAnchor::centre);

// A bolt filled in `color`: from `start` along the relative `steps`, closed.
void paintBolt(QPainter& painter, QPointF start, std::initializer_list<QPointF> steps,
               const QColor& color);

}  // namespace korvane
