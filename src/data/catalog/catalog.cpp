/*
 * Builds the component catalogue from its constant rows, makes components from it and hands out
 * ids. The rows are turned into definitions once, on the first lookup, and later lookups read that
 * same table. createComponent copies a definition's values into a new component and draws its id
 * from a process-wide counter; wires have a counter of their own. Code that brings in existing ids
 * has to raise the counters before drawing new ones, or ids can repeat.
 */
#include "data/catalog/catalog.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "data/catalog/catalog_entries.h"
#include "engine/errors.h"
#include "engine/models/ordered_map.h"

namespace korvane {

namespace {

struct Table {
  std::vector<CompDef> defs;
  // Maps a type id to its position in defs; the transparent hash and comparison let find look up a
  // string_view without building a string.
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index;
};

Json propValue(const catalog_detail::PropSpec& p) {
  using Kind = catalog_detail::PropSpec::Kind;
  switch (p.kind) {
    case Kind::Integer:
      return Json(static_cast<std::int64_t>(p.integer));
    case Kind::Float:
      return Json(p.number);
    case Kind::Text:
      return Json(std::string(p.text));
    case Kind::Boolean:
      return Json(p.boolean);
  }
  return Json();
}

CompDef makeDef(const catalog_detail::EntrySpec& s) {
  CompDef d;
  d.id = s.id;
  d.name = s.name;
  d.w = s.w;
  d.h = s.h;
  auto terms = std::make_shared<std::vector<TermDef>>();
  terms->reserve(s.terminals.size());
  for (const auto& t : s.terminals) {
    std::optional<std::string> label;
    // A null label means the terminal has none; constructing a std::string from a null pointer is
    // undefined.
    if (t.label) label.emplace(t.label);
    terms->push_back(TermDef{t.id, t.x, t.y, t.color, std::move(label)});
  }
  d.terminals = std::move(terms);
  for (const auto& p : s.props) d.props[p.key] = propValue(p);
  d.state = s.state;
  d.category = s.category;
  d.version = s.version;
  return d;
}

const Table& table() {
  static const Table kTable = [] {
    Table t;
    const auto specs = catalog_detail::entrySpecs();
    t.defs.reserve(specs.size());
    for (const auto& s : specs) {
      // The size before push_back is the position this row is about to take. With a repeated id,
      // emplace keeps the first position, so lookups would give the earlier row while both stay in
      // defs.
      t.index.emplace(s.id, t.defs.size());
      t.defs.push_back(makeDef(s));
    }
    return t;
  }();
  return kTable;
}

long long gComponentCounter = 0;
long long gWireCounter = 0;

// Increments before use, so the first id is "1" and after raiseIdCounters(40) the next is at least
// "41".
std::string nextId() { return std::to_string(++gComponentCounter); }

// One level deep: nested maps and lists are new containers with the same elements.
Json deepCopyProps(const Json& source) {
  Json out = Json::object();
  for (auto it = source.begin(); it != source.end(); ++it) {
    const Json& v = it.value();
    if (v.is_object()) {
      Json m = Json::object();
      for (auto jt = v.begin(); jt != v.end(); ++jt) m[jt.key()] = jt.value();
      out[it.key()] = std::move(m);
    } else if (v.is_array()) {
      Json l = Json::array();
      for (const Json& e : v) l.push_back(e);
      out[it.key()] = std::move(l);
    } else {
      out[it.key()] = v;
    }
  }
  return out;
}

}  // namespace

// The table does not change once it is built, so the returned pointer may be kept.
const CompDef* Catalog::find(std::string_view typeId) const {
  const Table& t = table();
  auto it = t.index.find(typeId);
  return it == t.index.end() ? nullptr : &t.defs[it->second];
}

const CompDef& Catalog::at(std::string_view typeId) const {
  const CompDef* d = find(typeId);
  if (!d) throw std::out_of_range("unknown component type: " + std::string(typeId));
  return *d;
}

std::size_t Catalog::size() const { return table().defs.size(); }
Catalog::const_iterator Catalog::begin() const { return table().defs.begin(); }
Catalog::const_iterator Catalog::end() const { return table().defs.end(); }

CompInstance createComponent(std::string_view defId, double x, double y) {
  const CompDef* def = kCatalog.find(defId);
  if (!def) throw ArgumentError("unknown component type: " + std::string(defId));
  CompInstance c;
  c.id = nextId();
  c.defId = def->id;
  c.x = x;
  c.y = y;
  c.w = def->w;
  c.h = def->h;
  c.state = def->state;
  c.props = deepCopyProps(def->props);
  c.energized = false;
  c.terminals = def->terminals;
  c.name = def->name;
  c.rot = 0;
  c.defVersion = def->version;
  return c;
}

std::string nextWireId() { return "w" + std::to_string(++gWireCounter); }

TermList roseTerminals(int n) {
  auto terms = std::make_shared<std::vector<TermDef>>();
  // A negative n must be raised to 0 before the cast, which would turn it into a huge size; the
  // list then holds only IN.
  terms->reserve(static_cast<std::size_t>(std::max(n, 0)) + 1);
  terms->push_back(TermDef{"IN", 14, 0, "gr", std::nullopt});
  for (int i = 1; i <= n; ++i) {
    // Outputs sit in the middle of 24-wide slots that start at 28: O1 at 40, O2 at 64.
    terms->push_back(TermDef{"O" + std::to_string(i), (i - 0.5) * 24 + 28, 0, "gr", std::nullopt});
  }
  return terms;
}

void raiseIdCounters(long long n) {
  if (n > kIdCounterCeiling) return;
  // Each counter is raised on its own: with 7 components and 3 wires counted, n = 5 leaves 7 and
  // lifts the wires to 5.
  gComponentCounter = std::max(gComponentCounter, n);
  gWireCounter = std::max(gWireCounter, n);
}

long long componentIdCounter() { return gComponentCounter; }
long long wireIdCounter() { return gWireCounter; }

void resetIdCountersForTest() {
  gComponentCounter = 0;
  gWireCounter = 0;
}

}  // namespace korvane
