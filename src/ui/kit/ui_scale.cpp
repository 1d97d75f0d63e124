/*
 * Scales a widget's logical sizes by the product of the factors set on it and its ancestors.
 * setFactor() stores a factor in one shared table and refresh() sends a change event through the
 * subtree; a ScaleBinding made by bind() hears it and applies its metrics again, reading the new
 * product through of(). The table has no lock, so it belongs to the UI thread.
 */
#include "ui/kit/ui_scale.h"

#include <QCoreApplication>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <cmath>

#include "ui/theme/fonts.h"

namespace korvane {

namespace {

// The containers' factors by widget. A paint asks of() of each of its widgets every frame, and a
// property looked up by name on every ancestor cost a running page a noticeable share of a core.
QHash<const QObject*, double>& factors() {
  static QHash<const QObject*, double> byWidget;
  return byWidget;
}
constexpr char kBindingName[] = "korvane_scale_binding";

// Applies a widget's bound metrics again whenever its scale may have changed.
class ScaleBinding : public QObject {
 public:
  ScaleBinding(QWidget* widget, ScaledMetrics metrics) : QObject(widget), widget_(widget) {
    setObjectName(kBindingName);
    metrics_ = std::move(metrics);
    widget->installEventFilter(this);
  }

  void setMetrics(ScaledMetrics metrics) { metrics_ = std::move(metrics); }

  void apply() {
    QWidget* w = widget_;
    if (!w) return;
    const auto& m = metrics_;
    if (m.textStyle) w->setFont(UiScale::font(w, *m.textStyle));
    // Works on the widget's current font, so it comes after the text style that may have just
    // replaced it.
    if (m.fontPx) w->setFont(UiScale::font(w, w->font(), *m.fontPx));
    if (m.fixedSize) w->setFixedSize(UiScale::size(w, *m.fixedSize));
    if (m.fixedWidth) w->setFixedWidth(UiScale::px(w, *m.fixedWidth));
    if (m.fixedHeight) w->setFixedHeight(UiScale::px(w, *m.fixedHeight));
    if (m.minimumSize) w->setMinimumSize(UiScale::size(w, *m.minimumSize));
    if (m.contentsMargins) w->setContentsMargins(UiScale::margins(w, *m.contentsMargins));
    if (auto* layout = w->layout()) {
      if (m.layoutMargins) layout->setContentsMargins(UiScale::margins(w, *m.layoutMargins));
      if (m.layoutSpacing) layout->setSpacing(UiScale::px(w, *m.layoutSpacing));
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ &&
        (event->type() == UiScale::changedEvent() || event->type() == QEvent::ParentChange)) {
      apply();
    }
    return false;
  }

 private:
  QPointer<QWidget> widget_;
  ScaledMetrics metrics_;
};

// Whole-pixel results of a scaled value: a product such as 11 × 1.25 × 0.8 must not fall to
// 10.999… and lose a pixel.
double tidy(double v) {
  const double r = std::round(v);
  return std::abs(v - r) < 1e-9 ? r : v;
}

}  // namespace

QEvent::Type UiScale::changedEvent() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void UiScale::setFactor(QWidget* container, double factor) {
  // Written as a negation so that NaN is refused along with zero and negative factors.
  if (!container || !(factor > 0)) return;
  if (factorOf(container) == factor) return;
  // A container stays listed at 1 once it had a factor: it is watched for its end only once.
  auto& all = factors();
  if (!all.contains(container)) {
    // The entry must go with the widget: a later one at the same address would inherit its factor.
    QObject::connect(container, &QObject::destroyed, [](QObject* gone) { factors().remove(gone); });
  }
  all.insert(container, factor);
  refresh(container);
}

void UiScale::refresh(QWidget* root) {
  if (!root) return;
  QList<QWidget*> subtree{root};
  // findChildren() hands out raw pointers that both loops use, so nothing that handles the event
  // may delete a widget of this subtree.
  subtree += root->findChildren<QWidget*>();
  for (QWidget* w : subtree) {
    QEvent changed(changedEvent());
    QCoreApplication::sendEvent(w, &changed);
  }
  // A second pass, so that styles and geometry are worked out anew only after the bindings in the
  // subtree have applied their new metrics.
  for (QWidget* w : subtree) {
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->updateGeometry();
    w->update();
  }
}

double UiScale::factorOf(const QWidget* widget) {
  if (!widget) return 1.0;
  return factors().value(widget, 1.0);
}

double UiScale::of(const QWidget* widget) {
  double product = 1.0;
  if (factors().isEmpty()) return product;
  // A container at 0.8 inside one at 1.25 gives 1; parentWidget() also leads from a child window
  // to its parent, so dialogs scale with it.
  for (const QWidget* w = widget; w; w = w->parentWidget()) product *= factorOf(w);
  return tidy(product);
}

double UiScale::pxF(const QWidget* widget, double logical) { return tidy(logical * of(widget)); }

int UiScale::px(const QWidget* widget, double logical) {
  // Halves round away from zero: 10 at 1.25 is 12.5 and becomes 13.
  return static_cast<int>(std::lround(pxF(widget, logical)));
}

QSize UiScale::size(const QWidget* widget, QSizeF logical) {
  return {px(widget, logical.width()), px(widget, logical.height())};
}

QMargins UiScale::margins(const QWidget* widget, QMarginsF logical) {
  return {px(widget, logical.left()), px(widget, logical.top()), px(widget, logical.right()),
          px(widget, logical.bottom())};
}

QFont UiScale::font(const QWidget* widget, const tokens::TextStyle& style) {
  return fonts::make(style, of(widget));
}

QFont UiScale::font(const QWidget* widget, const QFont& logical, double logicalPx) {
  QFont f = logical;
  fonts::setPixelSizeF(f, pxF(widget, logicalPx));
  return f;
}

QSizeF UiScale::logicalSize(const QWidget* widget) {
  const double s = of(widget);
  return {widget->width() / s, widget->height() / s};
}

void UiScale::bind(QWidget* widget, ScaledMetrics metrics) {
  // ScaleBinding has no Q_OBJECT of its own, so the name is what tells it from other direct
  // children.
  auto* binding = widget->findChild<ScaleBinding*>(kBindingName, Qt::FindDirectChildrenOnly);
  if (binding) {
    // Metrics are replaced, not merged; what the old ones set and the new ones leave out stays on
    // the widget as it was.
    binding->setMetrics(std::move(metrics));
  } else {
    binding = new ScaleBinding(widget, std::move(metrics));
  }
  binding->apply();
}

}  // namespace korvane
