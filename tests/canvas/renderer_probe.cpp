/*
 * Builds catalogue components for renderer tests and turns world coordinates into pixels. The
 * component builders start from createComponent and then overwrite properties or box size, and the
 * result goes through paintBody to probe, which share kProbeZoom and so must scale alike.
 */
#include "renderer_probe.h"

#include <QPainter>
#include <cmath>

#include "canvas/component_render/component_render.h"
#include "data/catalog/catalog.h"

namespace korvane::testing {

CompInstance component(std::string_view typeId, const Json& props, std::string_view state) {
  CompInstance c = createComponent(typeId, 0, 0);
  for (const auto& [key, value] : props.items()) c.props[key] = value;
  if (!state.empty()) c.state = std::string(state);
  return c;
}

QImage paintBody(const CompInstance& c, double t) {
  // Rounding up before zooming keeps a fractional edge on the image: a width of 24.5 gives 25 * 4
  // = 100 pixels.
  QImage image(static_cast<int>(std::ceil(c.w)) * kProbeZoom,
               static_cast<int>(std::ceil(c.h)) * kProbeZoom, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(kProbeZoom, kProbeZoom);
  paintComponentBody(p, c, t);
  return image;
}

QRgb probe(const QImage& image, double x, double y) {
  return image.pixel(static_cast<int>(std::floor(x * kProbeZoom)),
                     static_cast<int>(std::floor(y * kProbeZoom)));
}

CompInstance rosette(int n, const Json& props) {
  Json all = props;
  // Written after the copy, so n wins over an "outs" in props and agrees with the terminals.
  all["outs"] = n;
  CompInstance c = component("rosette", all);
  c.w = 24.0 * n + 36;
  c.h = 42;
  c.terminals = roseTerminals(n);
  return c;
}

CompInstance panel(std::string_view size) {
  struct Box {
    std::string_view word;
    double w;
    double h;
  };
  constexpr Box kBoxes[] = {
      {"small", 400, 300}, {"medium", 600, 440}, {"large", 900, 640}, {"xlarge", 1200, 820}};
  CompInstance c = component("panel_empty", {{"size", size}});
  // An unlisted word matches nothing and leaves the catalogue's box.
  for (const Box& b : kBoxes) {
    if (b.word == size) {
      c.w = b.w;
      c.h = b.h;
    }
  }
  return c;
}

}  // namespace korvane::testing
