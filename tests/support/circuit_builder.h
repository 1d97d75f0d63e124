// Builds small circuits from catalogue components for engine tests and benchmarks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/models/component.h"
#include "engine/models/snapshot.h"
#include "engine/models/wire.h"

namespace korvane::testing {

class CircuitBuilder {
 public:
  // Adds a catalogue component with the given id; returns it for further set-up.
  CompInstance& add(std::string_view defId, std::string_view id, double x = 0, double y = 0);
  // Wires two terminals given as "compId:tid"; the wire id is "w<n>" unless given.
  WireData& wire(std::string_view from, std::string_view to, std::string id = {});

  CompInstance& comp(std::string_view id);
  Snapshot snapshot() { return Snapshot{comps, wires}; }

  std::vector<CompInstance> comps;
  std::vector<WireData> wires;

 private:
  int wireCount_ = 0;
};

}  // namespace korvane::testing
