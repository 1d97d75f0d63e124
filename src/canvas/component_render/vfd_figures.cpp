#include "canvas/component_render/vfd_figures.h"

#include <algorithm>

#include "canvas/component_render/primitives.h"

namespace korvane::render {

VfdFigures vfdFigures(const CompInstance& c) {
  // A stored 0 stays 0: only a missing or null limit takes the default.
  const auto present = [&](const char* key) {
    if (!c.props.is_object()) return false;
    const auto it = c.props.find(key);
    return it != c.props.end() && !it->is_null();
  };
  VfdFigures out;
  out.fMax = present("freqMax") ? std::max(pnum(c, "freqMax", 50), 1.0) : 50.0;
  out.fMin = present("freqMin") ? std::max(pnum(c, "freqMin", 0), 0.0) : 0.0;
  out.f = std::min(std::max(pnum(c, "freqOut", 50), out.fMin), out.fMax);
  return out;
}

}  // namespace korvane::render
