// Resistive networks for the nodal solver's tests and benchmarks.
#pragma once

#include <vector>

#include "engine/mna_solver.h"

namespace korvane::testing {

struct MnaNetwork {
  std::vector<MnaLoad> loads;
  std::vector<MnaSource> sources;
};

// One source of `volts` from "n0" to "ref" feeding a ladder of `freeNets` nets n0..n(k-1):
// a series resistor between each net and the next and a shunt from every net to "ref".
MnaNetwork resistorLadder(int freeNets, double volts = 230);

// `count` sources of separate components in series ("s0" at the bottom, each adding
// `volts`), listed in a scrambled order so that combining them scans the list, with one
// load across the whole string.
MnaNetwork seriesSources(int count, double volts = 12);

// A distribution board: three phases "L1".."L3" to "N" from one supply, and `lamps` lamps
// spread over the phases, each behind its own breaker and switch wiring (two nets a lamp).
MnaNetwork lampBoard(int lamps);

// The nodal system of a network whose sources all share one minus net (the reference), in
// compressed columns: the matrix an external sparse solver gets for comparison.
struct CscSystem {
  int n = 0;
  std::vector<int> colStart;
  std::vector<int> rows;
  std::vector<double> values;
  std::vector<double> rhs;
};
CscSystem nodalSystem(const MnaNetwork& network);

}  // namespace korvane::testing
