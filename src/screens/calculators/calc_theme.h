// What the calculator views share of colour and text: colour texts, styled text from spans,
// and the dashed rounded border of computed result tiles.
#pragma once

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <string_view>

#include "calculators/calc_page.h"
#include "calculators/calc_spans.h"

class QPainter;

namespace korvane {

// A UTF-8 text of the calculators' tables as a QString.
QString calcText(std::string_view utf8);

// The UTF-8 texts of a table column (choice labels and the like), in order.
template <typename Texts>
QStringList calcTexts(const Texts& texts) {
  QStringList out;
  for (std::string_view t : texts) out << calcText(t);
  return out;
}

// A status colour: ok green, warning amber, else (none and error) error red.
QColor toneColor(CalcTone tone);

// A label's style sheet: text in `rgb` on a transparent background.
QString labelColorStyle(QRgb rgb);

// A rounded box in `rect` (device pixels) filled with `fill`, its outline `stroke` device
// pixels wide drawn just inside the edge; `radius` is the outer corner's, in device pixels.
void paintOutlinedBox(QPainter& painter, const QRectF& rect, double radius, double stroke,
                      const QColor& outline, const QBrush& fill);

// "#7c4a1e" or "7C4A1E" (the first "#" dropped) as an opaque colour; an invalid colour for a
// text that is not six hexadecimal digits.
QColor hexToColor(std::string_view text);

// A result text made to wrap whole: a no-break space between a figure and its unit, a word
// joiner after a slash between letters or digits ("A/mm²"), so no line ends inside either.
QString keptTogether(const QString& text);

// The spans as styled text for a rich-text label: each role's font, weight and colour on the
// label's own style; the texts are escaped, so nothing in them is read as markup. Kept together
// as `keptTogether` says, across the spans too.
QString spansToStyledText(const SpanList& spans);

// The dashed outline of a computed result tile: a rounded rectangle inset 2 from the box,
// radius 14, stroked 2 wide in dashes of 5 with gaps of 4 along the contour from its start
// (the top edge, just right of the top-left corner, running clockwise).
class DashedBorderPainter {
 public:
  static constexpr double kRadius = 16;
  static constexpr double kStrokeWidth = 2;
  static constexpr double kDash = 5;
  static constexpr double kGap = 4;
  static constexpr double kInset = 2;

  explicit DashedBorderPainter(QColor color) : color_(color) {}
  const QColor& color() const { return color_; }

  // The dashes for a box of `size`, in the box's coordinates.
  static QList<QPainterPath> dashes(QSizeF size);
  // The contour's length for a box of `size`.
  static double outlineLength(QSizeF size);

  // Strokes the dashes of a box of `logicalSize`; the painter's transform carries the scale.
  void paint(QPainter& painter, QSizeF logicalSize) const;

  // Only a change of colour needs a repaint.
  bool shouldRepaint(const DashedBorderPainter& previous) const {
    return color_ != previous.color_;
  }

 private:
  QColor color_;
};

}  // namespace korvane
