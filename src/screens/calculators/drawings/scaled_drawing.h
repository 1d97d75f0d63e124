// The frame every calculator drawing shares: a design box scaled to the width it is given (k =
// width ÷ design width, height k × design height), a picture painted in design units over the
// whole box, and one-line labels set over the picture, never clipped to their boxes.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <limits>
#include <vector>

#include "ui/theme/tokens.h"

namespace korvane {

struct DrawingLabel {
  QString text;
  QFont font;
  QColor color;
  QRectF box;  // widget pixels
  int flags;   // Qt::Alignment of the text in the box
};

class ScaledDrawing : public QWidget {
  Q_OBJECT

 public:
  // The centred labels' box, logical pixels; only the UI scale changes it.
  static constexpr QSizeF kCentredBox{100, 22};

  explicit ScaledDrawing(QSizeF design, QWidget* parent = nullptr);

  QSizeF design() const { return design_; }
  // Widget pixels per design unit at the current width.
  double scale() const { return width() / design_.width(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

  // The labels at the current width, in painting order.
  virtual std::vector<DrawingLabel> labels() const = 0;

 protected:
  // Paints the picture; the painter is scaled to design units.
  virtual void paintPicture(QPainter& painter) const = 0;

  // A label with its left edge at x·k and its top at (y − s)·k, the font size s·k, so y is
  // roughly the baseline. A text that would run past `right` (design units) is set smaller so
  // that it ends there, on the same baseline.
  DrawingLabel cornerLabel(const QString& text, const tokens::TextStyle& style, QColor color,
                           double x, double y,
                           double right = std::numeric_limits<double>::infinity()) const;
  // A label centred in a fixed 100 × 22 box centred on (x·k, y·k), the font size s·k; the text
  // may overflow the box.
  DrawingLabel centredLabel(const QString& text, const tokens::TextStyle& style, QColor color,
                            double x, double y) const;

  // A label in a box `width` design units wide whose left edge is x for a left `align`, x −
  // width/2 for a centred and x − width for a right one, its top at y − s, the font size s·k.
  DrawingLabel boxLabel(const QString& text, const tokens::TextStyle& style, QColor color, double x,
                        double y, double width, Qt::Alignment align = Qt::AlignHCenter) const;

  // Repaints when the picture or a label changed.
  void refresh(bool pictureChanged);

  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF design_;
  std::vector<DrawingLabel> shown_;
};

}  // namespace korvane
