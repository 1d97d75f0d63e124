// Wrapping rows: the items flow left to right and a new row starts when the next one does not
// fit; fixed gaps between items and between rows, each row aligned at its top or its bottom.
// Hidden widgets take no cell. Gaps are logical pixels times the UI scale.
#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace korvane {

enum class RowAlign { top, bottom };

struct WrapPlacement {
  std::vector<QRectF> cells;  // one per placed item, in order
  double height = 0;
};

// Places items of the given sizes in rows within `available`; an item wider than the row gets a
// row of its own. All lengths in one unit.
WrapPlacement placeWrapped(const std::vector<QSizeF>& sizes, double available, double hgap,
                           double vgap, RowAlign align);

class WrapLayout : public QLayout {
 public:
  WrapLayout(double hgap, double vgap, RowAlign align, QWidget* parent = nullptr);
  ~WrapLayout() override;

  // The cells of the shown items for a contents width, in device pixels from the contents'
  // top left, with the items they belong to.
  WrapPlacement placement(int width, std::vector<QLayoutItem*>* placed = nullptr) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 protected:
  // The width an item takes in a row `available` device pixels wide; by default its preferred
  // width, at most the row's.
  virtual double itemWidth(QLayoutItem* item, double available) const;
  virtual RowAlign rowAlign(double available) const;
  // The layout's UI scale (its parent widget's).
  double scale() const;

 private:
  QList<QLayoutItem*> items_;
  double hgap_;
  double vgap_;
  RowAlign align_;
};

}  // namespace korvane
