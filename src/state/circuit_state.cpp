#include "state/circuit_state.h"

#include <algorithm>
#include <utility>

namespace korvane {

namespace {

bool isSolenoid(const CompInstance& c) { return c.defId == "sol_ac" || c.defId == "sol_dc"; }

// A property map that is not a map (possible only in damaged data) is started afresh
// rather than letting a write fail.
Json& propsOf(CompInstance& c) {
  if (!c.props.is_object()) c.props = Json::object();
  return c.props;
}

}  // namespace

void CircuitState::rebuildIndex() const {
  index_.clear();
  index_.reserve(components_.size());
  for (std::size_t i = 0; i < components_.size(); ++i) index_.try_emplace(components_[i].id, i);
  indexValid_ = true;
  indexedSize_ = components_.size();
  indexedData_ = components_.data();
}

const CircuitState::Index& CircuitState::index() const {
  if (!indexValid_ || indexedSize_ != components_.size() || indexedData_ != components_.data()) {
    rebuildIndex();
  }
  return index_;
}

const CompInstance* CircuitState::byId(std::string_view id) const {
  auto it = index().find(id);
  if (it == index_.end()) return nullptr;
  if (components_[it->second].id != id) {
    // The list changed without going through this class; look again on a fresh index.
    rebuildIndex();
    it = index_.find(id);
    if (it == index_.end()) return nullptr;
  }
  return &components_[it->second];
}

CompInstance* CircuitState::byId(std::string_view id) {
  return const_cast<CompInstance*>(std::as_const(*this).byId(id));
}

void CircuitState::select(std::optional<std::string> id) {
  if (id) selectedWireId_.reset();
  selectedId_ = std::move(id);
}

void CircuitState::selectWire(std::optional<std::string> id) {
  if (id) selectedId_.reset();
  selectedWireId_ = std::move(id);
}

void CircuitState::addComponent(CompInstance comp) {
  const bool fresh =
      indexValid_ && indexedSize_ == components_.size() && indexedData_ == components_.data();
  components_.push_back(std::move(comp));
  if (!fresh) return;
  index_.try_emplace(components_.back().id, components_.size() - 1);
  indexedSize_ = components_.size();
  indexedData_ = components_.data();
}

void CircuitState::addWire(WireData wire) { wires_.push_back(std::move(wire)); }

void CircuitState::replaceCircuit(std::vector<CompInstance> comps, std::vector<WireData> wires) {
  // Move-assigning keeps the list objects themselves, which earlier snapshots refer to.
  components_ = std::move(comps);
  wires_ = std::move(wires);
  invalidateIndex();
}

void CircuitState::clear() {
  components_.clear();
  wires_.clear();
  invalidateIndex();
}

void CircuitState::moveComponent(std::string_view id, double x, double y) {
  if (CompInstance* c = byId(id)) {
    c->x = x;
    c->y = y;
  }
}

void CircuitState::setComponentState(std::string_view id, const std::string& state) {
  CompInstance* c = byId(id);
  if (!c) return;
  if (isSolenoid(*c) && c->state != state) {
    Json& props = propsOf(*c);
    props["_solElapsedMs"] = 0.0;
    props["_solToOn"] = state == "on";
  }
  c->state = state;
}

void CircuitState::setEnergized(std::string_view id, bool on) {
  if (CompInstance* c = byId(id)) c->energized = on;
}

void CircuitState::setProp(std::string_view id, const std::string& key, Json value) {
  if (CompInstance* c = byId(id)) propsOf(*c)[key] = std::move(value);
}

void CircuitState::rotateComponent(std::string_view id) {
  // A loaded document may carry any whole number: the sum is taken wide enough not to
  // overflow and brought into 0..359, so a quarter turn always lands on a real angle.
  if (CompInstance* c = byId(id)) {
    const long long turned = (static_cast<long long>(c->rot) + 90) % 360;
    c->rot = static_cast<int>(turned < 0 ? turned + 360 : turned);
  }
}

void CircuitState::removeComponent(std::string_view id) {
  if (std::erase_if(components_, [&](const CompInstance& c) { return c.id == id; }) > 0) {
    invalidateIndex();
  }
  std::erase_if(wires_, [&](const WireData& w) { return w.from.id == id || w.to.id == id; });
  if (selectedId_ == id) selectedId_.reset();
}

void CircuitState::removeWire(std::string_view id) {
  std::erase_if(wires_, [&](const WireData& w) { return w.id == id; });
  if (selectedWireId_ == id) selectedWireId_.reset();
}

void CircuitState::setWireColor(std::string_view id, const std::string& color) {
  auto it =
      std::find_if(wires_.begin(), wires_.end(), [&](const WireData& w) { return w.id == id; });
  if (it != wires_.end()) it->color = color;
}

CircuitSnapshot CircuitState::snapshot() const {
  CircuitSnapshot out;
  out.components.reserve(components_.size());
  for (const CompInstance& c : components_) out.components.push_back(c.copy());
  out.wires.reserve(wires_.size());
  for (const WireData& w : wires_) {
    WireData copy = w;
    copy.style = "bezier";
    out.wires.push_back(std::move(copy));
  }
  return out;
}

void CircuitState::restoreSnapshot(CircuitSnapshot snapshot) {
  replaceCircuit(std::move(snapshot.components), std::move(snapshot.wires));
  if (selectedId_ && !byId(*selectedId_)) selectedId_.reset();
  // The wire selection stays as it was, even when that wire is gone.
}

}  // namespace korvane
