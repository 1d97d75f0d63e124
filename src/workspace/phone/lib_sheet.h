// The phone library sheet's content: the row of category chips and the grid of cards.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <vector>

#include "workspace/library_drawer_state.h"

class QVariantAnimation;

namespace korvane {

class MobLibCard;
class PendingPlacementNotifier;

// One category chip: blue with white text when selected, else light with grey text; the change
// takes 100 ms.
class LibSheetChip : public QWidget {
 public:
  static constexpr double kHeight = 30;
  static constexpr double kPadX = 14;
  static constexpr double kTextPx = 12;
  static constexpr int kChangeMs = 100;

  LibSheetChip(const LibraryCategory& category, bool selected, std::function<void()> onTap,
               QWidget* parent = nullptr);

  QString text() const { return text_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString text_;
  bool selected_;
  double t_;  // 0 plain .. 1 selected
  std::function<void()> onTap_;
  QPointer<QVariantAnimation> anim_;
};

// The eight categories as chips in a row 40 high that scrolls sideways, 6 apart.
class LibSheetCats : public QScrollArea {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kGap = 6;
  static constexpr double kSideMargin = 12;

  LibSheetCats(std::size_t selected, std::function<void(std::size_t)> onSelect,
               QWidget* parent = nullptr);

  LibSheetChip* chip(std::size_t index) const { return chips_[index]; }
  void setSelected(std::size_t index);

 private:
  std::vector<LibSheetChip*> chips_;
};

// The shown category's types as cards in catalogue order, 4 columns when wider than 480, else
// 3; "No components" when it has none. A card tap arms the type, then calls `onPicked`.
class LibSheetGrid : public QScrollArea {
 public:
  static constexpr double kWideAbove = 480;
  static constexpr double kGap = 6;
  static constexpr double kMargin = 8;

  LibSheetGrid(std::size_t category, PendingPlacementNotifier& pending,
               std::function<void()> onPicked,
               std::vector<const CompDef*> entries = catalogEntries(), QWidget* parent = nullptr);

  void setCategory(std::size_t index);
  int columns() const;
  const std::vector<MobLibCard*>& cards() const { return cards_; }
  QLabel* emptyLine() const { return empty_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void place();

  LibraryDrawerState state_;
  PendingPlacementNotifier& pending_;
  std::function<void()> onPicked_;
  QWidget* body_;
  QLabel* empty_;
  std::vector<MobLibCard*> cards_;
};

}  // namespace korvane
