/*
 * Grows two vectors, components and wires, from short text keys; a wire's ends are only parsed,
 * never looked up, so it may name a component added later.
 */
#include "support/circuit_builder.h"

#include <stdexcept>

#include "data/catalog/catalog.h"

namespace korvane::testing {

namespace {
WireEnd parseEnd(std::string_view key) {
  // Splits at the first colon: "r1:a:b" gives id "r1" and tid "a:b".
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) throw std::invalid_argument("end needs id:tid");
  return {std::string(key.substr(0, colon)), std::string(key.substr(colon + 1))};
}
}  // namespace

CompInstance& CircuitBuilder::add(std::string_view defId, std::string_view id, double x, double y) {
  CompInstance c = createComponent(defId, x, y);
  c.id = std::string(id);
  comps.push_back(std::move(c));
  // Points into the vector, so a later add() may leave it dangling; ask comp() again.
  return comps.back();
}

WireData& CircuitBuilder::wire(std::string_view from, std::string_view to, std::string id) {
  // Only unnamed wires move the counter.
  if (id.empty()) id = "w" + std::to_string(++wireCount_);
  wires.push_back(WireData{std::move(id), parseEnd(from), parseEnd(to)});
  return wires.back();
}

CompInstance& CircuitBuilder::comp(std::string_view id) {
  for (CompInstance& c : comps) {
    if (c.id == id) return c;
  }
  throw std::out_of_range("no component " + std::string(id));
}

}  // namespace korvane::testing
