// The properties panel on a real simulator page: which body it shows, the header and its label
// editing, what a scene notification redraws, the wire body and the action buttons.
#include "workspace/props_panel/props_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "canvas/viewport.h"
#include "data/catalog/catalog.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_tooltip.h"
#include "ui/theme/fonts.h"
#include "workspace/props_panel/keyed_column.h"
#include "workspace/props_panel/pbtn.h"
#include "workspace/props_panel/prop_text_field.h"
#include "workspace/props_panel/props_actions.h"
#include "workspace/props_panel/ptag.h"
#include "workspace/props_panel/sel_dropdown.h"
#include "workspace/props_panel/wire_color_btn.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

class PropsPanelTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
    open();
    nextFrame();
  }

  // Looked up at each call and dereferenced at once, so the page must be open.
  PropsPanel& panel() { return *findByKey<PropsPanel>(page, "props_panel"); }
  // The component must exist, since a missing id would dereference null. Tests that remove one ask
  // byId() directly.
  CompInstance& comp(const std::string& id) { return *sim().circuit().byId(id); }
  std::string place(const char* type, double x = 40, double y = 40) {
    return sim().placeComponent(type, x, y);
  }
  // Selecting alone only changes the circuit; the repaint publishes it, and that is when the panel
  // picks its body anew.
  void select(const std::string& id) {
    sim().circuit().select(id);
    sim().repaint();
  }
  // Changes the component as a tick would and publishes.
  template <typename F>
  void change(const std::string& id, F&& f) {
    f(comp(id));
    sim().repaint();
  }
  QString idText() { return findByKey<QLabel>(&panel(), "props_comp_id")->text(); }
  Ptag& tag() { return *panel().findChild<Ptag*>("ptag"); }
  // Needs the component body on show, as the label field belongs to it.
  QLineEdit& label() { return *panel().labelField()->input(); }
  // The lower block's buttons, in order.
  std::vector<Pbtn*> buttons() {
    // Goes through the block's keys because they give the order on screen. Titles, gaps and
    // dividers fail the cast and are left out.
    std::vector<Pbtn*> out;
    for (const QString& key : panel().lowerBlock()->keys()) {
      if (auto* b = dynamic_cast<Pbtn*>(panel().lowerBlock()->widgetFor(key))) out.push_back(b);
    }
    return out;
  }
  QStringList buttonLabels() {
    QStringList out;
    for (Pbtn* b : buttons()) out << b->label();
    return out;
  }
  // Matches the exact label, which changes with the component's state, so a button has to be asked
  // for by what it says at that moment. Null when there is none.
  Pbtn* button(const QString& label) {
    for (Pbtn* b : buttons()) {
      if (b->label() == label) return b;
    }
    return nullptr;
  }
  // Two bulbs with names of their own, "Pump" typed into the first one's label field.
  std::pair<std::string, std::string> typePumpIntoTheFirstOfTwo() {
    const std::string one = place("bulb", 40, 40);
    const std::string two = place("bulb", 300, 40);
    // Gives the second bulb a name of its own, so a commit that went to the wrong component would
    // show.
    sim().setLabel(two, "Lamp B");
    select(one);
    tap(&label());
    label().selectAll();
    // The typing is left uncommitted with the focus still in the field; how it ends is up to the
    // calling test.
    QTest::keyClicks(&label(), "Pump");
    return {one, two};
  }
  QPoint windowPointOfComponent(const std::string& id) {
    const CompInstance& c = comp(id);
    // The centre goes from world to canvas coordinates through the viewport, then by the interface
    // scale to the stack's pixels, then to the window. Rounding comes last so that the steps do
    // not add up their errors.
    const Point q = page->state().viewport().state().worldToScreen({c.x + c.w / 2, c.y + c.h / 2});
    const double ui = UiScale::of(page->canvasStack());
    return page->canvasStack()->mapTo(window, QPointF(q.x * ui, q.y * ui)).toPoint();
  }
};

// ---- body and header ------------------------------------------------------------------------

TEST_F(PropsPanelTest, NothingOrAVanishedSelectionShowsTheHint) {
  EXPECT_EQ(panel().body(), PropsPanel::Body::hint);
  EXPECT_TRUE(findByKey(&panel(), "props_hint")->isVisible());

  const std::string id = place("bulb");
  select(id);
  EXPECT_EQ(panel().body(), PropsPanel::Body::component);
  EXPECT_EQ(idText(), "#" + QString::fromStdString(id));
  // The selection now names a component that no longer exists. The panel has to fall back to the
  // hint and empty its lower block, whose buttons would otherwise act on nothing.
  sim().removeComponent(id);
  EXPECT_EQ(panel().body(), PropsPanel::Body::hint);
  EXPECT_TRUE(panel().lowerBlock()->keys().isEmpty());

  // A selected wire that is not there falls through to the component rules.
  sim().selectWire("w-gone");
  EXPECT_EQ(panel().body(), PropsPanel::Body::hint);
}

// A closed select stays one line; where the panel cuts its value, the whole value is its
// tooltip, drawn in the window's overlay as a cut card name's is. A value that fits has none.
TEST_F(PropsPanelTest, ACutSelectShowsItsWholeValueAsItsTooltip) {
  OverlayTooltip tips;
  window->resize(1920, 1080);
  page->setGeometry(window->rect());
  const std::string rcd = place("rcd2p");
  // The setting is stored as the raw string "30"; the select turns it into the option's long
  // label, which is too wide for the panel.
  sim().setProp(rcd, "sens", std::string("30"));
  select(rcd);
  flushEvents();
  // The panel holds several selects, so they are told apart by the text they show. After a change
  // of value the select has to be looked up again by its new text.
  const auto selectShowing = [this](const QString& text) -> SelDropdown* {
    for (auto* s : panel().findChildren<SelDropdown*>()) {
      if (s->shownText() == text) return s;
    }
    return nullptr;
  };
  // The helper event Qt sends when the pointer rests on a widget.
  const auto rest = [](QWidget* w) {
    QHelpEvent e(QEvent::ToolTip, w->rect().center(), w->mapToGlobal(w->rect().center()));
    QApplication::sendEvent(w, &e);
  };

  SelDropdown* sens = selectShowing("30 mA — standard (personal)");
  SelDropdown* type = selectShowing("Type AC — sinusoidal");
  ASSERT_TRUE(sens && type);
  // The cut value must not wrap: its field is as tall as that of a value that fits.
  EXPECT_EQ(sens->height(), type->height());
  EXPECT_TRUE(sens->cut());
  EXPECT_EQ(sens->toolTip(), "30 mA — standard (personal)");
  EXPECT_FALSE(type->cut());
  EXPECT_EQ(type->toolTip(), QString());

  rest(sens);
  ASSERT_NE(tips.bubble(), nullptr);
  EXPECT_EQ(tips.bubble()->text(), "30 mA — standard (personal)");
  // The bubble belongs to the application window and is not a top-level window of its own.
  EXPECT_EQ(tips.bubble()->window(), window);
  tips.hide();
  rest(type);
  // Either no bubble was made or the earlier one is still hidden; both count as no tooltip.
  EXPECT_TRUE(tips.bubble() == nullptr || !tips.bubble()->isVisible());

  // A shorter value that fits takes the tooltip away.
  sim().setProp(rcd, "sens", std::string("500"));
  flushEvents();
  SelDropdown* shorter = selectShowing("500 mA — selective");
  ASSERT_NE(shorter, nullptr);
  EXPECT_FALSE(shorter->cut());
  EXPECT_EQ(shorter->toolTip(), QString());
  timers.advance(1000);
}

TEST_F(PropsPanelTest, TheStatusTagFollowsTheStateWordAndTheCoil) {
  const std::string id = place("mcb1p");
  select(id);
  // A trip wins over an energized coil; otherwise the word "on" or the coil alone is enough for
  // ON. So "off" with the coil energized reads "● ON", and an empty state without it reads "○
  // OFF".
  struct Case {
    std::string state;
    bool energized;
    QString text, tagState;
  } cases[] = {{"trip", true, "⚠ TRIPPED", "trip"},
               {"on", false, "● ON", "on"},
               {"off", true, "● ON", "on"},
               {"off", false, "○ OFF", "off"},
               {"", false, "○ OFF", "off"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state);
    // One breaker is taken through all the cases, so the tag has to follow in place and must not
    // keep anything from the previous state.
    change(id, [&](CompInstance& c) {
      c.state = k.state;
      c.energized = k.energized;
    });
    EXPECT_EQ(tag().text(), k.text);
    EXPECT_EQ(tag().state(), k.tagState);
  }
  EXPECT_EQ(Ptag::colorsOf("on").text, 0xFF16A34Au);
  EXPECT_EQ(Ptag::colorsOf("trip").text, 0xFFDC2626u);
  EXPECT_EQ(Ptag::colorsOf("off").text, 0xFF94A3B8u);
}

TEST_F(PropsPanelTest, EnterCommitsTheLabelAndAnEmptiedLabelIsIgnored) {
  const std::string id = place("bulb");
  select(id);
  const std::string before = comp(id).name;
  EXPECT_EQ(label().text().toStdString(), before);

  tap(&label());
  label().selectAll();
  QTest::keyClicks(&label(), "Hall");
  // Enter both stores the name and gives up the focus, so the next tap starts a new edit.
  QTest::keyClick(&label(), Qt::Key_Return);
  EXPECT_EQ(comp(id).name, "Hall");
  EXPECT_FALSE(label().hasFocus());

  tap(&label());
  label().clear();
  // An empty name is refused, so the component stays "Hall". Unlike a refused number, the old text
  // is not put back after the frame.
  QTest::keyClick(&label(), Qt::Key_Return);
  flushEvents();
  timers.advance(0);
  EXPECT_EQ(comp(id).name, "Hall");
  EXPECT_EQ(label().text(), "");  // stays empty until another component is selected
}

TEST_F(PropsPanelTest, TypedLabelGoesToTheEditedComponentWhenTheCanvasSelectsAnother) {
  const auto [one, two] = typePumpIntoTheFirstOfTwo();
  const std::string twoName = comp(two).name;
  // The press takes the focus from the label before the canvas changes the selection, so "Pump" is
  // committed while the first bulb is still the edited one.
  tapAt(window, windowPointOfComponent(two));
  flushEvents();
  ASSERT_EQ(sim().circuit().selectedId(), two);
  EXPECT_EQ(comp(one).name, "Pump");
  EXPECT_EQ(comp(two).name, twoName);
  EXPECT_EQ(label().text().toStdString(), twoName);
}

TEST_F(PropsPanelTest, AFocusedFieldWhoseRowGoesCommitsNothingOneThatLosesTheFocusCommits) {
  const std::string one = place("mcb1p", 40, 40);
  const std::string two = place("mcb1p", 300, 40);
  // Saving clears the dirty mark, so from here on it tells whether anything was written to the
  // circuit.
  runSync(sim().saveProject("Board"));
  ASSERT_FALSE(sim().dirtyNotifier().value());
  // A copy of the settings, compared as a whole later, so that a stray write to another setting is
  // noticed too.
  const Json before = comp(one).props;
  // A setting's field is keyed by component id and setting name, so each component has its own.
  // Null means that the row is gone.
  const auto rating = [this](const std::string& id) {
    return findByKey<PropTextField>(&panel(), QString::fromStdString(id + ":rating"));
  };
  // ASSERT_NE returns from the lambda only; the test itself goes on after a failed lookup.
  const auto typeInto = [](PropTextField* field, const char* text) {
    ASSERT_NE(field, nullptr);
    tap(field->input());
    field->input()->selectAll();
    QTest::keyClicks(field->input(), text);
  };

  // The selection moves while the field holds the focus: its row goes, and what it held with it.
  select(one);
  typeInto(rating(one), "3");
  // Changes the selection without any pointer press. The first breaker's row disappears with its
  // field, and the "3" must vanish with it: settings unchanged and the project still not dirty.
  select(two);
  flushEvents();
  timers.advance(0);
  EXPECT_EQ(rating(one), nullptr);
  EXPECT_EQ(comp(one).props, before);
  EXPECT_FALSE(sim().dirtyNotifier().value());

  // A press on the canvas takes the focus first, while the field is still there: that commits.
  typeInto(rating(two), "25");
  tapAt(window, windowPointOfComponent(one));
  flushEvents();
  ASSERT_EQ(sim().circuit().selectedId(), one);
  // The typed "25" arrives as the number 25.0 and not as text, and it goes to the breaker that was
  // edited, not to the one just selected.
  EXPECT_EQ(comp(two).props["rating"], Json(25.0));
  EXPECT_EQ(comp(one).props, before);
  EXPECT_TRUE(sim().dirtyNotifier().value());
}

TEST_F(PropsPanelTest, TheSelectionMovingUnderAFocusedLabelCommitsFirst) {
  // The other order: the selection changes while the field still holds the focus.
  const auto [one, two] = typePumpIntoTheFirstOfTwo();
  const std::string twoName = comp(two).name;
  // The label field serves whichever component is selected and outlives the change, unlike a
  // setting's row. So it has to commit "Pump" to the first bulb before it is filled with the
  // second one's name.
  select(two);
  EXPECT_EQ(comp(one).name, "Pump");
  EXPECT_EQ(label().text().toStdString(), twoName);
  // With no edit open any more, the focus loss below has nothing to commit; otherwise it could
  // write to the second bulb.
  EXPECT_EQ(panel().editedComponentId(), std::nullopt);
  label().clearFocus();
  flushEvents();
  EXPECT_EQ(comp(one).name, "Pump");
  EXPECT_EQ(comp(two).name, twoName);
}

TEST_F(PropsPanelTest, ThePhoneSheetsPanelHasItsTextOneAndAFifthTimesLarger) {
  select(place("mcb1p"));
  // Both panels are built directly on the simulator, outside the page, so their sizes are the
  // plain ones: 11 pixels on the desk and 11 × 1.2 = 13.2 on the phone. The breaker was selected
  // first to give them a component body.
  PropsPanel desk(sim(), false, timers);
  PropsPanel phone(sim(), true, timers);
  auto px = [](PropsPanel& p, const char* key) {
    return fonts::pixelSizeF(findByKey(&p, key)->font());
  };
  EXPECT_NEAR(px(desk, "props_title_text"), 11, 0.01);
  EXPECT_NEAR(px(phone, "props_title_text"), 13.2, 0.01);
  EXPECT_NEAR(px(phone, "props_comp_id") / px(desk, "props_comp_id"), 1.2, 0.01);
  // The buttons have to grow with their text, or the larger labels would not fit.
  EXPECT_GT(phone.findChild<Pbtn*>()->sizeHint().height(),
            desk.findChild<Pbtn*>()->sizeHint().height());
}

TEST_F(PropsPanelTest, NumberFieldsKeepOneLookAcrossSelectionsAndUndo) {
  // The page draws at 125 %: every number field, whenever it was made, shows monospace text of
  // 11 logical pixels at that scale in a box of the same height.
  const std::string a = place("mcb1p", 40, 40);
  const std::string b = place("mcb1p", 300, 40);
  const std::string bulb = place("bulb", 40, 300);
  // What must stay equal between fields: font family, real pixel size and the height of the box.
  // The shown value is left out on purpose, since the test changes it.
  struct Look {
    QString family;
    double px;
    int boxHeight;
    bool operator==(const Look&) const = default;
  };
  // Writes the looks out for the failure message, as gtest has no readable form for this struct.
  auto print = [](const std::vector<Look>& v) {
    std::string out;
    for (const Look& l : v) {
      out += l.family.toStdString() + " " + std::to_string(l.px) + " " +
             std::to_string(l.boxHeight) + "; ";
    }
    return out;
  };
  auto looks = [&](const std::string& id) {
    std::vector<Look> out;
    for (const char* key : {"rating", "ika"}) {
      auto* field = findByKey<PropTextField>(&panel(), QString::fromStdString(id) + ":" + key);
      // A missing field is skipped, so a lost row shows up as a shorter list and makes the
      // comparison fail.
      if (!field) continue;
      out.push_back({field->input()->font().family(), fonts::pixelSizeF(field->input()->font()),
                     findByKey(field, "prop_box")->height()});
    }
    return out;
  };
  select(a);
  flushEvents();
  const std::vector<Look> first = looks(a);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].family, "JetBrains Mono");
  // 11 logical pixels at 125 % are 13.75.
  EXPECT_NEAR(first[0].px, 11 * 1.25, 0.01);

  const auto expectSame = [&](const std::string& id, const char* when) {
    flushEvents();
    SCOPED_TRACE(when);
    EXPECT_EQ(looks(id), first) << print(looks(id)) << " vs " << print(first);
  };
  // The bulb comes in between so that the breaker's rows go away and have to be made again.
  select(bulb);
  select(b);
  expectSame(b, "another breaker, after a bulb");
  select(a);
  expectSame(a, "back to the first");
  sim().setProp(a, "rating", Json(20.0));
  // Records the state with the new rating, so the undo brings the bulb back and refreshes the
  // panel while the breaker stays selected.
  sim().pushHistory();
  sim().removeComponent(bulb);
  sim().undo();
  expectSame(a, "after an undo");
}

// ---- what a notification redraws -------------------------------------------------------------

// ---- what a notification redraws -------------------------------------------------------------

TEST_F(PropsPanelTest, SettingsLampsAndAmmeterReadingsRedrawTheHeaderOtherReadingsOnlyTheBlock) {
  const std::string meter = place("ammeter");
  const std::string volts = place("voltmeter", 200, 40);
  const std::string tower = place("tower_l", 400, 40);
  // A setting the meter already has, so that changing it changes a row rather than adding one.
  change(meter, [](CompInstance& c) { c.props["range"] = 1.0; });
  // `header` says whether the change must redraw the upper part. The lower block is redrawn by
  // each notification, even by one that changes nothing.
  struct Case {
    const char* what;
    std::string id;
    std::function<void(CompInstance&)> f;
    bool header;
  } cases[] = {
      {"setting", meter, [](CompInstance& c) { c.props["range"] = 99.0; }, true},
      {"ammeter reading", meter, [](CompInstance& c) { c.props["_measI"] = 1.5; }, true},
      {"tower lamp", tower,
       [](CompInstance& c) {
         c.props["_lamps"] = Json{{"R", true}};
       },
       true},
      {"voltmeter reading", volts, [](CompInstance& c) { c.props["_measV"] = 230; }, false},
      {"nothing", volts, [](CompInstance&) {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    select(k.id);
    // The counters are read after the selection, which causes redraws of its own, so the
    // differences below belong to the single change.
    const int header = panel().headerRedraws();
    const int lower = panel().lowerRedraws();
    // Counts the widgets the lower block has made so far. If it stays the same, the rows were
    // updated and not rebuilt, which is what keeps focus and typing alive in them.
    const int made = panel().lowerBlock()->made();
    change(k.id, k.f);
    EXPECT_EQ(panel().headerRedraws(), header + (k.header ? 1 : 0));
    EXPECT_EQ(panel().lowerRedraws(), lower + 1);
    EXPECT_EQ(panel().lowerBlock()->made(), made);  // updated in place
  }
  // Null settings hash to 0 instead of failing.
  EXPECT_EQ(PropsPanel::hashProps(nullptr), 0u);
}

TEST_F(PropsPanelTest, AFocusedLabelKeepsTextAndCaretThroughTicks) {
  const std::string id = place("mcb1p");
  select(id);
  tap(&label());
  // An unfinished text with the caret in the middle: a redraw that set the text again would lose
  // one or the other.
  label().setText("Mai");
  label().setCursorPosition(1);
  sim().run();
  const int made = panel().lowerBlock()->made();
  for (int i = 0; i < 5; ++i) {
    // The rating goes from 10 to 14, so each round changes a real setting and the header is
    // redrawn, not only the lower block.
    change(id, [&](CompInstance& c) { c.props["rating"] = 10.0 + i; });  // header redraws too
    timers.advance(100);
  }
  // Confirms that the simulation really ran during the loop; otherwise the checks below would
  // prove little.
  EXPECT_GT(driver->calls.size(), 5u);
  EXPECT_TRUE(label().hasFocus());
  EXPECT_EQ(label().text(), "Mai");
  EXPECT_EQ(label().cursorPosition(), 1);
  EXPECT_EQ(panel().lowerBlock()->made(), made);
  sim().stop();
}

// ---- wire body ------------------------------------------------------------------------------

TEST_F(PropsPanelTest, TheWireBodyShowsTheEndsRecoloursAndRemoves) {
  const std::string a = place("bulb", 40, 40);
  const std::string b = place("bulb", 300, 40);
  WireData wire;
  wire.id = "w-test";
  // An end is a component id and a terminal name, which the panel shows joined as "id : N".
  wire.from = {a, "N"};
  wire.to = {b, "L"};
  wire.color = "blue";
  sim().addWire(wire);
  sim().selectWire(wire.id);
  ASSERT_EQ(panel().body(), PropsPanel::Body::wire);
  EXPECT_EQ(findByKey<QLabel>(&panel(), "wire_from")->text(), QString::fromStdString(a + " : N"));
  EXPECT_EQ(findByKey<QLabel>(&panel(), "wire_to")->text(), QString::fromStdString(b + " : L"));
  auto chips = panel().findChildren<WireColorBtn*>();
  ASSERT_EQ(chips.size(), 7);
  // Collects all the marked chips, so a second mark would be caught as well as a missing one.
  QStringList selected;
  for (auto* chip : chips) {
    if (chip->selected()) selected << chip->label();
  }
  EXPECT_EQ(selected, QStringList{"Blue"});

  auto* red = findByKey<WireColorBtn>(&panel(), "wire_color_red");
  // Recolouring goes to the circuit and comes back as a notification. The chip found before the
  // tap is asked again afterwards, so the chips must be updated in place.
  tap(red);
  EXPECT_EQ(sim().circuit().wires().front().color, "red");
  EXPECT_TRUE(red->selected());
  EXPECT_FALSE(findByKey<WireColorBtn>(&panel(), "wire_color_blue")->selected());

  tap(findByKey(&panel(), "btn_remove_wire"));
  // Removing the wire leaves the selection without a target, and the panel returns to the hint.
  EXPECT_TRUE(sim().circuit().wires().empty());
  EXPECT_EQ(panel().body(), PropsPanel::Body::hint);
}

// ---- actions --------------------------------------------------------------------------------

TEST(PropsActionsTable, ButtonsFollowTypeAndState) {
  // `want` lists label and look in button order. Where the state is empty, the coil decides, as
  // for the contactor. The rotary switches name their present and next position: "2" goes to OFF,
  // "1" to "2", "1.5" to LEFT, and the unknown "7" counts as OFF. The ovuv type offers its reset
  // unless the status is "ok" or "off" with the coil dead.
  struct Case {
    const char* type;
    std::string state;
    bool energized;
    Json props;
    std::vector<std::pair<QString, BtnV>> want;
  } cases[] = {
      {"mcb1p", "trip", false, {}, {{"↺ Reset Breaker", BtnV::dng}, {"▶ Turn ON", BtnV::pri}}},
      {"mcb1p", "on", false, {}, {{"⚡ Trip Breaker", BtnV::normal}, {"■ Turn OFF", BtnV::pri}}},
      {"rcd2p", "trip", false, {}, {{"↺ Reset RCD", BtnV::normal}, {"▶ Turn ON", BtnV::pri}}},
      {"fuse1p", "trip", false, {}, {{"↺ Reset Fuse", BtnV::dng}}},
      {"fuse1p", "on", false, {}, {{"⚡ Blow Fuse", BtnV::pri}}},
      {"pwr3ph", "on", false, {}, {{"■ Switch OFF", BtnV::dng}}},
      {"estop", "off", false, {}, {{"🔴 Activate E-Stop", BtnV::dng}}},
      {"cont_std", "", true, {}, {{"■ De-energize", BtnV::dng}}},
      {"timer_on", "", false, {}, {{"▶ Start Timer", BtnV::pri}}},
      {"ats1p", "gen", false, {}, {{"⇄ Switch to Main Supply", BtnV::pri}}},
      {"olr", "normal", false, {}, {{"⚠ Trip Overload", BtnV::dng}, {"↺ Reset", BtnV::normal}}},
      {"phase_fail", "normal", true, {}, {{"↺ Reset Phase Relay", BtnV::normal}}},
      {"selector", "2", false, {}, {{"▶ Cycle: RIGHT (II) → OFF (0)", BtnV::pri}}},
      {"selector", "1", false, {}, {{"▶ Cycle: LEFT (I) → RIGHT (II)", BtnV::pri}}},
      {"selector", "1.5", false, {}, {{"▶ Cycle: OFF (0) → LEFT (I)", BtnV::pri}}},
      {"camswitch3ph", "7", false, {}, {{"▶ Cycle: OFF → FWD", BtnV::pri}}},
      {"ovuv", "normal", false, {{"_ovuvStatus", "ok"}}, {}},
      {"ovuv", "off", false, {{"_ovuvStatus", "off"}}, {}},
      {"ovuv", "normal", false, {{"_ovuvStatus", "uv"}}, {{"↺ Reset Relay", BtnV::pri}}},
      {"ovuv", "normal", true, {}, {{"↺ Reset Relay", BtnV::pri}}},
      {"pb_grn", "", false, {}, {{PbtnHold::kLabel, BtnV::pri}}},
      {"bulb", "on", false, {}, {{"■ Turn OFF", BtnV::dng}}},
      {"spd", "", false, {}, {}},
      {"psu", "on", false, {}, {}},
      {"vfd", "on", false, {}, {}},
      {"photo_pnp", "on", false, {}, {}},
      {"prox_npn", "on", false, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.type) + " " + k.state);
    CompInstance c;
    c.defId = k.type;
    c.state = k.state;
    c.energized = k.energized;
    // A case written with `{}` carries a null Json; the component gets an empty object instead, so
    // that looking up a setting simply finds nothing.
    c.props = k.props.is_null() ? Json::object() : k.props;
    std::vector<std::pair<QString, BtnV>> got;
    // Checks label and look only; what the buttons do is left to the tests on the real panel
    // below.
    for (const PanelAction& a : typeActions(c, false)) got.emplace_back(a.label, a.look);
    EXPECT_EQ(got, k.want);
  }
}

TEST_F(PropsPanelTest, ATrippedBreakerResetsInPlaceAndTheEditingButtonsFollow) {
  const std::string id = place("mcb1p");
  change(id, [](CompInstance& c) { c.state = "trip"; });
  select(id);
  // The type's own buttons come first, then the three editing buttons that the panel shows for the
  // component types tested here.
  EXPECT_EQ(buttonLabels(), (QStringList{"↺ Reset Breaker", "▶ Turn ON", "↻ Rotate 90°",
                                         "⧉ Duplicate", "✕ Remove"}));
  const QStringList keys = panel().lowerBlock()->keys();
  // The first action follows its section title directly, with nothing in between.
  EXPECT_EQ(keys.mid(keys.indexOf("pgt:Actions"), 2), (QStringList{"pgt:Actions", "act:0"}));
  EXPECT_TRUE(panel().lowerBlock()->keys().contains("divider"));
  // The pointer is kept across the tap to show that the widget keyed "act:0" is reused and only
  // gets a new label and look.
  Pbtn* first = buttons().front();
  EXPECT_EQ(first->look(), BtnV::dng);
  tap(first);
  // A reset leaves the breaker off; turning it on again is a step of its own.
  EXPECT_EQ(comp(id).state, "off");
  EXPECT_EQ(buttons().front(), first);  // the same button, relabelled
  EXPECT_EQ(first->label(), "⚡ Trip Breaker");
  EXPECT_EQ(first->look(), BtnV::normal);

  tap(button("↻ Rotate 90°"));
  EXPECT_EQ(comp(id).rot, 90);
  tap(button("⧉ Duplicate"));
  EXPECT_EQ(componentCount(), 2u);
  // Selects the original again, whatever the duplication left selected, so that Remove acts on it.
  select(id);
  tap(button("✕ Remove"));
  // byId() answers null for a removed component, so the dereferencing helper cannot be used here.
  EXPECT_EQ(sim().circuit().byId(id), nullptr);
  EXPECT_EQ(panel().body(), PropsPanel::Body::hint);
}

TEST_F(PropsPanelTest, TypesWithoutAnActionShowTheTitleDividerAndEditingButtonsOnly) {
  for (const char* type : {"spd", "psu", "vfd", "photo_pnp"}) {
    SCOPED_TRACE(type);
    select(place(type));
    EXPECT_EQ(buttonLabels(), (QStringList{"↻ Rotate 90°", "⧉ Duplicate", "✕ Remove"}));
    const QStringList keys = panel().lowerBlock()->keys();
    EXPECT_EQ(keys.mid(0, 2), (QStringList{"gap:params", "pgt:Parameters"}));
    // Takes the keys from the actions gap to the end: the section keeps its title though there is
    // no "act:" row, and nothing follows the editing buttons.
    EXPECT_EQ(keys.mid(keys.indexOf("gap:actions")),
              (QStringList{"gap:actions", "pgt:Actions", "divider", "edit:0", "edit:1", "edit:2"}));
  }
}

TEST_F(PropsPanelTest, ALoadsButtonIsInertWithTheArrowWhileRunning) {
  const std::string id = place("bulb");
  select(id);
  Pbtn* load = button("▶ Turn ON");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->cursor().shape(), Qt::PointingHandCursor);
  sim().run();
  // The button stays in place when the simulation starts and only loses its action, so the pointer
  // taken before is still the one on screen.
  EXPECT_FALSE(load->hasAction());
  EXPECT_EQ(load->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(load->look(), BtnV::pri);  // keeps its look
  tap(load);
  EXPECT_EQ(comp(id).state, "off");
  sim().stop();
  // Stopping gives the same button its action back; the tap that did nothing a moment ago now
  // switches the bulb on.
  tap(load);
  EXPECT_EQ(comp(id).state, "on");
}

TEST_F(PropsPanelTest, TheHoldButtonPressesOnDownAndReleasesOnUpAndOnCancel) {
  const std::string id = place("pb_grn");
  select(id);
  auto* hold = panel().findChild<PbtnHold*>("pbtn_hold");
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(hold->label(), "⬤ Press (hold)");
  // Taken in window coordinates, so press and release go through the window as a real pointer's
  // would.
  const QPoint at = hold->mapTo(window, hold->rect().center() + QPoint(0, 2));
  pressAt(window, at);
  // The component is on only between press and release, so it must switch on the press itself and
  // not on a finished click.
  EXPECT_EQ(comp(id).state, "on");
  releaseAt(window, at);
  EXPECT_EQ(comp(id).state, "off");

  // The pointer leaving while held cancels the press.
  pressAt(window, at);
  EXPECT_EQ(comp(id).state, "on");
  QEvent leave(QEvent::Leave);
  // Without the cancel the button would stay pressed in the circuit after the pointer had gone.
  // The release that still comes afterwards must find nothing to do.
  QApplication::sendEvent(hold, &leave);
  EXPECT_EQ(comp(id).state, "off");
  releaseAt(window, at);
  EXPECT_EQ(comp(id).state, "off");

  // Outside a properties panel it does nothing.
  PbtnHold loose(id);
  loose.resize(100, 30);
  QTest::mousePress(&loose, Qt::LeftButton, {}, QPoint(50, 20));
  EXPECT_EQ(comp(id).state, "off");
}

TEST_F(PropsPanelTest, ButtonsAndChipsFadeTheirHoverOverAHundredMilliseconds) {
  anim::setDurationFactor(1);
  const std::string id = place("mcb1p");
  select(id);
  Pbtn* b = buttons().front();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(b, &enter);
  EXPECT_TRUE(b->hovered());
  // Half of the 100 ms. The wide limits of 0.2 and 0.8 leave the shape of the easing open and only
  // ask that the fade is under way.
  timers.advance(50);
  EXPECT_GT(b->hoverProgress(), 0.2);
  EXPECT_LT(b->hoverProgress(), 0.8);
  // 50 + 60 = 110 ms, just past the end, so the progress must rest at exactly 1 and not overshoot.
  timers.advance(60);
  EXPECT_DOUBLE_EQ(b->hoverProgress(), 1.0);
}

// ---- pictures -------------------------------------------------------------------------------

TEST_F(PropsPanelTest, PicturesOfATrippedBreakerAndOfAWire) {
  const std::string id = place("mcb1p");
  change(id, [](CompInstance& c) { c.state = "trip"; });
  select(id);
  // Lets the layout and the pending redraws finish, so the picture shows the tripped breaker's
  // panel and not the body before it.
  flushEvents();
  EXPECT_FALSE(grabToPng(&panel(), "props_panel_tripped_breaker").isEmpty());
  EXPECT_FALSE(grabToPng(page, "props_panel_on_the_page").isEmpty());

  const std::string other = place("bulb", 300, 40);
  WireData wire;
  wire.id = "w-pic";
  // Uses the breaker's first terminal as the component itself names it, so the test does not
  // depend on that name.
  wire.from = {id, comp(id).terms().front().id};
  wire.to = {other, "L"};
  wire.color = "green";
  sim().addWire(wire);
  sim().selectWire(wire.id);
  flushEvents();
  EXPECT_FALSE(grabToPng(&panel(), "props_panel_wire").isEmpty());
}

}  // namespace
}  // namespace korvane
