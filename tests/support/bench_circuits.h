// Circuits of growing size for the benchmarks of the solve and the tick, and for the
// tests that check large circuits stay cheap.
#pragma once

#include "support/circuit_builder.h"

namespace korvane::testing {

// A single-phase supply and k bulbs daisy-chained: supply L to bulb 1 L to bulb 2 L and
// on, the N terminals chained the same way back to the supply N.
CircuitBuilder daisyChainLamps(int k);

// A single-phase supply and k bulbs, each wired straight to the supply's L and N.
CircuitBuilder straightLamps(int k);

// A three-phase supply and `rungs` motor starters: three-pole breaker, contactor with
// a hold-in contact, overload relay and motor, with a stop/start push-button coil circuit
// through the overload relay's NC contact. Breakers and contactors of the odd rungs are
// closed, so half the motors run.
CircuitBuilder motorLadder(int rungs);

// A single-phase supply and `breakers` single-pole breakers on a busbar, each feeding
// `lampsPerBreaker` bulbs through a terminal block that carries both L and N.
CircuitBuilder distributionBoard(int breakers = 24, int lampsPerBreaker = 5);

// A board as the simulator page shows it, laid out over the canvas: `chains` single-phase
// supplies, each feeding two bulbs in parallel through a fuse (six wires, one neutral doubled),
// in rows of `columns`, and below them `latches` start/stop circuits: a supply, a stop and a
// start button, a contactor whose 13-14 contact holds its coil in, and a bulb on its L1-T1.
// Fuses load closed; the contactors latch once their start button ("SB1_<n>") is pressed.
CircuitBuilder fuseLampBoard(int chains = 45, int latches = 4, int columns = 5);

// A project as users draw them, for the document benchmarks: `components` components of the
// catalogue's types with terminals (taken in catalogue order, each with a run-time entry that
// saving drops) and `wires` wires between their terminals.
CircuitBuilder mixedProject(int components, int wires);

}  // namespace korvane::testing
