/*
 * Lays components out in a grid of equal cells and paints each with the renderer's own body and
 * terminal functions, above a caption. The cell size is settled from all the components before the
 * image is made, and then each cell is painted in turn. Saving renders the sheet the same way and
 * writes it as a PNG into the screenshot folder.
 */
#include "support/canvas/contact_sheet.h"

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "data/catalog/catalog.h"
#include "support/ui/widget_testing.h"

namespace korvane::testing {

namespace {

constexpr double kPad = 12;      // sheet pixels around a picture
constexpr double kCaption = 18;  // caption band under it
constexpr double kCaptionSize = 11;

}  // namespace

SheetCell catalogCell(std::string_view typeId, std::string_view state, double t,
                      const QString& caption) {
  // An empty state word leaves the state that createComponent gave.
  CompInstance c = createComponent(typeId, 0, 0);
  if (!state.empty()) c.state = std::string(state);
  return {std::move(c), t, caption};
}

QImage renderContactSheet(const std::vector<SheetCell>& cells, const SheetOptions& options) {
  double maxW = 40;
  double maxH = 40;
  for (const auto& cell : cells) {
    maxW = std::max(maxW, std::min(cell.component.w, options.maxCellW));
    maxH = std::max(maxH, std::min(cell.component.h, options.maxCellH));
  }
  // Padding and caption are in sheet pixels and do not grow with the scale: a largest width of 180
  // at scale 2 gives 180 * 2 + 24 = 384.
  const double cellW = maxW * options.scale + 2 * kPad;
  const double cellH = maxH * options.scale + 2 * kPad + kCaption;
  // Fewer cells than columns narrow the sheet to fit them. The lower bound of 1 keeps the
  // divisions below valid for an empty list, which yields one blank cell.
  const int columns = std::max(1, std::min<int>(options.columns, static_cast<int>(cells.size())));
  const int rows = static_cast<int>((cells.size() + columns - 1) / columns);
  QImage image(static_cast<int>(std::ceil(cellW * columns)),
               static_cast<int>(std::ceil(cellH * std::max(rows, 1))),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);

  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const SheetCell& cell = cells[i];
    const double left = static_cast<double>(i % columns) * cellW;
    const double top = static_cast<double>(i / columns) * cellH;
    p.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on a pixel row, so the frame stays sharp
    // under antialiasing.
    p.drawRect(QRectF(left + 0.5, top + 0.5, cellW - 1, cellH - 1));

    const CompInstance& c = cell.component;
    // Only ever shrinks: a body 360 wide in a 180 limit gets 0.5, a smaller one stays at 1. A zero
    // width or height is left out of the division.
    const double fit = std::min({1.0, c.w > 0 ? maxW / c.w : 1.0, c.h > 0 ? maxH / c.h : 1.0});
    p.save();
    // Moving before scaling keeps the offset in sheet pixels. The restore below returns to those
    // units for the caption.
    p.translate(left + kPad, top + kPad);
    p.scale(options.scale * fit, options.scale * fit);
    paintComponentBody(p, c, cell.t);
    if (options.terminals) paintTerminals(p, c);
    p.restore();

    QString caption = cell.caption.isEmpty() ? QString::fromStdString(c.defId) : cell.caption;
    if (fit < 1) caption += QString(" (x%1)").arg(fit, 0, 'g', 2);
    drawSvgText(p, caption, left + cellW / 2, top + cellH - 6, kCaptionSize, 0xFF334155,
                TxtAnchor::middle);
  }
  return image;
}

QString saveContactSheet(const std::vector<SheetCell>& cells, const QString& name,
                         const SheetOptions& options) {
  const QString dir = screenshotDir();
  if (!QDir().mkpath(dir)) return {};
  const QString path = QDir(dir).filePath(name + ".png");
  return renderContactSheet(cells, options).save(path, "PNG") ? path : QString();
}

}  // namespace korvane::testing
