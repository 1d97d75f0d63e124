/*
 * Builds parametric circuits by adding components to a CircuitBuilder and joining their terminals
 * with wires. A wire end is a "component:terminal" string, which id() and key() put together, so
 * the ids given to add() and those used in the wire keys must match. The chained builders keep the
 * last tap point in a variable and move it on at the end of each pass, while the others wire each
 * group on its own. The last two builders also give each component a position.
 */
#include "support/bench_circuits.h"

#include <string>

#include "data/catalog/catalog.h"

namespace korvane::testing {
namespace {

std::string id(const char* prefix, int i) { return prefix + std::to_string(i); }
std::string key(const std::string& comp, const char* tid) { return comp + ":" + tid; }

}  // namespace

CircuitBuilder daisyChainLamps(int k) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  // The supply and the bulbs both name their terminals L and N, so the supply can stand as the
  // link before the first bulb. With k = 0 only the supply is returned.
  std::string prev = "S";
  for (int i = 1; i <= k; ++i) {
    const std::string lamp = id("H", i);
    b.add("bulb", lamp);
    b.wire(key(prev, "L"), key(lamp, "L"));
    b.wire(key(prev, "N"), key(lamp, "N"));
    prev = lamp;
  }
  return b;
}

CircuitBuilder straightLamps(int k) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  for (int i = 1; i <= k; ++i) {
    const std::string lamp = id("H", i);
    b.add("bulb", lamp);
    b.wire("S:L", key(lamp, "L"));
    b.wire("S:N", key(lamp, "N"));
  }
  return b;
}

CircuitBuilder motorLadder(int rungs) {
  CircuitBuilder b;
  b.add("pwr3ph", "S");
  // Busbars and the control supply chain from rung to rung.
  std::string lineFrom = "S";
  // Each rung starts from these taps and then moves them to its own terminals, so wiring a rung
  // never needs to know whether it is the first.
  std::string controlFrom = "S:L1";
  std::string neutralFrom = "S:N";
  for (int i = 1; i <= rungs; ++i) {
    // Odd rungs run, so an odd count has one more running than stopped: 5 rungs give 1, 3 and 5
    // running.
    const bool running = i % 2 == 1;
    const std::string q = id("Q", i), k = id("K", i), f = id("F", i), m = id("M", i);
    const std::string stop = id("SB0_", i), start = id("SB1_", i);
    b.add("mcb3p", q).state = running ? "on" : "off";
    b.add("cont_1no", k).energized = running;
    b.add("olr", f);
    b.add("mot3ph", m);
    b.add("pb_red", stop);
    b.add("pb_grn", start);
    const char* lines[] = {"L1", "L2", "L3"};
    const char* loads[] = {"T1", "T2", "T3"};
    const char* olrIn[] = {"1", "3", "5"};
    const char* olrOut[] = {"2", "4", "6"};
    const char* windings[] = {"U", "V", "W"};
    for (int p = 0; p < 3; ++p) {
      // The bus goes on from the previous breaker's L terminals, not its T terminals, so a breaker
      // that is off does not cut the supply to later rungs. The supply uses the same L1 to L3
      // names, which lets lineFrom hold either.
      b.wire(key(lineFrom, lines[p]), key(q, lines[p]));
      b.wire(key(q, loads[p]), key(k, lines[p]));
      b.wire(key(k, loads[p]), key(f, olrIn[p]));
      b.wire(key(f, olrOut[p]), key(m, windings[p]));
    }
    lineFrom = q;
    // L1 -> stop (NC) -> start (NO) -> coil, hold-in contact across the start button,
    // coil -> overload NC -> neutral.
    b.wire(controlFrom, key(stop, "11"));
    b.wire(key(stop, "12"), key(start, "13"));
    b.wire(key(start, "14"), key(k, "A1"));
    b.wire(key(stop, "12"), key(k, "13"));
    b.wire(key(k, "14"), key(k, "A1"));
    b.wire(key(k, "A2"), key(f, "95"));
    b.wire(key(f, "96"), neutralFrom);
    // Tapped before the stop contact, so pressing one rung's stop button leaves the control supply
    // of the later rungs whole. The neutral below is likewise taken from the far side of the
    // overload contact.
    controlFrom = key(stop, "11");
    neutralFrom = key(f, "96");
  }
  return b;
}

CircuitBuilder distributionBoard(int breakers, int lampsPerBreaker) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  std::string busFrom = "S:L";
  std::string neutralFrom = "S:N";
  for (int i = 1; i <= breakers; ++i) {
    const std::string q = id("Q", i), x = id("X", i);
    b.add("mcb1p", q).state = "on";
    b.add("tb2x6", x);
    b.wire(busFrom, key(q, "T"));
    b.wire(key(q, "B"), key(x, "1"));
    b.wire(neutralFrom, key(x, "2"));
    // Terminal 1 passes to 7 (line), 2 to 8 (neutral).
    for (int j = 1; j <= lampsPerBreaker; ++j) {
      // The block's id is part of the lamp's, as in X2_H3, because j starts again at 1 for every
      // breaker.
      const std::string lamp = x + "_H" + std::to_string(j);
      b.add("bulb", lamp);
      b.wire(key(x, "7"), key(lamp, "L"));
      b.wire(key(x, "8"), key(lamp, "N"));
    }
    busFrom = key(q, "T");
    neutralFrom = key(x, "2");
  }
  return b;
}

// Ids and names count from 0 here, unlike in the other builders. The column count divides, so it
// must be at least 1.
CircuitBuilder fuseLampBoard(int chains, int latches, int columns) {
  constexpr double kCellW = 250, kCellH = 115;
  CircuitBuilder b;
  for (int i = 0; i < chains; ++i) {
    // Integer division fills row by row: with 5 columns, chain 7 lands in column 2 of row 1, at
    // (500, 115).
    const double x = (i % columns) * kCellW, y = (i / columns) * kCellH;
    const std::string s = id("S", i), f = id("F", i), h1 = id("H", i) + "a", h2 = id("H", i) + "b";
    b.add("pwr1ph", s, x, y).name = "Supply " + std::to_string(i);
    b.add("fuse1p", f, x + 110, y).name = "Fuse " + std::to_string(i);
    b.add("bulb", h1, x + 155, y + 10).name = "Lamp " + std::to_string(i) + "a";
    b.add("bulb", h2, x + 205, y + 10).name = "Lamp " + std::to_string(i) + "b";
    b.wire(key(s, "L"), key(f, "T"));
    b.wire(key(f, "B"), key(h1, "L"));
    b.wire(key(h1, "L"), key(h2, "L"));
    b.wire(key(h1, "N"), key(s, "N"));
    b.wire(key(h2, "N"), key(h1, "N"));
    b.wire(key(h2, "N"), key(s, "N"));
  }
  // Rounds the number of rows up so that a part-filled last row still pushes the latches down: 45
  // chains in 5 columns take 9 rows, giving 9 * 115 + 20 = 1055.
  const double top = ((chains + columns - 1) / columns) * kCellH + 20;
  for (int i = 0; i < latches; ++i) {
    const double x = i * 320, y = top;
    const std::string s = id("LS", i), stop = id("SB0_", i), start = id("SB1_", i);
    const std::string k = id("K", i), h = id("LH", i);
    b.add("pwr1ph", s, x, y).name = "Control " + std::to_string(i);
    b.add("pb_red", stop, x + 110, y).name = "Stop " + std::to_string(i);
    b.add("pb_grn", start, x + 110, y + 60).name = "Start " + std::to_string(i);
    b.add("cont_1no", k, x + 170, y).name = "Contactor " + std::to_string(i);
    b.add("bulb", h, x + 170, y + 140).name = "Run lamp " + std::to_string(i);
    b.wire(key(s, "L"), key(stop, "11"));
    b.wire(key(stop, "12"), key(start, "13"));
    b.wire(key(start, "14"), key(k, "A1"));
    b.wire(key(stop, "12"), key(k, "13"));
    b.wire(key(k, "14"), key(k, "A1"));
    b.wire(key(k, "A2"), key(s, "N"));
    // The lamp's feed bypasses both buttons, so they act on it only through the contactor.
    b.wire(key(s, "L"), key(k, "L1"));
    b.wire(key(k, "T1"), key(h, "L"));
    b.wire(key(h, "N"), key(s, "N"));
  }
  return b;
}

CircuitBuilder mixedProject(int components, int wires) {
  CircuitBuilder b;
  auto type = kCatalog.begin();
  for (int i = 1; i <= components; ++i) {
    // Steps before testing, so the catalogue's first entry is reached only after wrapping round.
    // Types without terminals are skipped because the wiring below takes a remainder by the
    // terminal count. At least one type must have terminals, or this would not end.
    do {
      if (++type == kCatalog.end()) type = kCatalog.begin();
    } while (type->terminals->empty());
    CompInstance& c = b.add(type->id, std::to_string(i), (i % 25) * 120.0, (i / 25) * 110.5);
    c.props["_measI"] = 1.25;
  }
  const auto n = static_cast<std::size_t>(components);
  for (int i = 0; i < wires; ++i) {
    // Both ends follow from i alone, so the same arguments give the same wires. With 10
    // components, wire 4 runs from index 4 to index (4 * 7 + 3) % 10 = 1. Components must not be 0
    // when wires are asked for.
    const CompInstance& from = b.comps[static_cast<std::size_t>(i) % n];
    const CompInstance& to = b.comps[static_cast<std::size_t>(i * 7 + 3) % n];
    const std::string fromKey = from.id + ":" + from.terms()[i % from.terms().size()].id;
    // Dividing by 3 moves this end to its next terminal only every third wire, so the two ends do
    // not step through their terminals together.
    const std::string toKey = to.id + ":" + to.terms()[(i / 3) % to.terms().size()].id;
    b.wire(fromKey, toKey);
  }
  return b;
}

}  // namespace korvane::testing
