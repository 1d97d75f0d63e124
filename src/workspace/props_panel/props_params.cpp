// The "Parameters" section: the table that picks a type's group, and the rows of the supplies,
// protection, switching and control groups. The load, meter and sensor groups use the rows
// built from the properties until they get their own.
#include "workspace/props_panel/props_params.h"

#include <QLabel>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "canvas/component_render/prop_flags.h"
#include "canvas/component_render/vfd_figures.h"
#include "data/component_layout.h"
#include "engine/number_text.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "workspace/props_panel/choice_buttons.h"
#include "workspace/props_panel/live_block.h"
#include "workspace/props_panel/props_handlers.h"
#include "workspace/props_panel/props_layout.h"
#include "workspace/props_panel/props_panel.h"
#include "workspace/props_panel/readout_value.h"

namespace korvane {

namespace {

enum class Match { exact, prefix, any };

struct ParamTest {
  Match match;
  std::string_view ids;  // separated by spaces
  ParamGroup group;
};

using G = ParamGroup;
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

bool holds(const ParamTest& test, std::string_view type) {
  if (test.match == Match::any) return true;
  std::string_view rest = test.ids;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    const std::string_view id = rest.substr(0, space);
    if (test.match == Match::exact ? type == id : type.starts_with(id)) return true;
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  return false;
}

// Colours with a meaning in the readouts.
constexpr QRgb kLiveValue = 0xFF16A34A;
constexpr QRgb kNoValue = 0xFF94A3B8;
constexpr QRgb kNameplate = 0xFF64748B;
constexpr QRgb kOffState = 0xFFDC2626;
constexpr double kNotePx = 10;
constexpr double kNoteGap = 2;
// The drive's line voltage from its phase voltage, with the factor the readings always used.
constexpr double kRoot3 = 1.732;

QString q(const std::string& s) { return QString::fromStdString(s); }

// A property in its text form, or `fallback` when missing.
std::string textOr(const CompInstance& c, const std::string& key, const std::string& fallback) {
  const auto it = c.props.find(key);
  return it == c.props.end() ? fallback : textForm(*it);
}

double numberOr(const CompInstance& c, const std::string& key, double fallback) {
  return numberProp(c.props, key).value_or(fallback);
}

QString whole(double x) { return q(toFixed(x, 0)); }

std::vector<SelOption> options(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<SelOption> out;
  for (const auto& [value, label] : list) {
    out.push_back({QString::fromUtf8(value), QString::fromUtf8(label)});
  }
  return out;
}

const std::vector<SelOption>& frequencies() {
  static const auto kList = options({{"50Hz", "50 Hz"}, {"60Hz", "60 Hz"}});
  return kList;
}

// "COM↔NC: … COM↔NO: …" of a changeover contact, by whether COM–NC is closed.
QString changeover(bool ncClosed) {
  return QStringLiteral("COM↔NC: ") + (ncClosed ? "CLOSED" : "OPEN") +
         QStringLiteral("   COM↔NO: ") + (ncClosed ? "OPEN" : "CLOSED");
}

// The rows of one component as they are collected.
class Params {
 public:
  Params(PropsPanel& panel, const CompInstance& c, const SolveResult& result, bool running)
      : panel(panel), c(c), result(result), running(running), ts_(panel.textScale()) {}

  PropsPanel& panel;
  const CompInstance& c;
  const SolveResult& result;
  const bool running;
  std::vector<KeyedItem> items;

  void num(const std::string& key, const char* label, const char* unit = "") {
    items.push_back(panel.numRow(c, key, QString::fromUtf8(label), QString::fromUtf8(unit)));
  }
  void sel(const std::string& key, const char* label, std::vector<SelOption> opts) {
    items.push_back(panel.selRow(c, key, QString::fromUtf8(label), std::move(opts)));
  }
  void txt(const std::string& key, const char* label, const char* hint = "") {
    items.push_back(panel.txtRow(c, key, QString::fromUtf8(label), QString::fromUtf8(hint)));
  }
  void status(QString text, WarnV tone) { elements({WarnSpec{std::move(text), tone}}); }
  // Status lines, bars and live rows, keyed by their rank in the section.
  void elements(std::vector<LiveElement> list) {
    for (KeyedItem& item :
         liveElementItems(key(QStringLiteral("line%1:").arg(lines_++)), std::move(list), ts_)) {
      items.push_back(std::move(item));
    }
  }
  void readout(const QString& label, ReadoutSpec spec) {
    const double ts = ts_;
    items.push_back({key(QStringLiteral("readout:") + label),
                     [label, ts] { return p3Row(label, {}, new ReadoutValue(ts), ts); },
                     [spec = std::move(spec)](QWidget* row) {
                       static_cast<ReadoutValue*>(static_cast<P3Row*>(row)->control())->set(spec);
                     }});
  }
  void note(const QString& text) {
    const double ts = ts_;
    items.push_back({key(QStringLiteral("note:") + text),
                     [text, ts] { return noteLabel(text, ts, kNoteGap); },
                     {}});
  }
  void choices(const QString& label, QStringList labels, int active,
               std::function<void(int)> onChoose) {
    const double ts = ts_;
    items.push_back({key(QStringLiteral("choice:") + label),
                     [label, ts] { return p3Row(label, {}, new ChoiceButtons(ts), ts); },
                     [labels = std::move(labels), active, onChoose](QWidget* row) {
                       static_cast<ChoiceButtons*>(static_cast<P3Row*>(row)->control())
                           ->set(labels, active, onChoose);
                     }});
  }

  static QLabel* noteLabel(const QString& text, double ts, double gapAbove) {
    auto* label = new QLabel(text);
    label->setObjectName("param_note");
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, tokens::color(kNoValue));
    label->setPalette(pal);
    UiScale::bind(label,
                  {.textStyle = tokens::TextStyle{tokens::kFamilyInterface, kNotePx * ts, 400},
                   .contentsMargins = QMarginsF(0, gapAbove, 0, 0)});
    return label;
  }

 private:
  QString key(const QString& what) const { return q(c.id) + QStringLiteral(":") + what; }
  double ts_;
  int lines_ = 0;
};

// ---- protection ----

const std::vector<SelOption>& curves() {
  static const auto kList = options({{"B", "B — 3-5×In (lighting)"},
                                     {"C", "C — 5-10×In (general)"},
                                     {"D", "D — 10-20×In (motors)"}});
  return kList;
}

void breakerStatus(Params& p, bool isFuse = false) {
  std::vector<LiveElement> lines;
  addBreakerStatus(lines, p.c, p.result, p.running, isFuse);
  if (!lines.empty()) p.elements(std::move(lines));
}

void breakers(Params& p) {
  p.num("rating", "Rating", "A");
  p.sel("curve", "Trip Curve", curves());
  p.num("ika", "Breaking Cap.", "kA");
  breakerStatus(p);
}

void fuses(Params& p) {
  p.num("rating", "Rating", "A");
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
  if (!p.running) return;
  // Compared unrounded, shown in whole milliamperes.
  const double sens = PropsPanel::parseNumberEntry(q(textOr(p.c, "sens", "30"))).value_or(30);
  const double leak = numberOr(p.c, "leakage", 0);
  const QString figures =
      whole(leak) + QStringLiteral("mA / ") + whole(sens) + QStringLiteral("mA");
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
  return QStringLiteral("COM%1↔").arg(n) + (energized ? no : nc) + QStringLiteral(": CLOSED   ") +
         (energized ? nc : no) + QStringLiteral(": OPEN");
}

void relays(Params& p) {
  if (!p.running) return;
  const bool on = p.c.energized;
  if (on) {
    p.status(QStringLiteral("● Coil energized"), WarnV::ok);
  } else {
    p.status(QStringLiteral("○ Coil off"), WarnV::neutral);
  }
  for (int n : {1, 2}) {
    p.readout(QStringLiteral("Set %1").arg(n), {contactSet(n, on), ReadoutStyle::contacts});
  }
}

void overloadRelay(Params& p) {
  p.num("minA", "Min Setting", "A");
  p.num("maxA", "Max Setting", "A");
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
  p.readout(QStringLiteral("Contacts"), {changeover(on), ReadoutStyle::contacts});
}

void timers(Params& p) {
  const std::string& type = p.c.defId;
  if (type == "timer_cyc") {
    p.num("tonS", "ON Time", "s");
    p.num("toffS", "OFF Time", "s");
    if (!p.running) return;
    const QString phase = q(textOr(p.c, "_cycPhase", "--"));
    p.readout(QStringLiteral("Cycle"),
              {phase.toUpper() + QStringLiteral(" — ") +
                   q(toFixed(numberOr(p.c, "_cycRemain", 0), 1)) + QStringLiteral("s left"),
               ReadoutStyle::state, phase == "on" ? kLiveValue : kOffState});
  } else if (type == "timer_imp") {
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
    const auto remain = numberProp(p.c.props, "_timerRemain");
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
  if (!render::flagSet(p.c, "_inputLive"))
    return p.status(QStringLiteral("No 3-phase input"), WarnV::err);
  // The frequency the drive and its picture run at, held to its limits.
  const render::VfdFigures fig = render::vfdFigures(p.c);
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
  if (render::flagSet(p.c, "_outputLive")) {
    p.status(QStringLiteral("✓ ") + whole(numberOr(p.c, "_vinV", 0)) + QStringLiteral("V → ") +
                 q(textOr(p.c, "outputV", "24")) + QStringLiteral("V DC"),
             WarnV::ok);
  } else {
    p.status(QStringLiteral("○ No DC input"), WarnV::neutral);
  }
}

void transformers(Params& p) {
  const bool down = p.c.defId == "tx_stepdown";
  p.readout(QStringLiteral("Type"),
            {down ? QStringLiteral("Step-Down TX") : QStringLiteral("Step-Up TX"),
             ReadoutStyle::nameplate, kNameplate});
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
  if (render::flagSet(p.c, "_dirError")) {
    p.status(QStringLiteral("⚠ Direction error — check polarity"), WarnV::warn);
  } else if (render::flagSet(p.c, "_primaryLive")) {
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
  const QStringList labels = p.c.defId == "selector"
                                 ? QStringList{"OFF (0)", "LEFT (I)", "RIGHT (II)"}
                                 : QStringList{"OFF", "FWD", "REV"};
  const std::string state = p.c.state.empty() ? "0" : p.c.state;
  int active = -1;
  for (int i = 0; i < 3; ++i) {
    if (state == std::to_string(i)) active = i;
  }
  p.choices(QStringLiteral("Position"), labels, active,
            [&ctrl = p.panel.controller(), id = p.c.id](int i) {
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

// Every property that is not a run-time value: numbers and texts get a row under their key.
void fromProperties(Params& p) {
  for (const auto& [key, value] : p.c.props.items()) {
    if (key.starts_with('_')) continue;
    if (value.is_number()) {
      p.items.push_back(p.panel.numRow(p.c, key, q(key), {}));
    } else if (value.is_string()) {
      p.items.push_back(p.panel.txtRow(p.c, key, q(key)));
    }
  }
}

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
    default:
      return fromProperties(p);
  }
}

}  // namespace

ParamGroup paramGroupOf(std::string_view typeId) {
  for (const ParamTest& test : kParamTests) {
    if (holds(test, typeId)) return test.group;
  }
  return G::fromProperties;
}

std::vector<KeyedItem> PropsPanel::buildParams(const CompInstance& c, const SolveResult& result,
                                               bool running) {
  Params p(*this, c, result, running);
  buildGroup(paramGroupOf(c.defId), p);
  const double ts = textScale();
  std::vector<KeyedItem> items;
  items.push_back({QStringLiteral("pgt:Parameters"),
                   [ts] { return pgt(QStringLiteral("Parameters"), ts); },
                   {}});
  if (p.items.empty()) {
    items.push_back(
        {QStringLiteral("params:none"),
         [ts] { return Params::noteLabel(QStringLiteral("No editable parameters."), ts, 0); },
         {}});
  }
  for (KeyedItem& item : p.items) items.push_back(std::move(item));
  return items;
}

}  // namespace korvane
