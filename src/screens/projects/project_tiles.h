// The pieces of the projects grid: the blank-circuit tile, a project's tile with its overflow
// menu and sync badge, and the grid that places them (3, 2 or 1 columns by the width available).
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "data/storage/save_storage.h"
#include "screens/shared/tile_grid.h"

class QVariantAnimation;

namespace korvane {

class Clock;
class ElidedLabel;
class PacedLoop;
class TimerSource;

inline constexpr char32_t kProjectTileIcon = 0xF215;
inline constexpr char32_t kProjectMetaIcon = 0xF221;
inline constexpr char32_t kBlankTileIcon = 0xF45E;
inline constexpr char32_t kOverflowIcon = 0xF3ED;

// A card with a hover flag whose look follows it over 150 ms; a left tap runs the tap action.
class HoverTile : public QWidget {
 public:
  static constexpr double kRadius = 16;
  static constexpr int kHoverMs = 150;

  bool hovered() const { return hovered_; }
  void setHovered(bool hovered);
  double hoverProgress() const { return progress_; }

 protected:
  HoverTile(std::function<void()> onTap, QWidget* parent);

  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  bool hovered_ = false;
  bool pressed_ = false;
  double progress_ = 0;
  QPointer<QVariantAnimation> animation_;
};

// The first cell: starts a blank circuit.
class BlankTile : public HoverTile {
 public:
  static constexpr double kDash = 8;
  static constexpr double kDashGap = 4;
  static constexpr double kStroke = 2;

  BlankTile(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The tile's menu button; the menu pops up on the window's overlay host 32 logical pixels below.
class OverflowMenu : public QAbstractButton {
 public:
  static constexpr double kSize = 32;
  static constexpr double kMenuGap = 32;

  // Runs the callback the chosen entry's value names: "rename", "duplicate" or "delete".
  OverflowMenu(std::function<void(const QString& value)> onChoose, QWidget* parent = nullptr);

  void openMenu();
  // A value other than the three does nothing.
  void choose(const QString& value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void(const QString& value)> onChoose_;
};

// The pill with a dot and the status's label. While syncing the dot's opacity pulses between 0.4
// and 1.0 over 900 ms each way, in eight steps each way: a frame only when the step
// changes, at most 30 a second. Otherwise it is opaque. In the error state a tap shows the error.
class SyncBadge : public QWidget {
 public:
  static constexpr int kPulseMs = 900;
  static constexpr int kOpacitySteps = 8;  // each way
  static constexpr double kDot = 6;
  static constexpr int kErrorToastMs = 3000;

  struct Look {
    QRgb dot;
    const char* label;
  };
  static Look lookFor(SyncStatus status);

  SyncBadge(const ProjectMeta& row, TimerSource& timers, QWidget* parent = nullptr);

  SyncStatus status() const { return status_; }
  QString label() const;
  bool pulsing() const;  // its dot pulses (it holds while it cannot be seen)
  double dotOpacity() const;
  // The dot's step at `ms` into its cycle of both ways (0: the faintest).
  static int opacityStep(int ms);
  const PacedLoop* pulse() const { return pulse_; }
  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void showError();
  QRect dotRect() const;

  SyncStatus status_;
  std::optional<QString> error_;
  PacedLoop* pulse_ = nullptr;  // while syncing
};

struct ProjectTileActions {
  std::function<void()> open;
  std::function<void()> rename;
  std::function<void()> duplicate;
  std::function<void()> remove;
};

// A project: icon and menu, the name, "<relative time> · <n> parts", and the sync badge. Taps on
// the menu and on an error badge stay theirs; elsewhere a tap opens the project.
class ProjectTile : public HoverTile {
 public:
  ProjectTile(ProjectMeta row, const Clock& clock, TimerSource& timers, ProjectTileActions actions,
              QWidget* parent = nullptr);

  const ProjectMeta& row() const { return row_; }
  QString metaText() const;
  // The name and meta line as drawn, elided to the tile's width.
  QString shownName() const;
  QString shownMeta() const;
  SyncBadge* badge() const { return badge_; }
  OverflowMenu* menu() const { return menu_; }
  // The other cards' names: a cut name keeps the end that tells it from one sharing its start.
  void setDistinctAmong(const QStringList& names);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double textWidth() const;

  ProjectMeta row_;
  const Clock& clock_;
  OverflowMenu* menu_;
  SyncBadge* badge_;
  ElidedLabel* name_;
};

// The tiles: 3 columns from 768 logical pixels available, 2 from 640, else 1; tiles 200 high and
// 16 apart both ways.
class ProjectGrid : public TileGrid {
 public:
  static constexpr double kTileHeight = 200;
  static constexpr double kGap = 16;

  ProjectGrid(const Clock& clock, TimerSource& timers, QWidget* parent = nullptr);

  static int columnsFor(double logicalWidth);

  // Cell 0 is the blank tile, then one tile per row in the given order. A keyboard focus (its
  // ring showing) on a tile goes on to the same project's new tile, or else to the tile now at
  // its place (the blank one when no project is left).
  void setTiles(std::function<void()> onBlank, const QList<ProjectMeta>& rows,
                const std::function<ProjectTileActions(const ProjectMeta&)>& actionsFor);
  const std::vector<HoverTile*>& tiles() const { return tiles_; }
  // A focus on a tile goes to the first card of a project the grid did not show before, at the
  // next replacement that brings one (a copy made from a card's menu).
  void focusNewCardNext(bool focus = true) { focusNewCard_ = focus; }
  // The focus goes to the card that follows `removed` (or the one before it, when it was the
  // last) at the first replacement without it, with its ring when `ring`, wherever the focus is
  // then. A null row forgets it (the deletion failed).
  void focusFollowerOf(const ProjectMeta* removed, bool ring);

 protected:
  int columnsAt(double logicalWidth) const override { return columnsFor(logicalWidth); }
  int cellCount() const override { return static_cast<int>(tiles_.size()); }
  QWidget* cellAt(int index) const override { return tiles_[index]; }
  void paintEvent(QPaintEvent* event) override;

 private:
  void markDistinctEnds(const QList<ProjectMeta>& rows);
  // Gives `target` the focus and scrolls it into view.
  void focusCell(QWidget* target, Qt::FocusReason reason);

  const Clock& clock_;
  TimerSource& timers_;
  std::vector<HoverTile*> tiles_;
  bool focusNewCard_ = false;
  std::optional<QString> removedKey_;
  bool removedRing_ = false;
};

}  // namespace korvane
