// The hierarchical UI scale. A container carries a factor; a kit widget's size, margins, spacing
// and font sizes are its logical values times the product of the factors of the widget and its
// ancestors. Changing a factor re-polishes the container's subtree at once. There is no
// process-wide scale: the interface zoom and the workspace's enlargement are two containers.
#pragma once

#include <QEvent>
#include <QFont>
#include <QMargins>
#include <QSize>
#include <optional>

#include "ui/theme/tokens.h"

class QWidget;

namespace korvane {

// Logical metrics that UiScale::bind keeps applied, scaled, to one widget.
struct ScaledMetrics {
  std::optional<tokens::TextStyle> textStyle;  // the widget's font
  std::optional<double> fontPx;  // keeps the widget's family and weight, sets the size
  std::optional<QSizeF> fixedSize;
  std::optional<double> fixedWidth;
  std::optional<double> fixedHeight;
  std::optional<QSizeF> minimumSize;
  std::optional<QMarginsF> contentsMargins;  // of the widget itself
  std::optional<QMarginsF> layoutMargins;    // of the widget's layout
  std::optional<double> layoutSpacing;       // of the widget's layout
};

class UiScale {
 public:
  // Sets the factor a container carries (1 removes it) and re-polishes its subtree: every
  // widget in it receives changedEvent() and is polished, laid out and repainted again.
  static void setFactor(QWidget* container, double factor);
  // Re-polishes a subtree as setFactor does, for a subtree moved under another container: its
  // inner widgets were not reparented themselves and would keep their old scale.
  static void refresh(QWidget* root);
  // The container's own factor, 1 when it carries none.
  static double factorOf(const QWidget* widget);
  // The product of the factors of `widget` and all its ancestors.
  static double of(const QWidget* widget);

  // Sent to each widget of a subtree whose scale changed; kit widgets that draw their own
  // metrics rebuild them on it (and on QEvent::ParentChange).
  static QEvent::Type changedEvent();

  static double pxF(const QWidget* widget, double logical);
  static int px(const QWidget* widget, double logical);  // rounded to whole pixels
  static QSize size(const QWidget* widget, QSizeF logical);
  static QMargins margins(const QWidget* widget, QMarginsF logical);
  static QFont font(const QWidget* widget, const tokens::TextStyle& style);
  // `logical` with its pixel size (fractional sizes included) times the widget's scale.
  static QFont font(const QWidget* widget, const QFont& logical, double logicalPx);
  // The widget's size in the logical pixels of its own scale (its size divided by of()).
  static QSizeF logicalSize(const QWidget* widget);

  // Keeps `metrics` applied to `widget`: now, on every change of its scale and when it moves
  // to another parent. A later bind replaces the earlier metrics.
  static void bind(QWidget* widget, ScaledMetrics metrics);
};

}  // namespace korvane
