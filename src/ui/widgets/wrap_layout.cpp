/*
 * Works out rows from sizes alone, then applies them to real layout items. Measuring a height and
 * setting the geometry both go through `placement`, which skips empty items, sizes the others and
 * scales the gaps, so both wrap a given width the same way. Subclasses can change an item's width
 * or the row alignment without touching the wrapping.
 */
#include "ui/widgets/wrap_layout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ui/kit/ui_scale.h"

namespace korvane {

namespace {

// Rounding leaves a row of cells that exactly fill it a hair too wide.
constexpr double kFitSlack = 1e-6;

}  // namespace

WrapPlacement placeWrapped(const std::vector<QSizeF>& sizes, double available, double hgap,
                           double vgap, RowAlign align) {
  WrapPlacement out;
  out.cells.reserve(sizes.size());
  double rowTop = 0;
  std::size_t rowStart = 0;
  double x = 0;
  double rowHeight = 0;
  // A row's height is known only once its last cell is in, so cells start at the row's top and are
  // moved down here: one 20 high in a row of 30 drops by 10. `rowTop` ends at the row's lower edge
  // without the gap, so the total height has none after the last row.
  const auto closeRow = [&](std::size_t end) {
    for (std::size_t i = rowStart; i < end; ++i) {
      if (align == RowAlign::bottom) out.cells[i].moveTop(rowTop + rowHeight - sizes[i].height());
    }
    rowTop += rowHeight;
  };
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const QSizeF size = sizes[i];
    // The first item of a row never wraps, which lets one wider than the row through. With 100
    // available and a gap of 10, widths 45 and 45 fill the row exactly and stay together.
    if (i > rowStart && x + hgap + size.width() > available + kFitSlack) {
      closeRow(i);
      rowTop += vgap;
      rowStart = i;
      x = 0;
      rowHeight = 0;
    }
    const double left = i == rowStart ? 0 : x + hgap;
    out.cells.emplace_back(QPointF(left, rowTop), size);
    x = left + size.width();
    rowHeight = std::max(rowHeight, size.height());
  }
  if (!sizes.empty()) closeRow(sizes.size());
  out.height = rowTop;
  return out;
}

WrapLayout::WrapLayout(double hgap, double vgap, RowAlign align, QWidget* parent)
    : QLayout(parent), hgap_(hgap), vgap_(vgap), align_(align) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; `takeAt` gives null once the list is empty, which ends the loop.
WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

double WrapLayout::scale() const { return parentWidget() ? UiScale::of(parentWidget()) : 1.0; }

double WrapLayout::itemWidth(QLayoutItem* item, double available) const {
  return std::min<double>(item->sizeHint().width(), available);
}

RowAlign WrapLayout::rowAlign(double) const { return align_; }

WrapPlacement WrapLayout::placement(int width, std::vector<QLayoutItem*>* placed) const {
  std::vector<QSizeF> sizes;
  std::vector<QLayoutItem*> shown;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const double w = itemWidth(item, width);
    // The height is asked for at a whole-pixel width, while the cell keeps the exact one.
    const int px = std::max(0, int(std::lround(w)));
    const double h =
        item->hasHeightForWidth() ? item->heightForWidth(px) : item->sizeHint().height();
    sizes.emplace_back(w, h);
    shown.push_back(item);
  }
  if (placed) *placed = shown;
  const double s = scale();
  return placeWrapped(sizes, width, hgap_ * s, vgap_ * s, rowAlign(width));
}

int WrapLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const int inner = std::max(0, width - m.left() - m.right());
  return int(std::ceil(placement(inner).height)) + m.top() + m.bottom();
}

QSize WrapLayout::sizeHint() const {
  // As wide as one row of every shown item; the height that width takes.
  int w = 0;
  int shown = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    w += item->sizeHint().width();
    ++shown;
  }
  // Gaps lie only between shown items: three at a gap of 8 and a scale of 1.5 add 24, and none
  // shown adds 0.
  w += int(std::ceil(std::max(0, shown - 1) * hgap_ * scale()));
  const QMargins m = contentsMargins();
  w += m.left() + m.right();
  return {w, heightForWidth(w)};
}

QSize WrapLayout::minimumSize() const {
  int w = 0;
  for (QLayoutItem* item : items_) {
    if (!item->isEmpty()) w = std::max(w, item->minimumSize().width());
  }
  const QMargins m = contentsMargins();
  // The widest minimum is enough, as the other items can wrap below; the height is left to
  // `heightForWidth`.
  return {w + m.left() + m.right(), 0};
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect inner = rect.marginsRemoved(contentsMargins());
  std::vector<QLayoutItem*> placed;
  // `placed` and the cells run in step, as skipped items are in neither.
  const WrapPlacement p = placement(inner.width(), &placed);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const QRectF& c = p.cells[i];
    // Whole-pixel edges from the exact positions, so the gaps stay even.
    const int left = inner.left() + int(std::lround(c.left()));
    const int right = inner.left() + int(std::lround(c.right()));
    const int top = inner.top() + int(std::lround(c.top()));
    const int bottom = inner.top() + int(std::lround(c.bottom()));
    placed[i]->setGeometry(QRect(left, top, right - left, bottom - top));
  }
}

}  // namespace korvane
