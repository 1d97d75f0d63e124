// Every calculator page's toggles and selects show what was picked: a tap only reports the pick,
// so a control the page does not bind would keep showing its former choice while the results
// follow the new one. Each control is tried in every option, also the controls that only a pick
// of another one shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <set>
#include <string>
#include <vector>

#include "calc_page_fixture.h"

namespace korvane {
namespace {

using testing::flushEvents;
using testing::tap;

class CalcChoices : public testing::CalcPageTest<CalcScreen>,
                    public ::testing::WithParamInterface<std::string> {
 protected:
  // A control's name: a toggle's key, or a select's labels under its nearest named holder
  // (selects have no key of their own).
  static QString nameOf(QWidget* control) {
    if (auto* toggle = dynamic_cast<SegmentedToggle*>(control)) return toggle->objectName();
    QString holder;
    for (QWidget* w = control->parentWidget(); w && holder.isEmpty(); w = w->parentWidget()) {
      holder = w->objectName();
    }
    return holder + ": " + static_cast<AppSelectBase*>(control)->labels().join(" | ");
  }
  // The shown toggles and selects (a toggle's own drop-down counts as its toggle).
  std::vector<QWidget*> shownControls() const {
    std::vector<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      if (dynamic_cast<SegmentedToggle*>(w)) out.push_back(w);
      // The select has no meta-object of its own: a cast sorts it out of the widgets.
      if (dynamic_cast<AppSelectBase*>(w) && !dynamic_cast<AppToggleGroup*>(w->parentWidget())) {
        out.push_back(w);
      }
    }
    return out;
  }
  QWidget* shown(const QString& name) const {
    for (QWidget* w : shownControls()) {
      if (nameOf(w) == name) return w;
    }
    return nullptr;
  }
  static QStringList optionsOf(QWidget* control) {
    if (auto* toggle = dynamic_cast<SegmentedToggle*>(control)) return toggle->labels();
    return static_cast<AppSelectBase*>(control)->labels();
  }
  static QString pickShown(QWidget* control) {
    if (auto* toggle = dynamic_cast<SegmentedToggle*>(control)) {
      const QString label = toggle->labels().value(toggle->selected());
      // The segments and the toggle agree on the pick.
      return toggle->group()->selected() == label ? label : "(segments disagree)";
    }
    return static_cast<AppSelectBase*>(control)->shownText();
  }
  // Taps the option: a toggle's segment (or its drop-down's entry when narrow), a select's entry.
  void pick(QWidget* control, int index) {
    const QString label = optionsOf(control).at(index);
    if (auto* toggle = dynamic_cast<SegmentedToggle*>(control)) {
      AppToggleGroup* group = toggle->group();
      if (group->showsSelect()) return pickOption(group->select(), label);
      tap(group->sliderSegments().at(std::size_t(index)));
      flushEvents();
      return;
    }
    pickOption(static_cast<AppSelectBase*>(control), label);
  }

  // Tries every option of every shown control not tried yet, last to first so that each pick
  // moves away from what was shown; after each pick, the controls it showed are tried too.
  void tryUntried() {
    for (;;) {
      QWidget* next = nullptr;
      for (QWidget* w : shownControls()) {
        if (!tried.contains(nameOf(w))) {
          next = w;
          break;
        }
      }
      if (!next) return;
      const QString name = nameOf(next);
      tried.insert(name);
      const QStringList options = optionsOf(next);
      for (int i = int(options.size()) - 1; i >= 0; --i) {
        QWidget* control = shown(name);
        if (!control) break;  // a pick hid it or gave it other options
        SCOPED_TRACE(name.toStdString() + " → " + options[i].toStdString());
        pick(control, i);
        control = shown(name);
        if (!control) break;
        EXPECT_EQ(pickShown(control), options[i]);
        tryUntried();
      }
    }
  }

  std::set<QString> tried;
};

TEST_P(CalcChoices, EveryToggleAndSelectShowsEachPick) {
  open(GetParam().c_str());
  tryUntried();
}

std::vector<std::string> calculatorIds() {
  std::vector<std::string> ids;
  for (const CalcMeta& meta : kCalcRegistry) ids.emplace_back(meta.id);
  return ids;
}

INSTANTIATE_TEST_SUITE_P(EveryPage, CalcChoices, ::testing::ValuesIn(calculatorIds()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace korvane
