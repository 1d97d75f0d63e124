/*
 * Measures and paints one menu row from a look and a state, both passed in by the caller; nothing
 * is kept between calls. The font and the label's rectangle come from helpers that measuring and
 * painting share, so menuRowCutsLabel reports a cut by the same weight and width that paintMenuRow
 * elides with. The look's lengths are logical and are scaled for the row on each call.
 */
#include "ui/widgets/menu_row_look.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {
constexpr QRgb kMenuRowChosenFill = 0xFFE8EFFF;
constexpr QRgb kMenuRowHoverFill = 0xFFF3F6FF;
constexpr int kMenuRowChosenWeight = 600;
}  // namespace

// A chosen label is raised to 600 but never made lighter: 400 becomes 600, while 700 stays 700.
QFont menuRowFont(const QWidget* row, const MenuRowLook& look, bool chosen) {
  const int weight = chosen ? std::max(look.weight, kMenuRowChosenWeight) : look.weight;
  return fonts::make(look.family, look.fontPx, weight, UiScale::of(row));
}

// With a padX of 12 the label starts at 12 + 3 + 8 = 23 logical pixels, whether or not the bar is
// drawn.
double menuRowTextLeft(const QWidget* row, const MenuRowLook& look) {
  return UiScale::pxF(row, look.padX + kMenuRowBarWidth + kMenuRowBarGap);
}

namespace {
QRectF menuRowTextRect(const QWidget* row, const MenuRowLook& look) {
  const double left = menuRowTextLeft(row, look);
  const double padX = UiScale::pxF(row, look.padX);
  // At scale 1 a row 200 wide with a padX of 12 leaves 200 - 23 - 12 = 165; a row narrower than
  // its margins gets 0, not a negative width.
  return {left, 0, std::max(0.0, row->width() - left - padX), double(row->height())};
}
}  // namespace

// Pass the state the row is drawn in: a label that fits in the normal weight may be cut in the
// heavier one.
bool menuRowCutsLabel(const QWidget* row, const MenuRowLook& look, const QString& label,
                      bool chosen) {
  const QFontMetricsF metrics(menuRowFont(row, look, chosen));
  return metrics.horizontalAdvance(label) > menuRowTextRect(row, look).width();
}

void paintMenuRow(QPainter& p, const QWidget* row, const MenuRowLook& look, const QString& label,
                  MenuRowState state) {
  const QRectF box(row->rect());
  if (state.chosen || state.pressed) {
    p.fillRect(box, tokens::color(kMenuRowChosenFill));
  } else if (state.hovered) {
    p.fillRect(box, tokens::color(kMenuRowHoverFill));
  }
  const double padX = UiScale::pxF(row, look.padX);
  if (state.chosen) {
    const double barW = UiScale::pxF(row, kMenuRowBarWidth);
    const double barH = UiScale::pxF(row, kMenuRowBarHeight);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tokens::color(tokens::kAccent));
    p.drawRoundedRect(QRectF(padX, (box.height() - barH) / 2, barW, barH), barW / 2, barW / 2);
    p.restore();
  }
  const QRectF text = menuRowTextRect(row, look);
  const QFont font = menuRowFont(row, look, state.chosen);
  p.setFont(font);
  p.setPen(tokens::color(state.chosen ? tokens::kAccent : tokens::kBodyText));
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(label, Qt::ElideRight, text.width()));
}

}  // namespace korvane
