// The drawing primitives and property readers every renderer family uses. Coordinates are the
// component's box coordinates; colours are ARGB. Paints follow the canvas model the pictures are
// measured in: a fill or a stroke, strokes with butt caps and miter joins unless told.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/models/component.h"

namespace korvane::render {

// A colour argument. An ARGB literal keeps its alpha (QColor's own QRgb constructor drops it).
struct Color {
  QColor value;
  Color(QRgb argb) : value(QColor::fromRgba(argb)) {}  // NOLINT: implicit by design
  Color(const QColor& c) : value(c) {}                 // NOLINT
  operator QColor() const { return value; }            // NOLINT
};

// `argb` at an opacity: red, green and blue kept, alpha multiplied.
QColor withOpacity(Color argb, double opacity);

struct Paint {
  QColor color;
  bool stroke = false;
  double width = 1;
  Qt::PenCapStyle cap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::MiterJoin;

  // Sets the painter's pen and brush for this paint.
  void apply(QPainter& painter) const;
};

Paint fill(Color color);
// Butt caps by default (Qt's own default is square).
Paint stroke(Color color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
             Qt::PenJoinStyle join = Qt::MiterJoin);

void drawPath(QPainter& p, const QPainterPath& path, const Paint& paint);
void drawLine(QPainter& p, QPointF a, QPointF b, const Paint& paint);
void drawCircle(QPainter& p, QPointF centre, double radius, const Paint& paint);
void drawOval(QPainter& p, const QRectF& bounds, const Paint& paint);
void drawRect(QPainter& p, const QRectF& rect, const Paint& paint);
void drawRRect(QPainter& p, const QRectF& rect, double radius, const Paint& paint);

// Fills the rounded rectangle, then outlines it with width `sw` when a stroke colour is given.
void rrect(QPainter& p, Color fill, double x, double y, double w, double h, double radius,
           std::optional<Color> stroke = std::nullopt, double sw = 1);

// An ellipse centred on (cx, cy) with half-axes rx and ry: filled, then outlined when a stroke
// colour is given.
void ellipse(QPainter& p, double cx, double cy, double rx, double ry, Color fill,
             std::optional<Color> stroke = std::nullopt, double sw = 1);

// The smaller circular arc of radius r from (x0, y0) clockwise to (x1, y1); from a left point to
// a right one at the same height it bulges upward.
QPainterPath arcPath(double x0, double y0, double x1, double y1, double r);
void arc(QPainter& p, const Paint& paint, double x0, double y0, double x1, double y1, double r);

// A dashed straight line: lengths taken in turn from `pattern` (cycling), drawn first, the last
// cut at the line's end; a zero-length line draws nothing. The dashes are cut by length, so
// they do not scale with the stroke width.
QPainterPath dlinePath(QPointF from, QPointF to, std::span<const double> pattern);
void dline(QPainter& p, QPointF from, QPointF to, const Paint& paint,
           std::span<const double> pattern);
void dline(QPainter& p, QPointF from, QPointF to, const Paint& paint,
           std::initializer_list<double> pattern);

// Runs `step` with the canvas rotated by `degrees` about (cx, cy), then restores it.
template <typename Step>
void rotated(QPainter& p, double degrees, double cx, double cy, Step&& step) {
  p.save();
  p.translate(cx, cy);
  p.rotate(degrees);
  p.translate(-cx, -cy);
  std::forward<Step>(step)();
  p.restore();
}

// A text that is wholly a decimal number: surrounding white space and one leading "+" allowed;
// "inf", "infinity", "nan" (any case), hexadecimal and out-of-range texts are not numbers.
std::optional<double> parseWholeNumber(std::string_view text);

// The property as a number: a number itself, a text that is wholly a number, else `fallback`
// (also for a missing key).
double pnum(const CompInstance& c, std::string_view key, double fallback);
// A number, or the parse of a text; none for a missing key, a text that is not wholly a number
// or any other kind of value.
std::optional<double> pnumOrNull(const CompInstance& c, std::string_view key);
// The property's text form (integers as digits, fractional numbers in their shortest form with
// ".0" kept for whole ones), or `fallback` for a missing key, null or "".
std::string pStr(const CompInstance& c, std::string_view key, std::string_view fallback);

// "220" for 220.0, "0.25" for 0.25; "--" for a value that is not finite.
std::string fmtNum(double x);

}  // namespace korvane::render
