// The arithmetic and shadows of the screens' tile grids: equal cells in columns with even gaps,
// the margins a grid keeps for its tiles' hover shadows, and painting one such shadow.
#pragma once

#include <QMargins>
#include <QRect>
#include <QWidget>

class QPainter;

namespace korvane {

// Cell `index` of a grid of `columns` columns inside `area`, cells `cellHeight` high and `gap`
// apart (device pixels). Edges are rounded from the exact positions, so the gaps stay even.
QRect tileCell(const QRect& area, int index, int columns, double cellHeight, double gap);

// The height of `count` cells in `columns` columns, in the units of `cellHeight` and `gap`.
double tileGridHeight(int count, int columns, double cellHeight, double gap);

// Room around a grid for the tile hover shadow at `widget`'s scale (device pixels).
QMargins tileShadowBleed(const QWidget* widget);

// The hover shadow under a tile at `geometry`, faded by `progress` (0 draws nothing).
void paintTileHoverShadow(QPainter& painter, const QRect& geometry, double progress, double radius,
                          double scale);

// A grid of equal tiles, placed by hand: the number of columns follows the logical width
// available, and the grid takes the height of its content (the page scrolls). The contents
// margins leave room for the hover shadows, so the available width is the contents width.
class TileGrid : public QWidget {
 public:
  int columns() const;
  QMargins shadowBleed() const { return tileShadowBleed(this); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  // Logical pixels: the tiles' height and the gap between them both ways; the width of the
  // preferred size (the content's, without the shadow margins).
  TileGrid(double tileHeight, double gap, double preferredWidth, QWidget* parent = nullptr);

  virtual int columnsAt(double logicalWidth) const = 0;
  virtual int cellCount() const = 0;
  virtual QWidget* cellAt(int index) const = 0;

  void layoutCells();
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double tileHeight_;
  double gap_;
  double preferredWidth_;
};

}  // namespace korvane
