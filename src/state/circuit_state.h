// The open circuit of the simulator page: components, wires and the selection, and the
// frozen copies that the undo and redo lists hold. Edits here change the model only; the
// controller around it records undo entries, marks the project dirty and re-solves.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/models/component.h"
#include "engine/models/ordered_map.h"
#include "engine/models/snapshot.h"
#include "engine/models/wire.h"

namespace korvane {

// Copies of the circuit for undo and redo. A wire copy is always drawn as "bezier".
struct CircuitSnapshot {
  std::vector<CompInstance> components;
  std::vector<WireData> wires;
};

class CircuitState {
 public:
  CircuitState() = default;
  // The list objects must stay put for the snapshots that refer to them.
  CircuitState(const CircuitState&) = delete;
  CircuitState& operator=(const CircuitState&) = delete;

  // Insertion order; new components and wires are appended.
  const std::vector<CompInstance>& components() const { return components_; }
  const std::vector<WireData>& wires() const { return wires_; }
  const std::optional<std::string>& selectedId() const { return selectedId_; }
  const std::optional<std::string>& selectedWireId() const { return selectedWireId_; }

  // The first component with the id, or null. Component ids are never changed in place.
  CompInstance* byId(std::string_view id);
  const CompInstance* byId(std::string_view id) const;

  // Selecting one kind clears the other; selecting null leaves the other alone.
  void select(std::optional<std::string> id);
  void selectWire(std::optional<std::string> id);

  void addComponent(CompInstance comp);
  void addWire(WireData wire);
  // Refills both lists in place (a project load); the selection is left to the caller.
  void replaceCircuit(std::vector<CompInstance> comps, std::vector<WireData> wires);
  // Empties both lists (clear all); the selection is left to the caller.
  void clear();

  // Each edit does nothing when no component has the id.
  void moveComponent(std::string_view id, double x, double y);
  // A solenoid whose state word changes restarts its motion.
  void setComponentState(std::string_view id, const std::string& state);
  void setEnergized(std::string_view id, bool on);
  void setProp(std::string_view id, const std::string& key, Json value);
  void rotateComponent(std::string_view id);

  // Removes every component with the id and every wire attached to it.
  void removeComponent(std::string_view id);
  void removeWire(std::string_view id);
  void setWireColor(std::string_view id, const std::string& color);

  // The live lists for a solve, which updates the components in place.
  Snapshot buildSnapshot() { return Snapshot{components_, wires_}; }
  CircuitSnapshot snapshot() const;
  // The snapshot's objects become the live ones, so each snapshot is restored at most once.
  void restoreSnapshot(CircuitSnapshot snapshot);

 private:
  using Index = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

  const Index& index() const;
  void rebuildIndex() const;
  void invalidateIndex() { indexValid_ = false; }

  std::vector<CompInstance> components_;
  std::vector<WireData> wires_;
  std::optional<std::string> selectedId_;
  std::optional<std::string> selectedWireId_;

  // id -> position of the first component with that id. Rebuilt lazily after removals and
  // replacements, and whenever the list was resized behind our back (through a snapshot).
  mutable Index index_;
  mutable bool indexValid_ = false;
  mutable std::size_t indexedSize_ = 0;
  mutable const CompInstance* indexedData_ = nullptr;
};

}  // namespace korvane
