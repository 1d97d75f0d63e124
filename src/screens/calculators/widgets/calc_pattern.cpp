/*
 * Builds the captions, the caption-over-toggle group and the wrapping bar that pages put their
 * choices in. ChoiceGroup stacks a CaptionLabel over a SegmentedToggle and passes the change
 * callback straight to the toggle, and ChoiceBar hands its children to a WrapLayout. Text styles,
 * the caption gap and the section margins are registered through UiScale::bind.
 */
#include "screens/calculators/widgets/calc_pattern.h"

#include <QVBoxLayout>

#include "screens/calculators/widgets/segmented_toggle.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/wrap_layout.h"

namespace korvane {

CaptionLabel::CaptionLabel(const QString& name, const tokens::TextStyle& style, QWidget* parent)
    : QLabel(upperWords(name), parent) {
  setObjectName("calc_caption");
  // Keeps QLabel from guessing at rich text, so a name containing markup characters appears as
  // written.
  setTextFormat(Qt::PlainText);
  setStyleSheet(
      "background: transparent; color: " + tokens::AppColors::slate2().name(QColor::HexArgb) + ";");
  UiScale::bind(this, {.textStyle = style});
}

ChoiceGroup::ChoiceGroup(const QString& name, QStringList labels, int selected,
                         std::function<void(int)> onChanged, std::optional<double> minWidth,
                         QWidget* parent)
    : QWidget(parent) {
  setObjectName("choice_group");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  caption_ = new CaptionLabel(name, kChoiceCaption, this);
  toggle_ = new SegmentedToggle(std::move(labels), selected, std::move(onChanged), minWidth, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(caption_);
  column->addWidget(toggle_);
  UiScale::bind(this, {.layoutSpacing = kCaptionGap});
}

ChoiceBar::ChoiceBar(QWidget* parent) : QWidget(parent) {
  setObjectName("choice_bar");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Lets a parent layout ask for the height at a given width, so the bar can grow when its groups
  // wrap onto another row.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  new WrapLayout(kGap, kRowGap, RowAlign::bottom, this);
}

void ChoiceBar::addChild(QWidget* child) { layout()->addWidget(child); }

SectionLabel::SectionLabel(const QString& name, QWidget* parent)
    : CaptionLabel(name, kSectionCaption, parent) {
  // Replaces the "calc_caption" name set by the base constructor, so a lookup by that name does
  // not find section labels.
  setObjectName("section_label");
  UiScale::bind(this, {.textStyle = kSectionCaption, .contentsMargins = kMargins});
}

}  // namespace korvane
