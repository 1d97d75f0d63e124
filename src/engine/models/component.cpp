/*
 * Compares components exactly, finds and places their terminals, and builds the keys under which
 * buildGraph links wires. Terminal lookup goes through terms(), so a component without a terminal
 * list acts as one with an empty list.
 */
#include "engine/models/component.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace korvane {

namespace {
// Static, because terms() hands out a reference that must outlive the call.
const std::vector<TermDef>& emptyTerms() {
  static const std::vector<TermDef> kEmpty;
  return kEmpty;
}

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself when the bits match.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The type check comes first because Json's own == finds integer 1 equal to 1.0.
bool identicalJson(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      // Equal sizes keep j from running past b's end as both iterators advance together.
      if (a.size() != b.size()) return false;
      auto j = b.begin();
      for (auto i = a.begin(); i != a.end(); ++i, ++j) {
        if (i.key() != j.key() || !identicalJson(*i, *j)) return false;
      }
      return true;
    }
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!identicalJson(a[i], b[i])) return false;
      }
      return true;
    }
    case Json::value_t::number_float:
      return sameBits(a.get<double>(), b.get<double>());
    default:
      return a == b;
  }
}

}  // namespace

bool identicalComponents(const CompInstance& a, const CompInstance& b) {
  return a.energized == b.energized && a.rot == b.rot && a.defVersion == b.defVersion &&
         a.terminals == b.terminals && sameBits(a.x, b.x) && sameBits(a.y, b.y) &&
         sameBits(a.w, b.w) && sameBits(a.h, b.h) && a.id == b.id && a.defId == b.defId &&
         a.state == b.state && a.name == b.name && identicalJson(a.props, b.props);
}

const std::vector<TermDef>& CompInstance::terms() const {
  return terminals ? *terminals : emptyTerms();
}

// The first match wins; null means no such terminal.
const TermDef* CompInstance::terminal(std::string_view tid) const {
  for (const TermDef& t : terms()) {
    if (t.id == tid) return &t;
  }
  return nullptr;
}

Point CompInstance::terminalPosition(const TermDef& t) const {
  if (rot == 0) return {x + t.x, y + t.y};
  // Rotation is about the box centre: with w 40, h 20 and rot 90, terminal (40, 10) lands at (x +
  // 20, y + 30), within rounding.
  const double cx = w / 2;
  const double cy = h / 2;
  const double theta = rot * std::numbers::pi / 180.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double dx = t.x - cx;
  const double dy = t.y - cy;
  return {x + dx * c - dy * s + cx, y + dx * s + dy * c + cy};
}

std::string terminalKey(std::string_view compId, std::string_view tid) {
  std::string key;
  key.reserve(compId.size() + tid.size() + 1);
  key.append(compId);
  key.push_back(':');
  key.append(tid);
  return key;
}

}  // namespace korvane
