// Widgets' tooltips drawn in the window's overlay layer instead of Qt's native tooltip window:
// the native one is a separate top-level window that ignores the interface zoom and the theme.
// One instance filters the whole application; a widget outside any OverlayHost keeps the native
// tooltip.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>

class QWidget;

namespace korvane {

class OverlayTooltip : public QObject {
  Q_OBJECT

 public:
  // Filters the application's events from now until it is destroyed.
  explicit OverlayTooltip(QObject* parent = nullptr);
  ~OverlayTooltip() override;

  // Makes sure one instance, owned by the application, filters its events.
  static void ensureInstalled();

  // The shown bubble (a plain-text label in an overlay layer), or nullptr.
  QLabel* bubble() const { return bubble_; }
  // The widget whose tooltip is shown, or nullptr.
  QWidget* target() const { return target_; }

  void hide();

  // The tooltip of `item`, a row of an open list (its parent), stands beside the list, or above
  // or below it where the window has no room at its sides: never over the next row.
  static void showBesideList(QWidget* item);
  // Where a bubble of `size` goes for `item` of `list`, in `root`'s pixels.
  static QPoint besideList(const QWidget* root, const QWidget* list, const QWidget* item,
                           QSize size);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool showFor(QWidget* widget, QPoint globalPos);

  QPointer<QLabel> bubble_;
  QPointer<QWidget> target_;
  QMetaObject::Connection targetGone_;
};

}  // namespace korvane
