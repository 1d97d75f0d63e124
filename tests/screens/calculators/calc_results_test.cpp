// The calculator result components: the headline's tones and side column, the tile grid's cells,
// the tiles' fills, outlines and badges, the dashed outline, the method panel, and the page
// runner on a small page: focus kept while typing, the panel's state across edits and messages,
// texts rewritten by a preset, typed markup shown as text. Ends with a gallery screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "calculators/calc_format.h"
#include "calculators/calc_page.h"
#include "screens/calculators/calc_registry.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/calc_text.h"
#include "screens/calculators/widgets/cite_footer.h"
#include "screens/calculators/widgets/dashed_border.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/fit_text.h"
#include "screens/calculators/widgets/method_panel.h"
#include "screens/calculators/widgets/result_grid.h"
#include "screens/calculators/widgets/result_headline.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "support/ui/widget_testing.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/app_window.h"

namespace korvane {
namespace {

using testing::flushEvents;

// QColor::name() leaves alpha out, so two colours that differ only in opacity give the same
// string. Where opacity matters, the tests compare the QColor values instead.
QString hex(const QColor& c) { return c.name().toUpper(); }
// The widget is rendered afresh by grab(), so the pixel shows its present state. The point is in
// image pixels, which match widget coordinates only at a device pixel ratio of 1.
QString hexAt(QWidget* w, QPoint p) { return hex(w->grab().toImage().pixelColor(p)); }

// Every pixel of `w` whose colour is `rgb` (ignoring alpha), counted.
int countColour(QWidget* w, QRgb rgb) {
  // Only exact matches count. The blended pixels at the antialiased edge of a glyph or stroke are
  // missed, so callers ask for more than 0 or 20 pixels, or for none, and not for an exact number.
  const QImage img = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
  return n;
}

// An empty layer over WidgetTest that gives these tests their own suite name and serves as the
// base of RunnerPage.
class ResultComponents : public testing::WidgetTest {};

TEST_F(ResultComponents, GridCellsFollowTheWidth) {
  std::vector<QWidget*> tiles;
  for (int i = 0; i < 5; ++i) tiles.push_back(new ResultTile({.label = "T", .value = "1"}));
  ResultGrid grid(4, tiles);
  // Wide: four cells of 138 with 16 between, then one tile in the first quarter.
  std::vector<QRect> wide = grid.cellsFor(600);
  // The checks below index up to wide[4], so a wrong size has to end the test here.
  ASSERT_EQ(wide.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(wide[i].width(), 138) << i;
    EXPECT_EQ(wide[i].left(), i * 154) << i;
    EXPECT_EQ(wide[i].top(), 0) << i;
  }
  EXPECT_EQ(wide[4].left(), 0);
  EXPECT_EQ(wide[4].width(), 138);
  // The first row starts at 0, so the second starts one row height plus the 16 gap further down.
  EXPECT_EQ(wide[4].top(), wide[0].height() + 16);
  // Narrow: rows of two, the last with one tile and an empty cell.
  const std::vector<QRect> narrow = grid.cellsFor(500);
  // Two columns of (500 - 16) / 2 = 242, so the second starts at 242 + 16 = 258.
  EXPECT_EQ(narrow[1].left(), 258);
  EXPECT_EQ(narrow[1].width(), 242);
  EXPECT_EQ(narrow[4].left(), 0);
  EXPECT_EQ(narrow[4].width(), 242);
  // QRect::bottom() is top + height - 1, so the + 1 gives the true lower edge of the second row
  // before the gap of 16 is added.
  EXPECT_EQ(narrow[4].top(), narrow[2].bottom() + 1 + 16);
  // The height a layout asks for has to agree with the cells: it ends at the last cell's lower
  // edge, with no gap after it.
  EXPECT_EQ(grid.heightForWidth(500), narrow[4].bottom() + 1);
  EXPECT_EQ(ResultGrid(4).heightForWidth(600), 0);  // no tiles, no rows
}

TEST_F(ResultComponents, TilesOfOneRowAreEquallyHigh) {
  // The badge and the note make this tile need more height than the other one in its row.
  auto* tall = new ResultTile({.label = "Breaker", .value = "32", .badge = "OK", .note = "A note"});
  auto* low = new ResultTile({.label = "Current", .value = "5.00", .unit = "A"});
  ResultGrid grid(4, {tall, low});
  grid.resize(600, grid.heightForWidth(600));
  grid.show();
  flushEvents();
  // Shows that the two tiles would differ in height if left alone. Without this, the equal heights
  // checked next would prove nothing about the row.
  EXPECT_GT(tall->sizeHint().height(), low->sizeHint().height());
  EXPECT_EQ(low->height(), tall->height());
  // The geometry in the shown grid must match cellsFor, so the calculation tested on its own above
  // is also the one that places the tiles.
  EXPECT_EQ(low->geometry(), grid.cellsFor(600)[1]);
}

TEST_F(ResultComponents, HeadlineSideColumnAndTones) {
  // From 200 to 600 the box gains 400 and the side column's limit gains 360, so a part of the
  // extra width is kept from it. At 10 there is no room left and the limit stops at 0 instead of
  // going negative.
  EXPECT_DOUBLE_EQ(ResultHeadline::sideMaxWidth(200), 106);
  EXPECT_DOUBLE_EQ(ResultHeadline::sideMaxWidth(600), 466);
  EXPECT_DOUBLE_EQ(ResultHeadline::sideMaxWidth(10), 0);

  // Each row holds a tone and the three colours expected for it. The strings are in upper case
  // because hex() returns upper case.
  const struct {
    CalcTone tone;
    const char* value;
    const char* from;
    const char* border;
  } cases[] = {
      {CalcTone::none, "#063AD7", "#DAEDFF", "#0F92F7"},
      {CalcTone::ok, "#16A34A", "#E8F6ED", "#96D6AE"},
      {CalcTone::error, "#EA2126", "#FDE9E9", "#F69B9D"},
      {CalcTone::warn, "#063AD7", "#FBF1E6", "#EEC28F"},  // amber box, blue value
  };
  for (const auto& c : cases) {
    ResultHeadline h("Voltage drop", "3.2 %", 30, c.tone);
    EXPECT_EQ(hex(h.valueColor()), c.value);
    EXPECT_EQ(hex(h.gradient().first), c.from);
    EXPECT_EQ(hex(h.borderColor()), c.border);
  }
  // By pixel: the warning headline is an amber box with a blue value.
  ResultHeadline warn("Check", "88", 34, CalcTone::warn);
  warn.resize(300, warn.sizeHint().height());
  warn.show();
  flushEvents();
  // left(3) keeps the # and the two red digits. Green and blue are left out, so the pixel may lie
  // anywhere along the gradient as long as its red stays FB.
  EXPECT_EQ(hexAt(&warn, {8, warn.height() / 2}).left(3), "#FB");  // the amber tint's red
  EXPECT_GT(countColour(&warn, 0xFF063AD7), 20);
  // No pixel may carry the strong amber, which shows that the warning tone colours the box but not
  // the value.
  EXPECT_EQ(countColour(&warn, 0xFFD97706), 0);

  // A long value shrinks to its width instead of wrapping.
  ResultHeadline narrow("Load", "123456789.123456789 kVA", 34, CalcTone::ok,
                        {new HeadlineNote(hintText("note"))});
  // QWidget::heightForWidth returns -1 when a widget has no height that depends on its width; 100
  // is used in that case.
  narrow.resize(260, narrow.heightForWidth(260) > 0 ? narrow.heightForWidth(260) : 100);
  narrow.show();
  flushEvents();
  EXPECT_LT(narrow.value()->fitScale(), 1.0);
  // The limit is worked out for 260 - 40 = 220, not for the full width. It is cut to a whole
  // number because widget widths are whole pixels.
  EXPECT_LE(narrow.side()->width(), int(ResultHeadline::sideMaxWidth(260 - 40)));
  const QString valuePixel = hexAt(&narrow, {narrow.width() / 2, narrow.height() / 2});
  EXPECT_NE(valuePixel, "#000000");
}

TEST_F(ResultComponents, TileFillsOutlinesAndBadges) {
  // Flag ok with a badge and no badge colour: the badge text is green; flag none: red.
  ResultTile ok({.label = "Check", .value = "Pass", .tone = CalcTone::ok, .badge = "OK"});
  ResultTile none({.label = "Check", .value = "Fail", .badge = "Too small"});
  ResultTile coloured({.label = "Check",
                       .value = "x",
                       .tone = CalcTone::ok,
                       .badge = "B",
                       .badgeColor = 0xFF063AD7});
  for (ResultTile* t : {&ok, &none, &coloured}) {
    t->resize(200, t->heightForWidth(200));
    t->show();
  }
  flushEvents();
  // Only the badge is grabbed, so a value drawn in the same green elsewhere in the tile cannot
  // satisfy the check.
  EXPECT_GT(countColour(ok.badge(), 0xFF16A34A), 0);
  EXPECT_GT(countColour(none.badge(), 0xFFEA2126), 0);
  EXPECT_EQ(countColour(none.badge(), 0xFF16A34A), 0);
  // A badge colour that is given wins over the tone: this tile is flagged ok, yet its badge text
  // is blue.
  EXPECT_GT(countColour(coloured.badge(), 0xFF063AD7), 0);

  // Computed with flag error: red-tinted fill, no solid border, a dashed blue outline.
  ResultTile error(
      {.label = "Drop", .value = "6.1", .unit = "%", .computed = true, .tone = CalcTone::error});
  // A fixed size, so that the pixel positions read below fall on known parts of the tile.
  error.resize(200, 90);
  error.show();
  flushEvents();
  EXPECT_EQ(hex(error.fill()), "#FDEDEE");
  // An invalid QColor is how border() reports that there is no solid border.
  EXPECT_FALSE(error.border().isValid());
  ASSERT_NE(error.dashed(), nullptr);
  // QColor equality includes alpha, so this also checks the 25 % opacity, which hex() would drop.
  EXPECT_EQ(error.dashed()->color(), tokens::withOpacity(tokens::kBrandBlue, 0.25));
  const QImage img = error.grab().toImage();
  // Along the top edge, 3 from the box (the stroke's middle at inset 2 + 1): dash, gap, dash.
  const QColor onDash = img.pixelColor(20, 2);
  const QColor fill = img.pixelColor(100, 45);
  EXPECT_EQ(hex(fill), "#FDEDEE");
  int changes = 0;
  // The scan makes 132 comparisons along the edge. At 5 + 4 = 9 pixels for a dash and its gap,
  // that is about 14 repeats with two colour changes each, or some 28, so the limit of 20 leaves
  // room for where the dashes fall.
  for (int x = 18; x < 150; ++x) changes += img.pixelColor(x, 2) != img.pixelColor(x + 1, 2);
  EXPECT_GE(changes, 20);  // dashes of 5 with gaps of 4
  EXPECT_LT(onDash.blue(), 250);

  // Not computed, unflagged: F3F6FF with the tile border; flagged: a solid tinted border.
  ResultTile plain({.label = "Qty", .value = "3"});
  EXPECT_EQ(hex(plain.fill()), "#F3F6FF");
  EXPECT_EQ(plain.border(), tokens::AppColors::tileBorder());
  EXPECT_EQ(plain.dashed(), nullptr);
  ResultTile warned({.label = "Qty", .value = "3", .tone = CalcTone::warn});
  EXPECT_EQ(hex(warned.border()), "#F0C99B");
  ResultTile computed({.label = "I", .value = "3", .computed = true});
  // Compared as QColor and not through hex(), because this fill is a 6 % tint and its alpha is
  // part of the result.
  EXPECT_EQ(computed.fill(), tokens::withOpacity(tokens::kSkyBlue, 0.06));
}

TEST_F(ResultComponents, LongValuesShrinkOrWrap) {
  const std::string longValue = "123456789012345678901234567890";
  ResultTile oneLine({.label = "Energy", .value = longValue, .unit = "kWh"});
  // The space between the two numbers gives the wrapped value a place to break.
  ResultTile wrapped(
      {.label = "Energy", .value = longValue + " " + longValue, .unit = "kWh", .wrap = true});
  for (ResultTile* t : {&oneLine, &wrapped}) {
    t->resize(180, t->heightForWidth(180));
    t->show();
  }
  flushEvents();
  // The wrap flag decides which of the two value widgets exists; the accessor for the other
  // returns null, as the checks on the wrapped tile show.
  ASSERT_NE(oneLine.valueLine(), nullptr);
  EXPECT_LT(oneLine.valueLine()->fitScale(), 1.0);
  // The text stays complete, with the unit joined by a space; only the drawing scale shrinks.
  EXPECT_EQ(oneLine.valueLine()->text(), QString::fromStdString(longValue + " kWh"));
  EXPECT_EQ(oneLine.valueLine()->height(), oneLine.valueLine()->sizeHint().height());
  ASSERT_NE(wrapped.wrappedValue(), nullptr);
  EXPECT_EQ(wrapped.valueLine(), nullptr);
  // When wrapping, the unit is not part of the value's text, unlike in the one-line form.
  EXPECT_FALSE(wrapped.wrappedValue()->text().contains("kWh"));
  // More than 2h - 1 means at least 2h in whole pixels: with a line height of 20, the label must
  // be 40 or higher, so the text takes two lines or more.
  EXPECT_GT(wrapped.wrappedValue()->height(),
            2 * QFontMetrics(wrapped.wrappedValue()->font()).height() - 1);
}

TEST_F(ResultComponents, DashedOutlineRepaintsOnlyOnAColourChange) {
  auto* child = new QWidget;
  child->setFixedSize(120, 60);
  DashedRRect box(child, QColor(Qt::red));
  box.resize(120, 60);
  box.show();
  flushEvents();
  EXPECT_GT(countColour(&box, 0xFFFF0000), 0);
  box.setColor(QColor(Qt::green));
  // No flushEvents is needed after setColor, because countColour grabs the widget and that renders
  // it at once with its current colour.
  EXPECT_EQ(countColour(&box, 0xFFFF0000), 0);
  EXPECT_GT(countColour(&box, 0xFF00FF00), 0);
}

TEST_F(ResultComponents, MethodPanelOpensAndClosesOnTaps) {
  MethodPanel panel({joinSpans({eqPlain("  V = I × R = "), eqBold("230 V")})},
                    joinSpans({citeLead(), hintText("IEC 60364")}));
  panel.resize(500, 300);
  panel.show();
  flushEvents();
  EXPECT_FALSE(panel.open());
  EXPECT_EQ(panel.area()->height(), 0);
  EXPECT_EQ(panel.header()->cursor().shape(), Qt::PointingHandCursor);
  // The first tap lands on the title and the later one on the header, so both have to toggle the
  // panel.
  testing::tap(panel.title());
  flushEvents();
  EXPECT_TRUE(panel.open());
  // Read straight after flushEvents, so the turn must have reached its end value by then.
  EXPECT_DOUBLE_EQ(panel.turn(), 1.0);
  EXPECT_GT(panel.area()->height(), 0);
  // The two leading spaces stay.
  EXPECT_TRUE(panel.body()->lines().at(0)->text().contains("white-space:pre-wrap"));
  testing::tap(panel.header());
  flushEvents();
  EXPECT_FALSE(panel.open());
  EXPECT_DOUBLE_EQ(panel.turn(), 0.0);
  EXPECT_FALSE(panel.area()->isVisible());
}

// A small page: one required field "v" above 0, a preset toggle that rewrites it, and a
// method line that repeats the typed text.
class TinyPage : public CalcScreen {
 public:
  TinyPage() : CalcScreen(*calcMetaFor("ohms_law")) {
    // The return type is spelled out because a lambda would otherwise deduce CalcView and return a
    // copy. The reference stays usable because evaluate() stores its result in the member `view`.
    runner = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });
    auto* grid = new FieldGrid(2);
    // The key "v" ties the field to textUtf8, setText and the check in evaluate(), so it must be
    // the same in all of them.
    v = grid->add(runner->field("v", "Voltage (V)", "230"));
    note = grid->add(runner->field("note", "Note", "hi"));
    // The starting index 0 has to agree with `choice` and with the field's initial 230.
    preset = new SegmentedToggle({"230 V", "400 V"}, 0,
                                 runner->onChoice(std::function<void(int)>([this](int i) {
                                   // Set before setText, so that an evaluation started by the text
                                   // change already sees the new choice.
                                   choice = i;
                                   runner->setText("v", i == 0 ? "230" : "400");
                                 })));
    runner->bindToggle("preset", preset);
    runner->inputs()->addWidget(preset);
    runner->inputs()->addWidget(grid);
    CalcScaffold::frame(this, runner);
    // Comes last because evaluate() reads both fields by key, so they have to exist before the
    // first evaluation.
    runner->refresh();
  }

  const CalcView& evaluate() {
    FieldChecks checks;
    const double volts = checks.require("v", runner->textUtf8("v"), {FieldRule::above0});
    // The assignment yields a reference to `view`, so the early return also refers to the member.
    // This view gets none of the "preset" and "note" entries set further down.
    if (!checks.ok()) return view = CalcView::invalidFields(checks.take(), "Enter a voltage.");
    CalcResults r;
    r.headline = CalcHeadline{.label = "Voltage", .value = fmtP(volts), .valueSize = 30};
    r.tiles.push_back({.label = "V", .value = fmtP(volts), .unit = "V", .computed = true});
    // Repeating the note here makes the method text depend on typed input, which the markup test
    // uses to check escaping.
    r.method.push_back(joinSpans({eqPlain("note: " + runner->textUtf8("note"))}));
    r.reference = citeLead();
    view = CalcView::showing(r);
    // The input entries have to follow the assignment above, which replaces the whole view and
    // would wipe them out.
    view.inputs["preset"].selection = choice;
    // With the second preset the note is relabelled and dimmed, but its text is not touched.
    view.inputs["note"] = {.label = choice == 1 ? "Note (unused)" : "Note", .dimmed = choice == 1};
    return view;
  }

  CalcPageRunner* runner;
  LabeledField* v;
  LabeledField* note;
  SegmentedToggle* preset;
  int choice = 0;
  // Keeps the last result alive for the reference evaluate() returns. The next evaluation
  // overwrites it.
  CalcView view;
};

class RunnerPage : public ResultComponents {
 protected:
  void SetUp() override {
    ResultComponents::SetUp();
    window = std::make_unique<AppWindow>();
    page = new TinyPage;
    window->setPage(page);
    window->resize(900, 900);
    window->show();
    // A widget reports hasFocus() only while its window is the active one, so the focus checks
    // depend on this.
    QApplication::setActiveWindow(window.get());
    flushEvents();
  }
  void TearDown() override {
    // Destroys the window before the base class tears down, in the reverse order of SetUp.
    window.reset();
    ResultComponents::TearDown();
  }
  QWidget* results() const { return page->runner->resultArea(); }

  std::unique_ptr<AppWindow> window;
  TinyPage* page = nullptr;
};

TEST_F(RunnerPage, ResultsInOrderAndMessageOnInvalid) {
  auto* layout = results()->layout();
  // Guards the lookups below, since itemAt returns null for an index past the end.
  ASSERT_EQ(layout->count(), 3);
  EXPECT_NE(qobject_cast<ResultHeadline*>(layout->itemAt(0)->widget()), nullptr);
  EXPECT_NE(qobject_cast<ResultGrid*>(layout->itemAt(1)->widget()), nullptr);
  EXPECT_EQ(layout->itemAt(2)->widget(), page->runner->methodPanel());

  QLineEdit* edit = page->v->input()->edit();
  edit->setFocus();
  edit->selectAll();
  // Deleting the selected text leaves the required field empty, so evaluate() takes its early
  // return with the message.
  QTest::keyClick(edit, Qt::Key_Delete);
  flushEvents();
  ASSERT_EQ(layout->count(), 1);
  auto* msg = qobject_cast<MsgLine*>(layout->itemAt(0)->widget());
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->text(), "Enter a voltage.");
  EXPECT_FALSE(msg->warn());
  EXPECT_TRUE(page->v->invalid());
  EXPECT_EQ(page->runner->methodPanel(), nullptr);
  // The results were swapped for a message while the user was typing, and that must not take the
  // focus from the field.
  EXPECT_TRUE(edit->hasFocus());
}

TEST_F(RunnerPage, PanelStaysOpenAcrossEditsAndReturnsClosedAfterAMessage) {
  MethodPanel* panel = page->runner->methodPanel();
  ASSERT_NE(panel, nullptr);
  testing::tap(panel->header());
  flushEvents();
  ASSERT_TRUE(panel->open());

  QLineEdit* edit = page->v->input()->edit();
  edit->setFocus();
  edit->setCursorPosition(3);
  QTest::keyClicks(edit, "5");  // 2305
  flushEvents();
  // The same pointer means that the runner updated the panel in place. A rebuilt panel would start
  // closed, as the end of this test shows.
  EXPECT_EQ(page->runner->methodPanel(), panel);
  EXPECT_TRUE(panel->open());
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->cursorPosition(), 4);
  // Looked up after the edit and not kept from before, so the test does not depend on whether the
  // runner reuses the headline.
  auto* headline = qobject_cast<ResultHeadline*>(results()->layout()->itemAt(0)->widget());
  ASSERT_NE(headline, nullptr);
  EXPECT_EQ(headline->value()->text(), "2305.0");

  QTest::keyClicks(edit, "x");  // invalid: the message replaces the panel
  flushEvents();
  EXPECT_EQ(page->runner->methodPanel(), nullptr);
  QTest::keyClick(edit, Qt::Key_Backspace);  // repaired
  flushEvents();
  // From here the panel is fetched from the runner again, because the pointer taken at the start
  // belongs to the panel that the message replaced.
  ASSERT_NE(page->runner->methodPanel(), nullptr);
  EXPECT_FALSE(page->runner->methodPanel()->open());
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text(), "2305");
}

TEST_F(RunnerPage, TypedMarkupStaysTextAndPresetsRewriteOnlyTheirField) {
  QLineEdit* noteEdit = page->note->input()->edit();
  noteEdit->setFocus();
  noteEdit->selectAll();
  // Each key press runs through the page, so the method line also passes through half-typed markup
  // such as "<b" on the way.
  QTest::keyClicks(noteEdit, "<b>x</b>");
  flushEvents();
  MethodPanel* panel = page->runner->methodPanel();
  testing::tap(panel->header());
  flushEvents();
  QLabel* line = panel->body()->lines().at(0);
  // The label shows rich text, so the typed brackets must arrive as entities; otherwise the note
  // would turn bold instead of showing its tags.
  EXPECT_TRUE(line->text().contains("&lt;b&gt;x&lt;/b&gt;"));
  EXPECT_FALSE(line->text().contains("<b>"));

  // The preset writes the voltage field only; the note keeps its text, cursor and focus.
  noteEdit->setCursorPosition(2);
  const auto segments = page->preset->group()->sliderSegments();
  ASSERT_EQ(segments.size(), 2u);
  // The second segment has index 1, which makes the page's callback write 400 to the voltage
  // field.
  testing::tap(segments[1]);
  flushEvents();
  EXPECT_EQ(page->choice, 1);
  EXPECT_EQ(page->preset->selected(), 1);
  EXPECT_EQ(page->v->text(), "400");
  EXPECT_EQ(noteEdit->text(), "<b>x</b>");
  EXPECT_EQ(noteEdit->cursorPosition(), 2);
  EXPECT_TRUE(page->note->dimmed());
  EXPECT_EQ(page->note->label(), "Note (unused)");
  // The preset changed the voltage, a label and the method text, yet the panel opened earlier is
  // still the one shown and still open.
  EXPECT_TRUE(panel->open());
}

// Headlines in the four tones, tiles of each flag and badge, the two message forms, a hint and
// an open method panel, inside the page frame.
TEST_F(ResultComponents, GalleryScreenshot) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(new HintLine(joinSpans(
      {hintText("Enter the "), hintBold("load"), hintText(" and the supply to size the cable.")})));
  const std::pair<CalcTone, const char*> tones[] = {{CalcTone::none, "Neutral"},
                                                    {CalcTone::ok, "Within limit"},
                                                    {CalcTone::error, "Too high"},
                                                    {CalcTone::warn, "Check"}};
  for (const auto& [tone, label] : tones) {
    column->addWidget(
        new ResultHeadline(label, "3.21 %", 30, tone,
                           {new HeadlineNote(joinSpans({hintText("Drop "), hintBold("7.4 V")})),
                            new HeadlineNote(hintText("Limit 3 %"))}));
  }
  // Eight tiles fill two rows of four in a wide grid, or four rows of two in a narrow one.
  std::vector<QWidget*> tiles{
      new ResultTile({.label = "Current", .value = "32.0", .unit = "A", .computed = true}),
      new ResultTile({.label = "Quantity", .value = "3"}),
      new ResultTile({.label = "Check",
                      .value = "Pass",
                      .computed = true,
                      .tone = CalcTone::ok,
                      .badge = "OK"}),
      new ResultTile({.label = "Margin",
                      .value = "4.2",
                      .unit = "%",
                      .tone = CalcTone::warn,
                      .badge = "Close",
                      .note = "Within 5 % of the limit."}),
      new ResultTile({.label = "Drop",
                      .value = "6.10",
                      .unit = "%",
                      .computed = true,
                      .tone = CalcTone::error,
                      .badge = "Over limit"}),
      new ResultTile({.label = "Cable",
                      .value = "Copper, 4 mm², PVC insulated",
                      .computed = true,
                      .badge = "Blue badge",
                      .badgeColor = 0xFF063AD7,
                      .wrap = true}),
      new ResultTile(
          {.label = "Energy", .value = "123456789.123", .unit = "kWh", .computed = true}),
      new ResultTile({.label = "Unflagged", .value = "—", .badge = "Red by default"}),
  };
  column->addWidget(new ResultGrid(4, tiles));
  column->addWidget(new MsgLine("Enter positive values for every field."));
  // The second argument selects the warning form; the line above uses the default form.
  column->addWidget(new MsgLine("The result stands, but check the ambient temperature.", true));
  auto* panel = new MethodPanel(
      {joinSpans(
           {eqPlain("I = P / (√3·V·cosφ) = 22000 / (1.732 × 400 × 0.85) = "), eqBold("37.4 A")}),
       joinSpans({eqPlain("  ΔV = √3 × I × L × (R cosφ + X sinφ) = "), eqBold("7.4 V")}),
       eqPlain("note: <b>x</b>")},
      joinSpans({citeLead(), hintText("IEC 60364-5-52, Annex G.")}));
  column->addWidget(panel);

  AppWindow window;
  auto* page = new CalcScreen(*calcMetaFor("voltage_drop"));
  CalcScaffold::frame(page, body);
  window.setPage(page);
  window.resize(1000, 1900);
  window.show();
  flushEvents();
  // Tapped only after the window is shown and laid out, so that the panel is open in both
  // pictures.
  testing::tap(panel->header());
  flushEvents();
  ASSERT_TRUE(panel->open());
  // Only checks that a picture was produced. Its content is not compared with anything, so a
  // change in looks does not fail the test.
  EXPECT_FALSE(testing::grabToPng(&window, "calc_results_1000").isEmpty());
  // The same window is narrowed, so the page has to lay itself out again. It is made taller
  // because narrow content needs more height.
  window.resize(520, 2600);
  flushEvents();
  EXPECT_FALSE(testing::grabToPng(&window, "calc_results_520").isEmpty());
}

}  // namespace
}  // namespace korvane
