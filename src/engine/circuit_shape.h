// What a numbering of a circuit depends on: the places of its component and wire lists and
// the ids, types, terminal lists and wire ends they hold. A numbering kept between solves
// or ticks is reused only while the circuit still has exactly this shape.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/models/component.h"
#include "engine/models/snapshot.h"

namespace korvane {

class CircuitShape {
 public:
  void record(const Snapshot& s);
  // Compared exactly, so a reused numbering is the numbering a fresh build would make.
  bool matches(const Snapshot& s) const;

 private:
  struct CompSig {
    std::string id;
    std::string defId;
    TermList terminals;  // held, so a freed list's address cannot come back as another list
  };
  struct WireSig {
    std::string id;
    WireEnd from;
    WireEnd to;
  };
  bool recorded_ = false;
  const CompInstance* compsData_ = nullptr;
  const WireData* wiresData_ = nullptr;
  std::vector<CompSig> comps_;
  std::vector<WireSig> wires_;
};

}  // namespace korvane
