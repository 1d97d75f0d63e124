// The grid of result tiles and the tile itself.
//
// ResultGrid takes `columns` cells a row from 560 logical pixels wide, else 2; a short last row
// leaves its missing cells empty, and the cells of a row stretch to its tallest tile. 16 between
// cells and between rows.
#pragma once

#include <QColor>
#include <QLabel>
#include <QRect>
#include <QWidget>
#include <vector>

#include "calculators/calc_page.h"

namespace korvane {

class DashedRRect;
class FitText;

// A pill of the badge's colour mixed 85 % towards white, the text in the colour itself.
class Badge : public QLabel {
  Q_OBJECT

 public:
  static constexpr QMarginsF kPadding{8, 3, 8, 3};

  Badge(const QString& text, const QColor& color, QWidget* parent = nullptr);
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

class ResultTile : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRadius = 16;
  static constexpr QMarginsF kPadding{16, 14, 16, 14};
  static constexpr QRgb kPlainFill = 0xFFF3F6FF;

  explicit ResultTile(const CalcResultTile& tile, QWidget* parent = nullptr);

  const CalcResultTile& tile() const { return tile_; }
  // ok green, warning amber, else error red.
  QColor flagColor() const;
  QColor fill() const;
  // The solid border, or an invalid colour for none.
  QColor border() const;

  FitText* valueLine() const { return valueLine_; }
  QLabel* wrappedValue() const { return wrappedValue_; }
  Badge* badge() const { return badge_; }
  DashedRRect* dashed() const { return dashed_; }

 private:
  class Box;

  CalcResultTile tile_;
  FitText* valueLine_ = nullptr;
  QLabel* wrappedValue_ = nullptr;
  Badge* badge_ = nullptr;
  DashedRRect* dashed_ = nullptr;
};

class ResultGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWideFrom = 560;
  static constexpr double kGap = 16;

  explicit ResultGrid(int columns, std::vector<QWidget*> tiles = {}, QWidget* parent = nullptr);

  int columns() const { return columns_; }
  const std::vector<QWidget*>& tiles() const { return tiles_; }
  // The cells a grid `width` device pixels wide gives its tiles, in order.
  std::vector<QRect> cellsFor(int width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int columnsAt(int width) const;

  int columns_;
  std::vector<QWidget*> tiles_;
};

}  // namespace korvane
