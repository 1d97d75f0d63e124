// The workspace's top bar: the back button, Run and Stop, the editing controls, the project's
// name and the project file controls; and the Run and Stop marks, each filling a square area in
// one colour.
#pragma once

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/notifier.h"
#include "workspace/dialogs/update_flow_options.h"

class QHBoxLayout;
class QPainter;
class QScrollArea;

namespace korvane {

class SimController;
class TbBtn;
class WholeItemStrip;

// The run mark: with u = width / 24, a filled triangle through (5u, 3u), (19u, 12u), (5u, 21u).
class TrianglePainter {
 public:
  explicit TrianglePainter(QColor color) : color_(color) {}
  void paint(QPainter& p, QSizeF size) const;
  bool shouldRepaint(const TrianglePainter& old) const { return old.color_ != color_; }

 private:
  QColor color_;
};

// The stop mark: with u = width / 24, a filled square from (4u, 4u) to (20u, 20u), corners of
// radius 2u.
class StopSquarePainter {
 public:
  explicit StopSquarePainter(QColor color) : color_(color) {}
  void paint(QPainter& p, QSizeF size) const;
  bool shouldRepaint(const StopSquarePainter& old) const { return old.color_ != color_; }

 private:
  QColor color_;
};

// The project file controls, each opening its dialogs over `context` without waiting.
struct ToolbarActions {
  std::function<void(QWidget* context, SimController& controller)> save;
  std::function<void(QWidget* context, SimController& controller)> saveAs;
  std::function<void(QWidget* context, SimController& controller)> open;
  std::function<void(QWidget* context, SimController& controller)> clear;
};
// Save (the dialog for an unnamed circuit, else a save), Save As, Open, and Clear after its
// question. An update check that Open's dialogs start uses `updates`.
ToolbarActions defaultToolbarActions(UpdateFlowOptions updates = {});

// The open project's name, or "New project", with " *" while there are unsaved changes; one
// line as wide as its text up to 200 (less where the toolbar's strip is narrower): a longer name
// is cut with an ellipsis, the mark never.
class ProjectNameChip : public QWidget {
 public:
  static constexpr double kMaxWidth = 200;
  static constexpr double kTextPx = 12;

  explicit ProjectNameChip(SimController& controller, QWidget* parent = nullptr);

  static QString textFor(const std::optional<QString>& name, bool dirty);
  const QString& text() const { return text_; }
  // The text as drawn at the present width.
  QString shownText() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void follow();

  SimController& controller_;
  QString text_;
  QString name_;
  bool dirty_ = false;
  Subscription nameSub_, dirtySub_;
};

class Toolbar : public QWidget {
 public:
  static constexpr double kHeight = 50;
  // Below this width the whole bar scrolls sideways as one row.
  static constexpr double kNarrowBelow = 330;
  static constexpr double kPortraitShift = 4;

  // `leading` (may be null) is the page's back button; the bar takes it.
  Toolbar(SimController& controller, QWidget* leading,
          ToolbarActions actions = defaultToolbarActions(), QWidget* parent = nullptr);

  QWidget* leadingControl() const { return leading_; }
  bool isNarrow() const { return narrow_; }
  // Whether Save, Save As... and Open show their glyphs alone, to leave the strip room.
  bool filesFolded() const { return folded_; }
  // The strip that scrolls: the middle group's while wide, the whole row's while narrow.
  QScrollArea* scrollingStrip() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* group(QWidget* parent);
  void arrange();
  // The width of the right group with its buttons folded or not.
  int rightWidth(bool folded) const;
  void applyPortraitShift();

  SimController& controller_;
  ToolbarActions actions_;
  QPointer<QWidget> leading_;
  QWidget* leadingGroup_ = nullptr;
  QWidget* middleGroup_ = nullptr;
  ProjectNameChip* chip_ = nullptr;
  QWidget* rightGroup_ = nullptr;
  WholeItemStrip* middleStrip_ = nullptr;
  WholeItemStrip* rowStrip_ = nullptr;
  QHBoxLayout* wideRow_ = nullptr;
  std::vector<TbBtn*> fileButtons_;
  std::vector<TbBtn*> stripButtons_;
  bool narrow_ = false;
  bool folded_ = false;
  QPointer<QWidget> watchedWindow_;
};

}  // namespace korvane
