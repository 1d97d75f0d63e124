// A calculator page opened from the registry in a shown window, with the values of its result
// tiles, a tap on a segment of one of its toggles and typing into one of its fields.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <memory>
#include <vector>

#include "screens/calculators/calc_registry.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/result_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "support/ui/widget_testing.h"
#include "ui/widgets/app_select.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"

namespace korvane::testing {

template <typename Screen>
class CalcPageTest : public WidgetTest {
 protected:
  void open(const char* id) {
    window = std::make_unique<AppWindow>();
    page = dynamic_cast<Screen*>(buildCalcScreen(id).release());
    ASSERT_NE(page, nullptr);
    window->setPage(page);
    window->resize(1000, 1200);
    window->show();
    QApplication::setActiveWindow(window.get());
    flushEvents();
  }
  void TearDown() override {
    window.reset();
    WidgetTest::TearDown();
  }
  std::vector<QString> tileValues() const {
    std::vector<QString> out;
    for (ResultTile* t : page->runner()->resultArea()->template findChildren<ResultTile*>()) {
      out.push_back(QString::fromStdString(t->tile().value));
    }
    return out;
  }
  LabeledField* field(const char* key) const { return findByKey<LabeledField>(page, key); }
  // Picks the option labelled `label` through the select's menu, as a tap would.
  void pickOption(AppSelectBase* select, const QString& label) {
    select->openMenu();
    flushEvents();
    for (auto* item : select->menu()->template findChildren<QWidget*>("app_select_item")) {
      if (item->property("label").toString() == label) tap(item);
    }
    flushEvents();
  }
  void pick(const char* toggle, int segment) {
    const auto segments = findByKey<SegmentedToggle>(page, toggle)->group()->sliderSegments();
    tap(segments.at(segment));
    flushEvents();
  }
  // The number box of the input `key` (a labelled or a unit field).
  QLineEdit* edit(const char* key) const {
    auto* field = findByKey<QWidget>(page, key);
    auto* input = field ? field->template findChild<CalcInput*>() : nullptr;
    return input ? input->edit() : nullptr;
  }
  // Focuses the field and replaces its text, as typed; an empty text deletes it.
  void type(const char* key, const QString& text) {
    QLineEdit* e = edit(key);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(e, Qt::Key_Delete);
    } else {
      QTest::keyClicks(e, text);
    }
    flushEvents();
  }

  std::unique_ptr<AppWindow> window;
  Screen* page = nullptr;
};

}  // namespace korvane::testing
