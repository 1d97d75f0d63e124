// The calculator input components: the field grid's wide and narrow layouts, the number box's
// outline, focus and dimming, the toggle's index in both forms, the selects' picks, the chips,
// the choice bar, and a screenshot gallery of them inside the page frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "calculators/calc_page.h"
#include "screens/calculators/calc_registry.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/chip_row.h"
#include "screens/calculators/widgets/color_swatch_bar.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "support/ui/widget_testing.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/elided_label.h"

namespace korvane {
namespace {

using testing::flushEvents;

QString hex(const QColor& c) { return c.name().toUpper(); }

LabeledField* field(const QString& label = "Load", const QString& text = "1") {
  return new LabeledField(label, text, nullptr);
}

ComboField<QString>* combo() {
  return new ComboField<QString>("Length", "25", nullptr, "m", {{"m", "m"}, {"ft", "ft"}}, nullptr);
}

// A grid shown at `width` pixels, as high as it asks for that width.
void showAt(FieldGrid& grid, int width) {
  grid.resize(width, grid.heightForWidth(width));
  grid.show();
  flushEvents();
}

class CalcInputs : public testing::WidgetTest {};

TEST_F(CalcInputs, WideGridSharesTheWidthInEqualColumns) {
  FieldGrid six(3);
  std::vector<LabeledField*> fields;
  for (int i = 0; i < 6; ++i) fields.push_back(six.add(field()));
  showAt(six, 560);  // exactly 560: the wide layout
  const WrapPlacement cells = six.cellsFor(560);
  ASSERT_EQ(cells.cells.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(cells.cells[i].width(), 176) << i;
    EXPECT_DOUBLE_EQ(cells.cells[i].left(), (i % 3) * 192) << i;
    EXPECT_EQ(fields[i]->geometry(), cells.cells[i].toRect()) << i;
  }
  const double rowHeight = fields[0]->height();
  EXPECT_EQ(cells.cells[3].top(), rowHeight + 16);
  EXPECT_EQ(six.height(), 2 * rowHeight + 16);

  FieldGrid four(3);
  for (int i = 0; i < 4; ++i) four.add(field());
  showAt(four, 560);
  const WrapPlacement c4 = four.cellsFor(560);
  EXPECT_EQ(c4.cells[3], QRectF(0, rowHeight + 16, 176, rowHeight));  // alone at the left

  // A hidden child takes no cell: the next one moves into its place.
  fields[1]->hide();
  flushEvents();
  EXPECT_EQ(fields[2]->geometry().left(), 192);
  EXPECT_EQ(fields[3]->geometry().left(), 384);
  EXPECT_EQ(fields[4]->geometry().left(), 0);
}

TEST_F(CalcInputs, NarrowGridGivesFieldsHalvesAndOthersFullRows) {
  FieldGrid grid(4);
  auto* a = grid.add(field());
  auto* unit = grid.add(combo());
  auto* c = grid.add(field());
  auto* d = grid.add(field());
  showAt(grid, 559);
  const WrapPlacement cells = grid.cellsFor(559);
  ASSERT_EQ(cells.cells.size(), 4u);
  EXPECT_DOUBLE_EQ(cells.cells[0].width(), 271.5);  // alone: the unit field does not fit
  EXPECT_DOUBLE_EQ(cells.cells[1].width(), 559);
  EXPECT_DOUBLE_EQ(cells.cells[2].width(), 271.5);
  EXPECT_DOUBLE_EQ(cells.cells[3].width(), 271.5);
  EXPECT_DOUBLE_EQ(cells.cells[3].left(), 287.5);
  EXPECT_LT(a->geometry().bottom(), unit->geometry().top());
  EXPECT_LT(unit->geometry().bottom(), c->geometry().top());
  EXPECT_EQ(c->geometry().top(), d->geometry().top());
  EXPECT_EQ(a->width() + d->width() + 16, 559);  // whole-pixel edges keep the gap

  // Rows align at the bottom: a short half-width child beside a field ends where it ends.
  FieldGrid mixed(2);
  auto* bar = mixed.add(new HalfEligible(new ColorSwatchBar(Qt::red)));
  auto* e = mixed.add(field());
  showAt(mixed, 400);
  EXPECT_EQ(bar->width(), 192);
  EXPECT_EQ(bar->geometry().bottom(), e->geometry().bottom());
  EXPECT_LT(e->geometry().top(), bar->geometry().top());
}

// No cell is narrower than a child needs to show the widest value and its unit select: the
// wide layout gives up columns, and a field too wide for half the narrow row takes all of it.
TEST_F(CalcInputs, CellsNeverCutAFieldBelowItsMinimum) {
  const int comboMin = std::unique_ptr<QWidget>(combo())->minimumSizeHint().width();
  const int fieldMin = std::unique_ptr<QWidget>(field())->minimumSizeHint().width();
  ASSERT_GT(comboMin, 84 + 8 + 24);   // the box keeps room for a value beside the unit
  ASSERT_GE(3 * comboMin + 31, 560);  // every case below takes the wide layout
  const struct {
    const char* name;
    int columns;
    int width;
    int perRow;  // cells in the first row
  } cases[] = {
      {"roomy: all four columns", 4, 4 * comboMin + 48, 4},
      {"one pixel short of four", 4, 4 * comboMin + 47, 3},
      {"one pixel short of three", 4, 3 * comboMin + 31, 2},
      {"three asked, three fit", 3, 3 * comboMin + 32, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FieldGrid grid(c.columns);
    for (int i = 0; i < 4; ++i) grid.add(combo());
    showAt(grid, c.width);
    const WrapPlacement cells = grid.cellsFor(c.width);
    int perRow = 0;
    for (const QRectF& cell : cells.cells) {
      EXPECT_GE(cell.width(), comboMin);
      if (cell.top() == 0) ++perRow;
    }
    EXPECT_EQ(perRow, c.perRow);
  }

  // Narrow: half of a 2 × minimum row still holds a field; a pixel less and each takes a row.
  for (const int width : {2 * fieldMin + 16, 2 * fieldMin + 15}) {
    FieldGrid grid(2);
    auto* a = grid.add(field());
    auto* b = grid.add(field());
    showAt(grid, width);
    EXPECT_GE(a->width(), fieldMin) << width;
    EXPECT_EQ(a->geometry().top() == b->geometry().top(), width == 2 * fieldMin + 16) << width;
  }
}

// A label the column cuts ends in an ellipsis and carries its whole text as a tooltip; once it
// fits again the tooltip goes.
TEST_F(CalcInputs, ACutFieldLabelEndsInAnEllipsisWithItsTextAsTooltip) {
  const QString text = "Module size (kVA, 0=auto)";
  LabeledField f(text, "0", nullptr);
  ElidedLabel* label = f.labelWidget();
  f.resize(320, f.sizeHint().height());
  f.show();
  flushEvents();
  EXPECT_FALSE(label->elided());
  EXPECT_EQ(label->shownText(), text);
  EXPECT_TRUE(label->toolTip().isEmpty());

  f.resize(120, f.height());
  flushEvents();
  EXPECT_TRUE(label->elided());
  EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->width());
  EXPECT_EQ(label->toolTip(), text);
  EXPECT_EQ(f.label(), text);  // the column still reads the whole text

  f.setLabel("Qty");
  EXPECT_TRUE(label->toolTip().isEmpty());
  EXPECT_LT(label->minimumSizeHint().width(), 120);
}

// The number box in a window, so it can take the focus.
class FieldInWindow : public CalcInputs {
 protected:
  void SetUp() override {
    CalcInputs::SetUp();
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    other = new QLineEdit(window.get());
    column->addWidget(other);
    f = new LabeledField("Voltage (V)", "230", [this](const QString& text) {
      changes.push_back(text);
      // The page recomputes: it judges every field again and updates them in place.
      const auto v = parseField(text.toStdString());
      f->setInvalid(!meetsRules(v, {FieldRule::above0}));
      f->setText(text);
    });
    column->addWidget(f);
    window->resize(400, 200);
    window->show();
    QApplication::setActiveWindow(window.get());
    flushEvents();
  }
  void TearDown() override {
    window.reset();
    CalcInputs::TearDown();
  }

  QString outlineAt() const {
    return hex(f->input()->grab().toImage().pixelColor(f->input()->width() / 2, 0));
  }

  std::unique_ptr<QWidget> window;
  QLineEdit* other = nullptr;
  LabeledField* f = nullptr;
  std::vector<QString> changes;
};

TEST_F(FieldInWindow, OutlineIsRedWhenInvalidBlueWhenFocusedGreyAtRest) {
  other->setFocus();
  EXPECT_EQ(outlineAt(), "#DFE5ED");
  f->input()->edit()->setFocus();
  ASSERT_TRUE(f->input()->edit()->hasFocus());
  EXPECT_EQ(outlineAt(), "#0F92F7");
  f->setInvalid(true);
  EXPECT_EQ(outlineAt(), "#EA2126");  // invalid wins over focus
  other->setFocus();
  EXPECT_EQ(outlineAt(), "#EA2126");
  f->setInvalid(false);
  EXPECT_EQ(outlineAt(), "#DFE5ED");
  // The text is the numeric style in ink.
  EXPECT_EQ(f->input()->edit()->font().family(), "JetBrains Mono");
  EXPECT_EQ(f->input()->height(), 40);
}

TEST_F(FieldInWindow, KeepsFocusAndCursorWhileThePageRecomputes) {
  QLineEdit* edit = f->input()->edit();
  edit->setFocus();
  edit->setCursorPosition(1);  // 2|30
  QTest::keyClicks(edit, "x");
  EXPECT_EQ(f->text(), "2x30");
  EXPECT_TRUE(f->invalid());
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->cursorPosition(), 2);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(f->text(), "230");
  EXPECT_FALSE(f->invalid());
  EXPECT_EQ(edit->cursorPosition(), 1);
  EXPECT_EQ(changes, (std::vector<QString>{"2x30", "230"}));
  // A text written by the page is not reported back to it.
  f->setText("400");
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(FieldInWindow, ADimmedFieldStillTakesTypingAndReportsEachChange) {
  const QImage bright = f->grab().toImage();
  f->setDimmed(true);
  EXPECT_TRUE(f->dimmed());
  flushEvents();
  const QImage dim = window->grab(f->geometry()).toImage();
  // The label's ink at half opacity over the window's background is lighter.
  auto darkest = [](const QImage& img) {
    int best = 255;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) best = std::min(best, qGray(img.pixel(x, y)));
    return best;
  };
  EXPECT_GT(darkest(dim), darkest(bright) + 40);
  QLineEdit* edit = f->input()->edit();
  edit->setFocus();
  EXPECT_TRUE(edit->hasFocus());
  edit->end(false);
  QTest::keyClicks(edit, "15");
  EXPECT_EQ(changes, (std::vector<QString>{"2301", "23015"}));
  f->setDimmed(false);
  EXPECT_EQ(f->graphicsEffect(), nullptr);
}

// The toggle in the application window, wide enough for segments or too narrow for them.
class ToggleInWindow : public CalcInputs {
 protected:
  SegmentedToggle* place(int width) {
    window = std::make_unique<AppWindow>();
    auto* page = new QWidget;
    toggle = new SegmentedToggle(
        {"A", "B", "C"}, 0, [this](int i) { picks.push_back(i); }, std::nullopt, page);
    toggle->setGeometry(20, 20, width, 40);
    window->setPage(page);
    window->resize(600, 400);
    window->show();
    flushEvents();
    return toggle;
  }

  std::unique_ptr<AppWindow> window;
  SegmentedToggle* toggle = nullptr;
  std::vector<int> picks;
};

TEST_F(ToggleInWindow, ReportsTheIndexAsSegments) {
  place(300);
  AppToggleGroup* group = toggle->group();
  ASSERT_FALSE(group->showsSelect());
  ASSERT_TRUE(group->isSlider());
  auto segments = group->sliderSegments();
  ASSERT_EQ(segments.size(), 3u);
  testing::tap(segments[1]);
  EXPECT_EQ(picks, std::vector<int>{1});
  toggle->setSelected(1);
  EXPECT_EQ(group->selected(), "B");
  testing::tap(segments[1]);  // the selected one again
  EXPECT_EQ(picks, (std::vector<int>{1, 1}));
  // Selected label white on the gradient, the others slate.
  EXPECT_EQ(segments[1]->textColor().rgb(), QColor(Qt::white).rgb());
  EXPECT_EQ(hex(segments[0]->textColor()), "#596475");
}

TEST_F(ToggleInWindow, ReportsTheIndexAsADropDown) {
  place(60);
  AppToggleGroup* group = toggle->group();
  ASSERT_TRUE(group->showsSelect());
  for (int round = 0; round < 2; ++round) {  // the second pick is of the present option
    group->select()->openMenu();
    flushEvents();
    QWidget* menu = group->select()->menu();
    ASSERT_NE(menu, nullptr);
    QWidget* itemB = nullptr;
    for (auto* item : menu->findChildren<QWidget*>("app_select_item")) {
      if (item->property("label").toString() == "B") itemB = item;
    }
    ASSERT_NE(itemB, nullptr);
    testing::tap(itemB);
    flushEvents();
    toggle->setSelected(1);
  }
  EXPECT_EQ(picks, (std::vector<int>{1, 1}));
  EXPECT_EQ(group->select()->shownText(), "B");
}

TEST_F(CalcInputs, SelectsReportEveryPickAndShowTheirValue) {
  AppWindow window;
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  std::vector<QString> units;
  std::vector<int> values;
  auto* unit = new ComboField<QString>("Length", "25", nullptr, "m", {{"m", "m"}, {"ft", "ft"}},
                                       [&](const QString& u) { units.push_back(u); });
  auto* select = new LabeledSelect<int>("Base frequency (Hz)", 50, {{50, "50 Hz"}, {60, "60 Hz"}},
                                        [&](const int& v) { values.push_back(v); });
  column->addWidget(unit);
  column->addWidget(select);
  column->addStretch();
  window.setPage(page);
  window.resize(500, 400);
  window.show();
  flushEvents();

  EXPECT_EQ(unit->unitSelect()->width(), 84);
  EXPECT_EQ(unit->unitSelect()->height(), 40);
  EXPECT_EQ(unit->input()->width() + 8 + 84, unit->width());
  EXPECT_EQ(select->select()->width(), select->width());
  EXPECT_EQ(select->select()->shownText(), "50 Hz");
  EXPECT_EQ(select->label(), "Base frequency (Hz)");

  const auto pick = [&](AppSelectBase* box, const QString& label) {
    box->openMenu();
    flushEvents();
    for (auto* item : box->menu()->findChildren<QWidget*>("app_select_item")) {
      if (item->property("label").toString() == label) testing::tap(item);
    }
    flushEvents();
  };
  pick(unit->unitSelect(), "m");  // the present unit
  pick(unit->unitSelect(), "ft");
  pick(select->select(), "50 Hz");
  EXPECT_EQ(units, (std::vector<QString>{"m", "ft"}));
  EXPECT_EQ(values, std::vector<int>{50});
  EXPECT_EQ(unit->unit(), "m");  // the page sets the value

  // Only the number part shows invalid.
  unit->setInvalid(true);
  EXPECT_EQ(hex(unit->input()->outlineColor()), "#EA2126");
}

TEST_F(CalcInputs, ChipsUpdateInPlaceAndWrap) {
  ChipRow row({eqPlain("I = 12.5 A"), joinSpans({eqPlain("P = "), eqBold("2.88 kW")})});
  row.resize(600, row.heightForWidth(600));
  row.show();
  flushEvents();
  const std::vector<Chip*> before = row.chips();
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[1]->x(), before[0]->geometry().right() + 1 + 10);
  EXPECT_EQ(before[0]->y(), before[1]->y());
  EXPECT_TRUE(before[1]->text().contains(QString::fromUtf8("2.88\u00A0kW")));

  row.setChips({eqPlain("φ = 36.9°")});
  EXPECT_EQ(row.chips(), std::vector<Chip*>{before[0]});  // the same chip, new spans
  EXPECT_TRUE(before[0]->text().contains(QString::fromUtf8("φ")));

  // Too narrow for two: the second goes to the next row, 10 below.
  row.setChips({eqPlain("I = 12.5 A"), eqPlain("P = 2.88 kW")});
  row.resize(before[0]->width() + 20, row.heightForWidth(before[0]->width() + 20));
  flushEvents();
  EXPECT_EQ(before[1]->x(), 0);
  EXPECT_EQ(before[1]->y(), before[0]->geometry().bottom() + 1 + 10);
}

TEST_F(CalcInputs, ChoiceBarSpacesGroupsAndAlignsTheirBottoms) {
  ChoiceBar bar;
  auto* group = bar.add(new ChoiceGroup("Phase", {"DC", "1-phase", "3-phase"}, 0, nullptr));
  auto* single = bar.add(new SegmentedToggle({"IEC", "NEC"}, 0, [](int) {}));
  bar.resize(900, bar.heightForWidth(900));
  bar.show();
  flushEvents();
  EXPECT_EQ(group->caption()->text(), "PHASE");
  EXPECT_EQ(single->x(), group->geometry().right() + 1 + 22);
  EXPECT_EQ(single->geometry().bottom(), group->geometry().bottom());
  EXPECT_EQ(group->toggle()->y() - group->caption()->geometry().bottom() - 1, 7);

  // Narrow: the toggle wraps to a row of its own, 12 below.
  const int narrow = group->width() + 10;
  bar.resize(narrow, bar.heightForWidth(narrow));
  flushEvents();
  EXPECT_EQ(single->x(), 0);
  EXPECT_EQ(single->y(), group->geometry().bottom() + 1 + 12);
}

// A drawing that takes a height of half its width.
class HalfHighDrawing : public QWidget {
 public:
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return w / 2; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens::color(tokens::kBrandBlue), 3));
    p.drawLine(QPointF(10, height() - 10), QPointF(width() - 10, 10));
    p.setPen(QPen(tokens::color(tokens::kWarnAmber), 2, Qt::DashLine));
    p.drawLine(QPointF(10, height() / 2.0), QPointF(width() - 10, height() / 2.0));
  }
};

TEST_F(CalcInputs, VizContainerCentresTheDrawingAtMostItsMaximumWidth) {
  VizContainer wide(new HalfHighDrawing, 440);
  wide.resize(800, wide.heightForWidth(800));
  wide.show();
  flushEvents();
  EXPECT_EQ(wide.child()->width(), 440);
  EXPECT_EQ(wide.child()->height(), 220);
  EXPECT_EQ(wide.child()->x(), (800 - 440) / 2);
  EXPECT_EQ(wide.height(), 220 + 2 * 14);

  VizContainer narrow(new HalfHighDrawing, 440, true);
  narrow.resize(300, narrow.heightForWidth(300));
  narrow.show();
  flushEvents();
  EXPECT_EQ(narrow.child()->width(), 300 - 2 * 18);  // the dark form's larger margin
  EXPECT_EQ(narrow.child()->height(), (300 - 36) / 2);
  EXPECT_EQ(hex(narrow.grab().toImage().pixelColor(150, 5)), "#0E1726");
}

// The components as a page would arrange them, in the page frame.
QWidget* galleryBody() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new ChoiceBar;
  bar->add(new ChoiceGroup("System", {"DC", "1-phase", "3-phase"}, 2, [](int) {}));
  bar->add(new ChoiceGroup("Conductor", {"Cu", "Al"}, 0, [](int) {}));
  column->addWidget(bar);
  column->addSpacing(8);
  auto* grid = new FieldGrid(3);
  grid->add(new LabeledField("Load current (A)", "32", [](const QString&) {}));
  grid->add(new ComboField<QString>(
      "Cable length", "45", [](const QString&) {}, "m", {{"m", "m"}, {"ft", "ft"}},
      [](const QString&) {}));
  auto* bad = grid->add(new LabeledField("Voltage (V)", "12 V", [](const QString&) {}));
  bad->setInvalid(true);
  grid->add(new LabeledSelect<QString>(
      "Insulation", "pvc", {{"pvc", "PVC 70 °C"}, {"xlpe", "XLPE 90 °C"}}, [](const QString&) {}));
  auto* dim = grid->add(new LabeledField("Power factor", "0.85", [](const QString&) {}));
  dim->setDimmed(true);
  auto* band = new QWidget;
  auto* bandColumn = new QVBoxLayout(band);
  bandColumn->setContentsMargins(0, 0, 0, 0);
  bandColumn->addWidget(
      new LabeledSelect<QString>("Band 1", "brown", {{"brown", "Brown"}}, [](const QString&) {}));
  bandColumn->addWidget(new ColorSwatchBar(hexToColor("#7c4a1e")));
  grid->add(new HalfEligible(band));
  column->addWidget(grid);
  column->addWidget(new SectionLabel("Installation"));
  auto* second = new FieldGrid(2);
  second->add(new LabeledField("Ambient (°C)", "30", [](const QString&) {}));
  second->add(new LabeledField("Max drop (%)", "3", [](const QString&) {}));
  column->addWidget(second);
  column->addSpacing(16);
  column->addWidget(new ChipRow({joinSpans({eqPlain("I = P / (√3·V·cosφ) = "), eqBold("32.0 A")}),
                                 joinSpans({eqPlain("S = "), eqBold("22.2 kVA")})}));
  column->addSpacing(16);
  column->addWidget(new VizContainer(new HalfHighDrawing, 440));
  column->addSpacing(12);
  column->addWidget(new VizContainer(new HalfHighDrawing, 300, true));
  return body;
}

TEST_F(CalcInputs, GalleryScreenshots) {
  for (int width : {1000, 520}) {
    AppWindow window;
    auto* page = new CalcScreen(*calcMetaFor("voltage_drop"));
    CalcScaffold::frame(page, galleryBody());
    window.setPage(page);
    window.resize(width, 1500);
    window.show();
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(&window, QString("calc_inputs_%1").arg(width)).isEmpty());
  }
}

}  // namespace
}  // namespace korvane
