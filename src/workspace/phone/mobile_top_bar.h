// The phone layout's top of the page: the bar with the leading element and the project file
// controls, and the strip under it that names the project.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/notifier.h"
#include "workspace/toolbar.h"

class QHBoxLayout;
class QSpacerItem;

namespace korvane {

class SimController;
class TbBtn;

class MobileTopbar : public QWidget {
 public:
  static constexpr double kPortraitHeight = 36;
  static constexpr double kLandscapeHeight = 40;
  // Portrait adds this below the row, which lifts the row by as much.
  static constexpr double kPortraitLift = 4;
  // Wider than this, the buttons take the toolbar's margins; else tighter ones.
  static constexpr double kRoomyAbove = 480;
  static constexpr QSizeF kRoomyPadding{11, 5};
  static constexpr QSizeF kTightPadding{6, 5};

  // `leading` (may be null) is the page's back button; the bar takes it.
  MobileTopbar(SimController& controller, QWidget* leading,
               ToolbarActions actions = defaultToolbarActions(), QWidget* parent = nullptr);

  // The logical height for the window's present shape.
  double logicalHeight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool portrait() const;
  void arrange();
  void addGap(double logical);

  SimController& controller_;
  ToolbarActions actions_;
  QHBoxLayout* row_;
  QList<TbBtn*> buttons_;
  QList<std::pair<QSpacerItem*, double>> gaps_;  // with their logical widths
  QPointer<QWidget> watchedWindow_;
};

// 20 high on F7FAFF: the project's name or "New project", with " *" while unsaved.
class MobileProjectNameRow : public QWidget {
 public:
  static constexpr double kHeight = 20;
  static constexpr QRgb kBackground = 0xFFF7FAFF;

  explicit MobileProjectNameRow(SimController& controller, QWidget* parent = nullptr);

  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();

  SimController& controller_;
  QString text_;
  Subscription nameSub_, dirtySub_;
};

}  // namespace korvane
