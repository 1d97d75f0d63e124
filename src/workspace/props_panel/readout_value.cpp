/*
 * Shows one readout text in a label, turning a style into a font and touching only what differs
 * from the last spec applied. The stored spec is both the current state and the basis for the next
 * comparison.
 */
#include "workspace/props_panel/readout_value.h"

#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

tokens::TextStyle styleOf(ReadoutStyle style, double textScale) {
  switch (style) {
    case ReadoutStyle::state:
      return {tokens::kFamilyNumbers, 11 * textScale, 400};
    case ReadoutStyle::contacts:
      return {tokens::kFamilyNumbers, 10 * textScale, 400};
    case ReadoutStyle::large:
      return {tokens::kFamilyNumbers, 16 * textScale, 700};
    case ReadoutStyle::nameplate:
      return {tokens::kFamilyNumbers, 12 * textScale, 700};
    case ReadoutStyle::energy:
      return {tokens::kFamilyNumbers, 13 * textScale, 700};
    case ReadoutStyle::reading:
      return {tokens::kFamilyNumbers, 20 * textScale, 700};
    // The plain style shares the final return, which also gives the function a result for a value
    // outside the enum.
    case ReadoutStyle::value:
      break;
  }
  return {tokens::kFamilyNumbers, 12 * textScale, 400};
}

}  // namespace

ReadoutValue::ReadoutValue(double textScale, QWidget* parent)
    : QLabel(parent), textScale_(textScale) {
  setObjectName("readout_value");
  // Markup characters in a reading appear literally.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

void ReadoutValue::set(const ReadoutSpec& given) {
  ReadoutSpec spec = given;
  // Replaced before the comparison, so contact specs that differ only in colour count as equal.
  if (spec.style == ReadoutStyle::contacts) spec.color = kContactsColor;
  // The flag forces the first call through, since a default spec would equal the initial one and
  // leave the label unstyled.
  if (styled_ && spec == spec_) return;
  if (!styled_ || spec.style != spec_.style) {
    UiScale::bind(this, {.textStyle = styleOf(spec.style, textScale_)});
  }
  if (!styled_ || spec.color != spec_.color) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(spec.color));
    setPalette(pal);
  }
  if (!styled_ || spec.text != spec_.text) setText(spec.text);
  spec_ = std::move(spec);
  styled_ = true;
}

}  // namespace korvane
