// Makes a row, column or grid of keyboard taps one Tab stop: Tab reaches the member the keys
// last moved to (the first at the start), the arrows, Home and End move among the members, and
// Enter or Space press the one reached. A long list then costs a keyboard user one Tab.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace korvane {

// Puts `widget` just after `anchor` in their window's Tab chain, whatever focus either takes
// now: a control made or adopted late would otherwise stand where it joined the chain.
void placeInTabChainAfter(QWidget* anchor, QWidget* widget);

class ArrowFocusGroup : public QObject {
 public:
  struct Members {
    // How many members there are, made or not.
    std::function<std::size_t()> count;
    // The member at an index, made (and brought into view) on demand; null when it cannot be.
    std::function<QWidget*(std::size_t)> reach;
    // Runs when a member takes the focus, to keep it in view; may be empty.
    std::function<void(QWidget*)> focused;
  };

  // In a grid of `columns` Left and Right step by one, Up and Down by a row; in one column
  // every arrow steps by one.
  ArrowFocusGroup(QObject* parent, Members members, int columns = 1);

  // Whether a list takes `key` to move among its members: an arrow, Home or End, with no
  // modifier but the keypad's.
  static bool takesKey(const QKeyEvent* key);
  // Whether `widget` is a member of a group.
  static bool isMember(const QWidget* widget);

  // Takes `member`, which carries a KeyboardTap, in at `index`.
  void add(QWidget* member, std::size_t index);
  // Forgets every member and starts again at the first (the members were replaced).
  void reset();
  // Makes the member at `index` the group's one Tab stop.
  void setCurrent(std::size_t index);
  std::size_t current() const { return current_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* memberAt(std::size_t index) const;
  // The index a key moves to from `from`, or `from` when it moves nowhere.
  std::size_t target(int key, std::size_t from) const;
  void moveTo(std::size_t index);

  Members members_;
  int columns_;
  std::vector<QPointer<QWidget>> made_;
  std::size_t current_ = 0;
};

}  // namespace korvane
