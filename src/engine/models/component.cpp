#include "engine/models/component.h"

#include <cmath>
#include <numbers>

namespace korvane {

namespace {
const std::vector<TermDef>& emptyTerms() {
  static const std::vector<TermDef> kEmpty;
  return kEmpty;
}
}  // namespace

const std::vector<TermDef>& CompInstance::terms() const {
  return terminals ? *terminals : emptyTerms();
}

const TermDef* CompInstance::terminal(std::string_view tid) const {
  for (const TermDef& t : terms()) {
    if (t.id == tid) return &t;
  }
  return nullptr;
}

Point CompInstance::terminalPosition(const TermDef& t) const {
  if (rot == 0) return {x + t.x, y + t.y};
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
