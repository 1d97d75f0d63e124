// Seeded random circuits over the whole catalogue, wired and set up badly on purpose, through
// whole ticks of the product's pipeline. Circuit data comes from documents and users, so the
// engine takes a default for what it cannot read and turns circuit problems into faults: a
// tick never throws or hangs, no infinite or NaN figure leaves it, no run-time property
// becomes NaN, and every fault it reports is well formed.
//
// A thousand circuits run with the suite. KORVANE_FUZZ_SECONDS=<n> runs for n seconds
// instead, KORVANE_FUZZ_SEED=<n> picks another seed and KORVANE_FUZZ_CASE=<n> runs that one
// case alone; the number of cases is printed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/catalog/catalog.h"
#include "engine/conduction.h"
#include "engine/tick_orchestrator.h"
#include "engine/trace/trace_types.h"
#include "support/circuit_builder.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::FakeClock;

constexpr std::uint64_t kSuiteCases = 1000;

// Property names the engine reads or writes, besides those the catalogue gives a type.
// clang-format off
constexpr const char* kPropKeys[] = {
    "V", "W", "kW", "coilV", "eff", "freqMax", "freqMin", "freqOut", "hysteresis", "leakage",
    "loadPct", "maxSpeeds", "outputV", "ovSet", "uvSet", "probe", "rating", "secondary", "primary",
    "sens", "setpoint", "speed", "temp", "timeS", "tonS", "toffS", "onTime", "offTime",
    "illuminated", "voltage", "outs", "size", "level", "psi", "setpsi", "lampOn", "_W", "_N",
    "_kWh", "_lamps", "_latched", "_flicker", "_manualStart", "_stCycles", "_stPhase", "_stTimer",
    "_autoSwitched", "_cycPhase", "_cycRemain", "_cycRunning", "_dirError", "_elapsed",
    "_impPrevS1", "_inV", "_inputLive", "_manualGen", "_measI", "_measV", "_outputLive",
    "_ovuvStatus", "_phLive", "_prevS1", "_primaryI", "_primaryLive", "_psuHadAC", "_restoredTicks",
    "_secondaryLive", "_timerRemain", "_timerRunning", "_trWasLive", "_vOutPh", "_vinActual",
    "_vinV"
};
// clang-format on

// State words the catalogue and the behaviours use, and a few they do not.
constexpr const char* kStates[] = {
    "on",  "off", "trip", "tripped", "normal",   "main",   "gen",    "0",
    "1",   "2",   "3",    "-1",      "off-off",  "on-off", "off-on", "on-on",
    "on-", "-on", "-",    "open",    "closing",  "done",   "fault",  "uncovered",
    "ON",  " on", "",     "x",       "\xC3\xA9", "FWD",    "REV",    "on-on-on",
};

constexpr const char* kSupplies[] = {"pwr1ph", "pwr3ph", "generator", "battery", "psu"};

std::string digits(std::size_t n, char d) { return std::string(n, d); }

class ChaosCircuit {
 public:
  explicit ChaosCircuit(std::uint64_t seed) : rng_(seed) {}

  // A circuit of random catalogue types (the first one `firstType`, so that a run of cases
  // visits the whole catalogue) in random states with spoiled properties and wires, most
  // often behind one or two supplies so that current flows.
  void build(CircuitBuilder& b, std::size_t firstType) {
    extremes_ = chance(0.1);
    int index = 0;
    const std::size_t supplies = chance(0.85) ? 1 + pick(2) : 0;
    for (std::size_t i = 0; i < supplies; ++i) {
      CompInstance& supply = addComponent(b, oneOf(kSupplies), index++);
      if (chance(0.9)) supply.state = "on";
    }
    // A feeder (see addFeeder) gets more loads than the catalogue's share.
    const bool feeder = supplies > 0 && chance(0.4);
    // Now and then a large circuit, where the searches have many paths to walk.
    const std::size_t count = chance(0.02) ? 30 + pick(60) : 1 + pick(10);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t type = i == 0 ? firstType % kCatalog.size() : pick(kCatalog.size());
      const std::string& defId = (kCatalog.begin() + static_cast<std::ptrdiff_t>(type))->id;
      addComponent(b, i > 0 && feeder && chance(0.4) ? randomLoadType() : defId, index++);
    }
    if (chance(0.05)) addStranger(b);
    addWires(b, supplies, feeder);
  }

  // What a user or the run does between ticks: operates a device, edits a property,
  // flips a coil, adds or removes a wire.
  void disturb(CircuitBuilder& b) {
    if (b.comps.empty() || !chance(0.4)) return;
    CompInstance& c = b.comps[pick(b.comps.size())];
    switch (pick(5)) {
      case 0:
        c.state = randomState(c);
        break;
      case 1:
        if (!c.props.is_object()) break;
        if (chance(0.2)) {
          c.props.erase(randomKey(c));
        } else {
          c.props[randomKey(c)] = randomValue();
        }
        break;
      case 2:
        c.energized = !c.energized;
        break;
      case 3:
        if (!b.wires.empty()) b.wires.erase(b.wires.begin() + pick(b.wires.size()));
        break;
      default:
        addWire(b, terminalKeys(b));
        break;
    }
  }

  void advanceClock(FakeClock& clock) {
    switch (pick(10)) {
      case 0:
        break;  // no time passes
      case 1:
        clock.setNowMs(clock.nowMs() + static_cast<std::int64_t>(pick(100'000'000)));
        break;
      case 2:
        clock.setNowMs(clock.nowMs() - static_cast<std::int64_t>(pick(5000)));  // set back
        break;
      default:
        clock.setNowMs(clock.nowMs() + 100);
        break;
    }
    if (chance(0.2)) {
      clock.setTimeOfDay(static_cast<int>(pick(24)), static_cast<int>(pick(60)),
                         static_cast<int>(pick(60)));
    }
  }

  double randomDt() {
    static constexpr double kDts[] = {0.1, 0.1, 0.1, 0.1, 0.0};
    return oneOf(kDts);
  }

  std::size_t pick(std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

 private:
  template <class T, std::size_t N>
  const T& oneOf(const T (&items)[N]) {
    return items[pick(N)];
  }

  CompInstance& addComponent(CircuitBuilder& b, std::string_view defId, int index) {
    // Now and then an id repeats an earlier one, is empty or holds the key separator.
    std::string id = "c" + std::to_string(index);
    if (index > 0 && chance(0.08)) id = "c" + std::to_string(pick(static_cast<std::size_t>(index)));
    if (chance(0.02)) id.clear();
    if (chance(0.02)) id = "c:" + std::to_string(index);
    CompInstance& c = b.add(defId, id, randomCoordinate(), randomCoordinate());
    // Mostly "on", the word that closes most contacts, so that current reaches the loads.
    if (chance(0.6)) c.state = chance(0.6) ? "on" : randomState(c);
    c.energized = chance(0.5);
    if (chance(0.1)) c.rot = oddRotation();
    if (chance(0.05)) c.w = randomCoordinate();
    if (chance(0.05)) c.h = randomCoordinate();
    if (chance(0.03)) c.terminals = nullptr;
    if (defId == "rosette" && chance(0.3)) c.terminals = roseTerminals(static_cast<int>(pick(13)));
    spoilProps(c);
    return c;
  }

  const std::string& randomLoadType() {
    static const std::vector<std::string> kLoads = [] {
      std::vector<std::string> loads;
      for (const CompDef& def : kCatalog) {
        if (isLoadType(def.id)) loads.push_back(def.id);
      }
      return loads;
    }();
    return kLoads[pick(kLoads.size())];
  }

  // A component of a type the catalogue does not know, with some type's terminals.
  void addStranger(CircuitBuilder& b) {
    CompInstance c = createComponent(kCatalog.begin()->id, 0, 0);
    c.id = "stranger";
    c.defId = chance(0.5) ? "nope" : "";
    c.terminals =
        (kCatalog.begin() + static_cast<std::ptrdiff_t>(pick(kCatalog.size())))->terminals;
    b.comps.push_back(std::move(c));
  }

  void spoilProps(CompInstance& c) {
    if (chance(0.04)) {
      static const Json kNotMaps[] = {nullptr, Json::array(), Json::array({1, "V"}), "220V",
                                      5,       true};
      c.props = oneOf(kNotMaps);
      return;
    }
    if (!extremes_ && !chance(0.7)) return;
    for (auto& [key, value] : c.props.items()) {
      if (chance(extremes_ ? 0.6 : 0.3)) value = randomValue();
    }
    for (std::size_t i = 0, extra = pick(6); i < extra; ++i) c.props[randomKey(c)] = randomValue();
    if (!c.props.empty() && chance(0.2)) c.props.erase(randomKey(c));  // a missing property
  }

  std::string randomKey(const CompInstance& c) {
    if (c.props.is_object() && !c.props.empty() && chance(0.4)) {
      auto it = c.props.begin();
      std::advance(it, static_cast<std::ptrdiff_t>(pick(c.props.size())));
      return it.key();
    }
    return oneOf(kPropKeys);
  }

  std::string randomState(const CompInstance& c) {
    if (chance(0.1)) return "s" + std::to_string(pick(1000));
    if (chance(0.1)) {
      const CompDef* def = kCatalog.find(c.defId);
      return def ? def->state : "";
    }
    return oneOf(kStates);
  }

  Json randomValue() {
    if (extremes_ && chance(0.5)) {
      // Figures at the top of the range in both signs: products, sums and differences of two
      // of them overflow.
      static constexpr double kHuge[] = {std::numeric_limits<double>::max(), 1e308, 1e306, 1e305,
                                         1e300};
      return chance(0.5) ? oneOf(kHuge) : -oneOf(kHuge);
    }
    // clang-format off
    static const std::string kTexts[] = {
        "", "abc", "V", "-", ".", "+", "-5", "-0", "0", "0.0", "00", "1e400", "-1e400", "1e308",
        "1e-400", " 12 V", "\xC2\xA0" "5", "NaN", "Infinity", "-Infinity", "0x1F", "1,5", "..5",
        "5.", "ten", digits(400, '9'), "-" + digits(400, '9'), "0." + digits(400, '0') + "1",
        "380V", "24VDC", "10A", "06:00", "25:99", "99:99:99", "uncovered", "submerged", "manual",
        "large", "xlarge", "2NO 2NC"};
    static const double kFloats[] = {
        0.0, -0.0, -1.0, -220.0, 1e308, -1e308, 5e-324, -5e-324, 1e-300, 0.5, 1e19, 3.5,
        std::numeric_limits<double>::max()};
    // clang-format on
    static const std::int64_t kInts[] = {0,       1,       -1,        2,         -100,     1000000,
                                         INT_MAX, INT_MIN, LLONG_MAX, LLONG_MIN, 1LL << 53};
    switch (pick(10)) {
      case 0:
      case 1:
        return oneOf(kTexts);
      case 2:
      case 3:
        return oneOf(kFloats);
      case 4:
        return oneOf(kInts);
      case 5:
        return std::numeric_limits<std::uint64_t>::max();
      case 6:
        return chance(0.5) ? Json(nullptr) : Json(chance(0.5));
      case 7: {
        static const Json kContainers[] = {Json::array(), Json::array({1, "2"}), Json::object(),
                                           Json{{"v", 1}}};
        return oneOf(kContainers);
      }
      case 8: {
        // Any magnitude, often near the top of the range, so that products and sums of
        // several such values overflow.
        const int exponent =
            chance(0.5) ? static_cast<int>(pick(629)) - 320 : 290 + static_cast<int>(pick(19));
        double magnitude = static_cast<double>(1 + pick(9)) * std::pow(10.0, exponent);
        if (!std::isfinite(magnitude)) magnitude = std::numeric_limits<double>::max();
        return chance(0.8) ? magnitude : -magnitude;
      }
      default:
        return static_cast<double>(pick(500)) / (1 + pick(10));  // an ordinary value
    }
  }

  double randomCoordinate() {
    static constexpr double kOdd[] = {0, -1, 1e308, -1e308, 1e-300, 5e-324, 1e15};
    return chance(0.05) ? oneOf(kOdd) : static_cast<double>(pick(2000));
  }

  int oddRotation() {
    static constexpr int kRotations[] = {0, 90, 180, 270, 45, -90, 360, 1000, INT_MAX, INT_MIN};
    return oneOf(kRotations);
  }

  static std::vector<std::string> terminalKeys(const CircuitBuilder& b) {
    std::vector<std::string> keys;
    for (const CompInstance& c : b.comps) {
      for (const TermDef& t : c.terms()) keys.push_back(c.id + ":" + t.id);
    }
    return keys;
  }

  // Wires mostly between real terminals; now and then to a missing component or terminal,
  // from a terminal to itself, or under an id another wire has.
  void addWire(CircuitBuilder& b, const std::vector<std::string>& keys) {
    auto end = [&]() -> std::string {
      if (keys.empty() || chance(0.05)) return chance(0.5) ? "ghost:L" : "c0:nope";
      return keys[pick(keys.size())];
    };
    const std::string from = end();
    const std::string to = chance(0.04) ? from : end();
    std::string id;
    if (!b.wires.empty() && chance(0.05)) id = b.wires[pick(b.wires.size())].id;
    if (chance(0.01)) id = "w:" + std::to_string(b.wires.size());
    b.wire(from, to, id);
  }

  // Terminals of the supplies become rails: a live and a return one. The other parts are
  // then tied to the rails, or chained into a feeder; then a few wires between any ends.
  void addWires(CircuitBuilder& b, std::size_t supplies, bool feeder) {
    std::vector<std::string> live;
    std::vector<std::string> back;
    for (std::size_t i = 0; i < supplies && i < b.comps.size(); ++i) {
      for (const TermDef& t : b.comps[i].terms()) {
        (returnLike(t.id) ? back : live).push_back(b.comps[i].id + ":" + t.id);
      }
    }
    if (feeder && !live.empty() && !back.empty()) {
      addFeeder(b, supplies, live, back);
    } else {
      tieToRails(b, supplies, live, back);
    }
    const std::vector<std::string> keys = terminalKeys(b);
    for (std::size_t i = 0, count = pick(keys.size() / 2 + 3); i < count; ++i) addWire(b, keys);
  }

  // Each terminal to the rail its name suggests, or now and then in series to a terminal of
  // an earlier part.
  void tieToRails(CircuitBuilder& b, std::size_t supplies, const std::vector<std::string>& live,
                  const std::vector<std::string>& back) {
    std::vector<std::string> earlier;
    for (std::size_t i = supplies; i < b.comps.size(); ++i) {
      const CompInstance& c = b.comps[i];
      for (const TermDef& t : c.terms()) {
        const std::string key = c.id + ":" + t.id;
        const std::vector<std::string>& rail = returnLike(t.id) ? back : live;
        if (!rail.empty() && chance(0.5)) {
          b.wire(rail[pick(rail.size())], key);
        } else if (!earlier.empty() && chance(0.4)) {
          b.wire(earlier[pick(earlier.size())], key);
        }
      }
      for (const TermDef& t : c.terms()) earlier.push_back(c.id + ":" + t.id);
    }
  }

  // One feed from a live rail through the parts in list order: a part with internal pairs
  // passes it on through one of them (mostly switched on), the others hang across the feed
  // and a return rail, as loads on a breaker or a meter do.
  void addFeeder(CircuitBuilder& b, std::size_t supplies, const std::vector<std::string>& live,
                 const std::vector<std::string>& back) {
    std::string feed = live[pick(live.size())];
    for (std::size_t i = supplies; i < b.comps.size(); ++i) {
      CompInstance& c = b.comps[i];
      const PairList pairs = getInternalPairs(c);
      if (!pairs.empty() && chance(0.7)) {
        const TermPair& p = pairs[pick(pairs.size())];
        b.wire(feed, c.id + ":" + std::string(p.first));
        feed = c.id + ":" + std::string(p.second);
        if (chance(0.7)) c.state = "on";
      } else if (c.terms().size() >= 2) {
        b.wire(feed, c.id + ":" + c.terms()[0].id);
        b.wire(c.id + ":" + c.terms()[1].id, back[pick(back.size())]);
      }
    }
  }

  static bool returnLike(std::string_view tid) {
    static constexpr std::string_view kReturns[] = {"N",   "N2", "M_N", "G_N",  "N_out",
                                                    "-",   "0V", "A2",  "Vin-", "Vout-",
                                                    "IN-", "H2", "X2",  "PE",   "E"};
    for (std::string_view r : kReturns) {
      if (tid == r) return true;
    }
    return false;
  }

  std::mt19937_64 rng_;
  bool extremes_ = false;  // this circuit's bad values are mostly huge ones
};

bool holdsNaN(const Json& value) {
  if (value.is_number_float()) return std::isnan(value.get<double>());
  if (!value.is_structured()) return false;
  for (const Json& item : value) {
    if (holdsNaN(item)) return true;
  }
  return false;
}

// The first thing wrong with a tick's outcome, or nothing.
std::string problemWith(const TickResult& tick, const std::vector<CompInstance>& comps) {
  std::ostringstream out;
  const SolveResult& r = tick.result;
  for (const auto& [key, v] : r.nodeV()) {
    if (!std::isfinite(v.v) || !std::isfinite(v.phase)) {
      out << "nodeV " << key << " v=" << v.v << " phase=" << v.phase;
      return out.str();
    }
  }
  for (const auto& [id, p] : r.compPower()) {
    if (!std::isfinite(p.kw) || !std::isfinite(p.amps) || !std::isfinite(p.volts)) {
      out << "compPower " << id << " kw=" << p.kw << " amps=" << p.amps << " volts=" << p.volts;
      return out.str();
    }
  }
  for (const auto& [id, w] : r.wireEnergy()) {
    if (!std::isfinite(w.v)) {
      out << "wireEnergy " << id << " v=" << w.v;
      return out.str();
    }
  }
  for (const auto& [id, amps] : r.breakerCurrents()) {
    if (!std::isfinite(amps)) {
      out << "breakerCurrents " << id << " = " << amps;
      return out.str();
    }
  }
  for (const SimFault& f : r.faults()) {
    if (f.message.empty() || (f.level != "err" && f.level != "warn")) {
      out << "fault of " << f.compId << " level '" << f.level << "' message '" << f.message << "'";
      return out.str();
    }
  }
  for (const CompInstance& c : comps) {
    if (!c.props.is_object()) continue;
    for (const auto& [key, value] : c.props.items()) {
      if (holdsNaN(value)) {
        out << "property " << key << " of " << c.id << " (" << c.defId << ") is NaN";
        return out.str();
      }
    }
  }
  return {};
}

std::string describe(const CircuitBuilder& b) {
  std::ostringstream out;
  for (const CompInstance& c : b.comps) {
    out << "  comp '" << c.id << "' " << c.defId << " state '" << c.state << "'"
        << (c.energized ? " energized" : "") << " rot " << c.rot << " props "
        << c.props.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
  }
  for (const WireData& w : b.wires) {
    out << "  wire '" << w.id << "' " << w.from.id << ":" << w.from.tid << " -> " << w.to.id << ":"
        << w.to.tid << "\n";
  }
  return out.str();
}

// Aborts with the running case's number when one case takes far too long: a hang in a
// long run should name its case rather than stall until the run is killed.
class HangWatch {
 public:
  explicit HangWatch(std::chrono::seconds limit) : thread_([this, limit] { watch(limit); }) {}
  ~HangWatch() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void startCase(std::uint64_t index) { caseIndex_.store(index); }

 private:
  void watch(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    std::uint64_t seen = caseIndex_.load();
    while (!wake_.wait_for(lock, limit, [this] { return done_; })) {
      const std::uint64_t now = caseIndex_.load();
      if (now == seen) {
        std::cerr << "case " << now << " still running after " << limit.count() << " s\n";
        std::abort();
      }
      seen = now;
    }
  }

  std::atomic<std::uint64_t> caseIndex_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// How much of the engine the run reached, to show that the circuits do more than sit dead.
struct Tally {
  std::uint64_t circuits = 0;
  std::uint64_t ticks = 0;
  std::uint64_t withLoadPower = 0;
  std::uint64_t withFaults = 0;
};

// One circuit through several ticks; returns what went wrong, or nothing.
std::string runCase(std::uint64_t seed, std::uint64_t index, Tally& tally) {
  std::seed_seq seq{seed, index};
  std::uint64_t caseSeed[1];
  seq.generate(caseSeed, caseSeed + 1);
  ChaosCircuit chaos(caseSeed[0]);
  CircuitBuilder b;
  chaos.build(b, index);
  const std::string before = describe(b);

  FakeClock clock;
  clock.setNowMs(1'700'000'000'000);
  TransientStore store;
  TickOrchestrator orchestrator;
  ++tally.circuits;
  const int ticks = 2 + static_cast<int>(chaos.pick(7));
  for (int t = 0; t < ticks; ++t) {
    const double dt = chaos.randomDt();
    std::string problem;
    try {
      const TickResult tick = orchestrator.tick(b.snapshot(), clock, store, dt);
      problem = problemWith(tick, b.comps);
      ++tally.ticks;
      tally.withLoadPower += !tick.result.compPower().empty();
      tally.withFaults += !tick.result.faults().empty();
    } catch (const std::exception& e) {
      problem = std::string("threw ") + e.what();
    } catch (...) {
      problem = "threw something that is not an exception";
    }
    if (!problem.empty()) {
      std::ostringstream out;
      out << "tick " << t << " (dt " << dt << "): " << problem << "\ncircuit at the start:\n"
          << before << "circuit now:\n"
          << describe(b);
      return out.str();
    }
    chaos.disturb(b);
    chaos.advanceClock(clock);
  }
  return {};
}

TEST(TickRobustnessTest, RandomBrokenCircuitsTickWithoutFailingOrNonFiniteFigures) {
  const std::uint64_t seed = envNumber("KORVANE_FUZZ_SEED", 20240611);
  const std::uint64_t seconds = envNumber("KORVANE_FUZZ_SECONDS", 0);
  const char* onlyCase = std::getenv("KORVANE_FUZZ_CASE");
  const bool single = onlyCase && *onlyCase;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::optional<HangWatch> watch;
  if (seconds) watch.emplace(std::chrono::seconds(60));

  Tally tally;
  auto more = [&] {
    if (single) return tally.circuits == 0;
    return seconds ? std::chrono::steady_clock::now() < deadline : tally.circuits < kSuiteCases;
  };
  for (std::uint64_t index = single ? std::strtoull(onlyCase, nullptr, 10) : 0; more(); ++index) {
    if (watch) watch->startCase(index);
    const std::string problem = runCase(seed, index, tally);
    if (!problem.empty()) {
      ADD_FAILURE() << "KORVANE_FUZZ_SEED=" << seed << " KORVANE_FUZZ_CASE=" << index << ": "
                    << problem;
      break;
    }
  }
  std::cout << "tick robustness: " << tally.circuits << " circuits, " << tally.ticks << " ticks, "
            << tally.withLoadPower << " with load power, " << tally.withFaults
            << " with faults (seed " << seed << ")\n";
}

}  // namespace
}  // namespace korvane
