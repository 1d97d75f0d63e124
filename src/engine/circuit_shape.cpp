/*
 * Copies the ids, types, terminals and wire ends of one snapshot, then tells whether a later
 * snapshot still equals that copy. A first record has to come before matches can answer true. The
 * stored list addresses are only compared, never followed.
 */
#include "engine/circuit_shape.h"

namespace korvane {

void CircuitShape::record(const Snapshot& s) {
  recorded_ = true;
  compsData_ = s.comps.data();
  wiresData_ = s.wires.data();
  comps_.clear();
  comps_.reserve(s.comps.size());
  for (const CompInstance& c : s.comps) comps_.push_back({c.id, c.defId, c.terminals});
  wires_.clear();
  wires_.reserve(s.wires.size());
  for (const WireData& w : s.wires) wires_.push_back({w.id, w.from, w.to});
}

bool CircuitShape::matches(const Snapshot& s) const {
  if (!recorded_) return false;
  // Checking the sizes here keeps the loops below in range for both lists.
  if (s.comps.data() != compsData_ || s.comps.size() != comps_.size()) return false;
  if (s.wires.data() != wiresData_ || s.wires.size() != wires_.size()) return false;
  for (std::size_t i = 0; i < comps_.size(); ++i) {
    const CompInstance& c = s.comps[i];
    const CompSig& sig = comps_[i];
    if (c.terminals != sig.terminals || c.id != sig.id || c.defId != sig.defId) return false;
  }
  for (std::size_t w = 0; w < wires_.size(); ++w) {
    const WireData& wire = s.wires[w];
    const WireSig& sig = wires_[w];
    if (wire.from != sig.from || wire.to != sig.to || wire.id != sig.id) return false;
  }
  return true;
}

}  // namespace korvane
