// Every calculator page in the running shell, from the minimum window to a large one and at the
// larger interface zoom: values, options and labels read in full, or a cut label says so with an
// ellipsis and a tooltip.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextDocument>

#include "calculators/calc_registry.h"
#include "guest_shell_fixture.h"
#include "screens/calculators/widgets/calc_input.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/app_select.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::flushEvents;

// Six digits: "250000", "1000.5" and "0.0015" are no wider.
constexpr const char* kWidestValue = "000000";

struct WindowCase {
  const char* name;
  QSize size;
  double zoom;
};

constexpr WindowCase kWindows[] = {
    {"956x748", {956, 748}, 1.0},
    {"1280x748", {1280, 748}, 1.0},
    {"1920x1080", {1920, 1080}, 1.0},
    {"956x748 at 125 %", {956, 748}, 1.25},
    {"1280x748 at 125 %", {1280, 748}, 1.25},
};

class CalculatorFitTest : public testing::GuestShellTest<> {
 protected:
  void openAt(const WindowCase& w, std::string_view id) {
    window.setZoom(w.zoom);
    window.resize(w.size);
    router->go("/calculators/" + QString::fromUtf8(id.data(), qsizetype(id.size())));
    flushEvents();
  }

  // The shown widgets of type T on the present page (by dynamic_cast: the select's base class
  // has no meta-object of its own).
  template <typename T>
  std::vector<T*> shown() const {
    std::vector<T*> out;
    for (QWidget* w : router->currentPage()->findChildren<QWidget*>()) {
      auto* t = dynamic_cast<T*>(w);
      if (t && w->isVisibleTo(&window) && w->width() > 0) out.push_back(t);
    }
    return out;
  }
};

// A value field's text area holds the widest value the calculators take ("2000" once read "I0").
TEST_F(CalculatorFitTest, NoValueFieldIsNarrowerThanTheWidestValue) {
  for (const WindowCase& w : kWindows) {
    for (const CalcMeta& meta : kCalcRegistry) {
      SCOPED_TRACE(std::string(w.name) + " " + std::string(meta.id));
      openAt(w, meta.id);
      const auto inputs = shown<CalcInput>();
      EXPECT_FALSE(inputs.empty() && meta.id != "resistor_color");
      for (CalcInput* input : inputs) {
        const QLineEdit* edit = input->edit();
        const int widest = QFontMetrics(edit->font()).horizontalAdvance(kWidestValue);
        EXPECT_GE(edit->width(), widest) << input->parentWidget()->objectName().toStdString();
      }
    }
  }
}

// An open select list shows every option whole, unless the window itself is narrower.
TEST_F(CalculatorFitTest, NoSelectListIsNarrowerThanItsLongestOption) {
  for (const WindowCase& w : kWindows) {
    for (const CalcMeta& meta : kCalcRegistry) {
      SCOPED_TRACE(std::string(w.name) + " " + std::string(meta.id));
      openAt(w, meta.id);
      for (AppSelectBase* select : shown<AppSelectBase>()) {
        select->openMenu();
        flushEvents();
        QWidget* menu = select->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_GE(menu->width(), select->width());
        EXPECT_LE(menu->geometry().right(), window.overlays()->root()->width());
        EXPECT_GE(menu->x(), 0);
        for (QWidget* item : menu->findChildren<QWidget*>("app_select_item")) {
          const QString label = item->property("label").toString();
          const QFont font = fonts::make(tokens::kFamilyShell, select->options().fontSize, 500,
                                         UiScale::of(select));
          const double pad = 2 * UiScale::pxF(select, AppSelectBase::kPadding);
          const bool roomy = menu->width() + 2 * UiScale::px(select, 8) < window.width();
          if (roomy) {
            EXPECT_GE(item->width() - pad + 1, QFontMetricsF(font).horizontalAdvance(label))
                << label.toStdString();
          }
        }
        window.overlays()->closePopup(menu);
        flushEvents();
      }
    }
  }
}

// A closed select shows its pick whole, as its open list does ("Continuous (≥3h, 125%)" in
// Breaker Sizing, "Central electric" in Residential Load), whatever option is picked. A select
// the page gives a fixed width (Power Factor Correction's 260-wide "Known values") may cut a
// pick, with an ellipsis and a tooltip (below).
TEST_F(CalculatorFitTest, NoClosedSelectCutsItsPick) {
  const auto fixedWidth = [](const QWidget* w) { return w->minimumWidth() == w->maximumWidth(); };
  for (const WindowCase& w : kWindows) {
    for (const CalcMeta& meta : kCalcRegistry) {
      SCOPED_TRACE(std::string(w.name) + " " + std::string(meta.id));
      openAt(w, meta.id);
      for (AppSelectBase* select : shown<AppSelectBase>()) {
        if (fixedWidth(select->parentWidget())) continue;
        const QFont font =
            fonts::make(tokens::kFamilyShell, select->options().fontSize, 400, UiScale::of(select));
        const double room = select->width() -
                            UiScale::pxF(select, 2 * (1 + AppSelectBase::kPadding) +
                                                     AppSelectBase::kGap + AppSelectBase::kChevron);
        for (const QString& label : select->labels()) {
          EXPECT_LE(QFontMetricsF(font).horizontalAdvance(label), room)
              << select->parentWidget()->objectName().toStdString() << ": " << label.toStdString();
        }
      }
    }
  }
}

// Every result text that wraps (method lines, headline notes, tile notes, hints) holds a figure
// and its unit together: no plain space between them where a line could break.
TEST_F(CalculatorFitTest, NoWrappingResultCanSplitAFigureFromItsUnit) {
  const QRegularExpression split(QString::fromUtf8("\\d [\\p{L}%\u00B0]"));
  const WindowCase& w = kWindows[0];
  int wrapping = 0;
  for (const CalcMeta& meta : kCalcRegistry) {
    SCOPED_TRACE(std::string(meta.id));
    openAt(w, meta.id);
    for (QLabel* label : shown<QLabel>()) {
      if (!label->wordWrap() || label->textFormat() != Qt::RichText) continue;
      ++wrapping;
      QTextDocument doc;
      doc.setHtml(label->text());
      const QString text = doc.toRawText();
      EXPECT_FALSE(text.contains(split))
          << label->objectName().toStdString() << ": " << text.toStdString();
    }
  }
  EXPECT_GT(wrapping, 40);
}

// Labels and select boxes that cannot show their whole text end in an ellipsis and carry the
// whole text as a tooltip; any other label shows its text whole.
TEST_F(CalculatorFitTest, EveryCutLabelIsElidedWithItsTextAsTooltip) {
  for (const WindowCase& w : kWindows) {
    for (const CalcMeta& meta : kCalcRegistry) {
      SCOPED_TRACE(std::string(w.name) + " " + std::string(meta.id));
      openAt(w, meta.id);
      for (QLabel* label : shown<QLabel>()) {
        if (label->wordWrap() || label->textFormat() != Qt::PlainText) continue;
        const QString text = label->text();
        const bool cut =
            label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width();
        if (!cut) continue;
        EXPECT_TRUE(label->property("shownText").toString().endsWith(QChar(0x2026)))
            << "cut without an ellipsis: " << text.toStdString();
        EXPECT_EQ(label->toolTip(), text);
      }
      for (AppSelectBase* select : shown<AppSelectBase>()) {
        const QFont font =
            fonts::make(tokens::kFamilyShell, select->options().fontSize, 400, UiScale::of(select));
        const double room = select->width() -
                            UiScale::pxF(select, 2 * (1 + AppSelectBase::kPadding) +
                                                     AppSelectBase::kGap + AppSelectBase::kChevron);
        const bool cut = QFontMetricsF(font).horizontalAdvance(select->shownText()) > room;
        EXPECT_EQ(select->toolTip(), cut ? select->shownText() : QString())
            << select->shownText().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace korvane
