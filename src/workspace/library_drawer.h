// The component library: the left column of the simulator page, a search field above the
// category buttons and a grid of cards to drag onto the canvas; and the thumbnail painter its
// cards draw with. The keyboard reaches the categories and the cards as two groups, one Tab
// stop each, the arrows moving within.
#pragma once

#include <QSizeF>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "engine/models/component.h"
#include "workspace/library_drawer_state.h"

class QLabel;
class QLineEdit;
class QPainter;
class QScrollArea;
class QToolButton;

namespace korvane {

class ArrowFocusGroup;
struct CompDef;
class LcatButton;
class LibCard;
class LibGrid;
class PendingPlacementNotifier;

// The private MIME type of a library drag; its data is a catalogue type id in UTF-8.
inline constexpr char kLibraryMimeType[] = "application/x-korvane-component-type";

// Draws a catalogue type through the canvas's component renderers, scaled to fit, without
// terminal dots or label.
class LibThumbPainter {
 public:
  explicit LibThumbPainter(const CompDef& entry);

  // Fits the preview into `size` (kept in proportion, centred) and draws it at clock 0.
  void paint(QPainter& p, QSizeF size) const;
  bool shouldRepaint(const LibThumbPainter& old) const {
    return old.preview_.defId != preview_.defId;
  }
  const CompInstance& preview() const { return preview_; }

 private:
  CompInstance preview_;
};

class LibraryDrawer : public QWidget {
 public:
  static constexpr double kSearchBarHeight = 50;
  // The category list leaves at least this much of the drawer to the grid.
  static constexpr double kGridReserve = 80;

  // `onPicked` runs after a tap armed a placement; with `tapToPlace` off a tap does nothing
  // and cards are only dragged. `entries` are what the drawer offers, in their order.
  LibraryDrawer(PendingPlacementNotifier& pending, std::function<void()> onPicked, bool tapToPlace,
                std::vector<const CompDef*> entries = catalogEntries(), QWidget* parent = nullptr);

  // Where the cards are only dragged, Enter or Space on a card, which cannot drag, places its
  // type by `place` instead. With tap-to-place the keys arm the type as a tap does.
  void setPlaceByKey(std::function<void(const CompDef&)> place) { placeByKey_ = std::move(place); }

  const LibraryDrawerState& state() const { return state_; }
  QLineEdit* searchField() const { return search_; }
  QScrollArea* categoryList() const { return categoryArea_; }
  LcatButton* categoryButton(std::size_t index) const { return buttons_[index]; }
  LibGrid* grid() const { return grid_; }
  // The line shown in place of an empty grid.
  QLabel* emptyLine() const { return empty_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QWidget* buildSearchBar();
  QWidget* buildCategoryList();
  LibCard* makeCard(const CompDef& entry, QWidget* parent);
  void pick(const CompDef& entry);
  void chooseByKey(const CompDef& entry);
  void selectCategory(std::size_t index);
  void onQueryChanged(const QString& text);
  // Shows what the state now lists.
  void refresh();
  void fitCategoryList();

  PendingPlacementNotifier& pending_;
  std::function<void()> onPicked_;
  bool tapToPlace_;
  std::function<void(const CompDef&)> placeByKey_;
  LibraryDrawerState state_;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QScrollArea* categoryArea_ = nullptr;
  ArrowFocusGroup* categoryKeys_ = nullptr;
  QWidget* categoryRule_ = nullptr;
  std::array<LcatButton*, kLibraryCategories.size()> buttons_{};
  LibGrid* grid_ = nullptr;
  QLabel* empty_ = nullptr;
};

}  // namespace korvane
