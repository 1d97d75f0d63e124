// The properties panel's parameter rows and operating handlers on a real controller: what each
// row shows, what a commit stores, and how a redraw treats text being typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "data/catalog/catalog.h"
#include "data/component_layout.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "workspace/prop_entry.h"
#include "workspace/props_panel/keyed_column.h"
#include "workspace/props_panel/prop_text_field.h"
#include "workspace/props_panel/props_actions.h"
#include "workspace/props_panel/props_handlers.h"
#include "workspace/props_panel/props_panel.h"
#include "workspace/props_panel/sel_dropdown.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// The first field is what gets stored, the second what is shown. The order matters: the select
// test expects the first entry, "B-curve", to be shown when the stored value matches none.
const std::vector<SelOption> kCurves{{"B", "B-curve"}, {"C", "C-curve"}, {"D", "D-curve"}};

// Rows of one component in a column of their own beside the page, redrawn from every scene as
// the panel's parameter list is.
class PropsRowsTest : public SimulatorPageTest {
 protected:
  using Rows = std::function<std::vector<KeyedItem>(PropsPanel&, const CompInstance&)>;

  // The base SetUp comes first because window, the parent of box, is used right after it. The
  // listener is added last: redraw() uses column, so no notification may reach it before column
  // exists.
  void SetUp() override {
    SimulatorPageTest::SetUp();
    fonts::loadBundledFonts();
    window->resize(1280, 720);
    open();
    nextFrame();
    box = new QWidget(window);
    // The box lies over the top left corner of the window, so it paints its own white background
    // to keep the page beneath from showing through in the pictures.
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, Qt::white);
    box->setPalette(pal);
    column = new KeyedColumn(box);
    box->setGeometry(0, 0, 260, 420);
    column->setGeometry(12, 12, 236, 396);
    box->show();
    sub = sim().notifier().addListener([this] { redraw(); });
  }
  // The listener captures this and reads the controller, so it is dropped before the base class
  // takes its own state down.
  void TearDown() override {
    sub.reset();
    SimulatorPageTest::TearDown();
  }

  // The result of the search is dereferenced unchecked, so the page must be open, as SetUp leaves
  // it.
  PropsPanel& panel() { return *findByKey<PropsPanel>(page, "props_panel"); }
  // Only for ids that exist, since the pointer is not checked. The reference is mutable, and tests
  // write props through it directly to prepare a state before the rows are first drawn.
  CompInstance& comp(const std::string& id) { return *sim().circuit().byId(id); }
  // Both arguments are taken by value, so a test may pass the member rows itself to show another
  // component with the same builder.
  void show(std::string id, Rows r) {
    shownId = std::move(id);
    rows = std::move(r);
    redraw();
  }
  // The component is looked up by id on each redraw, so no pointer to it is kept from one scene to
  // the next. With no such component, or before show() has set a builder, the column is emptied.
  void redraw() {
    const CompInstance* c = sim().circuit().byId(shownId);
    column->setItems(c && rows ? rows(panel(), *c) : std::vector<KeyedItem>{});
  }
  // One number row of `key` on a new component of `type`.
  std::string numberRow(const char* type, const std::string& key, QString unit = {}) {
    const std::string id = sim().placeComponent(type, 40, 40);
    // The lambda outlives this call, as it is kept in rows and run on later redraws, so key and
    // unit are captured by copy.
    show(id, [key, unit](PropsPanel& p, const CompInstance& c) {
      return std::vector<KeyedItem>{p.numRow(c, key, QString::fromStdString(key), unit)};
    });
    return id;
  }
  // A row's key is the component id and the property key joined by a colon. The result is null
  // once the row has left the column, which the redraw test relies on.
  PropTextField* field(const std::string& id, const std::string& key) {
    return findByKey<PropTextField>(column, QString::fromStdString(id + ":" + key));
  }
  // Types `text` into the field and lets the focus go, as a tap elsewhere does.
  void enter(PropTextField* f, const QString& text) { typeAndLeave(f, text, timers); }
  // Reading through operator[] adds a null entry when the key is missing. Where absence itself is
  // tested, use contains() or value() instead.
  const Json& prop(const std::string& id, const std::string& key) { return comp(id).props[key]; }

  QWidget* box = nullptr;
  KeyedColumn* column = nullptr;
  // Keeps redraw() registered with the controller's notifier until TearDown resets it.
  Subscription sub;
  std::string shownId;
  Rows rows;
};

// ---- number rows ----------------------------------------------------------------------------

TEST_F(PropsRowsTest, ANumberIsStoredAsADoubleAndShownInItsTextForm) {
  const std::string id = numberRow("mcb1p", "rating", "A");
  EXPECT_EQ(field(id, "rating")->input()->text(), "16");  // the catalogue's integer as it is
  enter(field(id, "rating"), "20");
  // The type is checked separately because get<double>() would convert a stored integer 20 just as
  // well.
  EXPECT_TRUE(prop(id, "rating").is_number_float());
  EXPECT_EQ(prop(id, "rating").get<double>(), 20.0);
  EXPECT_EQ(field(id, "rating")->input()->text(), "20.0");

  // Enter commits too.
  tap(field(id, "rating")->input());
  field(id, "rating")->input()->selectAll();
  QTest::keyClicks(field(id, "rating")->input(), "16");
  QTest::keyClick(field(id, "rating")->input(), Qt::Key_Return);
  flushEvents();
  timers.advance(0);
  // Json(16.0) also equals an integer 16, so the text "16.0" checked next is what tells the two
  // apart.
  EXPECT_EQ(prop(id, "rating"), Json(16.0));
  EXPECT_EQ(field(id, "rating")->input()->text(), "16.0");
}

TEST_F(PropsRowsTest, RatioSettingsAreHeldToTheirRangeAndOtherKeysStoredAsTyped) {
  // A value outside its range is moved to the nearest bound: 1.7 for cosφ becomes 1.0, and 0.05
  // for eff becomes 0.1. The kW key has no range, so -3 passes unchanged and 2.5e1 is stored as
  // 25.0.
  struct Case {
    std::string key, typed;
    double stored;
    QString shown;
  } cases[] = {
      {"cosφ", "1.7", 1.0, "1.0"},   {"eff", "0.05", 0.1, "0.1"},
      {"loadPct", "-5", 0.0, "0.0"}, {"loadPct", "200", 150.0, "150.0"},
      {"kW", "-3", -3.0, "-3.0"},    {"kW", "2.5e1", 25.0, "25.0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key + " " + k.typed);
    const std::string id = numberRow("mot3ph", k.key);
    // The pointer is used again after the commit. That works because a redraw keeps the field
    // whose key is still in the list.
    PropTextField* f = field(id, k.key);
    f->input()->setText(
        QString::fromStdString(k.typed));  // the exponent cannot be typed, but may be set
    tap(f->input());
    f->input()->clearFocus();
    flushEvents();
    timers.advance(0);
    EXPECT_TRUE(prop(id, k.key).is_number_float());
    EXPECT_EQ(prop(id, k.key).get<double>(), k.stored);
    EXPECT_EQ(f->input()->text(), k.shown);
  }
}

TEST_F(PropsRowsTest, WhatDoesNotReadAsANumberStoresNothingAndTheStoredTextReturns) {
  const std::string id = numberRow("mcb1p", "rating");
  // Storing 20 first makes the restored text "20.0", which cannot be mistaken for the catalogue's
  // "16".
  enter(field(id, "rating"), "20");
  // Read after the 20 is stored, so that the comparison at the end covers the rejected entries
  // alone.
  const bool dirtyBefore = sim().isDirty();
  for (const char* typed : {"1.2.3", "-", ".", "", "--1", "1-"}) {
    SCOPED_TRACE(typed);
    enter(field(id, "rating"), typed);
    EXPECT_EQ(prop(id, "rating"), Json(20.0));
    EXPECT_EQ(field(id, "rating")->input()->text(), "20.0");
  }
  EXPECT_EQ(sim().isDirty(), dirtyBefore);
  // A comma is not taken as a decimal separator, while a number may start with its point, with or
  // without a sign before it.
  EXPECT_FALSE(PropsPanel::parseNumberEntry("1,5"));
  EXPECT_EQ(PropsPanel::parseNumberEntry("-.5"), -0.5);
}

TEST_F(PropsRowsTest, OnlyTheRatioSettingsHaveARangeLine) {
  EXPECT_EQ(PropsPanel::rangeText("cosφ"), "0.1 – 1.0");
  EXPECT_EQ(PropsPanel::rangeText("eff"), "0.1 – 1.0");
  EXPECT_EQ(PropsPanel::rangeText("loadPct"), "0.0 – 150.0");
  for (const char* key : {"rating", "kW", "V", "speed"}) {
    EXPECT_EQ(PropsPanel::rangeText(key), "") << key;
  }
  const std::string id = numberRow("mot3ph", "cosφ");
  tap(field(id, "cosφ")->input());
  EXPECT_TRUE(field(id, "cosφ")->rangeLabel()->isVisible());
  EXPECT_EQ(field(id, "cosφ")->rangeLabel()->text(), "Range: 0.1 – 1.0");
  // This replaces the rows of the first motor, so only the new component's field can be looked up
  // from here on.
  const std::string other = numberRow("mot3ph", "kW");
  tap(field(other, "kW")->input());
  EXPECT_FALSE(field(other, "kW")->rangeLabel()->isVisible());
}

TEST_F(PropsRowsTest, AMissingPropertyShowsTheCatalogueDefaultAndACommitWritesIt) {
  const std::string id = sim().placeComponent("mcb1p", 40, 40);
  // Placing the component filled in the rating, so it is removed again to leave the catalogue as
  // the only source for the row.
  comp(id).props.erase("rating");
  const std::string fallback = textForm(kCatalog.at("mcb1p").props["rating"]);
  // The second row's key is in neither the component nor the catalogue, and its field stays empty.
  show(id, [](PropsPanel& p, const CompInstance& c) {
    return std::vector<KeyedItem>{p.numRow(c, "rating", "Rating", "A"),
                                  p.numRow(c, "noSuchKey", "Nothing", "")};
  });
  EXPECT_EQ(field(id, "rating")->input()->text().toStdString(), fallback);
  EXPECT_EQ(field(id, "noSuchKey")->input()->text(), "");
  // Return on untouched text is a commit as well: the 16 that was only displayed is now written
  // into the component's own props.
  tap(field(id, "rating")->input());
  QTest::keyClick(field(id, "rating")->input(), Qt::Key_Return);
  flushEvents();
  EXPECT_EQ(prop(id, "rating"), Json(16.0));
}

// ---- text and select rows -------------------------------------------------------------------

TEST_F(PropsRowsTest, ATextRowStoresWhatIsTypedEvenWhenEmpty) {
  const std::string id = sim().placeComponent("mcb1p", 40, 40);
  comp(id).props["tag"] = "Q1";
  show(id, [](PropsPanel& p, const CompInstance& c) {
    return std::vector<KeyedItem>{p.txtRow(c, "tag", "Tag", "e.g. Q1"),
                                  p.txtRow(c, "note", "Note")};
  });
  EXPECT_EQ(field(id, "tag")->input()->text(), "Q1");
  EXPECT_EQ(field(id, "note")->input()->text(), "");
  EXPECT_EQ(field(id, "tag")->input()->placeholderText(), "e.g. Q1");
  enter(field(id, "tag"), "16");
  EXPECT_EQ(prop(id, "tag"), Json("16"));  // a text stays a text
  // An empty entry is a value for a text row, whereas a number row ignores it and restores the
  // stored text.
  enter(field(id, "tag"), "");
  EXPECT_EQ(prop(id, "tag"), Json(""));
  EXPECT_EQ(field(id, "tag")->input()->text(), "");
}

TEST_F(PropsRowsTest, AnUnmatchedSelectShowsTheFirstOptionAndKeepsTheStoredValueUntilAChoice) {
  const std::string id = sim().placeComponent("mcb1p", 40, 40);
  comp(id).props["curve"] = "Z";
  show(id, [](PropsPanel& p, const CompInstance& c) {
    return std::vector<KeyedItem>{p.selRow(c, "curve", "Curve", kCurves),
                                  p.selRow(c, "absent", "Absent", kCurves)};
  });
  auto* select = findByKey<SelDropdown>(column, QString::fromStdString(id + ":curve"));
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->shownText(), "B-curve");
  // Drawing the row must not write: "B-curve" is on show while "Z" is still stored.
  EXPECT_EQ(prop(id, "curve"), Json("Z"));
  EXPECT_EQ(findByKey<SelDropdown>(column, QString::fromStdString(id + ":absent"))->shownText(),
            "B-curve");
  // Asked with contains(), since prop() would itself create the key.
  EXPECT_FALSE(comp(id).props.contains("absent"));

  select->toggle();
  ASSERT_NE(select->menu(), nullptr);
  QWidget* dItem = nullptr;
  // The menu's entries share one object name, so the wanted one is picked by its label property.
  for (QWidget* w : select->menu()->findChildren<QWidget*>("drop_item")) {
    if (w->property("label") == "D-curve") dItem = w;
  }
  ASSERT_NE(dItem, nullptr);
  tap(dItem);
  flushEvents();
  EXPECT_EQ(prop(id, "curve"), Json("D"));
  EXPECT_EQ(select->shownText(), "D-curve");
  EXPECT_FALSE(select->isOpen());
}

// ---- redraws --------------------------------------------------------------------------------

TEST_F(PropsRowsTest, ARedrawReplacesChangedValuesAndKeepsTextBeingTyped) {
  const std::string id = sim().placeComponent("mcb1p", 40, 40);
  show(id, [](PropsPanel& p, const CompInstance& c) {
    return std::vector<KeyedItem>{p.numRow(c, "rating", "Rating", "A"),
                                  p.numRow(c, "ika", "Breaking", "kA")};
  });
  PropTextField* rating = field(id, "rating");
  tap(rating->input());
  rating->input()->selectAll();
  // The focus stays in the field, so this "3" is typed but not yet committed when the next redraw
  // comes.
  QTest::keyClicks(rating->input(), "3");
  sim().setProp(id, "ika", Json(10.0));  // another row changes
  // The same widget must survive the redraw, because a new one would lose both the typed text and
  // the focus.
  EXPECT_EQ(field(id, "rating"), rating);
  EXPECT_EQ(rating->input()->text(), "3");
  EXPECT_TRUE(rating->input()->hasFocus());
  EXPECT_EQ(field(id, "ika")->input()->text(), "10.0");

  // Typed text is kept only while the row's own stored value stands still. Here it changes, so
  // 32.0 replaces the uncommitted "3".
  sim().setProp(id, "rating", Json(32.0));  // this row's value changes elsewhere
  EXPECT_EQ(rating->input()->text(), "32.0");

  // Another component's rows start fresh; what was typed in the removed field is dropped.
  QTest::keyClicks(rating->input(), "5");
  const std::string other = sim().placeComponent("mcb1p", 200, 40);
  show(other, rows);
  // Events and timers run before the checks, so a commit set off by removing the field would show
  // up as a rating other than 32.
  flushEvents();
  timers.advance(0);
  EXPECT_EQ(field(id, "rating"), nullptr);
  EXPECT_EQ(prop(id, "rating"), Json(32.0));
  EXPECT_EQ(prop(other, "rating"), Json(16));
  EXPECT_EQ(field(other, "rating")->input()->text(), "16");
  EXPECT_FALSE(field(other, "rating")->input()->hasFocus());
}

// ---- operating handlers ---------------------------------------------------------------------

TEST_F(PropsRowsTest, TheOperatingHandlersCallTheController) {
  SimController& ctrl = sim();
  const std::string meter = ctrl.placeComponent("em1ph", 40, 40);
  // A fractional reading makes the reset visible in the type too, as the handler must leave an
  // integer 0 and not 0.0.
  comp(meter).props["_kWh"] = 12.5;
  props_handlers::resetEnergy(ctrl, meter);
  EXPECT_TRUE(prop(meter, "_kWh").is_number_integer());
  EXPECT_EQ(prop(meter, "_kWh"), Json(0));

  const std::string fan = ctrl.placeComponent("fancoil", 100, 40);
  props_handlers::fanSpeed(ctrl, fan, 3);
  // Unlike the number rows, which store doubles, this handler stores the speed as an integer.
  EXPECT_TRUE(prop(fan, "speed").is_number_integer());
  EXPECT_EQ(prop(fan, "speed"), Json(3));

  const std::string selector = ctrl.placeComponent("selector", 200, 40);
  const auto& names = positionNames("selector");
  const auto left = std::find(names.begin(), names.end(), std::string_view("LEFT (I)"));
  ASSERT_NE(left, names.end());
  // The handler takes the position as the text of its index in the names list. The index is looked
  // up by name, and the state checked below shows that it is 1.
  props_handlers::position(ctrl, selector, std::to_string(left - names.begin()));
  EXPECT_EQ(comp(selector).state, "1");

  const std::string photo = ctrl.placeComponent("photo_pnp", 300, 40);
  props_handlers::setOn(ctrl, photo);
  EXPECT_EQ(comp(photo).state, "on");
  props_handlers::setNormal(ctrl, photo);
  EXPECT_EQ(comp(photo).state, "normal");

  const std::string level = ctrl.placeComponent("float", 400, 40);
  props_handlers::probeUncovered(ctrl, level);
  EXPECT_EQ(prop(level, "probe"), Json("uncovered"));
  props_handlers::probeSubmerged(ctrl, level);
  EXPECT_EQ(prop(level, "probe"), Json("submerged"));

  const std::string tower = ctrl.placeComponent("tower_l", 500, 40);
  // Unlike the handlers above, towerLamp does not act at once but returns a callable, which is
  // empty when the last argument is true.
  EXPECT_FALSE(props_handlers::towerLamp(ctrl, tower, "R", true));
  auto red = props_handlers::towerLamp(ctrl, tower, "R", false);
  ASSERT_TRUE(red);
  // A copy taken before the call, with null standing in if the key is absent. The check afterwards
  // asks only that the value changed, not what it became.
  const Json before = comp(tower).props.value("_lamps", Json());
  red();
  EXPECT_NE(comp(tower).props.value("_lamps", Json()), before);
}

// ---- pictures -------------------------------------------------------------------------------

TEST_F(PropsRowsTest, PicturesAtOneHundredAndOneTwentyFivePercent) {
  const std::string id = sim().placeComponent("mot3ph", 40, 40);
  comp(id).props["curve"] = "C";
  show(id, [](PropsPanel& p, const CompInstance& c) {
    return std::vector<KeyedItem>{
        p.txtRow(c, "tag", "Tag", "e.g. M1"), p.numRow(c, "kW", "Power", "kW"),
        p.numRow(c, "cosφ", "Power factor", "cosφ"), p.selRow(c, "curve", "Curve", kCurves)};
  });
  // The same rows go through both scales without being rebuilt. At 1.25 the box becomes 325 by
  // 525, and the column sits at 15, 15 with a size of 295 by 495.
  for (double scale : {1.0, 1.25}) {
    SCOPED_TRACE(scale);
    UiScale::setFactor(box, scale);
    box->resize(int(260 * scale), int(420 * scale));
    column->setGeometry(int(12 * scale), int(12 * scale), int(236 * scale), int(396 * scale));
    flushEvents();
    const QString pct = QString::number(int(scale * 100));
    tap(field(id, "cosφ")->input());
    flushEvents();
    EXPECT_TRUE(field(id, "cosφ")->rangeLabel()->isVisible());
    // Only the saving is checked; the picture is not compared with another one.
    EXPECT_TRUE(window->grab(box->geometry())
                    .save(QDir(screenshotDir()).filePath("props_rows_focused_" + pct + ".png")));
    field(id, "cosφ")->input()->clearFocus();
    flushEvents();  // the range line goes and the rows below move up
    auto* select = findByKey<SelDropdown>(column, QString::fromStdString(id + ":curve"));
    select->toggle();
    flushEvents();
    ASSERT_TRUE(select->isOpen());
    // The grab reaches 120 pixels below the box, 150 at the larger scale, to leave room for the
    // open menu.
    const QRect shot = box->geometry().adjusted(0, 0, 0, int(120 * scale));
    EXPECT_TRUE(
        window->grab(shot).save(QDir(screenshotDir()).filePath("props_rows_menu_" + pct + ".png")));
    // Closed again so that the next round's toggle opens the menu instead of closing it.
    select->toggle();
    flushEvents();
  }
}

}  // namespace
}  // namespace korvane
