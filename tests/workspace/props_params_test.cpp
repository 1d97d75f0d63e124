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
#include "workspace/props_panel/prop_text_field.h"
#include "workspace/props_panel/props_layout.h"
#include "workspace/props_panel/props_panel.h"
#include "workspace/props_panel/readout_value.h"
#include "workspace/props_panel/sel_dropdown.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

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

class PropsParamsTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    fonts::loadBundledFonts();
    window->resize(1280, 720);
    open();
    nextFrame();
  }

  PropsPanel& panel() { return *findByKey<PropsPanel>(page, "props_panel"); }
  KeyedColumn& block() { return *panel().lowerBlock(); }
  CompInstance& comp(const std::string& id) { return *sim().circuit().byId(id); }
  std::string placeSelected(const char* type) {
    const std::string id = sim().placeComponent(type, 40, 40);
    sim().circuit().select(id);
    sim().repaint();
    return id;
  }
  template <typename F>
  void change(const std::string& id, F&& f) {
    f(comp(id));
    sim().repaint();
  }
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
    for (const QString& key : block().keys()) {
      if (auto* w = dynamic_cast<P3Warn*>(block().widgetFor(key))) out.push_back(w->spec());
    }
    return out;
  }
  std::optional<ReadoutSpec> readout(const std::string& id, const QString& label) {
    auto* row =
        dynamic_cast<P3Row*>(block().widgetFor(QString::fromStdString(id) + ":readout:" + label));
    if (!row) return std::nullopt;
    return static_cast<ReadoutValue*>(row->control())->spec();
  }
  bool saysNone() { return block().keys().contains("params:none"); }
  // The keys between the section's title and the actions.
  QStringList paramKeys() {
    const QStringList keys = block().keys();
    const int from = keys.indexOf("pgt:Parameters");
    return keys.mid(from + 1, keys.indexOf("gap:actions") - from - 1);
  }
  // Runs with the driver answering a breaker current for `id`, or ticks once more.
  void runWithCurrent(const std::string& id, double amps) {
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
  enter(field(id, "rating"), "20");
  EXPECT_EQ(comp(id).props["rating"], Json(20.0));
  EXPECT_TRUE(comp(id).props["rating"].is_number_float());
  EXPECT_EQ(fieldText(id, "rating"), "20.0");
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
  EXPECT_EQ(paramKeys(), (QStringList{QString::fromStdString(mcb + ":rating"),
                                      QString::fromStdString(mcb + ":curve"),
                                      QString::fromStdString(mcb + ":ika")}));

  const std::string mpcb = placeSelected("mpcb");
  EXPECT_EQ(fieldText(mpcb, "rating"), "16");
  EXPECT_EQ(shown(mpcb, "curve"), "D — 10-20×In (motors)");
}

TEST_F(PropsParamsTest, ChoosingAnOptionStoresItsValueText) {
  const std::string id = placeSelected("battery");
  EXPECT_EQ(shown(id, "V"), "12V (Standard)");
  auto* select = findByKey<SelDropdown>(&panel(), QString::fromStdString(id + ":V"));
  select->config().onChanged("48");
  EXPECT_EQ(comp(id).props["V"], Json("48"));
  EXPECT_EQ(shown(id, "V"), "48V (DC Bus)");
  EXPECT_FALSE(readout(id, "Output Voltage"));  // running only

  sim().run();
  change(id, [](CompInstance& c) { c.state = "on"; });
  ASSERT_TRUE(readout(id, "Output Voltage"));
  EXPECT_EQ(*readout(id, "Output Voltage"),
            (ReadoutSpec{"48 V DC", ReadoutStyle::value, 0xFF16A34A}));
  change(id, [](CompInstance& c) { c.state = "off"; });
  EXPECT_EQ(*readout(id, "Output Voltage"), (ReadoutSpec{"OFF", ReadoutStyle::value, 0xFF94A3B8}));
}

TEST_F(PropsParamsTest, TheAuxiliaryBlockShowsTheContactorRowsWithoutDefaults) {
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
  EXPECT_EQ(paramKeys().size(), 3);
  EXPECT_EQ(fieldText(spd, "extra"), "2");

  placeSelected("auto_rel");
  EXPECT_TRUE(saysNone());
}

// ---- protection while running -----------------------------------------------------------------

TEST_F(PropsParamsTest, ABreakersStatusFollowsItsLoad) {
  const std::string id = placeSelected("mcb1p");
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
  ASSERT_EQ(lines().size(), 1u);  // also while stopped
  EXPECT_EQ(lines()[0], (WarnSpec{"⚡ FAULT — Phase failure", WarnV::err}));
  EXPECT_EQ(readout(pf, "Contacts")->text, "COM↔NC: OPEN   COM↔NO: CLOSED");

  const std::string ovuv = placeSelected("ovuv");
  EXPECT_TRUE(lines().empty());
  sim().run();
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
  EXPECT_EQ(paramKeys(),
            QStringList{QString::fromStdString(imp) + ":note:Pulse S1 to toggle. State latches."});

  // A time switch keeps its times as typed.
  const std::string tsw = placeSelected("timer_tsw");
  enter(field(tsw, "onTime"), "7:5");
  EXPECT_EQ(comp(tsw).props["onTime"], Json("7:5"));
}

TEST_F(PropsParamsTest, TheDrivesReadoutShowsTheFrequencyItRunsAt) {
  const std::string id = placeSelected("vfd");
  enter(field(id, "freqOut"), "60");
  EXPECT_EQ(comp(id).props["freqOut"], Json(50.0));
  sim().run();
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], (WarnSpec{"No 3-phase input", WarnV::err}));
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
      c.props["_vOutPh"] = 230.9;
      c.props["freqMax"] = k.freqMax;
      c.props["freqMin"] = k.freqMin;
      if (k.freqOut.is_null()) {
        c.props.erase("freqOut");
      } else {
        c.props["freqOut"] = k.freqOut;
      }
    });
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
    c.props["_vinActual"] = 229.5;
    c.props["secondary"] = "24";
  });
  EXPECT_EQ(lines()[0], (WarnSpec{"✓ 230V → 24V (no load)", WarnV::ok}));
  change(tx, [](CompInstance& c) { c.props["_dirError"] = true; });
  EXPECT_EQ(lines()[0], (WarnSpec{"⚠ Direction error — check polarity", WarnV::warn}));

  const std::string dc = placeSelected("dc_chopper");
  EXPECT_EQ(lines()[0], (WarnSpec{"○ No DC input", WarnV::neutral}));
  change(dc, [](CompInstance& c) {
    c.props["_outputLive"] = true;
    c.props["_vinV"] = 47.6;
  });
  EXPECT_EQ(lines()[0], (WarnSpec{"✓ 48V → 24V DC", WarnV::ok}));

  const std::string ats = placeSelected("ats3p");
  EXPECT_EQ(lines()[0], (WarnSpec{"✓ Active: Main Supply", WarnV::ok}));
  change(ats, [](CompInstance& c) { c.state = "gen"; });
  EXPECT_EQ(lines()[0], (WarnSpec{"△ Active: Generator", WarnV::warn}));
}

TEST_F(PropsParamsTest, PositionButtonsSetThePositionRunningOrNot) {
  const std::string id = placeSelected("camswitch3ph");
  change(id, [](CompInstance& c) { c.state = ""; });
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
  sim().run();
  tap(buttons()[1]);
  EXPECT_EQ(comp(id).state, "1");

  const std::string sel = placeSelected("selector");
  auto* row =
      static_cast<P3Row*>(block().widgetFor(QString::fromStdString(sel) + ":choice:Position"));
  EXPECT_EQ(static_cast<ChoiceButtons*>(row->control())->buttons()[2]->label(), "RIGHT (II)");
}

TEST_F(PropsParamsTest, ATypedFieldSurvivesTheTicks) {
  const std::string id = placeSelected("mcb1p");
  runWithCurrent(id, 4);
  PropTextField* f = field(id, "rating");
  tap(f->input());
  ASSERT_TRUE(f->input()->hasFocus());
  f->input()->setText("25");
  const int made = block().made();
  for (int i = 0; i < 3; ++i) runWithCurrent(id, 5 + i);
  EXPECT_EQ(field(id, "rating"), f);
  EXPECT_TRUE(f->input()->hasFocus());
  EXPECT_EQ(f->input()->text(), "25");
  EXPECT_EQ(block().made(), made);
  sim().stop();
}

// The section of a breaker near its limit, an RCD near its trip, a running drive, an energized
// relay and a cam switch.
TEST_F(PropsParamsTest, Pictures) {
  const std::string mcb = placeSelected("mcb1p");
  runWithCurrent(mcb, 14.2);
  EXPECT_FALSE(grabToPng(&panel(), "params_breaker_near_limit").isEmpty());
  sim().stop();
  const std::string rcd = placeSelected("rcd2p");
  sim().run();
  change(rcd, [](CompInstance& c) { c.props["leakage"] = 26.0; });
  flushEvents();
  EXPECT_FALSE(grabToPng(&panel(), "params_rcd").isEmpty());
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

}  // namespace
}  // namespace korvane
