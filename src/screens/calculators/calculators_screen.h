// The calculator index: a heading and one tile per registry entry, in registry order, in a
// scrolling column at most 960 wide; a tap on a tile runs the open action with its identifier
// (the router pushes "/calculators/<id>").
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "calculators/calc_registry.h"
#include "screens/shared/tile_grid.h"

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace korvane {

using CalcOpenAction = std::function<void(const QString& id)>;

// One tile: the entry's glyph in a pale blue square, its title over its subtitle, each one
// line cut with an ellipsis. Hovering turns the border blue and brings up the hover shadow,
// which the grid paints under the tiles. Tab reaches the tiles in reading order; a tile the
// keyboard focused shows the focus ring of every other control, not the hover look, and opens
// on Enter or Space.
class CalcTile : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 80;
  static constexpr double kRadius = 16;

  CalcTile(const CalcMeta& meta, std::function<void()> onTap, QWidget* parent = nullptr);

  const CalcMeta& meta() const { return *meta_; }
  bool hovered() const { return hovered_; }
  void setHovered(bool hovered);
  // 0 at rest .. 1 hovered; animates over 150 ms.
  double hoverProgress() const { return progress_; }

  // The title and subtitle as drawn, after eliding to the tile's width.
  QString shownTitle() const;
  QString shownSubtitle() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setProgress(double progress);
  QRectF textRect() const;

  const CalcMeta* meta_;
  std::function<void()> onTap_;
  bool hovered_ = false;
  bool pressed_ = false;
  double progress_ = 0;
  QPointer<QVariantAnimation> animation_;
};

// The tiles in 2 columns from an available width of 640 logical pixels, else 1; tiles 80 high
// with 12 between them.
class CalcGrid : public TileGrid {
  Q_OBJECT

 public:
  static constexpr double kTwoColumnsFrom = 640;
  static constexpr double kGap = 12;

  explicit CalcGrid(CalcOpenAction open, QWidget* parent = nullptr);

  static int columnsFor(double logicalWidth);
  const std::vector<CalcTile*>& tiles() const { return tiles_; }
  // Hovers the tile under the pointer at `globalPos`, and only that one: after a scroll the
  // tiles move under a pointer that did not.
  void hoverAt(QPoint globalPos);

 protected:
  int columnsAt(double logicalWidth) const override { return columnsFor(logicalWidth); }
  int cellCount() const override { return static_cast<int>(tiles_.size()); }
  QWidget* cellAt(int index) const override { return tiles_[index]; }
  void paintEvent(QPaintEvent* event) override;

 private:
  CalcOpenAction open_;
  std::vector<CalcTile*> tiles_;
};

// The heading: the calculator glyph on a square in the brand gradient beside "Calculators"
// over its line.
class CalcsHeader : public QWidget {
  Q_OBJECT

 public:
  explicit CalcsHeader(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void applyScale();

  QWidget* badge_;
  QLabel* glyph_;
  QLabel* title_;
  QLabel* subtitle_;
};

class CalculatorsScreen : public QWidget {
  Q_OBJECT

 public:
  explicit CalculatorsScreen(CalcOpenAction open, QWidget* parent = nullptr);

  CalcGrid* grid() const { return grid_; }
  CalcsHeader* header() const { return header_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollArea* scroll_;
  CalcsHeader* header_;
  CalcGrid* grid_;
};

}  // namespace korvane
