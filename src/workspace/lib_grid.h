// The library's grid of cards: two columns in a vertical scroll area, each card made only when
// its row first comes near the view, so a long list costs nothing until it is scrolled. The
// grid itself takes no focus: Tab reaches one card, the arrows the others.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <vector>

namespace korvane {

class ArrowFocusGroup;
struct CompDef;
class LibCard;

class LibGrid : public QScrollArea {
 public:
  static constexpr double kCardHeight = 92;
  static constexpr double kGap = 7;
  static constexpr double kMargin = 8;

  using CardFactory = std::function<LibCard*(const CompDef& entry, QWidget* parent)>;

  explicit LibGrid(CardFactory makeCard, QWidget* parent = nullptr);

  // Shows these entries from the top; cards of the old ones go.
  void setEntries(std::vector<const CompDef*> entries);
  const std::vector<const CompDef*>& entries() const { return entries_; }
  // The card of the entry at `index`, null while it was not made yet.
  LibCard* cardAt(std::size_t index) const;
  // The card at `index` scrolled into view, made if it was not yet; null past the end.
  LibCard* reachCard(std::size_t index);
  std::size_t madeCards() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void relayout();
  void makeVisibleCards();
  QRect cardRect(std::size_t index) const;

  CardFactory makeCard_;
  std::vector<const CompDef*> entries_;
  std::vector<QPointer<LibCard>> cards_;
  QWidget* content_;
  // The cards are one Tab stop; the arrows move among them.
  ArrowFocusGroup* keys_;
};

}  // namespace korvane
