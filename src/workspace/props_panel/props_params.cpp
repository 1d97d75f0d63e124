// The "Parameters" section: the table that picks a type's group, and the rows of every group:
// supplies, protection, switching and control, then loads, meters, sensors and the rest.
#include "workspace/props_panel/props_params.h"

#include <QLabel>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "canvas/component_render/prop_flags.h"
#include "canvas/component_render/vfd_figures.h"
#include "data/component_layout.h"
#include "engine/mna_solver.h"
#include "engine/number_text.h"
#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "workspace/fmt_num.h"
#include "workspace/props_panel/choice_buttons.h"
#include "workspace/props_panel/live_block.h"
#include "workspace/props_panel/props_handlers.h"
#include "workspace/props_panel/props_layout.h"
#include "workspace/props_panel/props_panel.h"
#include "workspace/props_panel/readout_value.h"

namespace korvane {

namespace {

// How a table row compares a type id: `exact` needs equality with one of the row's ids, `prefix`
// needs the type id to start with one of them, and `any` accepts every type id without looking at
// the list.
enum class Match { exact, prefix, any };

// One row of the table that maps a component's type id to its group of parameter rows. The ids are
// a view of a string literal, so a row allocates nothing and the table can be constexpr.
struct ParamTest {
  Match match;
  std::string_view ids;  // separated by spaces
  ParamGroup group;
};

using G = ParamGroup;
// The first matching row wins, so order matters. A prefix row takes every type that starts with
// its text: a new type "contXyz" would land in the contactors unless a more specific row stands
// above that one. Because the "float" row is exact, "floatless" passes it by and reaches its own
// row. The `any` row has to stay last, since no row after it could be reached.
constexpr ParamTest kParamTests[] = {
    {Match::exact, "mcb1p mcb2p mcb3p mcb4p", G::breakers},
    {Match::prefix, "fuse", G::fuses},
    {Match::prefix, "rcd", G::rcds},
    {Match::exact, "mpcb", G::breakers},
    {Match::prefix, "mccb", G::mccbs},
    {Match::exact, "pwr3ph", G::supply3ph},
    {Match::exact, "pwr1ph", G::supply1ph},
    {Match::exact, "battery", G::battery},
    {Match::exact, "generator", G::generator},
    {Match::exact, "ats3p ats1p", G::transferSwitches},
    {Match::prefix, "cont", G::contactors},
    {Match::exact, "relay_ac relay_dc", G::relays},
    {Match::exact, "olr", G::overloadRelay},
    {Match::exact, "ovuv", G::ovuvRelay},
    {Match::exact, "phase_fail", G::phaseFailRelay},
    {Match::exact, "mot3ph mot1ph mot_ind mot_dahl mot_vib conveyor", G::motors},
    {Match::exact, "bulb ledtube fluoro", G::lamps},
    {Match::prefix, "plt_", G::pilotLamps},
    {Match::exact, "ammeter", G::ammeter},
    {Match::exact, "voltmeter", G::voltmeter},
    {Match::exact, "em1ph em3ph", G::energyMeters},
    {Match::prefix, "timer", G::timers},
    {Match::exact, "vfd", G::vfd},
    {Match::exact, "dc_chopper", G::dcChopper},
    {Match::exact, "tx_stepdown tx_stepup", G::transformers},
    {Match::exact, "camswitch3ph camswitch1ph selector", G::positionSwitches},
    {Match::exact, "fl_starter", G::flStarter},
    {Match::exact, "heater room_heater ac_unit fancoil", G::heatingAir},
    {Match::exact, "tower_l tower_dc", G::towerLights},
    {Match::exact, "buzzer starter_m", G::buzzerStarter},
    {Match::exact, "sol_ac sol_dc", G::solenoids},
    {Match::exact, "socket outlet socket3ph", G::sockets},
    {Match::exact, "psu", G::psu},
    {Match::prefix, "trm_ tb", G::terminals},
    {Match::exact, "rosette", G::rosette},
    {Match::exact, "panel_empty", G::panelEmpty},
    {Match::exact, "i_ballast", G::ballast},
    {Match::exact, "level_no level_nc float float_nc", G::levelFloat},
    {Match::exact, "pressure", G::pressure},
    {Match::exact, "floatless", G::floatless},
    {Match::exact, "temp_ctrl", G::tempCtrl},
    {Match::exact, "safety_c", G::safetyCurtain},
    {Match::exact, "prox_npn prox_pnp photo_pnp photo_npn", G::proxPhoto},
    {Match::exact, "plc_screen", G::plcScreen},
    {Match::exact, "rotary", G::rotary},
    {Match::exact, "thermostat", G::thermostat},
    {Match::any, "", G::fromProperties},
};

// Walks the space-separated ids without copying them. With "trm_ tb" and the type "tb4", the first
// pass cuts "trm_" and fails; the second has no space left, takes "tb" whole and matches as a
// prefix.
bool holds(const ParamTest& test, std::string_view type) {
  if (test.match == Match::any) return true;
  std::string_view rest = test.ids;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    // For the last id `space` is npos, and substr then takes everything up to the end.
    const std::string_view id = rest.substr(0, space);
    if (test.match == Match::exact ? type == id : type.starts_with(id)) return true;
    // The npos case needs its own branch: npos + 1 wraps round to 0, so substr would give back the
    // same text and the loop would never end.
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  return false;
}

// Colours with a meaning in the readouts.
constexpr QRgb kLiveValue = 0xFF16A34A;
// Grey for a readout that has nothing to show yet; the notes under the rows use it for their text
// as well.
constexpr QRgb kNoValue = 0xFF94A3B8;
// For figures that belong to the type and are not measured, such as a motor's nameplate speed or
// the kind of transformer.
constexpr QRgb kNameplate = 0xFF64748B;
// Marks the off half of a timer's readout, where being off is a real state and not a missing
// value.
constexpr QRgb kOffState = 0xFFDC2626;
// Size before the panel's text scale: 10 becomes 12 in the phone sheet, whose scale is 1.2.
constexpr double kNotePx = 10;
constexpr double kNoteGap = 2;
// The drive's line voltage from its phase voltage, with the factor the readings always used.
constexpr double kRoot3 = 1.732;

// Decodes UTF-8, which the property texts need for signs such as "Ω".
QString q(const std::string& s) { return QString::fromStdString(s); }

// A property in its text form, or `fallback` when missing.
std::string textOr(const CompInstance& c, const std::string& key, const std::string& fallback) {
  // The fallback stands in for a missing key only. A key that is present goes through textForm
  // whatever its value is.
  const auto it = c.props.find(key);
  return it == c.props.end() ? fallback : textForm(*it);
}

// Unlike textOr, the fallback also applies when the key is present but numberProp gets no number
// from it.
double numberOr(const CompInstance& c, const std::string& key, double fallback) {
  return numberProp(c.props, key).value_or(fallback);
}

// Rounds for display only. Callers compare the unrounded value, so two figures can look equal on
// screen while the comparison says otherwise.
QString whole(double x) { return q(toFixed(x, 0)); }

// Builds a select's options from pairs of stored value and shown label. The value is what ends up
// in the property, so rewording a label is harmless while changing a value affects stored
// circuits. The texts are decoded as UTF-8 because labels hold signs such as "×" and "—".
std::vector<SelOption> options(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<SelOption> out;
  for (const auto& [value, label] : list) {
    out.push_back({QString::fromUtf8(value), QString::fromUtf8(label)});
  }
  return out;
}

const std::vector<SelOption>& frequencies() {
  // Built once, on the first call. Callers get a reference, but Params::sel takes its list by
  // value, so each row works on its own copy and the shared list stays unchanged.
  static const auto kList = options({{"50Hz", "50 Hz"}, {"60Hz", "60 Hz"}});
  return kList;
}

// "COM↔NC: … COM↔NO: …" of a changeover contact, by whether COM–NC is closed.
QString changeover(bool ncClosed) {
  // Both halves come from the one flag, so exactly one side reads CLOSED: true gives "COM↔NC:
  // CLOSED   COM↔NO: OPEN".
  return QStringLiteral("COM↔NC: ") + (ncClosed ? "CLOSED" : "OPEN") +
         QStringLiteral("   COM↔NO: ") + (ncClosed ? "OPEN" : "CLOSED");
}

// The rows of one component as they are collected.
class Params {
 public:
  // Only borrows its arguments, so it must not outlive the buildParams call that creates it. The
  // text scale is read once here, so all rows of a section share it.
  Params(PropsPanel& panel, const CompInstance& c, const SolveResult& result, bool running)
      : panel(panel), c(c), result(result), running(running), ts_(panel.textScale()) {}

  // The functions stored in `items` run after this object is gone. They therefore capture copies
  // of the scale, texts and component id, and reach the controller through its own reference,
  // never through `this`.
  PropsPanel& panel;
  const CompInstance& c;
  const SolveResult& result;
  const bool running;
  // The order in which rows are added is the order in which buildParams returns them.
  std::vector<KeyedItem> items;

  // Shorthand for a number row of this component; `key` is the property it edits, while `label`
  // and `unit` are only display text.
  void num(const std::string& key, const char* label, const char* unit = "") {
    items.push_back(panel.numRow(c, key, QString::fromUtf8(label), QString::fromUtf8(unit)));
  }
  // The options are moved on into the row, so a caller that passes a shared list hands over a
  // copy.
  void sel(const std::string& key, const char* label, std::vector<SelOption> opts) {
    items.push_back(panel.selRow(c, key, QString::fromUtf8(label), std::move(opts)));
  }
  void txt(const std::string& key, const char* label, const char* hint = "") {
    items.push_back(panel.txtRow(c, key, QString::fromUtf8(label), QString::fromUtf8(hint)));
  }
  // A single status line is a list of one element, so it takes a rank number of its own just as a
  // longer list does.
  void status(QString text, WarnV tone) { elements({WarnSpec{std::move(text), tone}}); }
  // Status lines, bars and live rows, keyed by their rank in the section.
  void elements(std::vector<LiveElement> list) {
    // The key holds the rank of the call, not the text: the first call in a section uses "line0:",
    // the second "line1:". A message that changes between notifications thus keeps its key and its
    // place, and two calls in one section never share one.
    for (KeyedItem& item :
         liveElementItems(key(QStringLiteral("line%1:").arg(lines_++)), std::move(list), ts_)) {
      items.push_back(std::move(item));
    }
  }
  // Blank room after the elements `shown` just added, up to the tallest of `reserved`.
  void room(std::vector<std::vector<LiveElement>> reserved, std::vector<LiveElement> shown) {
    // The scale is copied to a local so that the builder below captures a plain number and not
    // `this`.
    const double ts = ts_;
    // Uses the counter without advancing it, so after the section's first elements() call the key
    // ends in "room1". Two calls with no elements() between them would share a key. The builder
    // starts with no height and the update function then supplies the contents.
    items.push_back({key(QStringLiteral("room%1").arg(lines_)),
                     [ts] { return new LiveRoom(0, ts); },
                     [reserved = std::move(reserved), shown = std::move(shown)](QWidget* w) {
                       // The cast relies on the builder above having made the widget. A key must
                       // therefore stand for one widget class only.
                       static_cast<LiveRoom*>(w)->set(reserved, shown);
                     }});
  }
  // A labelled row with a value that cannot be edited. The label is part of the key, so it has to
  // be unique within the section; branches that reuse a label refer to the same row. Label and
  // side text are fixed when the row is built, and only `spec` is applied on later updates.
  void readout(const QString& label, ReadoutSpec spec, const QString& side = {}) {
    const double ts = ts_;
    items.push_back({key(QStringLiteral("readout:") + label),
                     [label, side, ts] { return p3Row(label, side, new ReadoutValue(ts), ts); },
                     [spec = std::move(spec)](QWidget* row) {
                       // Two casts, because the row made by p3Row wraps the actual control; both
                       // types are fixed by the builder just above.
                       static_cast<ReadoutValue*>(static_cast<P3Row*>(row)->control())->set(spec);
                     }});
  }
  // The text is part of the key, so a different text is a different item. That is why a note needs
  // no update function.
  void note(const QString& text, double gapAbove = kNoteGap) {
    const double ts = ts_;
    items.push_back({key(QStringLiteral("note:") + text),
                     [text, ts, gapAbove] { return noteLabel(text, ts, gapAbove); },
                     {}});
  }
  // A row of buttons with one marked active. `active` is an index into `labels`, or -1 when none
  // applies, and `onChoose` gets the index of the chosen button. Labels, active index, callback
  // and style all go through the update function, so a row that already exists follows a change of
  // state.
  void choices(const QString& label, QStringList labels, int active,
               std::function<void(int)> onChoose, ChoiceStyle style = {},
               const QString& side = {}) {
    const double ts = ts_;
    items.push_back(
        {key(QStringLiteral("choice:") + label),
         [label, side, ts] { return p3Row(label, side, new ChoiceButtons(ts), ts); },
         [labels = std::move(labels), active, onChoose, style = std::move(style)](QWidget* row) {
           static_cast<ChoiceButtons*>(static_cast<P3Row*>(row)->control())
               ->set(labels, active, onChoose, style);
         }});
  }
  // `name` makes the key and `label` is what is shown. They are separate so that a button can
  // change from "Turn On Red" to "Turn Off Red" and still be the same item.
  void button(const QString& name, QString label, std::function<void()> run, BtnV look) {
    items.push_back(panel.panelButton(key(QStringLiteral("btn:") + name), std::move(label),
                                      std::move(run), look));
  }
  // The operation `op` on this component, for a button.
  template <typename Op>
  std::function<void()> call(Op op) {
    // Copies the id, since the component reference may no longer be valid when the button is
    // pressed. The controller can be held by reference because it outlives the panel.
    return [&ctrl = panel.controller(), id = c.id, op] { op(ctrl, id); };
  }

  // Static, so that buildParams can use it in a builder that runs after its Params object has
  // gone.
  static QLabel* noteLabel(const QString& text, double ts, double gapAbove) {
    // Created without a parent, so ownership passes to whoever receives the label and places it.
    auto* label = new QLabel(text);
    label->setObjectName("param_note");
    // Without this, QLabel guesses the format and could read a note as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // palette() gives a read-only reference, so a copy is changed and then set back.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, tokens::color(kNoValue));
    label->setPalette(pal);
    UiScale::bind(label,
                  {.textStyle = tokens::TextStyle{tokens::kFamilyInterface, kNotePx * ts, 400},
                   .contentsMargins = QMarginsF(0, gapAbove, 0, 0)});
    return label;
  }

 private:
  // The component id leads every key made here, so the same row of two components has two
  // different keys and nothing carries over when the selection changes.
  QString key(const QString& what) const { return q(c.id) + QStringLiteral(":") + what; }
  double ts_;
  // Counts the elements() calls so far, which gives each its rank in the section.
  int lines_ = 0;
};

// ---- protection ----

const std::vector<SelOption>& curves() {
  static const auto kList = options({{"B", "B — 3-5×In (lighting)"},
                                     {"C", "C — 5-10×In (general)"},
                                     {"D", "D — 10-20×In (motors)"}});
  return kList;
}

// The status keeps the room of its tallest message, bar and LOAD row while the run goes on, so
// that a trip or a Turn ON moves none of the buttons below it.
void breakerStatus(Params& p, bool isFuse = false) {
  // Collects the lines first, because with none there must be neither a status nor blank room
  // reserved below the settings.
  std::vector<LiveElement> lines;
  addBreakerStatus(lines, p.c, p.result, p.running, isFuse);
  if (lines.empty()) return;
  // Passes a copy, since room() still needs the same lines to know how much of the reserved height
  // is already taken.
  p.elements(lines);
  // Must come straight after elements(): the blank room belongs below the lines just added, and
  // its key depends on the counter they advanced. `isFuse` goes to both helpers so that the
  // reserved messages are those of the same kind of device.
  p.room(breakerStatusRoom(p.c, p.result, p.running, isFuse), std::move(lines));
}

void breakers(Params& p) {
  p.num("rating", "Rating", "A");
  p.sel("curve", "Trip Curve", curves());
  p.num("ika", "Breaking Cap.", "kA");
  breakerStatus(p);
}

void fuses(Params& p) {
  p.num("rating", "Rating", "A");
  // The property "type" is the fuse's class, not the component's type id, which is `defId`.
  p.sel("type", "Type",
        options({{"gG", "gG — general purpose"},
                 {"gM", "gM — motor protection"},
                 {"aM", "aM — motor starting"},
                 {"gR", "gR — semiconductor"}}));
  breakerStatus(p, true);
}

void mccbs(Params& p) {
  p.num("rating", "Rating", "A");
  p.num("ika", "Breaking Cap.", "kA");
  breakerStatus(p);
}

void rcds(Params& p) {
  // The select stores the setpoint as text without a unit, which is why the status below has to
  // parse it, while the leakage is read as a number.
  p.sel("sens", "Residual Current Setpoint",
        options({{"10", "10 mA — high (body contact)"},
                 {"30", "30 mA — standard (personal)"},
                 {"100", "100 mA — fire protection"},
                 {"300", "300 mA — equipment"},
                 {"500", "500 mA — selective"}}));
  p.num("leakage", "Leakage", "mA");
  p.sel("type", "Type",
        options({{"AC", "Type AC — sinusoidal"},
                 {"A", "Type A — + pulsating DC"},
                 {"B", "Type B — all waveforms"}}));
  // The verdict below needs only the two settings and no solve result, but it is shown only during
  // a run.
  if (!p.running) return;
  // Compared unrounded, shown in whole milliamperes.
  const double sens = PropsPanel::parseNumberEntry(q(textOr(p.c, "sens", "30"))).value_or(30);
  // With a setpoint of 30, a leakage of 20 is fine, 25 is near the trip because it exceeds 0.8 ×
  // 30 = 24, and 30 trips. A leakage of 29.6 is still only near the trip, although the line reads
  // "30mA / 30mA".
  const double leak = numberOr(p.c, "leakage", 0);
  const QString figures =
      whole(leak) + QStringLiteral("mA / ") + whole(sens) + QStringLiteral("mA");
  // Equality trips, so this test has to come before the 80 percent one, which would be true as
  // well.
  if (leak >= sens) {
    p.status(QStringLiteral("⚡ TRIPPED: ") + whole(leak) + QStringLiteral("mA ≥ ") + whole(sens) +
                 QStringLiteral("mA setpoint"),
             WarnV::err);
  } else if (leak > 0.8 * sens) {
    p.status(QStringLiteral("△ Near trip: ") + figures, WarnV::warn);
  } else {
    p.status(QStringLiteral("✓ ") + figures, WarnV::ok);
  }
}

// ---- supplies ----

void supply3ph(Params& p) {
  // The stored values carry their unit ("400V"), unlike the bare numbers of the battery and the
  // transformers, so they are texts and not numbers.
  p.sel("voltage", "Voltage",
        options({{"380V", "380V (EU/Middle East)"},
                 {"400V", "400V (EU standard)"},
                 {"415V", "415V (UK)"},
                 {"440V", "440V (industrial)"}}));
  p.sel("freq", "Frequency", frequencies());
  p.txt("impedance", "Source Impedance", "e.g. 0.1Ω");
}

void supply1ph(Params& p) {
  p.sel("voltage", "Voltage",
        options({{"220V", "220V"}, {"230V", "230V (EU)"}, {"240V", "240V (UK)"}}));
  p.sel("freq", "Frequency", frequencies());
}

void battery(Params& p) {
  p.sel("V", "Voltage",
        options({{"6", "6V (SLA)"},
                 {"12", "12V (Standard)"},
                 {"24", "24V (Telecom)"},
                 {"48", "48V (DC Bus)"}}));
  p.num("Ah", "Capacity", "Ah");
  if (!p.running) return;
  // Shows the voltage chosen in the select, not one taken from the solve result. Both branches use
  // the same label, so switching the battery on or off changes the text of one row.
  if (p.c.state == "on") {
    p.readout(
        QStringLiteral("Output Voltage"),
        {q(textOr(p.c, "V", "12")) + QStringLiteral(" V DC"), ReadoutStyle::value, kLiveValue});
  } else {
    p.readout(QStringLiteral("Output Voltage"),
              {QStringLiteral("OFF"), ReadoutStyle::value, kNoValue});
  }
}

void generator(Params& p) {
  p.sel("voltage", "Output Voltage",
        options({{"380V", "380V"}, {"400V", "400V"}, {"415V", "415V"}, {"440V", "440V"}}));
  p.sel("freq", "Frequency", frequencies());
  p.num("kVA", "Rated Power", "kVA");
  p.txt("impedance", "Source Impedance", "e.g. 0.2Ω");
}

void transferSwitches(Params& p) {
  // There is nothing to edit here, and the line is shown whether or not the simulation runs. Any
  // state other than "gen" counts as the main supply.
  if (p.c.state == "gen") {
    p.status(QStringLiteral("△ Active: Generator"), WarnV::warn);
  } else {
    p.status(QStringLiteral("✓ Active: Main Supply"), WarnV::ok);
  }
}

// ---- switching and control ----

void contactors(Params& p) {
  p.sel("coilV", "Coil Voltage",
        options({{"24", "24V DC"},
                 {"48", "48V AC"},
                 {"110", "110V AC"},
                 {"220", "220V AC"},
                 {"380", "380V AC"}}));
  p.num("ratedA", "Rated Current", "A");
  p.sel("type", "AC Category",
        options({{"AC1", "AC1 — resistive"},
                 {"AC2", "AC2 — slip-ring"},
                 {"AC3", "AC3 — squirrel cage"},
                 {"AC4", "AC4 — reversing"}}));
}

QString contactSet(int n, bool energized) {
  const QString no = QStringLiteral("NO%1").arg(n);
  const QString nc = QStringLiteral("NC%1").arg(n);
  // Names the closed contact first. For set 1 with the coil on, the text is "COM1↔NO1: CLOSED
  // NC1: OPEN"; with the coil off, NO1 and NC1 change places.
  return QStringLiteral("COM%1↔").arg(n) + (energized ? no : nc) + QStringLiteral(": CLOSED   ") +
         (energized ? nc : no) + QStringLiteral(": OPEN");
}

void relays(Params& p) {
  // A relay has no settings, so outside a run the section stays empty and buildParams puts its
  // note there instead.
  if (!p.running) return;
  const bool on = p.c.energized;
  if (on) {
    p.status(QStringLiteral("● Coil energized"), WarnV::ok);
  } else {
    p.status(QStringLiteral("○ Coil off"), WarnV::neutral);
  }
  // One coil moves both sets, so they are given the same flag; the number in the label keeps their
  // keys apart.
  for (int n : {1, 2}) {
    p.readout(QStringLiteral("Set %1").arg(n), {contactSet(n, on), ReadoutStyle::contacts});
  }
}

void overloadRelay(Params& p) {
  p.num("minA", "Min Setting", "A");
  p.num("maxA", "Max Setting", "A");
  // "10" and "10A" are separate choices, so the trip class has to stay a text and cannot be
  // handled as a number.
  p.sel("tripClass", "Trip Class",
        options({{"10", "Class 10 — standard"},
                 {"10A", "Class 10A"},
                 {"20", "Class 20 — heavy start"},
                 {"30", "Class 30 — very heavy"}}));
  p.sel("reset", "Reset", options({{"manual", "Manual"}, {"auto", "Automatic"}}));
}

void ovuvRelay(Params& p) {
  p.num("ovSet", "OV Setpoint", "V");
  p.num("uvSet", "UV Setpoint", "V");
  if (!p.running) return;
  // Properties that start with an underscore are run-time values, not settings. A missing status
  // reads as "off" and ends in the last branch below.
  const std::string status = textOr(p.c, "_ovuvStatus", "off");
  const QString volts = q(textOr(p.c, "_measV", "--"));
  if (status == "ov") {
    p.status(QStringLiteral("⚡ OV FAULT — ") + volts + QStringLiteral("V exceeds setpoint"),
             WarnV::err);
  } else if (status == "uv") {
    p.status(QStringLiteral("⚡ UV FAULT — ") + volts + QStringLiteral("V below setpoint"),
             WarnV::err);
  } else if (status == "ok") {
    p.status(QStringLiteral("✓ NORMAL — ") + volts + QStringLiteral("V in range"), WarnV::ok);
  } else {
    p.status(QStringLiteral("○ No input voltage"), WarnV::neutral);
  }
  // Only the two fault words move the contacts. The "off" status is no fault, so COM–NC is shown
  // closed just as for "ok".
  const bool fault = status == "ov" || status == "uv";
  p.readout(QStringLiteral("Contacts"), {changeover(!fault), ReadoutStyle::contacts});
}

void phaseFailRelay(Params& p) {
  const bool on = p.c.energized;
  if (on) {
    p.status(QStringLiteral("✓ OK — All phases normal"), WarnV::ok);
  } else {
    p.status(QStringLiteral("⚡ FAULT — Phase failure"), WarnV::err);
  }
  // The flag is passed on as it is: energized means healthy, which reads as COM–NC closed, the
  // same convention as in ovuvRelay.
  p.readout(QStringLiteral("Contacts"), {changeover(on), ReadoutStyle::contacts});
}

// Serves every type that starts with "timer". Three are told apart by their full id, and any
// other, including one added later, gets the plain delay timer's rows in the last branch.
void timers(Params& p) {
  const std::string& type = p.c.defId;
  if (type == "timer_cyc") {
    p.num("tonS", "ON Time", "s");
    p.num("toffS", "OFF Time", "s");
    if (!p.running) return;
    // Kept as stored, because the colour below is chosen by comparing with the lower-case "on";
    // only the shown text is upper-cased. With 2.5 seconds left it reads "ON — 2.5s left".
    const QString phase = q(textOr(p.c, "_cycPhase", "--"));
    p.readout(QStringLiteral("Cycle"),
              {phase.toUpper() + QStringLiteral(" — ") +
                   q(toFixed(numberOr(p.c, "_cycRemain", 0), 1)) + QStringLiteral("s left"),
               ReadoutStyle::state, phase == "on" ? kLiveValue : kOffState});
  } else if (type == "timer_imp") {
    // This type has no settings: outside a run the note explains how it works, and during a run
    // the state takes its place.
    if (!p.running) return p.note(QStringLiteral("Pulse S1 to toggle. State latches."));
    p.readout(QStringLiteral("State"),
              p.c.energized
                  ? ReadoutSpec{QStringLiteral("ON — COM↔NO"), ReadoutStyle::state, kLiveValue}
                  : ReadoutSpec{QStringLiteral("OFF — COM↔NC"), ReadoutStyle::state, kOffState});
  } else if (type == "timer_tsw") {
    p.txt("onTime", "ON Time (HH:MM)");
    p.txt("offTime", "OFF Time (HH:MM)");
  } else {
    p.num("timeS", "Delay Time", "s");
    if (!p.running) return;
    // Kept as an optional so that a remaining time of 0 still counts as a value and only a missing
    // one does not.
    const auto remain = numberProp(p.c.props, "_timerRemain");
    // Needs both the flag and a number. If either is missing, the state word decides between the
    // two messages that follow. All three are the section's first status, so they replace one
    // another under the same key.
    if (render::flagSet(p.c, "_timerRunning") && remain) {
      p.status(
          QStringLiteral("Counting: ") + q(toFixed(*remain, 1)) + QStringLiteral("s remaining"),
          WarnV::neutral);
    } else if (p.c.state == "on") {
      p.status(QStringLiteral("✓ Contacts changed"), WarnV::ok);
    } else {
      p.status(QStringLiteral("○ Waiting for TR signal"), WarnV::neutral);
    }
  }
}

void vfd(Params& p) {
  p.num("freqOut", "Output Freq", "Hz");
  p.num("freqMax", "Max Freq", "Hz");
  p.num("freqMin", "Min Freq", "Hz");
  p.num("accel", "Accel Ramp", "s");
  if (!p.running) return;
  // Without a live input there are no output figures to give, so the error line replaces the
  // readout.
  if (!render::flagSet(p.c, "_inputLive"))
    return p.status(QStringLiteral("No 3-phase input"), WarnV::err);
  // The frequency the drive and its picture run at, held to its limits.
  const render::VfdFigures fig = render::vfdFigures(p.c);
  // A phase voltage of 230 gives 230 × 1.732 = 398.36, shown as "398V". A missing value counts as
  // 0.
  const double volts = numberOr(p.c, "_vOutPh", 0) * kRoot3;
  p.readout(QStringLiteral("Output"),
            {q(doubleText(fig.f)) + QStringLiteral("Hz · ") + whole(volts) +
                 QStringLiteral("V · ") + whole(fig.speedPercent()) + QStringLiteral("% speed"),
             ReadoutStyle::state, kLiveValue});
}

void dcChopper(Params& p) {
  p.sel("outputV", "Output Voltage",
        options({{"5", "5V DC"},
                 {"12", "12V DC"},
                 {"15", "15V DC"},
                 {"24", "24V DC"},
                 {"36", "36V DC"},
                 {"48", "48V DC"}}));
  p.num("maxA", "Max Current", "A");
  if (!p.running) return;
  // The left figure is the input voltage noted during the run; the right one is the output chosen
  // in the select, not a measured value.
  if (render::flagSet(p.c, "_outputLive")) {
    p.status(QStringLiteral("✓ ") + whole(numberOr(p.c, "_vinV", 0)) + QStringLiteral("V → ") +
                 q(textOr(p.c, "outputV", "24")) + QStringLiteral("V DC"),
             WarnV::ok);
  } else {
    p.status(QStringLiteral("○ No DC input"), WarnV::neutral);
  }
}

void transformers(Params& p) {
  // The group holds only the two transformer types, so anything that is not the step-down one is
  // the step-up one.
  const bool down = p.c.defId == "tx_stepdown";
  p.readout(QStringLiteral("Type"),
            {down ? QStringLiteral("Step-Down TX") : QStringLiteral("Step-Up TX"),
             ReadoutStyle::nameplate, kNameplate});
  // The offered outputs depend on the direction. Both lists contain "220", so that value alone
  // does not tell which transformer it belongs to.
  p.sel("secondary", "Output (X1-X2)",
        down ? options(
                   {{"12", "12V"}, {"24", "24V"}, {"48", "48V"}, {"110", "110V"}, {"220", "220V"}})
             : options({{"220", "220V"},
                        {"380", "380V"},
                        {"415", "415V"},
                        {"440", "440V"},
                        {"660", "660V"},
                        {"1000", "1000V"}}));
  p.num("kVA", "Rating", "kVA");
  if (!p.running) return;
  // Tested before the live primary, so a direction error is reported even when voltage is present.
  if (render::flagSet(p.c, "_dirError")) {
    p.status(QStringLiteral("⚠ Direction error — check polarity"), WarnV::warn);
  } else if (render::flagSet(p.c, "_primaryLive")) {
    // Reads for example "✓ 220V → 24V (no load)": the input is the run-time value, the output is
    // the chosen setting, and the word in brackets follows the secondary's flag.
    p.status(QStringLiteral("✓ ") + whole(numberOr(p.c, "_vinActual", 0)) + QStringLiteral("V → ") +
                 q(textOr(p.c, "secondary", "--")) + QStringLiteral("V (") +
                 (render::flagSet(p.c, "_secondaryLive") ? "loaded" : "no load") +
                 QStringLiteral(")"),
             WarnV::ok);
  } else {
    p.status(QStringLiteral("○ No primary voltage"), WarnV::neutral);
  }
}

void positionSwitches(Params& p) {
  // The order of the labels is the meaning of the state: entry 0, 1 or 2 stands for the state word
  // "0", "1" or "2".
  const QStringList labels = p.c.defId == "selector"
                                 ? QStringList{"OFF (0)", "LEFT (I)", "RIGHT (II)"}
                                 : QStringList{"OFF", "FWD", "REV"};
  // A component whose state has not been set yet is treated as standing at position 0.
  const std::string state = p.c.state.empty() ? "0" : p.c.state;
  // Stays -1 when the state is none of the three words, so no position is presented as the current
  // one.
  int active = -1;
  for (int i = 0; i < 3; ++i) {
    if (state == std::to_string(i)) active = i;
  }
  p.choices(QStringLiteral("Position"), labels, active,
            [&ctrl = p.panel.controller(), id = p.c.id](int i) {
              // The inverse of the loop above: the third button has index 2 and sets the state
              // word "2".
              props_handlers::position(ctrl, id, std::to_string(i));
            });
}

void psu(Params& p) {
  p.sel("outputV", "Output Voltage",
        options({{"5", "5V DC (logic/USB)"},
                 {"12", "12V DC (standard)"},
                 {"15", "15V DC"},
                 {"24", "24V DC (industrial)"},
                 {"28", "28V DC"},
                 {"48", "48V DC (telecom)"}}));
  p.num("outputA", "Output Current", "A");
}

// ---- loads ----

const CompPower* powerOf(const Params& p) {
  // Null both when the simulation is stopped and when the result has no entry for the component,
  // so callers need a single test. The pointer leads into the result, so callers turn it into text
  // at once and never store it.
  return p.running ? p.result.compPower().find(p.c.id) : nullptr;
}

void voltageReadout(Params& p) {
  const CompPower* power = powerOf(p);
  // The row is present with or without power, so the rows below it do not move when the supply
  // comes or goes.
  p.readout(QStringLiteral("Voltage"),
            power ? ReadoutSpec{fmtNum(power->volts) + QStringLiteral(" V"), ReadoutStyle::value,
                                kLiveValue}
                  : ReadoutSpec{QStringLiteral("Connect supply"), ReadoutStyle::value, kNoValue},
            QStringLiteral("from supply"));
}

// Only for a load that the last solve reached.
void currentReadout(Params& p, bool calculated) {
  // Unlike the voltage, the whole row is left out without power; `calculated` only adds the word
  // at the side.
  const CompPower* power = powerOf(p);
  if (!power) return;
  p.readout(QStringLiteral("Current"),
            {fmtNum(power->amps) + QStringLiteral(" A"), ReadoutStyle::value, kLiveValue},
            calculated ? QStringLiteral("calculated") : QString());
}

void supplyReadouts(Params& p, bool calculated) {
  voltageReadout(p);
  currentReadout(p, calculated);
}

void motors(Params& p) {
  p.num("kW", "Power", "kW");
  // Only displayed, not editable; 1450 stands in when the type has no "RPM" property.
  p.readout(
      QStringLiteral("Nameplate Speed"),
      {whole(numberOr(p.c, "RPM", 1450)) + QStringLiteral(" RPM"), ReadoutStyle::value, kNameplate},
      QStringLiteral("RPM"));
  voltageReadout(p);
  // Three cases: this text stays while the simulation is stopped, the solved current replaces it
  // when the motor has a power entry, and a running motor without an entry shows its FLA figure in
  // grey, as it is not a live value.
  ReadoutSpec current{QStringLiteral("— not connected"), ReadoutStyle::value, kNoValue};
  if (const CompPower* power = powerOf(p)) {
    current = {fmtNum(power->amps) + QStringLiteral(" A (load scaled)"), ReadoutStyle::value,
               kLiveValue};
  } else if (p.running) {
    current = {fmtNum(calcMotorFLA(p.c)) + QStringLiteral(" A (FLA)"), ReadoutStyle::value,
               kNoValue};
  }
  p.readout(QStringLiteral("Current"), current, QStringLiteral("calculated"));
  p.num("cosφ", "Power Factor");
  p.num("eff", "Efficiency η");
  p.num("loadPct", "Mech. Load", "%");
}

void lamps(Params& p) {
  p.num("W", "Power", "W");
  supplyReadouts(p, true);
}

void heatingAir(Params& p) {
  // The heater keeps its power in watts under "W", the others in kilowatts under "kW". These are
  // different properties, so the key and the unit have to change together.
  if (p.c.defId == "heater") {
    p.num("W", "Power", "W");
  } else {
    p.num("kW", "Power", "kW");
  }
  if (p.c.defId == "fancoil") {
    constexpr int kSpeeds = 5;
    // Speeds count from 1 and buttons from 0: speed 3 marks index 2, and choosing index 2 sends
    // speed 3 through the + 1 in the callback.
    const int speed = fanCoilSpeed(p.c);
    QStringList labels;
    for (int i = 1; i <= kSpeeds; ++i) labels << QString::number(i);
    p.choices(
        QStringLiteral("Fan Speed"), labels, speed - 1,
        [&ctrl = p.panel.controller(), id = p.c.id](int i) {
          props_handlers::fanSpeed(ctrl, id, i + 1);
        },
        {.family = tokens::kFamilyNumbers, .px = 11, .padY = 4, .radius = 3},
        QStringLiteral("1–5"));
  }
  supplyReadouts(p, true);
}

void towerLights(Params& p) {
  supplyReadouts(p, false);
  // The run-time record of the lamps may be missing altogether, which is why the loop checks the
  // iterator before it uses it.
  const auto lamps = p.c.props.find("_lamps");
  // The first entry names std::pair so that the type is known for the plain braces after it. The
  // letter is both the key in "_lamps" and the name of the button.
  for (const auto& [lamp, name] : {std::pair{"R", "Red"}, {"Y", "Yellow"}, {"G", "Green"}}) {
    bool lit = false;
    // A lamp counts as lit only if the record is an object and its entry is the boolean true. A
    // missing entry or one of another kind counts as off, so get<bool>() is never called on a
    // wrong type.
    if (lamps != p.c.props.end() && lamps->is_object()) {
      const auto entry = lamps->find(lamp);
      lit = entry != lamps->end() && entry->is_boolean() && entry->get<bool>();
    }
    // Keyed by the letter, because the label changes with the lamp. The label and the look both
    // follow `lit`, so the button names what pressing it will do.
    p.button(QString::fromUtf8(lamp),
             (lit ? QStringLiteral("Turn Off ") : QStringLiteral("Turn On ")) + name,
             props_handlers::towerLamp(p.panel.controller(), p.c.id, lamp, p.running),
             lit ? BtnV::dng : BtnV::pri);
  }
}

void buzzerStarter(Params& p) {
  // Only the starter has a power setting; the buzzer shows its readouts alone.
  if (p.c.defId == "starter_m") p.num("kW", "Power", "kW");
  supplyReadouts(p, false);
}

void solenoids(Params& p) {
  // Taken from the state word and shown outside a run too, while the voltage and current below
  // depend on the solve result.
  p.readout(QStringLiteral("State"),
            p.c.state == "on"
                ? ReadoutSpec{QStringLiteral("⬆ PULLED IN"), ReadoutStyle::state, kLiveValue}
                : ReadoutSpec{QStringLiteral("⬇ RELEASED"), ReadoutStyle::state, kNoValue});
  supplyReadouts(p, false);
}

// The first live terminal whose id starts with "L", in the terminal list's order.
void sockets(Params& p) {
  ReadoutSpec spec{QStringLiteral("Run simulation to see"), ReadoutStyle::value, kNoValue};
  if (p.running) {
    // Replaces only the text and keeps the grey; the loop overwrites the whole spec once it finds
    // a live terminal.
    spec.text = QStringLiteral("Not energized");
    for (const TermDef& t : p.c.terms()) {
      // Upper-casing first lets an id such as "l1" count as well; neutral and earth terminals are
      // passed over.
      if (!QString::fromStdString(t.id).toUpper().startsWith('L')) continue;
      const NodeV* node = p.result.nodeV().find(terminalKey(p.c.id, t.id));
      // Skips a terminal without a result and one whose voltage is zero or negative. Written as
      // !(v > 0), the test also rejects a NaN, which v <= 0 would let through.
      if (!node || !(node->v > 0)) continue;
      spec = {whole(node->v) + QStringLiteral("V"), ReadoutStyle::value, kLiveValue};
      // One voltage is enough for the row: with L1 dead and L2 at 400, it shows "400V" and looks
      // no further.
      break;
    }
  }
  p.readout(QStringLiteral("Voltage"), spec, QStringLiteral("from supply"));
}

// ---- meters ----

constexpr QRgb kMeterCurrent = 0xFFDC2626;
constexpr QRgb kEnergy = 0xFFCA8A04;

void ammeter(Params& p) {
  // There is no test for a run here: the row depends only on the run-time value. A missing, zero
  // or negative current gives the dashes, and 1.23456 reads "1.235 A".
  const auto amps = numberProp(p.c.props, "_measI");
  p.readout(QStringLiteral("Current"),
            amps && *amps > 0
                ? ReadoutSpec{q(toFixed(*amps, 3)) + QStringLiteral(" A"), ReadoutStyle::large,
                              kMeterCurrent}
                : ReadoutSpec{QStringLiteral("-.--- A"), ReadoutStyle::large, kNoValue},
            QStringLiteral("measured"));
  p.note(QStringLiteral("Connect in series on the live wire."));
}

void voltmeter(Params& p) {
  // The same rule as for the ammeter, but the figure goes through doubleText and is not cut to a
  // fixed number of decimals.
  const auto volts = numberProp(p.c.props, "_measV");
  p.readout(QStringLiteral("Voltage"),
            volts && *volts > 0
                ? ReadoutSpec{q(doubleText(*volts)) + QStringLiteral(" V"), ReadoutStyle::large,
                              kLiveValue}
                : ReadoutSpec{QStringLiteral("--- V"), ReadoutStyle::large, kNoValue},
            QStringLiteral("measured"));
  p.note(QStringLiteral("Connect in parallel across the terminals to measure."));
}

QString energyText(double kWh) {
  // Picks the unit by size: 1.5 gives "1.500 kWh", 0.0123 gives "12.30 Wh", and anything under
  // 0.001, such as 0.0005, falls through to "0.000 kWh".
  if (kWh >= 1) return q(toFixed(kWh, 3)) + QStringLiteral(" kWh");
  if (kWh >= 0.001) return q(toFixed(kWh * 1000, 2)) + QStringLiteral(" Wh");
  return QStringLiteral("0.000 kWh");
}

void energyMeters(Params& p) {
  const double watts = numberOr(p.c, "_W", 0);
  const double kWh = numberOr(p.c, "_kWh", 0);
  p.readout(QStringLiteral("Power"),
            watts > 0 ? ReadoutSpec{q(toFixed(watts, 2)) + QStringLiteral(" W"),
                                    ReadoutStyle::large, kLiveValue}
                      : ReadoutSpec{QStringLiteral("--.- W"), ReadoutStyle::large, kNoValue});
  // The colour depends on the exact value, not on the text, so 0.0005 kWh already has the energy
  // colour although it reads "0.000 kWh".
  p.readout(QStringLiteral("Energy"),
            {energyText(kWh), ReadoutStyle::energy, kWh > 0 ? kEnergy : kNoValue});
  // Offered whether or not the simulation runs. The handler needs only the controller and the id,
  // so call() can wrap it directly.
  p.button(QStringLiteral("reset"), QStringLiteral("↺ Reset kWh"),
           p.call(props_handlers::resetEnergy), BtnV::normal);
}

constexpr double kWideNoteGap = 4;

void flStarter(Params& p) {
  if (p.running) {
    // A missing phase becomes an empty text, which like any unknown word ends in the idle message.
    const std::string phase = textOr(p.c, "_stPhase", "");
    if (phase == "closing") {
      p.status(QStringLiteral("⚡ Closing — heating filaments"), WarnV::warn);
    } else if (phase == "done") {
      p.status(QStringLiteral("✓ Done — lamp running"), WarnV::ok);
    } else {
      p.status(QStringLiteral("○ Idle — waiting for power"), WarnV::neutral);
    }
  }
  p.note(
      QStringLiteral("Wire S1 and S2 in parallel with the fluorescent lamp. No settings needed."),
      kWideNoteGap);
}

// ---- terminals and panels ----

void terminals(Params& p) {
  p.num("rating", "Current Rating", "A");
  p.num("mm2", "Wire Size", "mm²");
}

void rosette(Params& p) {
  p.sel("outs", "Outputs",
        options({{"5", "5 outputs"}, {"10", "10 outputs"}, {"15", "15 outputs"}}));
  p.sel("phase", "Phase",
        options({{"N", "Neutral (Black)"}, {"L", "Live (Brown/Copper)"}, {"E", "Earth (Green)"}}));
}

void panelEmpty(Params& p) {
  // The stored value is the word alone; the dimensions exist here only as label text.
  p.sel("size", "Size",
        options({{"small", "Small (400×300)"},
                 {"medium", "Medium (600×440)"},
                 {"large", "Large (900×640)"},
                 {"xlarge", "X-Large (1200×820)"}}));
}

void ballast(Params& p) {
  p.sel("W", "Lamp Wattage",
        options({{"18", "18W"},
                 {"36", "36W"},
                 {"58", "58W"},
                 {"70", "70W"},
                 {"150", "150W"},
                 {"250", "250W"},
                 {"400", "400W"}}));
  p.note(QStringLiteral("Nameplate only — wattage drawn by downstream lamp, not ballast itself."),
         kWideNoteGap);
}

// ---- level, pressure and temperature ----

constexpr QRgb kCalm = 0xFF22C55E;
constexpr QRgb kAlert = 0xFFF59E0B;
constexpr QRgb kHot = 0xFFEF4444;

void levelFloat(Params& p) {
  p.num("setpoint", "Setpoint", "%");
  p.num("level", "Current Level", "%");
  if (!p.running) return;
  // The messages differ by type and by state, so they stand in a table instead of a chain of
  // conditions.
  struct Texts {
    std::string_view type;
    const char* tripped;
    const char* normal;
  };
  // A tripped "float" means that the level is below the setpoint, while for the other three it
  // means at or above it. The same state word therefore needs opposite texts.
  static constexpr Texts kTexts[] = {
      {"level_nc", "⚠ TRIPPED — NC Open (level ≥ setpoint)", "✓ Normal — NC Closed"},
      {"level_no", "✓ TRIGGERED — NO Closed (level ≥ setpoint)", "○ Normal — NO Open"},
      {"float", "✓ LOW — NO Closed (level < setpoint)", "○ FULL — NO Open"},
      {"float_nc", "⚠ FULL — NC Open (level ≥ setpoint)", "✓ LOW — NC Closed"},
  };
  // Relies on the state word alone. The level and setpoint edited above are not compared here, so
  // the readout changes only when the state does.
  const bool tripped = p.c.state == "tripped";
  for (const Texts& t : kTexts) {
    // The type table sends exactly these four ids here and each has one row, so one readout is
    // added without a break.
    if (t.type != p.c.defId) continue;
    p.readout(QStringLiteral("State"), {QString::fromUtf8(tripped ? t.tripped : t.normal),
                                        ReadoutStyle::state, tripped ? kAlert : kCalm});
  }
}

void pressure(Params& p) {
  p.num("setpsi", "Set Pressure", "PSI");
  p.num("psi", "Current Pressure", "PSI");
  if (!p.running) return;
  // As with the level switches, the state word decides, and the two pressures above are not
  // compared here.
  p.readout(QStringLiteral("State"),
            p.c.state == "tripped"
                ? ReadoutSpec{QStringLiteral("⚠ TRIPPED — NC Open (psi ≥ setpoint)"),
                              ReadoutStyle::state, kHot}
                : ReadoutSpec{QStringLiteral("✓ Normal — NC Closed"), ReadoutStyle::state, kCalm});
}

void tempCtrl(Params& p) {
  p.num("setpoint", "Setpoint", "°C");
  p.num("temp", "Current Temp", "°C");
  if (!p.running) return;
  // These fallbacks apply only when the property holds no number; with both missing the readout is
  // "COM ↔ NC (COOL) — 20°C / 30°C".
  const double set = numberOr(p.c, "setpoint", 30);
  const double temp = numberOr(p.c, "temp", 20);
  // Worked out here from the two settings and not read from the state. Equality counts as heat.
  // The comparison is unrounded, so 29.6 against 30 reads "30°C / 30°C" and is still COOL.
  const bool heat = temp >= set;
  p.readout(QStringLiteral("Contact"),
            {(heat ? QStringLiteral("COM ↔ NO (HEAT)") : QStringLiteral("COM ↔ NC (COOL)")) +
                 QStringLiteral(" — ") + whole(temp) + QStringLiteral("°C / ") + whole(set) +
                 QStringLiteral("°C"),
             ReadoutStyle::state, heat ? kHot : kCalm});
}

void thermostat(Params& p) {
  p.num("temp", "Current Temp", "°C");
  p.num("setpoint", "Setpoint", "°C");
  p.num("hysteresis", "Hysteresis", "°C");
}

// ---- sensors ----

// The two-state buttons of the probe, curtain and sensors: larger text, the active colours given.
constexpr ChoiceLook kLookBlue{0xFF1E3A5F, 0xFF3B82F6, 0xFF60A5FA};
constexpr ChoiceLook kLookAmber{0xFF451A03, 0xFFF59E0B, 0xFFFBBF24};
constexpr ChoiceLook kLookGreen{0xFF052E16, 0xFF22C55E, 0xFF4ADE80};
constexpr ChoiceLook kLookRed{0xFF450A0A, 0xFFEF4444, 0xFFF87171};

// `first` dresses the left button when it is active and `second` the right one. `sideGap` is
// applied on either side of a button, so the default of 2 leaves 4 between neighbours.
ChoiceStyle sensorStyle(ChoiceLook first, ChoiceLook second, double sideGap = 2) {
  return {.px = 10, .padY = 6, .radius = 4, .sideGap = sideGap, .looks = {first, second}};
}

// Two buttons: the first sets the state word "normal", the second "on".
void normalOrOn(Params& p, const QString& label, QStringList labels, ChoiceStyle style) {
  // Any state other than "on", including an empty one, marks the first button, so one of the two
  // is marked at all times.
  p.choices(
      label, std::move(labels), p.c.state == "on" ? 1 : 0,
      [&ctrl = p.panel.controller(), id = p.c.id](int i) {
        if (i == 1) {
          props_handlers::setOn(ctrl, id);
        } else {
          props_handlers::setNormal(ctrl, id);
        }
      },
      std::move(style));
}

void floatless(Params& p) {
  // Kept in the property "probe" and not in the state word, so normalOrOn cannot serve here. A
  // missing value counts as submerged, and any other text as uncovered.
  const bool submerged = textOr(p.c, "probe", "submerged") == "submerged";
  p.choices(
      QStringLiteral("Probe Status"),
      {QStringLiteral("💧 Submerged"), QStringLiteral("⚠ Uncovered")}, submerged ? 0 : 1,
      [&ctrl = p.panel.controller(), id = p.c.id](int i) {
        if (i == 0) {
          props_handlers::probeSubmerged(ctrl, id);
        } else {
          props_handlers::probeUncovered(ctrl, id);
        }
      },
      // 6 apart: 3 on either side.
      sensorStyle(kLookBlue, kLookAmber, 3));
  if (!p.running) return;
  // Stays in place when the relay has no supply: the probe's position then says nothing about the
  // contact, so it is not shown.
  ReadoutSpec spec{QStringLiteral("No power on A1/A2"), ReadoutStyle::state, kNoValue};
  if (p.c.energized) {
    spec = submerged
               ? ReadoutSpec{QStringLiteral("COM ↔ NC (Submerged)"), ReadoutStyle::state, kCalm}
               : ReadoutSpec{QStringLiteral("COM ↔ NO (Uncovered)"), ReadoutStyle::state, kAlert};
  }
  p.readout(QStringLiteral("Contact"), spec);
}

void safetyCurtain(Params& p) {
  normalOrOn(p, QStringLiteral("Beam State"),
             {QStringLiteral("✅ Beam Detected"), QStringLiteral("🚫 Interrupted")},
             sensorStyle(kLookGreen, kLookRed));
  // Follows the same state word as the buttons, during a run and outside one, so the two cannot
  // disagree.
  p.readout(
      QStringLiteral("OSSD1/2"),
      p.c.state == "on"
          ? ReadoutSpec{QStringLiteral("OPEN — Beam interrupted"), ReadoutStyle::state, kHot}
          : ReadoutSpec{QStringLiteral("CLOSED — Beam detected"), ReadoutStyle::state, kCalm});
}

void proxPhoto(Params& p) {
  // Only the button texts differ between the photo and the proximity types; the output logic below
  // depends on "pnp" alone.
  const bool photo = p.c.defId.starts_with("photo");
  normalOrOn(p, QStringLiteral("Sensor State"),
             photo ? QStringList{QStringLiteral("🔴 No Object"), QStringLiteral("🟢 Object Found")}
                   : QStringList{QStringLiteral("📏 Object Far"), QStringLiteral("📏 Object Close")},
             sensorStyle(kLookGreen, kLookAmber));
  if (!p.running) return;
  // The sensor's own "+" terminal provides the supply voltage; without a result for it the voltage
  // counts as 0 and the readout keeps its "No supply" text.
  const NodeV* node = p.result.nodeV().find(terminalKey(p.c.id, "+"));
  const double v = node ? node->v : 0;
  const bool active = p.c.state == "on";
  const QString when = active ? QStringLiteral("Activated") : QStringLiteral("Idle");
  ReadoutSpec spec{QStringLiteral("○ No supply on + terminal"), ReadoutStyle::state, kNoValue};
  if (v > 0) {
    // A PNP output sources the supply when active and floats otherwise; an NPN one sinks to 0 V
    // when active and sits at the supply otherwise.
    std::optional<double> out;
    // An empty `out` means floating, which is not the same as 0 V. At a supply of 24 V an active
    // PNP type reads "OUT = 24V (Activated)" and an idle one "OUT = floating (Idle)"; an active
    // NPN type reads "OUT = 0V (Activated)" and an idle one "OUT = 24V (Idle)".
    if (p.c.defId.find("pnp") != std::string::npos) {
      if (active) out = v;
    } else {
      out = active ? 0.0 : v;
    }
    // Three colours for three cases: green for an output with voltage, red for one at 0 V and grey
    // for a floating one.
    spec = out ? ReadoutSpec{QStringLiteral("OUT = ") + whole(*out) + QStringLiteral("V (") + when +
                                 QStringLiteral(")"),
                             ReadoutStyle::state, *out > 0 ? kCalm : kHot}
               : ReadoutSpec{QStringLiteral("OUT = floating (") + when + QStringLiteral(")"),
                             ReadoutStyle::state, kNoValue};
  }
  p.readout(QStringLiteral("Output"), spec);
}

void plcScreen(Params& p) {
  constexpr QRgb kPositive = 0xFF4ADE80;
  const auto volts = numberProp(p.c.props, "_inV");
  ReadoutSpec spec{QStringLiteral("---"), ReadoutStyle::reading, kNoValue};
  // Only a missing value leaves the dashes; a measured 0 is shown as "0VDC". The plus sign has to
  // be added by hand, while a negative figure brings its own: 24 reads "+24VDC" and -5 reads
  // "-5VDC".
  if (volts) {
    spec = *volts > 0
               ? ReadoutSpec{QStringLiteral("+") + whole(*volts) + QStringLiteral("VDC"),
                             ReadoutStyle::reading, kPositive}
               : ReadoutSpec{whole(*volts) + QStringLiteral("VDC"), ReadoutStyle::reading, kHot};
  }
  p.readout(QStringLiteral("Reading"), spec, QStringLiteral("live"));
  p.note(QStringLiteral("Connect sensor OUT to IN terminal."));
}

void rotary(Params& p) {
  // The label shows the present state and changes with it, so the button has a fixed name for its
  // key. The small lambda turns the controller's member function into the form that call()
  // expects.
  p.button(QStringLiteral("paddle"),
           p.c.state == "on" ? QStringLiteral("● NO Closed") : QStringLiteral("▶ NO Open"),
           p.call([](SimController& ctrl, const std::string& id) { ctrl.togOn(id); }),
           BtnV::normal);
}

// Every property that is not a run-time value: numbers and texts get a row under their key.
void fromProperties(Params& p) {
  // The fallback for types without a group of their own. Values that are neither number nor text,
  // such as booleans and objects, get no row, because there is no control here to edit them.
  for (const auto& [key, value] : p.c.props.items()) {
    if (key.starts_with('_')) continue;
    if (value.is_number()) {
      // Added to the list directly because the label is the key itself, already a QString, where
      // num() takes a literal.
      p.items.push_back(p.panel.numRow(p.c, key, q(key), {}));
    } else if (value.is_string()) {
      p.items.push_back(p.panel.txtRow(p.c, key, q(key)));
    }
  }
}

// Every group has its case and there is no default, so a compiler that checks switches can point
// out a newly added group. A new group needs its enumerator, a row in kParamTests and a case here.
void buildGroup(ParamGroup group, Params& p) {
  switch (group) {
    case G::breakers:
      return breakers(p);
    case G::fuses:
      return fuses(p);
    case G::rcds:
      return rcds(p);
    case G::mccbs:
      return mccbs(p);
    case G::supply3ph:
      return supply3ph(p);
    case G::supply1ph:
      return supply1ph(p);
    case G::battery:
      return battery(p);
    case G::generator:
      return generator(p);
    case G::transferSwitches:
      return transferSwitches(p);
    case G::contactors:
      return contactors(p);
    case G::relays:
      return relays(p);
    case G::overloadRelay:
      return overloadRelay(p);
    case G::ovuvRelay:
      return ovuvRelay(p);
    case G::phaseFailRelay:
      return phaseFailRelay(p);
    case G::timers:
      return timers(p);
    case G::vfd:
      return vfd(p);
    case G::dcChopper:
      return dcChopper(p);
    case G::transformers:
      return transformers(p);
    case G::positionSwitches:
      return positionSwitches(p);
    case G::psu:
      return psu(p);
    case G::motors:
      return motors(p);
    case G::lamps:
      return lamps(p);
    case G::ammeter:
      return ammeter(p);
    case G::voltmeter:
      return voltmeter(p);
    case G::energyMeters:
      return energyMeters(p);
    case G::flStarter:
      return flStarter(p);
    case G::heatingAir:
      return heatingAir(p);
    case G::towerLights:
      return towerLights(p);
    case G::buzzerStarter:
      return buzzerStarter(p);
    case G::solenoids:
      return solenoids(p);
    case G::sockets:
      return sockets(p);
    case G::terminals:
      return terminals(p);
    case G::rosette:
      return rosette(p);
    case G::panelEmpty:
      return panelEmpty(p);
    case G::ballast:
      return ballast(p);
    case G::levelFloat:
      return levelFloat(p);
    case G::pressure:
      return pressure(p);
    case G::floatless:
      return floatless(p);
    case G::tempCtrl:
      return tempCtrl(p);
    case G::safetyCurtain:
      return safetyCurtain(p);
    case G::proxPhoto:
      return proxPhoto(p);
    case G::plcScreen:
      return plcScreen(p);
    case G::rotary:
      return rotary(p);
    case G::thermostat:
      return thermostat(p);
    case G::pilotLamps:
      // Pilot lamps have no settings, only the voltage and, when powered, the current, so they
      // need no function of their own.
      return supplyReadouts(p, false);
    case G::fromProperties:
      return fromProperties(p);
  }
  // Reached only by a value outside the enumerators; it keeps such a value from ending without
  // rows.
  return fromProperties(p);
}

}  // namespace

ParamGroup paramGroupOf(std::string_view typeId) {
  // Returns at the first match, which makes the table's order binding. Its last row accepts
  // everything, so the return after the loop is never reached while that row exists.
  for (const ParamTest& test : kParamTests) {
    if (holds(test, typeId)) return test.group;
  }
  return G::fromProperties;
}

// Picks the group from the type id, lets it collect its rows in a Params, and returns them behind
// the section title. Nothing is created as a widget here: the items only carry the functions that
// build and update one.
std::vector<KeyedItem> PropsPanel::buildParams(const CompInstance& c, const SolveResult& result,
                                               bool running) {
  // Lives only until the end of this call, so no item may hold a reference to it.
  Params p(*this, c, result, running);
  buildGroup(paramGroupOf(c.defId), p);
  const double ts = textScale();
  std::vector<KeyedItem> items;
  // The key has no component id, because the title is the same for every component and has nothing
  // to update.
  items.push_back({QStringLiteral("pgt:Parameters"),
                   [ts] { return pgt(QStringLiteral("Parameters"), ts); },
                   {}});
  // Decided by what was actually collected and not by the type, since a group can be empty at one
  // time and filled at another, like the relays when a run starts.
  if (p.items.empty()) {
    items.push_back(
        {QStringLiteral("params:none"),
         [ts] { return Params::noteLabel(QStringLiteral("No editable parameters."), ts, 0); },
         {}});
  }
  // Moved, not copied, because the items carry functions with captured lists and texts, and `p` is
  // discarded right afterwards.
  for (KeyedItem& item : p.items) items.push_back(std::move(item));
  return items;
}

}  // namespace korvane
