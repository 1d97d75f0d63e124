// What a loaded project document must be, shared by the fuzz target and the seeded mutation
// test: each function gives the first fault it finds, or an empty text.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <unordered_map>

#include "data/catalog/catalog.h"
#include "data/project_serializer.h"

namespace korvane::fuzz {

// Unique ids, catalogue types at their version and state, wires only between terminals that
// exist, no run-time property.
inline std::string soundCircuitFault(const ProjectData& d) {
  std::unordered_map<std::string, const CompInstance*> byId;
  for (const CompInstance& c : d.comps) {
    if (!byId.emplace(c.id, &c).second) return "duplicate id " + c.id;
    const CompDef* def = kCatalog.find(c.defId);
    if (!def) return "unknown type " + c.defId;
    if (c.defVersion != def->version) return "old version of " + c.id;
    if (c.state != def->state) return "state of " + c.id;
    if (c.energized) return "energized " + c.id;
    if (!c.terminals) return "no terminals on " + c.id;
    if (!c.props.is_object()) return "properties of " + c.id;
    for (auto it = c.props.begin(); it != c.props.end(); ++it) {
      if (it.key().starts_with('_')) return "run-time property " + it.key();
    }
  }
  for (const WireData& w : d.wires) {
    for (const WireEnd* e : {&w.from, &w.to}) {
      auto it = byId.find(e->id);
      if (it == byId.end()) return "wire " + w.id + " to a missing component";
      if (!it->second->terminal(e->tid)) return "wire " + w.id + " to a missing terminal";
    }
  }
  for (const ComponentMigrationEntry& e : d.report.entries) {
    if ((e.count > 0) != (e.kind == MigrationKind::wiresDropped)) return "report entry count";
  }
  return {};
}

// Saving what loaded and loading it again keeps every component, wire and property, unless two
// ids only differed in ways the integer form drops ("7" and "007").
inline std::string roundTripFault(const ProjectData& d) {
  const std::string text =
      ProjectSerializer::encode(d.comps, d.wires, d.name, "p", std::chrono::microseconds{0});
  const ProjectData again = ProjectSerializer::decode(text);
  const Json doc = Json::parse(text);
  std::set<std::string> written;
  for (const Json& comp : doc["comps"]) written.insert(comp["id"].dump());
  if (written.size() != d.comps.size()) return {};
  if (again.comps.size() != d.comps.size()) return "components lost";
  if (again.wires.size() != d.wires.size()) return "wires lost";
  if (again.name != d.name) return "name changed";
  if (again.report.isNotEmpty()) return "second load reported changes";
  for (std::size_t i = 0; i < d.comps.size(); ++i) {
    if (again.comps[i].props != d.comps[i].props) return "properties of " + d.comps[i].id;
  }
  return {};
}

}  // namespace korvane::fuzz
