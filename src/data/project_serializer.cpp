#include "data/project_serializer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "data/catalog/catalog.h"
#include "data/component_layout.h"
#include "data/component_migrations.h"
#include "engine/errors.h"
#include "engine/models/ordered_map.h"
#include "engine/number_text.h"

namespace korvane {

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kFormatVersion = 2;

// Real documents nest about six levels; the limit keeps hostile input from exhausting the
// stack in the recursive copy and dump routines of the codec.
constexpr int kMaxNesting = 256;

// ---- numbers and ids ----------------------------------------------------------------------

template <class Int>
Int saturate(double x) {
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (!(x > lo)) return std::numeric_limits<Int>::min();
  if (!(x < hi)) return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);
}

// A JSON number cut toward zero, held to the range of Int.
template <class Int>
Int cutToInteger(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())
               ? std::numeric_limits<Int>::max()
               : static_cast<Int>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    return static_cast<Int>(std::clamp<std::int64_t>(i, std::numeric_limits<Int>::min(),
                                                     std::numeric_limits<Int>::max()));
  }
  return saturate<Int>(std::trunc(v.get<double>()));
}

// Ids that read as integers are written as JSON integers.
Json idValue(const std::string& id) {
  if (auto n = readInteger(id)) return Json(*n);
  return Json(id);
}

// ---- time ---------------------------------------------------------------------------------

// UTC ISO-8601 with milliseconds, and three more digits when the microseconds are not zero:
// 2024-03-05T09:07:02.045Z, 2026-03-05T10:20:30.123456Z. Held to the years 1 to 9999, which the
// four-digit form can show.
std::string utcIsoText(std::chrono::microseconds sinceEpoch) {
  using namespace std::chrono;
  constexpr std::int64_t kFirstUs = -62135596800000000;  // 0001-01-01T00:00:00.000000Z
  constexpr std::int64_t kLastUs = 253402300799999999;   // 9999-12-31T23:59:59.999999Z
  const sys_time<microseconds> t{microseconds{std::clamp(sinceEpoch.count(), kFirstUs, kLastUs)}};
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  const auto micros = static_cast<int>(hms.subseconds().count());
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03d",
                        static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                        static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                        static_cast<int>(hms.minutes().count()),
                        static_cast<int>(hms.seconds().count()), micros / 1000);
  if (micros % 1000 != 0) n += std::snprintf(buf + n, sizeof buf - n, "%03d", micros % 1000);
  std::snprintf(buf + n, sizeof buf - n, "Z");
  return buf;
}

// ---- encoding -----------------------------------------------------------------------------

// An empty object with room for n members. Members are pairs with a const key, which a
// growing vector copies (deeply) instead of moving, so objects are sized up front.
Json objectFor(std::size_t n) {
  Json o = Json::object();
  o.get_ref<Json::object_t&>().reserve(n);
  return o;
}

// Appends without the linear key search of operator[]; callers guarantee unique keys.
void append(Json& object, std::string key, Json value) {
  object.get_ref<Json::object_t&>().emplace_back(std::move(key), std::move(value));
}

Json encodeTerminal(const TermDef& t) {
  Json o = objectFor(4);
  append(o, "id", t.id);
  append(o, "x", t.x);
  append(o, "y", t.y);
  append(o, "c", t.color);
  return o;
}

// Run-time entries (keys beginning with "_") are never stored.
Json savedProps(const Json& props) {
  if (!props.is_object()) return Json::object();
  Json out = objectFor(props.size());
  for (auto it = props.begin(); it != props.end(); ++it) {
    if (!it.key().starts_with('_')) append(out, it.key(), it.value());
  }
  return out;
}

Json encodeComp(const CompInstance& c) {
  Json terms = Json::array();
  terms.get_ref<Json::array_t&>().reserve(c.terms().size());
  for (const TermDef& t : c.terms()) terms.push_back(encodeTerminal(t));
  Json o = objectFor(13);
  append(o, "id", idValue(c.id));
  append(o, "defId", c.defId);
  append(o, "x", c.x);
  append(o, "y", c.y);
  append(o, "w", c.w);
  append(o, "h", c.h);
  append(o, "n", c.name);
  append(o, "P", savedProps(c.props));
  append(o, "T", std::move(terms));
  append(o, "s", c.state);
  append(o, "energized", c.energized);
  append(o, "rot", c.rot);
  append(o, "defVersion", c.defVersion);
  return o;
}

Json encodeEnd(const WireEnd& e) {
  Json o = objectFor(2);
  append(o, "id", idValue(e.id));
  append(o, "tid", e.tid);
  return o;
}

// "w7" is stored as 7; an id that is not "w" and an integer is stored as it is.
std::string_view wireIdRest(const std::string& id) {
  std::string_view rest = id;
  if (rest.starts_with('w')) rest.remove_prefix(1);
  return rest;
}

Json encodeWire(const WireData& w) {
  const auto n = readInteger(wireIdRest(w.id));
  Json o = objectFor(5);
  append(o, "id", n ? Json(*n) : Json(w.id));
  append(o, "from", encodeEnd(w.from));
  append(o, "to", encodeEnd(w.to));
  append(o, "c", w.color);
  append(o, "style", w.style);
  return o;
}

// ---- decoding -----------------------------------------------------------------------------

// A component saved by a newer definition of its type than the catalogue's.
struct NewerVersionException : std::runtime_error {
  NewerVersionException() : std::runtime_error("component saved at a newer definition version") {}
};

// Any other reason a single component cannot be taken.
struct ComponentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

FormatError typeError(const std::string& what) {
  return FormatError("Invalid project document: " + what);
}

// The member's value, or null when there is none.
const Json& field(const Json& object, const char* key) {
  static const Json kNull;
  auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

// The member, or nullptr when absent or null: the document treats both alike.
const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}
Json* member(Json& object, const char* key) {
  return const_cast<Json*>(member(static_cast<const Json&>(object), key));
}

// Present members must be text; absent or null gives none.
std::optional<std::string> optionalText(const Json& object, const char* key,
                                        const std::string& where) {
  const Json* v = member(object, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw typeError(where + "\"" + key + "\" must be text");
  return v->get<std::string>();
}

// Builds the document from the codec's parse events. Unlike the codec's own builder it finds
// repeated keys through a hash index, so an object with very many members (a large "comps")
// loads in linear time, and it refuses nesting beyond kMaxNesting. A repeated key keeps its
// first place and takes the last value, as the codec does.
class DocumentBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  Json take() { return std::move(root_); }

  bool null() { return put(Json()); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(number_integer_t v) { return put(v); }
  bool number_unsigned(number_unsigned_t v) { return put(v); }
  bool number_float(number_float_t v, const string_t&) { return put(v); }
  bool string(string_t& v) { return put(std::move(v)); }
  bool binary(binary_t&) { return false; }  // JSON text has no binary values
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool key(string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    throw FormatError(std::string("Invalid project document: ") + e.what());
  }

 private:
  // Objects get a key index once they outgrow a short linear search.
  static constexpr std::size_t kIndexFrom = 16;

  // An open container. An object collects its members with movable keys and becomes the
  // object in one sized step when it closes (see objectFor).
  struct Open {
    Json* value;
    std::vector<std::pair<std::string, Json>> members;
    std::unordered_map<std::string, std::size_t> index;
  };

  Json* insert(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Open& top = open_.back();
    if (top.value->is_array()) {
      auto& items = top.value->get_ref<Json::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    if (auto at = find(top)) {
      Json& slot = top.members[*at].second;
      slot = std::move(v);
      return &slot;
    }
    if (!top.index.empty() || top.members.size() >= kIndexFrom) {
      if (top.index.empty()) {
        for (std::size_t i = 0; i < top.members.size(); ++i) {
          top.index.emplace(top.members[i].first, i);
        }
      }
      top.index.emplace(key_, top.members.size());
    }
    top.members.emplace_back(std::move(key_), std::move(v));
    return &top.members.back().second;
  }

  std::optional<std::size_t> find(const Open& top) const {
    if (!top.index.empty()) {
      auto it = top.index.find(key_);
      return it == top.index.end() ? std::nullopt : std::optional(it->second);
    }
    for (std::size_t i = 0; i < top.members.size(); ++i) {
      if (top.members[i].first == key_) return i;
    }
    return std::nullopt;
  }

  bool put(Json v) {
    insert(std::move(v));
    return true;
  }

  bool open(Json container) {
    if (open_.size() >= kMaxNesting) {
      throw FormatError("Invalid project document: nested too deeply");
    }
    // The parent cannot grow while this child is open, so the pointer stays valid.
    open_.push_back({insert(std::move(container)), {}, {}});
    return true;
  }

  bool close() {
    Open& top = open_.back();
    if (top.value->is_object()) {
      auto& members = top.value->get_ref<Json::object_t&>();
      members.reserve(top.members.size());
      for (auto& [key, value] : top.members) members.emplace_back(std::move(key), std::move(value));
    }
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Open> open_;
  std::string key_;
};

Json parseDocument(std::string_view text) {
  DocumentBuilder builder;
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
    throw FormatError("Invalid project document");
  }
  return builder.take();
}

const std::string& checkedText(const Json& v, const char* what) {
  if (!v.is_string()) throw ComponentError(std::string(what) + " must be text");
  return v.get_ref<const std::string&>();
}

double requiredNumber(const Json& m, const char* key) {
  const Json* v = member(m, key);
  if (!v || !v->is_number()) throw ComponentError(std::string(key) + " must be a number");
  return v->get<double>();
}

template <class Int>
Int optionalInteger(const Json& m, const char* key, Int fallback) {
  const Json* v = member(m, key);
  if (!v) return fallback;
  if (!v->is_number()) throw ComponentError(std::string(key) + " must be a number");
  return cutToInteger<Int>(*v);
}

// The saved map without run-time entries, with the three ratio settings held to their range.
Json loadProps(Json* raw) {
  if (raw && !raw->is_object()) throw ComponentError("P must be a map");
  Json props = objectFor(raw ? raw->size() : 0);
  if (raw) {
    for (auto& [key, value] : raw->get_ref<Json::object_t&>()) {
      if (!key.starts_with('_')) append(props, key, std::move(value));
    }
  }
  for (const std::string_view key : kRatioSettingKeys) {
    auto it = props.find(key);
    if (it != props.end()) clampRatioSetting(key, *it);
  }
  return props;
}

// Saved state words, sizes, terminals and energized flags are not read back: a load gives
// the catalogue's initial state, de-energized.
CompInstance decodeComp(Json& m) {
  CompInstance c;
  c.id = textForm(field(m, "id"));
  const Json* defId = member(m, "defId");
  if (!defId) throw ComponentError("defId missing");
  const CompDef* def = kCatalog.find(checkedText(*defId, "defId"));
  if (!def) throw ArgumentError("unknown component type: " + defId->get<std::string>());

  const int version = optionalInteger<int>(m, "defVersion", 1);
  if (version > def->version) throw NewerVersionException();

  c.props = loadProps(member(m, "P"));
  c.defId = def->id;
  c.state = def->state;
  c.x = requiredNumber(m, "x");
  c.y = requiredNumber(m, "y");
  c.w = def->w;
  c.h = def->h;
  c.energized = false;
  c.terminals = def->terminals;
  const Json* label = member(m, "n");
  c.name = label ? checkedText(*label, "n") : std::string();
  c.rot = optionalInteger<int>(m, "rot", 0);
  c.defVersion = version;

  if (version < def->version) c = migrateComponent(std::move(c), def->version);
  layoutFromProps(c);
  return c;
}

std::optional<WireEnd> decodeEnd(const Json& e) {
  if (!e.is_object()) return std::nullopt;
  const Json* tid = member(e, "tid");
  if (!tid || !tid->is_string()) return std::nullopt;
  return WireEnd{textForm(field(e, "id")), tid->get<std::string>()};
}

// A text member with a default; none when present but not text.
std::optional<std::string> textOr(const Json& m, const char* key, const char* fallback) {
  const Json* v = member(m, key);
  if (!v) return std::string(fallback);
  if (!v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<WireData> decodeWire(const Json& m) {
  auto from = decodeEnd(field(m, "from"));
  auto to = decodeEnd(field(m, "to"));
  auto color = textOr(m, "c", "default");
  auto style = textOr(m, "style", "bezier");
  if (!from || !to || !color || !style) return std::nullopt;
  // An integer id N is the wire "wN"; any other value is the id as it stands.
  const Json& raw = field(m, "id");
  std::string id = raw.is_number_integer() ? "w" : "";
  id += textForm(raw);
  return WireData{std::move(id), std::move(*from), std::move(*to), std::move(*color),
                  std::move(*style)};
}

std::string newerSchemaMessage(long long schemaVersion) {
  return "This project was created with a newer version of Korvane (schema v" +
         std::to_string(schemaVersion) + "). Please update the app.";
}

// Rewrites of the whole document from one schema version to the next; none exist yet.
struct SchemaStep {
  long long version;
  void (*apply)(Json&);
};
constexpr std::array<SchemaStep, 0> kSchemaSteps{};

void upgradeSchema(Json& doc, long long fromVersion) {
  for (const SchemaStep& s : kSchemaSteps) {
    if (s.version >= fromVersion && s.version < kSchemaVersion) s.apply(doc);
  }
}

// The component objects of "comps": an object's member values or an array's elements.
std::vector<Json*> componentObjects(Json& doc) {
  std::vector<Json*> out;
  Json* comps = member(doc, "comps");
  if (!comps || !(comps->is_object() || comps->is_array())) return out;
  out.reserve(comps->size());
  for (Json& v : *comps) {
    if (!v.is_object()) throw typeError("every element of \"comps\" must be an object");
    out.push_back(&v);
  }
  return out;
}

struct DecodedComps {
  std::vector<CompInstance> comps;
  std::unordered_set<std::string> migrated;
};

DecodedComps decodeComps(Json& doc, MigrationReport& report) {
  DecodedComps out;
  std::unordered_set<std::string> ids;
  for (Json* m : componentObjects(doc)) {
    // The report entry reads "defId" and "n" as optional texts, so other kinds fail the load.
    optionalText(*m, "defId", "component ");
    const std::string name = optionalText(*m, "n", "component ").value_or("");
    const int storedVersion = [&] {
      const Json* v = member(*m, "defVersion");
      return v && v->is_number() ? cutToInteger<int>(*v) : 1;
    }();
    auto fail = [&](MigrationKind kind) {
      report.entries.push_back({textForm(field(*m, "id")), name, kind, 0});
    };
    try {
      CompInstance c = decodeComp(*m);
      // Two components under one id would share terminal keys and results: the first
      // keeps the id and the later one is reported.
      if (!ids.insert(c.id).second) {
        fail(MigrationKind::failed);
        continue;
      }
      if (storedVersion < c.defVersion) out.migrated.insert(c.id);
      out.comps.push_back(std::move(c));
    } catch (const NewerVersionException&) {
      fail(MigrationKind::newerVersion);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      fail(MigrationKind::failed);
    }
  }
  return out;
}

// Keeps the wires whose two ends exist; counts the dropped ends on migrated components.
std::vector<WireData> decodeWires(const Json* wires, const DecodedComps& decoded,
                                  MigrationReport& report) {
  std::vector<WireData> out;
  if (!wires) return out;
  std::unordered_map<std::string_view, const CompInstance*> byId;
  byId.reserve(decoded.comps.size());
  for (const CompInstance& c : decoded.comps) byId.emplace(c.id, &c);
  auto endExists = [&](const WireEnd& e) {
    auto it = byId.find(e.id);
    return it != byId.end() && it->second->terminal(e.tid) != nullptr;
  };

  OrderedMap<int> dropped;
  out.reserve(wires->size());
  for (const Json& m : *wires) {
    if (!m.is_object()) throw typeError("every element of \"wires\" must be an object");
    std::optional<WireData> w = decodeWire(m);
    if (!w) continue;
    if (endExists(w->from) && endExists(w->to)) {
      out.push_back(std::move(*w));
      continue;
    }
    for (const WireEnd* e : {&w->from, &w->to}) {
      if (decoded.migrated.contains(e->id)) ++dropped[e->id];
    }
  }
  for (const auto& [id, count] : dropped) {
    report.entries.push_back({id, byId.at(id)->name, MigrationKind::wiresDropped, count});
  }
  return out;
}

ProjectData parseMap(Json& doc) {
  long long schema = 1;
  if (const Json* v = member(doc, "schemaVersion")) {
    if (!v->is_number()) throw typeError("\"schemaVersion\" must be a number");
    schema = cutToInteger<long long>(*v);
  }
  if (schema > kSchemaVersion) throw UnsupportedOperationError(newerSchemaMessage(schema));
  upgradeSchema(doc, schema);

  ProjectData data;
  data.name = optionalText(doc, "name", "").value_or("Untitled");
  data.projectId = optionalText(doc, "projectId", "");
  if (const Json* v = member(doc, "idc")) {
    if (!v->is_number()) throw typeError("\"idc\" must be a number");
    data.idc = cutToInteger<long long>(*v);
  }
  const Json* wires = member(doc, "wires");
  if (wires && !wires->is_array()) throw typeError("\"wires\" must be a list");

  DecodedComps decoded = decodeComps(doc, data.report);
  data.wires = decodeWires(wires, decoded, data.report);
  data.comps = std::move(decoded.comps);
  return data;
}

}  // namespace

long long highestIntegerId(const std::vector<CompInstance>& comps,
                           const std::vector<WireData>& wires, long long ceiling) {
  long long highest = 0;
  auto count = [&](std::string_view id) {
    if (auto n = readInteger(id); n && *n <= ceiling) highest = std::max(highest, *n);
  };
  for (const CompInstance& c : comps) count(c.id);
  for (const WireData& w : wires) count(wireIdRest(w.id));
  return highest;
}

std::string ProjectSerializer::encode(const std::vector<CompInstance>& components,
                                      const std::vector<WireData>& wires, std::string_view name,
                                      std::string_view projectId,
                                      std::chrono::microseconds savedAt) {
  // A later component under an id already written replaces the earlier one in its place.
  Json comps = Json::object();
  auto& members = comps.get_ref<Json::object_t&>();
  std::unordered_map<std::string_view, std::size_t> position;
  position.reserve(components.size());
  members.reserve(components.size());
  for (const CompInstance& c : components) {
    auto [it, isNew] = position.emplace(c.id, members.size());
    if (isNew) {
      members.emplace_back(c.id, encodeComp(c));
    } else {
      (members.begin() + static_cast<std::ptrdiff_t>(it->second))->second = encodeComp(c);
    }
  }
  Json wireList = Json::array();
  for (const WireData& w : wires) wireList.push_back(encodeWire(w));

  Json stats = Json::object();
  append(stats, "components", members.size());
  append(stats, "wires", wires.size());

  Json doc = Json::object();
  append(doc, "name", std::string(name));
  append(doc, "projectId", std::string(projectId));
  append(doc, "schemaVersion", kSchemaVersion);
  append(doc, "version", kFormatVersion);
  append(doc, "savedAt", utcIsoText(savedAt));
  append(doc, "comps", std::move(comps));
  append(doc, "wires", std::move(wireList));
  append(doc, "idc", highestIntegerId(components, wires));
  append(doc, "stats", std::move(stats));
  // Texts that are not valid UTF-8 are written with replacement characters, not refused.
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ProjectData ProjectSerializer::decode(std::string_view text) {
  Json doc = parseDocument(text);
  if (!doc.is_object()) throw typeError("the document must be an object");
  return parseMap(doc);
}

}  // namespace korvane
