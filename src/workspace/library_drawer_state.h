// What the component library lists: the catalogue grouped once into the drawer's eight
// categories, the active category and the search query, and the category icons' SVG text.
#pragma once

#include <QRgb>
#include <QString>
#include <array>
#include <string>
#include <vector>

namespace korvane {

struct CompDef;

struct LibraryCategory {
  const char* id;
  const char* label;
  // SVG shapes on a 24 x 24 grid, stroked in the icon colour; "currentColor" marks fills.
  const char* shapes;
};

// The drawer's categories in their fixed order; an index into it is the active category.
extern const std::array<LibraryCategory, 8> kLibraryCategories;

// Every catalogue entry, in the catalogue's order.
std::vector<const CompDef*> catalogEntries();

// The SVG document of an 18 x 18 category icon whose shapes are stroked (and, where they ask
// for it, filled) in `color`.
QString catIconSvg(const QString& shapes, QRgb color);

class LibraryDrawerState {
 public:
  explicit LibraryDrawerState(std::vector<const CompDef*> entries = catalogEntries());

  // The entries of one category, in the order they were given.
  const std::vector<const CompDef*>& byCategory(std::size_t index) const { return byCat_[index]; }
  std::size_t activeCategory() const { return active_; }
  void setActiveCategory(std::size_t index);
  const QString& query() const { return query_; }
  void setQuery(QString query) { query_ = std::move(query); }
  bool searching() const { return !query_.isEmpty(); }

  // The active category's entries, or while searching every entry whose display name holds
  // the query (case aside, spaces counted), by category and then in the given order.
  std::vector<const CompDef*> visible() const;
  // The line shown in place of an empty grid.
  QString emptyText() const;

 private:
  std::array<std::vector<const CompDef*>, kLibraryCategories.size()> byCat_;
  std::vector<const CompDef*> entries_;
  std::size_t active_ = 0;
  QString query_;
};

}  // namespace korvane
