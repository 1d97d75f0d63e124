/*
 * Lays equal-height tiles out in rows, with the column count following the width. Column counts
 * are chosen in logical pixels and cells placed in scaled ones. Contents margins leave room for
 * the hover shadow around the tiles, so measuring and placing both work inside them.
 */
#include "screens/shared/tile_grid.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "ui/kit/ui_scale.h"
#include "ui/theme/app_shell_theme.h"

namespace korvane {

// Rounds the edges rather than the width, so errors don't add up: 100 wide, 3 columns and gap 10
// give x ranges 0–26, 37–62 and 73–99. The -1 is there because QRect's corner is inclusive.
// `columns` must not be zero.
QRect tileCell(const QRect& area, int index, int columns, double cellHeight, double gap) {
  const double cellW = (area.width() - (columns - 1) * gap) / columns;
  const int row = index / columns;
  const int col = index % columns;
  const double x = area.left() + col * (cellW + gap);
  const double y = area.top() + row * (cellHeight + gap);
  return QRect(QPoint(qRound(x), qRound(y)),
               QPoint(qRound(x + cellW) - 1, qRound(y + cellHeight) - 1));
}

// Rounds up to whole rows: 7 tiles in 3 columns make 3 rows and 2 gaps. No tiles give 0, as max()
// stops a negative gap.
double tileGridHeight(int count, int columns, double cellHeight, double gap) {
  const int rows = (count + columns - 1) / columns;
  return rows * cellHeight + std::max(0, rows - 1) * gap;
}

QMargins tileShadowBleed(const QWidget* widget) {
  const QMarginsF reach = AppShellTheme::shadowTileHover().reach(UiScale::of(widget));
  return {qCeil(reach.left()), qCeil(reach.top()), qCeil(reach.right()), qCeil(reach.bottom())};
}

void paintTileHoverShadow(QPainter& painter, const QRect& geometry, double progress, double radius,
                          double scale) {
  if (progress <= 0) return;
  // Keeps the changed opacity from reaching the caller's later painting.
  painter.save();
  painter.setOpacity(progress);
  paintBoxShadow(painter, QRectF(geometry), radius, AppShellTheme::shadowTileHover(), scale);
  painter.restore();
}

TileGrid::TileGrid(double tileHeight, double gap, double preferredWidth, QWidget* parent)
    : QWidget(parent), tileHeight_(tileHeight), gap_(gap), preferredWidth_(preferredWidth) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setContentsMargins(shadowBleed());
}

int TileGrid::columns() const { return columnsAt(contentsRect().width() / UiScale::of(this)); }

// Takes off the margins and scale before choosing columns, as columns() does, so the height fits
// the rows layoutCells() places.
int TileGrid::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const double s = UiScale::of(this);
  const int cols = columnsAt((width - m.left() - m.right()) / s);
  return qRound(tileGridHeight(cellCount(), cols, tileHeight_, gap_) * s) + m.top() + m.bottom();
}

QSize TileGrid::sizeHint() const {
  const QMargins m = contentsMargins();
  const int w = UiScale::px(this, preferredWidth_) + m.left() + m.right();
  return {w, heightForWidth(w)};
}

bool TileGrid::event(QEvent* e) {
  if (e->type() == UiScale::changedEvent() || e->type() == QEvent::ParentChange) {
    // Margins come first: layoutCells() reads the contentsRect() they define.
    setContentsMargins(shadowBleed());
    updateGeometry();
    layoutCells();
  }
  return QWidget::event(e);
}

void TileGrid::resizeEvent(QResizeEvent*) { layoutCells(); }

void TileGrid::layoutCells() {
  const double s = UiScale::of(this);
  const int cols = columns();
  for (int i = 0; i < cellCount(); ++i) {
    cellAt(i)->setGeometry(tileCell(contentsRect(), i, cols, tileHeight_ * s, gap_ * s));
  }
}

}  // namespace korvane
