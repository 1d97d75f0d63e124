#include "workspace/library_drawer.h"

#include <QPainter>
#include <algorithm>

#include "canvas/component_render/component_render.h"
#include "data/catalog/catalog.h"

namespace korvane {

LibThumbPainter::LibThumbPainter(const CompDef& entry) {
  preview_.id = "thumb";
  preview_.defId = entry.id;
  preview_.state = entry.state;
  preview_.w = entry.w;
  preview_.h = entry.h;
  preview_.props = entry.props;
  preview_.energized = false;
  // No terminals, so the thumbnail shows no terminal dots.
  preview_.terminals = std::make_shared<const std::vector<TermDef>>();
  preview_.name.clear();
  preview_.rot = 0;
  preview_.defVersion = 1;
}

void LibThumbPainter::paint(QPainter& p, QSizeF size) const {
  if (preview_.w <= 0 || preview_.h <= 0) return;
  const double s = std::min(size.width() / preview_.w, size.height() / preview_.h);
  p.save();
  p.translate((size.width() - preview_.w * s) / 2, (size.height() - preview_.h * s) / 2);
  p.scale(s, s);
  paintComponent(p, preview_);
  p.restore();
}

}  // namespace korvane
