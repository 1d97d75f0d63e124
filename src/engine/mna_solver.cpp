#include "engine/mna_solver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/gauss_solve.h"
#include "engine/number_text.h"
#include "engine/sparse_solve.h"

namespace korvane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The white space of a regular expression's \s: ASCII blanks plus the
// Unicode spaces that appear in pasted text (no-break, BOM, ideographic).
std::size_t spaceLength(const std::string& s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return 1;
  auto at = [&](std::size_t k) -> unsigned char {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0;
  };
  if (c == 0xC2 && at(i + 1) == 0xA0) return 2;                       // U+00A0
  if (c == 0xEF && at(i + 1) == 0xBB && at(i + 2) == 0xBF) return 3;  // U+FEFF
  if (c == 0xE3 && at(i + 1) == 0x80 && at(i + 2) == 0x80) return 3;  // U+3000
  if (c == 0xE2 && at(i + 1) == 0x80) {
    const unsigned char d = at(i + 2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
  }
  if (c == 0xE2 && at(i + 1) == 0x81 && at(i + 2) == 0x9F) return 3;  // U+205F
  if (c == 0xE1 && at(i + 1) == 0x9A && at(i + 2) == 0x80) return 3;  // U+1680
  return 0;
}

// from_chars leaves its output untouched when a text is out of range. Left at zero, a run
// with a non-zero integer digit overflowed, and converts to infinity as decimal texts do.
[[gnu::noinline]] double zeroOrOverflow(std::string_view intDigits) {
  return intDigits.find_first_not_of('0') != std::string_view::npos
             ? std::numeric_limits<double>::infinity()
             : 0.0;
}

// Matches ^\s*[-+]?(\d*\.?\d+) by hand: optional blanks and sign, then digits with at
// most one point, ending in a digit. Returns the number or none.
std::optional<double> parseLeadingNumber(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = spaceLength(s, i);
    if (n == 0) break;
    i += n;
  }
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  const std::size_t intStart = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  const std::size_t intEnd = i;
  std::size_t fracEnd = intEnd;
  if (intEnd < s.size() && s[intEnd] == '.' && intEnd + 1 < s.size() && isDigit(s[intEnd + 1])) {
    fracEnd = intEnd + 1;
    while (fracEnd < s.size() && isDigit(s[fracEnd])) ++fracEnd;
  }
  if (fracEnd == intEnd && intEnd == intStart) return std::nullopt;
  // from_chars ignores the locale, which a Qt application sets from the environment.
  double v = 0;
  std::from_chars(s.data() + intStart, s.data() + fracEnd, v);
  if (v == 0) v = zeroOrOverflow(std::string_view(s).substr(intStart, intEnd - intStart));
  return negative ? -v : v;
}

}  // namespace

std::optional<double> parseFloatLike(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return parseLeadingNumber(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<double> parseFloatLike(const Json* value) {
  if (!value) return std::nullopt;
  return parseFloatLike(*value);
}

double pfOr(const Json* value, double fallback) {
  const std::optional<double> v = parseFloatLike(value);
  if (!v || *v == 0 || std::isnan(*v)) return fallback;
  return *v;
}

double pfOr(const Json& value, double fallback) { return pfOr(&value, fallback); }

double propOr(const CompInstance& comp, const char* key, double fallback) {
  if (!comp.props.is_object()) return fallback;
  auto it = comp.props.find(key);
  if (it == comp.props.end()) return fallback;
  return pfOr(&*it, fallback);
}

int fanCoilSpeed(const CompInstance& comp) {
  std::optional<double> speed;
  if (comp.props.is_object()) {
    const auto it = comp.props.find("speed");
    if (it != comp.props.end()) speed = parseFloatLike(*it);
  }
  const double sp = std::trunc(speed.value_or(1));
  return std::isnan(sp) ? 1 : static_cast<int>(std::clamp(sp, 1.0, 5.0));
}

namespace {

constexpr double kSourceSiemens = 1e9;
constexpr double kReportFloor = 0.05;

// Net names as small integers for one solve; combined sources only reuse known names.
// An open-addressing table over the names' views: one allocation for a whole solve, where
// a node-based map allocates per net.
class NetIds {
 public:
  explicit NetIds(std::size_t expected) : slots_(tableSizeFor(expected)) {
    names_.reserve(expected);
    hashes_.reserve(expected);
  }
  int id(std::string_view name) {
    if (2 * (names_.size() + 1) > slots_.size()) grow();
    const std::size_t h = hashText(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.id < 0) {
        s = {h, static_cast<int>(names_.size())};
        names_.push_back(name);
        hashes_.push_back(h);
        return s.id;
      }
      if (s.hash == h && names_[static_cast<std::size_t>(s.id)] == name) return s.id;
    }
  }
  std::string_view name(int id) const { return names_[static_cast<std::size_t>(id)]; }
  // hashText of the name, made once for the lookups here and the result's entries.
  std::size_t hash(int id) const { return hashes_[static_cast<std::size_t>(id)]; }
  std::size_t size() const { return names_.size(); }

 private:
  struct Slot {
    std::size_t hash = 0;
    int id = -1;
  };
  static std::size_t tableSizeFor(std::size_t n) {
    std::size_t size = 16;
    while (size < 2 * n) size *= 2;
    return size;
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.id < 0) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].id >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::string_view> names_;
  std::vector<std::size_t> hashes_;
};

struct Source {
  int plus;
  int minus;
  double volts;
  int group;  // -1: none
};

struct Load {
  int a;
  int b;
};

// Two sources that share a net become one, tested in this order.
std::optional<Source> combined(const Source& i, const Source& j) {
  if (i.minus == j.plus) return Source{i.plus, j.minus, i.volts + j.volts, -1};
  if (i.plus == j.minus) return Source{j.plus, i.minus, i.volts + j.volts, -1};
  if (i.plus == j.plus) return Source{i.minus, j.minus, std::abs(i.volts - j.volts), -1};
  if (i.minus == j.minus) return Source{i.plus, j.plus, std::abs(i.volts - j.volts), -1};
  return std::nullopt;
}

// Combines the first combinable pair in scan order and rescans from the start, until
// a whole scan finds none. Outputs of one component are never combined.
void combineSources(std::vector<Source>& sources) {
  for (bool again = true; again;) {
    again = false;
    for (std::size_t i = 0; i < sources.size() && !again; ++i) {
      for (std::size_t j = 0; j < sources.size(); ++j) {
        if (j == i) continue;
        if (sources[i].group >= 0 && sources[i].group == sources[j].group) continue;
        const std::optional<Source> merged = combined(sources[i], sources[j]);
        if (!merged) continue;
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(std::max(i, j)));
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(std::min(i, j)));
        sources.push_back(*merged);
        again = true;
        break;
      }
    }
  }
}

// The loads at each net, in list order (a load whose ends are one net is listed once).
class LoadsByNet {
 public:
  LoadsByNet(const std::vector<Load>& loads, std::size_t netCount) : start_(netCount + 1, 0) {
    for (const Load& l : loads) {
      ++start_[static_cast<std::size_t>(l.a) + 1];
      if (l.b != l.a) ++start_[static_cast<std::size_t>(l.b) + 1];
    }
    for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
    loads_.resize(start_.back());
    std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < loads.size(); ++i) {
      loads_[fill[static_cast<std::size_t>(loads[i].a)]++] = i;
      if (loads[i].b != loads[i].a) loads_[fill[static_cast<std::size_t>(loads[i].b)]++] = i;
    }
  }
  std::span<const std::size_t> at(int net) const {
    const auto n = static_cast<std::size_t>(net);
    return {loads_.data() + start_[n], start_[n + 1] - start_[n]};
  }

 private:
  std::vector<std::size_t> start_;
  std::vector<std::size_t> loads_;
};

// One source group: its nets in the order they joined (the reference first) and its
// loads in list order.
struct GroupNetwork {
  std::vector<int> nets;
  std::vector<std::size_t> loads;
};

// Puts a pass's loads in list order: a large pass by marking and reading the list, which
// beats sorting it.
void inListOrder(std::vector<std::size_t>& pass, std::vector<char>& marks) {
  if (pass.size() * 8 < marks.size() || marks.empty()) {
    std::sort(pass.begin(), pass.end());
    return;
  }
  for (const std::size_t l : pass) marks[l] = 1;
  pass.clear();
  for (std::size_t l = 0; l < marks.size(); ++l) {
    if (marks[l]) {
      pass.push_back(l);
      marks[l] = 0;
    }
  }
}

// Grows the net set from the reference and the sources' plus nets. Each pass takes the
// loads touching the set as it stood when the pass began and adds both ends of each in
// list order; only loads at the nets that joined in the previous pass can be new, so
// each pass looks at those alone.
void growNetSet(GroupNetwork& g, const std::vector<Load>& loads, const LoadsByNet& byNet,
                std::vector<int>& position, std::vector<char>& taken) {
  const auto join = [&](int net) {
    int& pos = position[static_cast<std::size_t>(net)];
    if (pos < 0) {
      pos = static_cast<int>(g.nets.size());
      g.nets.push_back(net);
    }
  };
  std::vector<std::size_t> pass;
  std::vector<char> marks(loads.size() >= 256 ? loads.size() : 0, 0);
  for (std::size_t frontier = 0; frontier < g.nets.size();) {
    const std::size_t end = g.nets.size();
    pass.clear();
    for (std::size_t k = frontier; k < end; ++k) {
      for (const std::size_t l : byNet.at(g.nets[k])) {
        if (taken[l]) continue;
        taken[l] = 1;
        pass.push_back(l);
      }
    }
    inListOrder(pass, marks);
    for (const std::size_t l : pass) {
      join(loads[l].a);
      join(loads[l].b);
    }
    g.loads.insert(g.loads.end(), pass.begin(), pass.end());
    frontier = end;
  }
  // The taken marks are this group's loads alone: where the group holds much of the list,
  // reading them in order beats sorting.
  if (g.loads.size() * 8 < taken.size()) {
    std::sort(g.loads.begin(), g.loads.end());
  } else {
    g.loads.clear();
    for (std::size_t l = 0; l < taken.size(); ++l) {
      if (taken[l]) g.loads.push_back(l);
    }
  }
}

// One source group's nodal system, as both solves read it.
template <class FreeIndex>
struct GroupSystem {
  const GroupNetwork& g;
  const std::vector<Load>& netLoads;
  const std::vector<MnaLoad>& loads;
  const std::vector<Source>& srcs;
  int reference;
  FreeIndex freeIndex;
};
template <class FreeIndex>
GroupSystem(const GroupNetwork&, const std::vector<Load>&, const std::vector<MnaLoad>&,
            const std::vector<Source>&, int, FreeIndex) -> GroupSystem<FreeIndex>;

// The dense elimination on the augmented matrix.
template <class FreeIndex>
std::vector<double> solveDense(const GroupSystem<FreeIndex>& s, std::size_t n) {
  const std::size_t width = n + 1;
  std::vector<double> a(n * width, 0.0);
  const auto at = [&](int r, int c) -> double& {
    return a[static_cast<std::size_t>(r) * width + static_cast<std::size_t>(c)];
  };
  for (const std::size_t l : s.g.loads) {
    if (s.netLoads[l].a == s.netLoads[l].b) continue;
    const double gl = 1 / s.loads[l].ohms;
    const int ia = s.freeIndex(s.netLoads[l].a);
    const int ib = s.freeIndex(s.netLoads[l].b);
    if (ia >= 0) at(ia, ia) += gl;
    if (ib >= 0) at(ib, ib) += gl;
    if (ia >= 0 && ib >= 0) {
      at(ia, ib) -= gl;
      at(ib, ia) -= gl;
    }
  }
  // A source is a 1e9-siemens tie from its plus net to the reference, fed with the
  // current that holds the net at its voltage.
  for (const Source& src : s.srcs) {
    if (src.minus != s.reference || src.plus == s.reference) continue;
    const int p = s.freeIndex(src.plus);
    at(p, p) += kSourceSiemens;
    at(p, static_cast<int>(n)) += src.volts * kSourceSiemens;
  }
  return gaussSolve(a, n);
}

// Bounds within which the sparse factorization's answer is the elimination's: the matrix
// is then symmetric positive definite, and every pivot, in any order, is at least the
// conductance of one path from its net to the reference (1 / the group's total resistance),
// far above the elimination's floor of 1e-12, so it neither swaps rows nor skips a net.
// Both orders round differently, and a low-ohm tie between nets beside loads of a thousand
// times its ohms and more turns that into more than 1e-9 V: such groups keep the elimination.
constexpr double kSparseMaxTotalOhms = 1e10;
constexpr double kSparseMaxSpread = 2e3;  // largest over smallest ohms of the group's loads
constexpr double kSparseMaxVolts = 1e7;

// The sparse solve of the group, or none where it might differ from the elimination.
template <class FreeIndex>
std::optional<std::vector<double>> solveSparse(const GroupSystem<FreeIndex>& s, std::size_t n) {
  if (!sparseSolveAvailable()) return std::nullopt;
  struct Entry {
    int col;
    int row;
    double value;
  };
  std::vector<Entry> entries;
  entries.reserve(s.g.loads.size() * 4 + n);
  std::vector<double> rhs(n, 0.0);
  double totalOhms = 0;
  double minOhms = std::numeric_limits<double>::infinity();
  double maxOhms = 0;
  for (const std::size_t l : s.g.loads) {
    if (s.netLoads[l].a == s.netLoads[l].b) continue;
    const double ohms = s.loads[l].ohms;
    if (!(ohms > 0)) return std::nullopt;  // NaN too
    totalOhms += ohms;
    minOhms = std::min(minOhms, ohms);
    maxOhms = std::max(maxOhms, ohms);
    if (!(totalOhms <= kSparseMaxTotalOhms) || maxOhms > kSparseMaxSpread * minOhms)
      return std::nullopt;
    const double gl = 1 / ohms;
    const int ia = s.freeIndex(s.netLoads[l].a);
    const int ib = s.freeIndex(s.netLoads[l].b);
    if (ia >= 0) entries.push_back({ia, ia, gl});
    if (ib >= 0) entries.push_back({ib, ib, gl});
    if (ia >= 0 && ib >= 0) {
      entries.push_back({ia, ib, -gl});
      entries.push_back({ib, ia, -gl});
    }
  }
  for (const Source& src : s.srcs) {
    if (src.minus != s.reference || src.plus == s.reference) continue;
    if (!(std::abs(src.volts) <= kSparseMaxVolts)) return std::nullopt;
    const int p = s.freeIndex(src.plus);
    entries.push_back({p, p, kSourceSiemens});
    rhs[static_cast<std::size_t>(p)] += src.volts * kSourceSiemens;
  }
  // Compressed columns by counting; each column's few rows are then put in order and the
  // entries of one row summed.
  SparseSystem system;
  system.n = static_cast<int>(n);
  std::vector<int> start(n + 1, 0);
  for (const Entry& e : entries) ++start[static_cast<std::size_t>(e.col) + 1];
  for (std::size_t c = 1; c <= n; ++c) start[c] += start[c - 1];
  std::vector<std::pair<int, double>> byColumn(entries.size());
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (const Entry& e : entries)
    byColumn[static_cast<std::size_t>(fill[static_cast<std::size_t>(e.col)]++)] = {e.row, e.value};
  system.colStart.assign(n + 1, 0);
  system.rows.reserve(entries.size());
  system.values.reserve(entries.size());
  for (std::size_t c = 0; c < n; ++c) {
    const auto first = byColumn.begin() + start[c];
    const auto last = byColumn.begin() + start[c + 1];
    // Most columns hold a net's few neighbours: an insertion sort there, stable and free of
    // the buffer that stable_sort allocates; a busbar's long column takes stable_sort.
    const auto byRow = [](const auto& x, const auto& y) { return x.first < y.first; };
    if (last - first > 32) {
      std::stable_sort(first, last, byRow);
    } else {
      for (auto it = first + (first != last ? 1 : 0); it < last; ++it) {
        const auto entry = *it;
        auto hole = it;
        for (; hole != first && byRow(entry, *(hole - 1)); --hole) *hole = *(hole - 1);
        *hole = entry;
      }
    }
    for (auto it = first; it != last; ++it) {
      if (it != first && it->first == (it - 1)->first) {
        system.values.back() += it->second;
        continue;
      }
      system.rows.push_back(it->first);
      system.values.push_back(it->second);
    }
    system.colStart[c + 1] = static_cast<int>(system.rows.size());
  }
  system.rhs = std::move(rhs);
  return sparseSolve(system);
}

void raise(OrderedMap<double>& map, std::string_view key, std::size_t hash, double value) {
  const auto [old, added] = map.tryAdd(key, hash);
  if (added || value > *old) *old = value;
}

}  // namespace

OrderedMap<double> solveMna(const std::vector<MnaLoad>& loads, OrderedMap<double>& currents,
                            OrderedMap<double>& voltages, std::vector<MnaSource> sources,
                            MnaMethod method) {
  OrderedMap<double> result;
  if (sources.empty() || loads.empty()) return result;

  // Most nets are named by loads; a load's two ends give at most two new names.
  NetIds nets(loads.size() + sources.size() + 1);
  std::vector<Load> netLoads;
  netLoads.reserve(loads.size());
  for (const MnaLoad& l : loads) netLoads.push_back({nets.id(l.a), nets.id(l.b)});
  std::unordered_map<std::string_view, int, TextHash, std::equal_to<>> groupIds;
  std::vector<Source> srcs;
  srcs.reserve(sources.size());
  for (const MnaSource& s : sources) {
    int group = -1;
    if (s.group)
      group = groupIds.try_emplace(*s.group, static_cast<int>(groupIds.size())).first->second;
    srcs.push_back({nets.id(s.plus), nets.id(s.minus), s.volts, group});
  }
  combineSources(srcs);

  // Groups by minus net, in order of first appearance.
  std::vector<int> references;
  for (const Source& s : srcs) {
    if (std::find(references.begin(), references.end(), s.minus) == references.end()) {
      references.push_back(s.minus);
    }
  }

  result.reserve(nets.size());
  currents.reserve(currents.size() + loads.size());
  voltages.reserve(voltages.size() + loads.size());
  const LoadsByNet byNet(netLoads, nets.size());
  std::vector<int> position(nets.size(), -1);
  std::vector<char> taken(loads.size(), 0);
  for (const int reference : references) {
    GroupNetwork g;
    position[static_cast<std::size_t>(reference)] = 0;
    g.nets.push_back(reference);
    for (const Source& s : srcs) {
      if (s.minus != reference) continue;
      int& pos = position[static_cast<std::size_t>(s.plus)];
      if (pos < 0) {
        pos = static_cast<int>(g.nets.size());
        g.nets.push_back(s.plus);
      }
    }
    growNetSet(g, netLoads, byNet, position, taken);

    // Free nets are numbered in joining order after the reference.
    const std::size_t n = g.nets.size() - 1;
    const auto freeIndex = [&](int net) { return position[static_cast<std::size_t>(net)] - 1; };
    if (n > 0) {
      const GroupSystem system{g, netLoads, loads, srcs, reference, freeIndex};
      std::optional<std::vector<double>> sparse;
      if (method == MnaMethod::kSparse || (method == MnaMethod::kAuto && n >= kSparseFromNets))
        sparse = solveSparse(system, n);
      const std::vector<double> x = sparse ? std::move(*sparse) : solveDense(system, n);

      const auto volts = [&](int net) { return net == reference ? 0.0 : x[freeIndex(net)]; };
      for (const std::size_t l : g.loads) {
        const MnaLoad& load = loads[l];
        const double d = std::abs(volts(netLoads[l].a) - volts(netLoads[l].b));
        const std::size_t h = OrderedMap<double>::hashOf(load.id);
        raise(voltages, load.id, h, d >= kReportFloor ? d : 0.0);
        raise(currents, load.id, h, load.ohms > 0 ? d / load.ohms : 0.0);
      }
      for (std::size_t i = 0; i < n; ++i) {
        const int net = g.nets[i + 1];
        *result.tryAdd(nets.name(net), nets.hash(net)).first = x[i];
      }
    }

    for (const int net : g.nets) position[static_cast<std::size_t>(net)] = -1;
    for (const std::size_t l : g.loads) taken[l] = 0;
  }
  return result;
}

namespace {

constexpr std::string_view kFixedOhmTypes[] = {"plt_red", "plt_grn", "plt_blu",  "plt_yel",
                                               "buzzer",  "tower_l", "tower_dc", "starter_m"};
constexpr double kFixedOhms = 1000;

// Rated watts: "W", else "kW" × 1000 (NaN when that text holds no number), else `fallback`.
double ratedWatts(const CompInstance& comp, double fallback) {
  double p = propOr(comp, "W", 0);
  if (p == 0 && comp.props.is_object()) {
    const auto kw = comp.props.find("kW");
    if (kw != comp.props.end() && !kw->is_null()) {
      p = parseFloatLike(*kw).value_or(std::nan("")) * 1000;
    }
  }
  if (p == 0 || std::isnan(p)) return fallback;
  return p;
}

}  // namespace

double loadR(const CompInstance& comp) {
  if (std::find(std::begin(kFixedOhmTypes), std::end(kFixedOhmTypes), comp.defId) !=
      std::end(kFixedOhmTypes)) {
    return kFixedOhms;
  }
  const double v = propOr(comp, "V", 220);
  return v * v / ratedWatts(comp, 100);
}

double realI(const CompInstance& comp, const OrderedMap<double>& currents, double volts) {
  if (const double* i = currents.find(comp.id); i && *i > 0) return roundTo(*i, 2);
  if (!(volts > 0)) return 0;
  return roundTo(ratedWatts(comp, 5) / volts, 2);
}

}  // namespace korvane
