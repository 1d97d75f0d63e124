// The properties panel's "Parameters" section on a real simulator page: which rows each group of
// types gets, what they store, and the status lines and readouts of the running simulation.
#include "workspace/props_panel/props_params.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ui/theme/fonts.h"
#include "workspace/prop_entry.h"
#include "workspace/props_panel/choice_buttons.h"
#include "workspace/props_panel/keyed_column.h"
#include "workspace/props_panel/live_block.h"
#include "workspace/props_panel/pbtn.h"
#include "workspace/props_panel/prop_text_field.h"
#include "workspace/props_panel/props_layout.h"
#include "workspace/props_panel/props_panel.h"
#include "workspace/props_panel/readout_value.h"
#include "workspace/props_panel/sel_dropdown.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// The table shows how far each test reaches. "contx" lands with the contactors although it has no
// underscore, while a plain "relay" is not enough for the relay group and falls through to
// fromProperties, as do "spd" and the empty string. A new type whose name begins like an existing
// one can therefore change group without any other edit.
TEST(ParamGroupTest, TheFirstTestThatHoldsDecides) {
  struct Case {
    const char* type;
    ParamGroup group;
  } cases[] = {
      {"mcb1p", ParamGroup::breakers},
      {"mcb4p", ParamGroup::breakers},
      {"mpcb", ParamGroup::breakers},
      {"fuse3p", ParamGroup::fuses},
      {"fusebox", ParamGroup::fuses},
      {"rcd2p", ParamGroup::rcds},
      {"mccb4p", ParamGroup::mccbs},
      {"pwr3ph", ParamGroup::supply3ph},
      {"ats1p", ParamGroup::transferSwitches},
      {"cont_aux", ParamGroup::contactors},
      {"contx", ParamGroup::contactors},
      {"relay_dc", ParamGroup::relays},
      {"relay", ParamGroup::fromProperties},
      {"mot_vib", ParamGroup::motors},
      {"plt_red", ParamGroup::pilotLamps},
      {"timer_on", ParamGroup::timers},
      {"timer_new", ParamGroup::timers},
      {"selector", ParamGroup::positionSwitches},
      {"psu", ParamGroup::psu},
      {"trm_4", ParamGroup::terminals},
      {"tb_6", ParamGroup::terminals},
      {"photo_npn", ParamGroup::proxPhoto},
      {"thermostat", ParamGroup::thermostat},
      {"spd", ParamGroup::fromProperties},
      {"", ParamGroup::fromProperties},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    EXPECT_EQ(paramGroupOf(k.type), k.group);
  }
}

// Most helpers find their widget by key again on each call, so a result describes the section as
// it is at that moment. Keys start with the component id, which keeps two placed components of the
// same type apart.
class PropsParamsTest : public SimulatorPageTest {
 protected:
  // The base set-up comes first because the window and page used here belong to it. The fonts are
  // loaded before the page is opened, so the panel is built with them already available. The
  // closing frame leaves the page ready for the first placement.
  void SetUp() override {
    SimulatorPageTest::SetUp();
    fonts::loadBundledFonts();
    window->resize(1280, 720);
    open();
    nextFrame();
  }

  // Needs the page that SetUp opened, since the result of the search is dereferenced straight
  // away. The same holds for block(), which goes through this panel.
  PropsPanel& panel() { return *findByKey<PropsPanel>(page, "props_panel"); }
  KeyedColumn& block() { return *panel().lowerBlock(); }
  CompInstance& comp(const std::string& id) { return *sim().circuit().byId(id); }
  // Every component goes to the same spot, which does no harm because it is selected by id and not
  // by a click. The repaint makes the panel show the new selection. Placing a second component
  // moves the section away from the first, so a test that returns to an earlier one has to select
  // it again.
  std::string placeSelected(const char* type) {
    const std::string id = sim().placeComponent(type, 40, 40);
    sim().circuit().select(id);
    sim().repaint();
    return id;
  }
  // Writes to the component directly, past the fields and their range checks, then repaints so
  // that the section reads the new state. This is how tests set run-time values such as "_measV",
  // or stored values that a field would not accept.
  template <typename F>
  void change(const std::string& id, F&& f) {
    f(comp(id));
    sim().repaint();
  }
  // Returns null when the section has no text field for that property. Callers that type into the
  // field rely on it being there.
  PropTextField* field(const std::string& id, const std::string& key) {
    return findByKey<PropTextField>(&panel(), QString::fromStdString(id + ":" + key));
  }
  QString fieldText(const std::string& id, const std::string& key) {
    PropTextField* f = field(id, key);
    return f ? f->input()->text() : QStringLiteral("<none>");
  }
  QString shown(const std::string& id, const std::string& key) {
    auto* s = findByKey<SelDropdown>(&panel(), QString::fromStdString(id + ":" + key));
    return s ? s->shownText() : QStringLiteral("<none>");
  }
  void enter(PropTextField* f, const QString& text) { typeAndLeave(f, text, timers); }
  // The status lines of the section, in order.
  std::vector<WarnSpec> lines() {
    std::vector<WarnSpec> out;
    // The status lines are told from other rows by their widget class, so no test needs to know
    // their keys. A key whose widget is of another class gives a null cast and is passed over.
    for (const QString& key : block().keys()) {
      if (auto* w = dynamic_cast<P3Warn*>(block().widgetFor(key))) out.push_back(w->spec());
    }
    return out;
  }
  // Gives nullopt when the row is absent, which is how tests check that a readout is hidden. A row
  // under a ":readout:" key is taken to hold a ReadoutValue, hence the unchecked cast.
  // Dereferencing the result needs a row that exists.
  std::optional<ReadoutSpec> readout(const std::string& id, const QString& label) {
    auto* row =
        dynamic_cast<P3Row*>(block().widgetFor(QString::fromStdString(id) + ":readout:" + label));
    if (!row) return std::nullopt;
    return static_cast<ReadoutValue*>(row->control())->spec();
  }
  // The placeholder row has a key of its own and stands in the section when a component gives no
  // parameter rows.
  bool saysNone() { return block().keys().contains("params:none"); }
  // The readout's text and colour, or "<none>".
  std::pair<QString, QRgb> shownReadout(const std::string& id, const char* label) {
    const auto spec = readout(id, QString::fromUtf8(label));
    // The colours expected in these tests are opaque, with 0xFF in the top byte, so the 0u of a
    // missing row cannot pass for one of them. The style is left out; tests that care about it
    // compare the whole spec from readout().
    return spec ? std::pair{spec->text, spec->color} : std::pair{QStringLiteral("<none>"), 0u};
  }
  // An absent row gives an empty vector, so a test that indexes the result should check its size
  // first. The pointers are the live buttons of the panel and can be tapped.
  std::vector<ChoiceButton*> choiceButtons(const std::string& id, const char* label) {
    auto* row = dynamic_cast<P3Row*>(
        block().widgetFor(QString::fromStdString(id) + ":choice:" + QString::fromUtf8(label)));
    if (!row) return {};
    return static_cast<ChoiceButtons*>(row->control())->buttons();
  }
  Pbtn* panelButton(const std::string& id, const char* name) {
    return dynamic_cast<Pbtn*>(
        block().widgetFor(QString::fromStdString(id) + ":btn:" + QString::fromUtf8(name)));
  }
  // Runs (or ticks) with the driver answering what the solve says.
  void runWith(const std::function<void(SolveResultFields&)>& answer) {
    // The driver's answer is edited in place, not replaced. What an earlier call set stays in
    // force until a test overwrites or clears it, so a later call with an empty function repeats
    // the previous solve.
    answer(driver->answer);
    if (sim().running()) {
      // A simulation that is already running is moved on to its next tick. Calling run() is kept
      // for the stopped case, so tests can use this helper for the first solve and for later ones
      // alike.
      timers.advance(100);
    } else {
      sim().run();
    }
    // Pending events are handled here so that the panel has caught up with the solve before the
    // test reads it.
    flushEvents();
  }
  // The keys between the section's title and the actions.
  QStringList paramKeys() {
    const QStringList keys = block().keys();
    const int from = keys.indexOf("pgt:Parameters");
    // Both end markers are left out. With the title at index 4 and "gap:actions" at 8, this takes
    // 8 - 4 - 1 = 3 keys starting at index 5. Both markers have to be present for the count to be
    // right.
    return keys.mid(from + 1, keys.indexOf("gap:actions") - from - 1);
  }
  // Runs with the driver answering a breaker current for `id`, or ticks once more.
  void runWithCurrent(const std::string& id, double amps) {
    // The current is stored under the component's id and stays in the driver's answer for later
    // ticks, until the next call for the same id replaces it.
    driver->answer.breakerCurrents.set(id, amps);
    if (sim().running()) {
      timers.advance(100);
    } else {
      sim().run();
    }
    flushEvents();
  }
};

// ---- editing ----------------------------------------------------------------------------------

TEST_F(PropsParamsTest, ARatingIsStoredAsANumberAndUnreadableTextStoresNothing) {
  const std::string id = placeSelected("mcb1p");
  EXPECT_EQ(fieldText(id, "rating"), "16");
  // A typed value is stored as a floating-point number and shown with a decimal, so "20" comes
  // back as "20.0", while the untouched catalogue value reads "16".
  enter(field(id, "rating"), "20");
  EXPECT_EQ(comp(id).props["rating"], Json(20.0));
  // The comparison above cannot settle the type, because a JSON integer 20 compares equal to 20.0.
  // This check pins it down.
  EXPECT_TRUE(comp(id).props["rating"].is_number_float());
  EXPECT_EQ(fieldText(id, "rating"), "20.0");
  // None of these three reads as a number. Each leaves the stored 20.0 alone, and the field
  // returns to the text of the stored value instead of keeping what was typed.
  for (const char* typed : {"-", ".", "1.2.3"}) {
    SCOPED_TRACE(typed);
    enter(field(id, "rating"), typed);
    EXPECT_EQ(comp(id).props["rating"], Json(20.0));
    EXPECT_EQ(fieldText(id, "rating"), "20.0");
  }
}

TEST_F(PropsParamsTest, NewBreakersShowTheirCatalogueRowsAndNoStatusWhileStopped) {
  const std::string mcb = placeSelected("mcb3p");
  EXPECT_EQ(fieldText(mcb, "rating"), "32");
  EXPECT_EQ(shown(mcb, "curve"), "C — 5-10×In (general)");
  EXPECT_EQ(fieldText(mcb, "ika"), "6");
  EXPECT_TRUE(lines().empty());
  EXPECT_FALSE(saysNone());
  // Comparing the whole list pins the order of the rows and also proves that nothing else, such as
  // a status line or a load bar, stands between the title and the actions.
  EXPECT_EQ(paramKeys(), (QStringList{QString::fromStdString(mcb + ":rating"),
                                      QString::fromStdString(mcb + ":curve"),
                                      QString::fromStdString(mcb + ":ika")}));

  // The motor breaker shares the group of the miniature breakers, and so its rows, but its
  // catalogue values differ: 16 A and curve D where the three-pole breaker has 32 A and curve C.
  const std::string mpcb = placeSelected("mpcb");
  EXPECT_EQ(fieldText(mpcb, "rating"), "16");
  EXPECT_EQ(shown(mpcb, "curve"), "D — 10-20×In (motors)");
}

TEST_F(PropsParamsTest, ChoosingAnOptionStoresItsValueText) {
  const std::string id = placeSelected("battery");
  EXPECT_EQ(shown(id, "V"), "12V (Standard)");
  auto* select = findByKey<SelDropdown>(&panel(), QString::fromStdString(id + ":V"));
  // The callback is called with the option's value, not with its visible label. The value is
  // stored as the text "48", unlike a typed rating, which becomes a number.
  select->config().onChanged("48");
  EXPECT_EQ(comp(id).props["V"], Json("48"));
  EXPECT_EQ(shown(id, "V"), "48V (DC Bus)");
  EXPECT_FALSE(readout(id, "Output Voltage"));  // running only

  sim().run();
  // The output readout needs a running simulation and follows the component's state: "on" shows
  // the chosen voltage in green, "off" shows OFF in grey. The 48 comes from the option stored
  // above.
  change(id, [](CompInstance& c) { c.state = "on"; });
  ASSERT_TRUE(readout(id, "Output Voltage"));
  EXPECT_EQ(*readout(id, "Output Voltage"),
            (ReadoutSpec{"48 V DC", ReadoutStyle::value, 0xFF16A34A}));
  change(id, [](CompInstance& c) { c.state = "off"; });
  EXPECT_EQ(*readout(id, "Output Voltage"), (ReadoutSpec{"OFF", ReadoutStyle::value, 0xFF94A3B8}));
}

TEST_F(PropsParamsTest, TheAuxiliaryBlockShowsTheContactorRowsWithoutDefaults) {
  // Both types are in the contactor group and get the same rows. The auxiliary block's current
  // field is present but empty, while the standard contactor fills it with 25, and the drop-downs
  // of the two show different choices.
  const std::string id = placeSelected("cont_aux");
  EXPECT_EQ(shown(id, "coilV"), "24V DC");
  EXPECT_EQ(fieldText(id, "ratedA"), "");
  EXPECT_EQ(shown(id, "type"), "AC1 — resistive");
  const std::string std = placeSelected("cont_std");
  EXPECT_EQ(shown(std, "coilV"), "220V AC");
  EXPECT_EQ(fieldText(std, "ratedA"), "25");
  EXPECT_EQ(shown(std, "type"), "AC3 — squirrel cage");
}

TEST_F(PropsParamsTest, TypesWithoutRowsOfTheirOwnGetRowsFromTheirProperties) {
  const std::string spd = placeSelected("spd");
  EXPECT_EQ(fieldText(spd, "class"), "II");
  EXPECT_EQ(fieldText(spd, "Iimp"), "40kA");
  EXPECT_FALSE(saysNone());
  // A run-time value and a flag get no row; a later number does.
  change(spd, [](CompInstance& c) {
    c.props["_measV"] = 3.0;
    c.props["flag"] = true;
    c.props["extra"] = 2;
  });
  // The two catalogue properties, class and Iimp, make two rows and "extra" makes the third. If
  // "_measV" or "flag" also gave a row, the count would be 4 or 5.
  EXPECT_EQ(paramKeys().size(), 3);
  EXPECT_EQ(fieldText(spd, "extra"), "2");

  // No property of this type qualifies for a row, so the placeholder is the one key in the
  // section.
  placeSelected("auto_rel");
  EXPECT_TRUE(saysNone());
  EXPECT_EQ(paramKeys(), QStringList{"params:none"});

  const std::string sw = placeSelected("sw1w_1g");
  EXPECT_EQ(fieldText(sw, "rating"), "10");
  EXPECT_EQ(fieldText(sw, "type"), "1-way");
  // A boolean gives no row.
  const std::string estop = placeSelected("estop");
  EXPECT_EQ(paramKeys(), QStringList{QString::fromStdString(estop) + ":type"});
}

// ---- protection while running -----------------------------------------------------------------

TEST_F(PropsParamsTest, ABreakersStatusFollowsItsLoad) {
  const std::string id = placeSelected("mcb1p");
  // The rating is 16 A. 12.8 A is exactly 80% of it and still fine, while 13 A, about 81%, is near
  // the limit. 16 A is not yet an overload, since that takes more than the rating. A tripped
  // breaker gets its own line whatever the ratio, and the bar and LOAD row are absent at zero
  // current.
  struct Case {
    double amps;
    const char* state;
    WarnSpec line;
    bool bar;
  } cases[] = {
      {0, "on", {"✓ 0.0A / 16.0A", WarnV::ok}, false},
      {12.8, "on", {"✓ 12.8A / 16.0A", WarnV::ok}, true},
      {13, "on", {"△ Near limit — 13.0A / 16.0A", WarnV::warn}, true},
      {16, "on", {"△ Near limit — 16.0A / 16.0A", WarnV::warn}, true},
      {16.2, "on", {"⚠ OVERLOAD — 16.2A / 16.0A", WarnV::err}, true},
      {0, "trip", {"⚠ TRIPPED — click Reset to restore", WarnV::err}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.amps);
    // The state is set before the solve, so the tick that delivers the current already sees it.
    // The first pass starts the simulation, and later passes tick the same run.
    change(id, [&](CompInstance& c) { c.state = k.state; });
    runWithCurrent(id, k.amps);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], k.line);
    const QStringList keys = paramKeys();
    EXPECT_EQ(keys.filter(":bar:").size(), k.bar ? 1 : 0);
    EXPECT_EQ(keys.filter(":row:").size(), k.bar ? 1 : 0);  // the LOAD row
  }
  sim().stop();
  flushEvents();
  EXPECT_TRUE(lines().empty());
}

TEST_F(PropsParamsTest, ABlownFuseAsksForAReplacement) {
  const std::string id = placeSelected("fuse1p");
  EXPECT_EQ(shown(id, "type"), "gG — general purpose");
  // A blown fuse has the same "trip" state as a tripped breaker. The wording comes from the group,
  // so here it asks for a replacement where a breaker asks for a reset.
  change(id, [](CompInstance& c) { c.state = "trip"; });
  runWithCurrent(id, 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], (WarnSpec{"⚠ BLOWN — replace fuse", WarnV::err}));
}

TEST_F(PropsParamsTest, AnRcdComparesTheUnroundedLeakageWithItsSetpoint) {
  const std::string id = placeSelected("rcd2p");
  EXPECT_EQ(shown(id, "sens"), "30 mA — standard (personal)");
  EXPECT_EQ(shown(id, "type"), "Type AC — sinusoidal");
  EXPECT_TRUE(lines().empty());
  sim().run();
  // The text shows rounded milliamps, but the tone is chosen from the exact value. 24 is 80% of 30
  // and fine; 24.5 reads 25 and is already near the trip; 29.6 reads 30 yet has not tripped.
  // Reaching the setpoint counts as tripped, whereas a breaker has to exceed its rating.
  struct Case {
    Json sens;
    double leakage;
    WarnSpec line;
  } cases[] = {
      {"30", 0, {"✓ 0mA / 30mA", WarnV::ok}},
      {"30", 24, {"✓ 24mA / 30mA", WarnV::ok}},
      {"30", 24.5, {"△ Near trip: 25mA / 30mA", WarnV::warn}},
      {"30", 25, {"△ Near trip: 25mA / 30mA", WarnV::warn}},
      {"30", 29.6, {"△ Near trip: 30mA / 30mA", WarnV::warn}},
      {"30", 30, {"⚡ TRIPPED: 30mA ≥ 30mA setpoint", WarnV::err}},
      {"100", 85, {"△ Near trip: 85mA / 100mA", WarnV::warn}},
      {"bad", 31, {"⚡ TRIPPED: 31mA ≥ 30mA setpoint", WarnV::err}},  // unreadable: 30
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.leakage);
    // Sensitivity and leakage are both properties of the component, so a repaint is enough to
    // update the line. No further tick is needed, and the one run started above serves all the
    // cases.
    change(id, [&](CompInstance& c) {
      c.props["sens"] = k.sens;
      c.props["leakage"] = k.leakage;
    });
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], k.line);
  }
}

// ---- switching and control --------------------------------------------------------------------

TEST_F(PropsParamsTest, ARelayShowsItsCoilAndContactsOnlyWhileRunning) {
  const std::string id = placeSelected("relay_ac");
  EXPECT_TRUE(saysNone());
  EXPECT_EQ(paramKeys(), QStringList{"params:none"});
  sim().run();
  // Energizing closes the normally open contact of both sets and opens the normally closed one.
  // The readout names the closed contact first, so the order of the two names swaps as well when
  // the coil drops out.
  change(id, [](CompInstance& c) { c.energized = true; });
  EXPECT_FALSE(saysNone());
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], (WarnSpec{"● Coil energized", WarnV::ok}));
  EXPECT_EQ(readout(id, "Set 1")->text, "COM1↔NO1: CLOSED   NC1: OPEN");
  EXPECT_EQ(readout(id, "Set 2")->text, "COM2↔NO2: CLOSED   NC2: OPEN");
  EXPECT_EQ(readout(id, "Set 1")->color, 0xFF94A3B8u);
  change(id, [](CompInstance& c) { c.energized = false; });
  EXPECT_EQ(lines()[0], (WarnSpec{"○ Coil off", WarnV::neutral}));
  EXPECT_EQ(readout(id, "Set 2")->text, "COM2↔NC2: CLOSED   NO2: OPEN");
}

TEST_F(PropsParamsTest, MonitoringRelaysTellTheirFaultAndContacts) {
  const std::string pf = placeSelected("phase_fail");
  // This relay reports its fault without a running simulation. The over- and undervoltage relay
  // placed next has no line until the run starts.
  ASSERT_EQ(lines().size(), 1u);  // also while stopped
  EXPECT_EQ(lines()[0], (WarnSpec{"⚡ FAULT — Phase failure", WarnV::err}));
  EXPECT_EQ(readout(pf, "Contacts")->text, "COM↔NC: OPEN   COM↔NO: CLOSED");

  const std::string ovuv = placeSelected("ovuv");
  EXPECT_TRUE(lines().empty());
  sim().run();
  // The measured voltage is 262.5 V in each case, so the line must follow the stored status and
  // cannot come from a comparison made in the panel. Both faults move the contact to NO; a normal
  // status and a missing one leave it at NC.
  struct Case {
    Json status;
    const char* line;
    WarnV tone;
    const char* contacts;
  } cases[] = {
      {"ov", "⚡ OV FAULT — 262.5V exceeds setpoint", WarnV::err, "COM↔NC: OPEN   COM↔NO: CLOSED"},
      {"uv", "⚡ UV FAULT — 262.5V below setpoint", WarnV::err, "COM↔NC: OPEN   COM↔NO: CLOSED"},
      {"ok", "✓ NORMAL — 262.5V in range", WarnV::ok, "COM↔NC: CLOSED   COM↔NO: OPEN"},
      {nullptr, "○ No input voltage", WarnV::neutral, "COM↔NC: CLOSED   COM↔NO: OPEN"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    change(ovuv, [&](CompInstance& c) {
      c.props["_measV"] = 262.5;
      // A null in the table stands for a property that does not exist, so the key is erased.
      // Storing a JSON null would test something else.
      if (k.status.is_null()) {
        c.props.erase("_ovuvStatus");
      } else {
        c.props["_ovuvStatus"] = k.status;
      }
    });
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0], (WarnSpec{k.line, k.tone}));
    EXPECT_EQ(readout(ovuv, "Contacts")->text, k.contacts);
  }
}

TEST_F(PropsParamsTest, TimersShowTheirCountAndState) {
  const std::string delay = placeSelected("timer_on");
  EXPECT_EQ(fieldText(delay, "timeS"), "5");
  sim().run();
  EXPECT_EQ(lines()[0], (WarnSpec{"○ Waiting for TR signal", WarnV::neutral}));
  // The count and the flag are run-time properties written by hand here, so the line can be
  // checked without waiting for a real delay to pass.
  change(delay, [](CompInstance& c) {
    c.props["_timerRunning"] = true;
    c.props["_timerRemain"] = 3.2;
  });
  EXPECT_EQ(lines()[0], (WarnSpec{"Counting: 3.2s remaining", WarnV::neutral}));
  change(delay, [](CompInstance& c) {
    c.props["_timerRunning"] = false;
    c.state = "on";
  });
  EXPECT_EQ(lines()[0], (WarnSpec{"✓ Contacts changed", WarnV::ok}));

  const std::string cyc = placeSelected("timer_cyc");
  change(cyc, [](CompInstance& c) {
    c.props["_cycPhase"] = "on";
    // The remaining time is shown to one decimal, so 2.04 reads "2.0s".
    c.props["_cycRemain"] = 2.04;
  });
  EXPECT_EQ(*readout(cyc, "Cycle"),
            (ReadoutSpec{"ON — 2.0s left", ReadoutStyle::state, 0xFF16A34A}));
  change(cyc, [](CompInstance& c) { c.props["_cycPhase"] = "off"; });
  EXPECT_EQ(readout(cyc, "Cycle")->color, 0xFFDC2626u);

  const std::string imp = placeSelected("timer_imp");
  change(imp, [](CompInstance& c) { c.energized = true; });
  EXPECT_EQ(*readout(imp, "State"), (ReadoutSpec{"ON — COM↔NO", ReadoutStyle::state, 0xFF16A34A}));
  sim().stop();
  flushEvents();
  // Once stopped, the impulse relay has neither a readout nor a status line, and a note is left as
  // its one row. The note's key contains its text, so a change of wording changes the key too.
  EXPECT_EQ(paramKeys(),
            QStringList{QString::fromStdString(imp) + ":note:Pulse S1 to toggle. State latches."});

  // A time switch keeps its times as typed.
  const std::string tsw = placeSelected("timer_tsw");
  // The text is not padded to "07:05" and not turned into a number.
  enter(field(tsw, "onTime"), "7:5");
  EXPECT_EQ(comp(tsw).props["onTime"], Json("7:5"));
}

TEST_F(PropsParamsTest, TheDrivesReadoutShowsTheFrequencyItRunsAt) {
  const std::string id = placeSelected("vfd");
  // The field holds the output to the drive's maximum, so 60 is stored as 50.0.
  enter(field(id, "freqOut"), "60");
  EXPECT_EQ(comp(id).props["freqOut"], Json(50.0));
  sim().run();
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], (WarnSpec{"No 3-phase input", WarnV::err}));
  // The stored output is held between minimum and maximum when shown: 60 becomes 50 and 2 becomes
  // 5. With no stored output the maximum is used, here 40. The percentage is taken of the maximum,
  // so 25.5 / 50 gives 51% and 5 / 50 gives 10%.
  struct Case {
    Json freqOut, freqMax, freqMin;
    const char* text;
  } cases[] = {
      {50, 50, 5, "50.0Hz · 400V · 100% speed"},
      {25.5, 50, 5, "25.5Hz · 400V · 51% speed"},
      // A maximum lowered under the stored output: the drive runs at the maximum.
      {60, 50, 5, "50.0Hz · 400V · 100% speed"},
      {2, 50, 5, "5.0Hz · 400V · 10% speed"},
      {nullptr, 40, 5, "40.0Hz · 400V · 100% speed"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    change(id, [&](CompInstance& c) {
      c.props["_inputLive"] = true;
      // This is the voltage per phase, while the readout gives the voltage between phases: 230.9 ×
      // √3 is about 399.9, shown as 400V.
      c.props["_vOutPh"] = 230.9;
      c.props["freqMax"] = k.freqMax;
      c.props["freqMin"] = k.freqMin;
      if (k.freqOut.is_null()) {
        c.props.erase("freqOut");
      } else {
        c.props["freqOut"] = k.freqOut;
      }
    });
    // With a live input, the line about the missing three-phase supply has to go, and the readout
    // takes its place.
    EXPECT_TRUE(lines().empty());
    ASSERT_TRUE(readout(id, "Output"));
    EXPECT_EQ(*readout(id, "Output"), (ReadoutSpec{k.text, ReadoutStyle::state, 0xFF16A34A}));
  }
}

TEST_F(PropsParamsTest, ConvertersTellWhatTheyFeed) {
  const std::string tx = placeSelected("tx_stepdown");
  EXPECT_EQ(*readout(tx, "Type"),
            (ReadoutSpec{"Step-Down TX", ReadoutStyle::nameplate, 0xFF64748B}));
  EXPECT_EQ(shown(tx, "secondary"), "220V");
  sim().run();
  EXPECT_EQ(lines()[0], (WarnSpec{"○ No primary voltage", WarnV::neutral}));
  change(tx, [](CompInstance& c) {
    c.props["_primaryLive"] = true;
    // Rounded to whole volts for the line, so 229.5 reads 230V. The secondary is the text "24", as
    // the drop-down would store it.
    c.props["_vinActual"] = 229.5;
    c.props["secondary"] = "24";
  });
  EXPECT_EQ(lines()[0], (WarnSpec{"✓ 230V → 24V (no load)", WarnV::ok}));
  // The primary is still marked live from the step before, so this also shows that the direction
  // error takes precedence over the normal line.
  change(tx, [](CompInstance& c) { c.props["_dirError"] = true; });
  EXPECT_EQ(lines()[0], (WarnSpec{"⚠ Direction error — check polarity", WarnV::warn}));

  // Placed while the simulation started above is still running, so its status line is there at
  // once.
  const std::string dc = placeSelected("dc_chopper");
  EXPECT_EQ(lines()[0], (WarnSpec{"○ No DC input", WarnV::neutral}));
  change(dc, [](CompInstance& c) {
    c.props["_outputLive"] = true;
    c.props["_vinV"] = 47.6;
  });
  EXPECT_EQ(lines()[0], (WarnSpec{"✓ 48V → 24V DC", WarnV::ok}));

  const std::string ats = placeSelected("ats3p");
  EXPECT_EQ(lines()[0], (WarnSpec{"✓ Active: Main Supply", WarnV::ok}));
  // The changeover switch is fine on the main supply, which is its first state here. Running on
  // the generator is shown as a warning and not as an error.
  change(ats, [](CompInstance& c) { c.state = "gen"; });
  EXPECT_EQ(lines()[0], (WarnSpec{"△ Active: Generator", WarnV::warn}));
}

TEST_F(PropsParamsTest, PositionButtonsSetThePositionRunningOrNot) {
  const std::string id = placeSelected("camswitch3ph");
  // An empty state counts as the OFF position, so its button is the active one.
  change(id, [](CompInstance& c) { c.state = ""; });
  // Looks the row up anew at every call, so each check reads the buttons as they are after the
  // latest tap or repaint.
  auto buttons = [&] {
    auto* row =
        static_cast<P3Row*>(block().widgetFor(QString::fromStdString(id) + ":choice:Position"));
    return static_cast<ChoiceButtons*>(row->control())->buttons();
  };
  ASSERT_EQ(buttons().size(), 3u);
  EXPECT_EQ(buttons()[0]->label(), "OFF");
  EXPECT_TRUE(buttons()[0]->active());
  EXPECT_FALSE(buttons()[2]->active());
  tap(buttons()[2]);
  EXPECT_EQ(comp(id).state, "2");
  EXPECT_TRUE(buttons()[2]->active());
  // The buttons keep working in a running simulation, unlike those of the tower light.
  sim().run();
  tap(buttons()[1]);
  EXPECT_EQ(comp(id).state, "1");

  const std::string sel = placeSelected("selector");
  auto* row =
      static_cast<P3Row*>(block().widgetFor(QString::fromStdString(sel) + ":choice:Position"));
  EXPECT_EQ(static_cast<ChoiceButtons*>(row->control())->buttons()[2]->label(), "RIGHT (II)");
}

// ---- loads ----------------------------------------------------------------------------------

constexpr QRgb kGreen = 0xFF16A34A;
// Used for readouts with nothing solved behind them, such as placeholders and estimates, and for
// released or idle states. kGreen marks solved values and active states.
constexpr QRgb kGrey = 0xFF94A3B8;

TEST_F(PropsParamsTest, AMotorShowsItsNameplateAndItsCurrentInThreeCases) {
  const std::string id = placeSelected("mot3ph");
  EXPECT_EQ(fieldText(id, "kW"), "5.5");
  EXPECT_EQ(shownReadout(id, "Nameplate Speed"), (std::pair{QString("1450 RPM"), 0xFF64748Bu}));
  EXPECT_EQ(shownReadout(id, "Voltage"), (std::pair{QString("Connect supply"), kGrey}));
  EXPECT_EQ(shownReadout(id, "Current"), (std::pair{QString("— not connected"), kGrey}));
  EXPECT_EQ(fieldText(id, "cosφ"), "0.85");
  EXPECT_EQ(fieldText(id, "eff"), "0.92");
  EXPECT_EQ(fieldText(id, "loadPct"), "100");
  // Labels are set in capitals, but a Greek letter stays itself: a capital eta reads as H.
  QStringList efficiency;
  // The search uses the Latin part of the label alone. A label with a wrongly capitalised eta
  // would therefore still be collected and then fail the comparison, instead of being missed.
  for (const QLabel* label : block().findChildren<QLabel*>()) {
    if (label->text().startsWith("EFFICIENCY")) efficiency << label->text();
  }
  EXPECT_EQ(efficiency, QStringList{QString::fromUtf8("EFFICIENCY \u03B7")});

  // Running but not reached by the solve: the full-load current estimate.
  runWith([](SolveResultFields&) {});
  EXPECT_EQ(shownReadout(id, "Voltage"), (std::pair{QString("Connect supply"), kGrey}));
  // The estimate agrees with 5500 W / (√3 × 380 V × 0.85 × 0.92) = 10.7 A, using the power, power
  // factor and efficiency shown above. It stays grey because the solve did not supply it.
  EXPECT_EQ(shownReadout(id, "Current"), (std::pair{QString("10.7 A (FLA)"), kGrey}));
  runWith([&](SolveResultFields& a) {
    // From here the solve has an answer for this motor, so its amps replace the estimate and both
    // readouts turn green.
    a.compPower.set(id, CompPower{.kw = 5.1, .amps = 9.84, .volts = 380});
  });
  EXPECT_EQ(shownReadout(id, "Voltage"), (std::pair{QString("380 V"), kGreen}));
  EXPECT_EQ(shownReadout(id, "Current"), (std::pair{QString("9.84 A (load scaled)"), kGreen}));

  // The driver's answer holds power for the first motor alone, so this one falls back to its own
  // full-load estimate although the simulation is running.
  const std::string one = placeSelected("mot1ph");
  flushEvents();
  EXPECT_EQ(shownReadout(one, "Current"), (std::pair{QString("4.4 A (FLA)"), kGrey}));
  sim().stop();

  // A power factor is held to its range, which a focused field shows.
  sim().circuit().select(id);
  sim().repaint();
  ASSERT_NE(field(id, "cosφ"), nullptr);
  enter(field(id, "cosφ"), "1.7");
  EXPECT_EQ(comp(id).props["cosφ"], Json(1.0));
  // Focus brings up the range label, which names the limits that turned 1.7 into 1.0.
  tap(field(id, "cosφ")->input());
  EXPECT_EQ(field(id, "cosφ")->rangeLabel()->text(), "Range: 0.1 – 1.0");
}

TEST_F(PropsParamsTest, LoadsShowTheirSupplyOnlyWhenTheSolveReachesThem) {
  struct Case {
    const char* type;
    const char* powerKey;  // "" for none
    // The text expected beside the current, read from the row's "unit" property. It is empty for
    // types whose current carries no such remark.
    QString currentSide;
  } cases[] = {
      {"bulb", "W", "calculated"},
      {"fluoro", "W", "calculated"},
      {"plt_red", "", ""},
      {"heater", "W", "calculated"},
      {"room_heater", "kW", "calculated"},
      {"buzzer", "", ""},
      {"starter_m", "kW", ""},
      {"tower_l", "", ""},
      {"sol_ac", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    const std::string id = placeSelected(k.type);
    if (*k.powerKey) {
      EXPECT_NE(fieldText(id, k.powerKey), "<none>");
    }
    EXPECT_EQ(shownReadout(id, "Voltage").first, "Connect supply");
    // Before a solve there is a voltage placeholder but no current row at all, unlike the motor,
    // which shows "not connected".
    EXPECT_FALSE(readout(id, "Current"));
    runWith([&](SolveResultFields& a) {
      a.compPower.set(id, CompPower{.kw = 0.06, .amps = 0.2609, .volts = 229.96});
    });
    EXPECT_EQ(shownReadout(id, "Voltage"), (std::pair{QString("229.96 V"), kGreen}));
    // Current is shown to three decimals, so 0.2609 A reads 0.261. The voltage keeps both of its
    // decimals.
    EXPECT_EQ(shownReadout(id, "Current"), (std::pair{QString("0.261 A"), kGreen}));
    auto* row =
        static_cast<P3Row*>(block().widgetFor(QString::fromStdString(id) + ":readout:Current"));
    EXPECT_EQ(row->property("unit").toString(), k.currentSide);
    sim().stop();
    // Clears what runWith left behind, so the next type starts without any solved power.
    driver->answer.compPower = {};
  }
}

TEST_F(PropsParamsTest, ASolenoidTellsWhetherItIsPulledIn) {
  const std::string id = placeSelected("sol_dc");
  // This readout is there without a running simulation and follows the component's state alone.
  EXPECT_EQ(shownReadout(id, "State"), (std::pair{QString("⬇ RELEASED"), kGrey}));
  change(id, [](CompInstance& c) { c.state = "on"; });
  EXPECT_EQ(shownReadout(id, "State"), (std::pair{QString("⬆ PULLED IN"), kGreen}));
}

TEST_F(PropsParamsTest, AFanCoilsSpeedButtonsStoreAWholeNumber) {
  const std::string id = placeSelected("fancoil");
  change(id, [](CompInstance& c) { c.props["speed"] = 3.0; });
  auto buttons = choiceButtons(id, "Fan Speed");
  ASSERT_EQ(buttons.size(), 5u);
  EXPECT_EQ(buttons[2]->label(), "3");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buttons[i]->active(), i == 2);
  // One pixel near the top edge is enough to check that the active button is really drawn in its
  // active colour, beyond what active() reports.
  EXPECT_EQ(buttons[2]->grab().toImage().pixel(buttons[2]->width() / 2, 1), 0xFF0EA5E9u);
  tap(buttons[4]);
  EXPECT_EQ(comp(id).props["speed"], Json(5));
  // Needed beside the value check, because a stored 5.0 would also compare equal to 5.
  EXPECT_TRUE(comp(id).props["speed"].is_number_integer());
  EXPECT_TRUE(choiceButtons(id, "Fan Speed")[4]->active());
  // A fraction is dropped.
  change(id, [](CompInstance& c) { c.props["speed"] = 2.9; });
  // 2.9 counts as speed 2, which is the button at index 1. Rounding would have picked speed 3.
  EXPECT_TRUE(choiceButtons(id, "Fan Speed")[1]->active());
}

TEST_F(PropsParamsTest, TowerLightButtonsFollowTheLampsAndAreInertWhileRunning) {
  const std::string id = placeSelected("tower_dc");
  change(id, [](CompInstance& c) {
    // Yellow is left out on purpose of the check below: a lamp with no entry counts as off, and
    // tapping its button adds the entry. The label names what a tap will do, so a lit lamp offers
    // "Turn Off".
    c.props["_lamps"] = Json::object({{"R", true}, {"G", false}});
  });
  EXPECT_EQ(panelButton(id, "R")->label(), "Turn Off Red");
  EXPECT_EQ(panelButton(id, "R")->look(), BtnV::dng);
  EXPECT_EQ(panelButton(id, "Y")->label(), "Turn On Yellow");
  EXPECT_EQ(panelButton(id, "G")->look(), BtnV::pri);
  tap(panelButton(id, "Y"));
  EXPECT_EQ(comp(id).props["_lamps"]["Y"], Json(true));
  EXPECT_EQ(panelButton(id, "Y")->label(), "Turn Off Yellow");

  sim().run();
  flushEvents();
  const Json before = comp(id).props["_lamps"];
  // While running the button is still shown but has no action. The tap then has to leave the lamps
  // equal to the copy taken before it.
  EXPECT_FALSE(panelButton(id, "G")->hasAction());
  tap(panelButton(id, "G"));
  EXPECT_EQ(comp(id).props["_lamps"], before);
  sim().stop();
}

TEST_F(PropsParamsTest, ASocketShowsItsFirstLiveLineTerminal) {
  const std::string id = placeSelected("socket");
  EXPECT_EQ(shownReadout(id, "Voltage"), (std::pair{QString("Run simulation to see"), kGrey}));
  runWith([](SolveResultFields&) {});
  EXPECT_EQ(shownReadout(id, "Voltage"), (std::pair{QString("Not energized"), kGrey}));
  runWith([&](SolveResultFields& a) {
    // The neutral terminal has a voltage too and is set first, which proves that it is passed
    // over. The line terminal's 229.6 V is rounded to 230V.
    a.nodeV.set(terminalKey(id, "N"), NodeV{.v = 5});
    a.nodeV.set(terminalKey(id, "L"), NodeV{.v = 229.6});
  });
  EXPECT_EQ(shownReadout(id, "Voltage"), (std::pair{QString("230V"), kGreen}));
  sim().stop();
  // The solved voltage is still in the driver's answer, but a stopped simulation goes back to the
  // placeholder.
  EXPECT_EQ(shownReadout(id, "Voltage").first, "Run simulation to see");
}

// ---- meters -----------------------------------------------------------------------------------

TEST_F(PropsParamsTest, MetersShowTheirReadingsOrPlaceholders) {
  const std::string amm = placeSelected("ammeter");
  EXPECT_EQ(shownReadout(amm, "Current"), (std::pair{QString("-.--- A"), kGrey}));
  EXPECT_EQ(readout(amm, "Current")->style, ReadoutStyle::large);
  // Meter readings are plain properties of the component, so they show up after a repaint even
  // though no simulation is running in this test.
  change(amm, [](CompInstance& c) { c.props["_measI"] = 2.5; });
  EXPECT_EQ(shownReadout(amm, "Current"), (std::pair{QString("2.500 A"), 0xFFDC2626u}));

  const std::string vm = placeSelected("voltmeter");
  EXPECT_EQ(shownReadout(vm, "Voltage").first, "--- V");
  change(vm, [](CompInstance& c) { c.props["_measV"] = 229.5; });
  EXPECT_EQ(shownReadout(vm, "Voltage"), (std::pair{QString("229.5 V"), kGreen}));

  const std::string plc = placeSelected("plc_screen");
  EXPECT_EQ(shownReadout(plc, "Reading"), (std::pair{QString("---"), kGrey}));
  change(plc, [](CompInstance& c) { c.props["_inV"] = 23.6; });
  EXPECT_EQ(shownReadout(plc, "Reading"), (std::pair{QString("+24VDC"), 0xFF4ADE80u}));
  // Zero is a reading and not a missing value, so it gives "0VDC" in red and not the grey dashes.
  // A positive voltage is rounded and gets a plus sign.
  change(plc, [](CompInstance& c) { c.props["_inV"] = 0; });
  EXPECT_EQ(shownReadout(plc, "Reading"), (std::pair{QString("0VDC"), 0xFFEF4444u}));
}

TEST_F(PropsParamsTest, AnEnergyMeterCountsInKilowattOrWattHoursAndResets) {
  const std::string id = placeSelected("em1ph");
  EXPECT_EQ(shownReadout(id, "Power"), (std::pair{QString("--.- W"), kGrey}));
  EXPECT_EQ(shownReadout(id, "Energy"), (std::pair{QString("0.000 kWh"), kGrey}));
  // A count below 0.001 kWh stays in kWh and reads 0.000, 0.001 and 0.25 are given in watt hours,
  // and 1.5 is back in kWh. Even the count that reads 0.000 has the colour of a real count, unlike
  // the grey of an untouched meter.
  struct Case {
    double kWh;
    QString shown;
  } cases[] = {{0.0005, "0.000 kWh"}, {0.001, "1.00 Wh"}, {0.25, "250.00 Wh"}, {1.5, "1.500 kWh"}};
  for (const Case& k : cases) {
    change(id, [&](CompInstance& c) { c.props["_kWh"] = k.kWh; });
    EXPECT_EQ(shownReadout(id, "Energy"), (std::pair{k.shown, 0xFFCA8A04u})) << k.kWh;
  }
  change(id, [](CompInstance& c) { c.props["_W"] = 60.456; });
  EXPECT_EQ(shownReadout(id, "Power"), (std::pair{QString("60.46 W"), kGreen}));
  Pbtn* reset = panelButton(id, "reset");
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->label(), "↺ Reset kWh");
  tap(reset);
  // The reset stores a zero and does not remove the property. The readout treats that zero as no
  // count, so it turns grey again.
  EXPECT_EQ(comp(id).props["_kWh"], Json(0));
  EXPECT_EQ(shownReadout(id, "Energy"), (std::pair{QString("0.000 kWh"), kGrey}));
}

// ---- sensors ----------------------------------------------------------------------------------

TEST_F(PropsParamsTest, LevelAndFloatSwitchesTellTheirTwoStatesWhileRunning) {
  // What "tripped" means depends on the type: for "float" it is the low level, for the other three
  // the high one. The colour follows the state alone, amber for tripped and green for normal, even
  // where the text carries a tick for tripped.
  struct Case {
    const char* type;
    const char* tripped;
    const char* normal;
  } cases[] = {
      {"level_nc", "⚠ TRIPPED — NC Open (level ≥ setpoint)", "✓ Normal — NC Closed"},
      {"level_no", "✓ TRIGGERED — NO Closed (level ≥ setpoint)", "○ Normal — NO Open"},
      {"float", "✓ LOW — NO Closed (level < setpoint)", "○ FULL — NO Open"},
      {"float_nc", "⚠ FULL — NC Open (level ≥ setpoint)", "✓ LOW — NC Closed"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    const std::string id = placeSelected(k.type);
    EXPECT_NE(fieldText(id, "setpoint"), "<none>");
    EXPECT_NE(fieldText(id, "level"), "<none>");
    EXPECT_FALSE(readout(id, "State"));
    sim().run();
    change(id, [](CompInstance& c) { c.state = "tripped"; });
    EXPECT_EQ(shownReadout(id, "State"), (std::pair{QString::fromUtf8(k.tripped), 0xFFF59E0Bu}));
    change(id, [](CompInstance& c) { c.state = "normal"; });
    EXPECT_EQ(shownReadout(id, "State"), (std::pair{QString::fromUtf8(k.normal), 0xFF22C55Eu}));
    sim().stop();
  }
  EXPECT_EQ(fieldText(placeSelected("float_nc"), "setpoint"), "90");
}

TEST_F(PropsParamsTest, ATemperatureControllerComparesItsTemperatureWithItsSetpoint) {
  const std::string id = placeSelected("temp_ctrl");
  sim().run();
  flushEvents();
  EXPECT_EQ(shownReadout(id, "Contact"),
            (std::pair{QString("COM ↔ NC (COOL) — 20°C / 30°C"), 0xFF22C55Eu}));
  // 30.4 is above the setpoint of 30 and switches the contact to NO, although both temperatures
  // read 30°C after rounding.
  change(id, [](CompInstance& c) { c.props["temp"] = 30.4; });
  EXPECT_EQ(shownReadout(id, "Contact"),
            (std::pair{QString("COM ↔ NO (HEAT) — 30°C / 30°C"), 0xFFEF4444u}));
  sim().stop();
}

TEST_F(PropsParamsTest, TheFloatlessProbeAndTheCurtainSetTheirStates) {
  const std::string fl = placeSelected("floatless");
  auto probe = choiceButtons(fl, "Probe Status");
  ASSERT_EQ(probe.size(), 2u);
  EXPECT_EQ(probe[0]->label(), "💧 Submerged");
  EXPECT_TRUE(probe[0]->active());
  tap(probe[1]);
  EXPECT_EQ(comp(fl).props["probe"], Json("uncovered"));
  EXPECT_TRUE(choiceButtons(fl, "Probe Status")[1]->active());
  sim().run();
  flushEvents();
  // Without power on the coil the probe setting has no effect on the readout. Once energized, the
  // contact follows the "uncovered" choice made earlier.
  EXPECT_EQ(shownReadout(fl, "Contact").first, "No power on A1/A2");
  change(fl, [](CompInstance& c) { c.energized = true; });
  EXPECT_EQ(shownReadout(fl, "Contact"), (std::pair{QString("COM ↔ NO (Uncovered)"), 0xFFF59E0Bu}));
  sim().stop();

  const std::string sc = placeSelected("safety_c");
  auto beam = choiceButtons(sc, "Beam State");
  ASSERT_EQ(beam.size(), 2u);
  EXPECT_EQ(beam[1]->label(), "🚫 Interrupted");
  EXPECT_TRUE(beam[1]->active());
  // The curtain starts out interrupted, and its output is shown without a running simulation. Its
  // buttons write the component's state, whereas the floatless probe's buttons write a property.
  EXPECT_EQ(shownReadout(sc, "OSSD1/2"),
            (std::pair{QString("OPEN — Beam interrupted"), 0xFFEF4444u}));
  tap(beam[0]);
  EXPECT_EQ(comp(sc).state, "normal");
  EXPECT_EQ(shownReadout(sc, "OSSD1/2"),
            (std::pair{QString("CLOSED — Beam detected"), 0xFF22C55Eu}));
  // The two labels differ in length and symbol, yet the buttons must stay equally high. The
  // pointers were taken before the tap, so the row has to keep its buttons through the update.
  EXPECT_EQ(beam[0]->height(), beam[1]->height());
}

TEST_F(PropsParamsTest, ASensorsOutputFollowsItsSupplyItsKindAndItsState) {
  const std::string npn = placeSelected("prox_npn");
  EXPECT_EQ(choiceButtons(npn, "Sensor State")[0]->label(), "📏 Object Far");
  EXPECT_FALSE(readout(npn, "Output"));
  runWith([](SolveResultFields&) {});
  EXPECT_EQ(shownReadout(npn, "Output"), (std::pair{QString("○ No supply on + terminal"), kGrey}));
  // The supply is judged by the voltage at the "+" terminal. An NPN output rests at the supply
  // voltage and is pulled to 0V when activated, so the idle state is the one that reads 24V.
  runWith([&](SolveResultFields& a) { a.nodeV.set(terminalKey(npn, "+"), NodeV{.v = 24}); });
  EXPECT_EQ(shownReadout(npn, "Output"), (std::pair{QString("OUT = 24V (Idle)"), 0xFF22C55Eu}));
  tap(choiceButtons(npn, "Sensor State")[1]);
  EXPECT_EQ(comp(npn).state, "on");
  EXPECT_EQ(shownReadout(npn, "Output"), (std::pair{QString("OUT = 0V (Activated)"), 0xFFEF4444u}));
  sim().stop();

  const std::string pnp = placeSelected("prox_pnp");
  // A PNP output works the other way round: it floats while idle and gives 24V when activated. The
  // earlier sensor's voltage is still in the answer but belongs to another id.
  runWith([&](SolveResultFields& a) { a.nodeV.set(terminalKey(pnp, "+"), NodeV{.v = 24}); });
  EXPECT_EQ(shownReadout(pnp, "Output"), (std::pair{QString("OUT = floating (Idle)"), kGrey}));
  change(pnp, [](CompInstance& c) { c.state = "on"; });
  EXPECT_EQ(shownReadout(pnp, "Output").first, "OUT = 24V (Activated)");
  sim().stop();
  EXPECT_EQ(choiceButtons(placeSelected("photo_npn"), "Sensor State")[1]->label(),
            "🟢 Object Found");
}

TEST_F(PropsParamsTest, TheRotaryPaddleTogglesRunningOrNot) {
  const std::string id = placeSelected("rotary");
  EXPECT_EQ(panelButton(id, "paddle")->label(), "▶ NO Open");
  tap(panelButton(id, "paddle"));
  EXPECT_EQ(comp(id).state, "on");
  EXPECT_EQ(panelButton(id, "paddle")->label(), "● NO Closed");
  sim().run();
  flushEvents();
  // The same tap works in both modes, and this second one takes the state back to "off".
  tap(panelButton(id, "paddle"));
  EXPECT_EQ(comp(id).state, "off");
  sim().stop();
}

// ---- fixed rows -------------------------------------------------------------------------------

TEST_F(PropsParamsTest, FixedRowGroupsShowTheirCatalogueValues) {
  const std::string tb = placeSelected("tb2x4");
  EXPECT_EQ(fieldText(tb, "rating"), "10");
  EXPECT_EQ(fieldText(tb, "mm2"), "2.5");
  const std::string ros = placeSelected("rosette");
  EXPECT_EQ(shown(ros, "outs"), "5 outputs");
  EXPECT_EQ(shown(ros, "phase"), "Neutral (Black)");
  EXPECT_EQ(shown(placeSelected("panel_empty"), "size"), "Medium (600×440)");
  EXPECT_EQ(shown(placeSelected("i_ballast"), "W"), "36W");
  const std::string th = placeSelected("thermostat");
  EXPECT_EQ(paramKeys().size(), 3);
  EXPECT_EQ(fieldText(th, "hysteresis"), "1");
  const std::string ps = placeSelected("pressure");
  EXPECT_EQ(fieldText(ps, "setpsi"), "50");
  const std::string st = placeSelected("fl_starter");
  EXPECT_EQ(paramKeys().size(), 1);
  sim().run();
  // The starter has one fixed row. Its phase appears as a status line once the simulation runs and
  // the phase property is set.
  change(st, [](CompInstance& c) { c.props["_stPhase"] = "closing"; });
  EXPECT_EQ(lines()[0], (WarnSpec{"⚡ Closing — heating filaments", WarnV::warn}));
  sim().stop();
}

TEST_F(PropsParamsTest, ATypedFieldSurvivesTheTicks) {
  const std::string id = placeSelected("mcb1p");
  runWithCurrent(id, 4);
  PropTextField* f = field(id, "rating");
  tap(f->input());
  ASSERT_TRUE(f->input()->hasFocus());
  // Puts text in the field without leaving it, so 25 is pending and the stored rating is still the
  // old one.
  f->input()->setText("25");
  const int made = block().made();
  // 5, 6 and 7 A are all under 80% of the rating, so the kind of status line stays the same while
  // its figures change at every tick.
  for (int i = 0; i < 3; ++i) runWithCurrent(id, 5 + i);
  EXPECT_EQ(field(id, "rating"), f);
  EXPECT_TRUE(f->input()->hasFocus());
  EXPECT_EQ(f->input()->text(), "25");
  // An unchanged count shows that the ticks updated the existing widgets and made no new ones. A
  // rebuilt field would lose both the focus and the pending text.
  EXPECT_EQ(block().made(), made);
  sim().stop();
}

// The section of a breaker near its limit, an RCD near its trip, a running drive, an energized
// relay and a cam switch.
TEST_F(PropsParamsTest, Pictures) {
  const std::string mcb = placeSelected("mcb1p");
  runWithCurrent(mcb, 14.2);
  // The picture is checked for having been written and is not compared with a reference. 14.2 A of
  // 16 A is about 89%, which gives the near-limit line and the bar.
  EXPECT_FALSE(grabToPng(&panel(), "params_breaker_near_limit").isEmpty());
  sim().stop();
  const std::string rcd = placeSelected("rcd2p");
  sim().run();
  change(rcd, [](CompInstance& c) { c.props["leakage"] = 26.0; });
  flushEvents();
  EXPECT_FALSE(grabToPng(&panel(), "params_rcd").isEmpty());
  // Placed during the run started for the RCD, so the drive shows its running readout as soon as
  // its input is marked live.
  const std::string vfd = placeSelected("vfd");
  change(vfd, [](CompInstance& c) {
    c.props["_inputLive"] = true;
    c.props["_vOutPh"] = 230.9;
    c.props["freqOut"] = 42.5;
  });
  flushEvents();
  EXPECT_FALSE(grabToPng(&panel(), "params_vfd").isEmpty());
  const std::string relay = placeSelected("relay_ac");
  change(relay, [](CompInstance& c) { c.energized = true; });
  flushEvents();
  EXPECT_FALSE(grabToPng(&panel(), "params_relay").isEmpty());
  sim().stop();
  const std::string cam = placeSelected("camswitch3ph");
  change(cam, [](CompInstance& c) { c.state = "1"; });
  flushEvents();
  EXPECT_FALSE(grabToPng(&panel(), "params_cam_switch").isEmpty());
}

// A running motor, an energy meter with a count and an activated proximity sensor.
TEST_F(PropsParamsTest, PicturesOfLoadsMetersAndSensors) {
  const std::string mot = placeSelected("mot3ph");
  runWith([&](SolveResultFields& a) {
    a.compPower.set(mot, CompPower{.kw = 5.1, .amps = 9.84, .volts = 380});
  });
  EXPECT_FALSE(grabToPng(&panel(), "params_motor_running").isEmpty());
  sim().stop();
  const std::string em = placeSelected("em3ph");
  // The simulation is stopped here, yet the meter shows both figures because they are properties
  // set by hand. The 0.25 kWh appears as 250.00 Wh.
  change(em, [](CompInstance& c) {
    c.props["_W"] = 1240.5;
    c.props["_kWh"] = 0.25;
  });
  EXPECT_FALSE(grabToPng(&panel(), "params_energy_meter").isEmpty());
  const std::string prox = placeSelected("prox_npn");
  runWith([&](SolveResultFields& a) { a.nodeV.set(terminalKey(prox, "+"), NodeV{.v = 24}); });
  change(prox, [](CompInstance& c) { c.state = "on"; });
  EXPECT_FALSE(grabToPng(&panel(), "params_proximity_sensor").isEmpty());
  // Placed while the run continues and not energized, so the picture has the readout about missing
  // power on A1/A2.
  const std::string fl = placeSelected("floatless");
  EXPECT_FALSE(grabToPng(&panel(), "params_floatless").isEmpty());
  sim().stop();
}

}  // namespace
}  // namespace korvane
