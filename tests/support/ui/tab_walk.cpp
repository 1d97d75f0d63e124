/*
 * Moves the focus with synthetic Tab presses and records a stop for each widget reached, then
 * lists a walk's stops by name or judges whether one focused widget shows itself.
 */
#include "support/ui/tab_walk.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

#include "support/ui/widget_testing.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane::testing {

std::vector<TabStop> walkTabs(std::size_t presses, QWidget* fallback,
                              const std::function<void(std::size_t, QWidget*)>& atEach) {
  std::vector<TabStop> stops;
  for (std::size_t i = 0; i < presses; ++i) {
    pressKey(Qt::Key_Tab, Qt::NoModifier, fallback);
    QWidget* focus = QApplication::focusWidget();
    // Only a return to the first stop ends the lap; a cycle among later widgets runs until
    // `presses` is used up.
    if (focus && !stops.empty() && focus == stops.front().widget) break;
    TabStop stop{focus};
    if (const KeyboardTap* tap = focus ? KeyboardTap::of(focus) : nullptr) {
      stop.hasTap = true;
      stop.ringShown = tap->ringShown();
    }
    stops.push_back(stop);
    if (!focus) break;
    if (atEach) atEach(i, focus);
  }
  return stops;
}

std::vector<QString> stopNames(const std::vector<TabStop>& stops) {
  std::vector<QString> names;
  for (const TabStop& stop : stops) names.push_back(stop.widget ? stop.widget->objectName() : "");
  return names;
}

std::string unseenFocus(QWidget* w) {
  if (!w) return "the focus was lost";
  const std::string name =
      w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
  // isVisible() stays true for a widget scrolled out of its viewport; the empty visible region
  // catches that case.
  if (!w->isVisible() || w->visibleRegion().isEmpty()) return name + " cannot be seen";
  // QTextEdit is itself a QAbstractScrollArea, so it is exempted here and judged as a text field
  // below.
  if (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QTextEdit*>(w)) {
    return name + " is a scroll area";
  }
  const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w);
  const KeyboardTap* tap = KeyboardTap::of(w);
  if (!field && !(tap && tap->ringShown())) return name + " shows no ring";
  return "";
}

}  // namespace korvane::testing
