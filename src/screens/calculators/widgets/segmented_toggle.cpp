/*
 * Wraps an AppToggleGroup, which works with label strings, so that callers can work with
 * positions. A position becomes a label on the way in, through rebuild() and setSelected(), and a
 * picked label becomes a position again in picked(). The group is replaced whenever the labels
 * change, so a pointer from group() lasts only until then.
 */
#include "screens/calculators/widgets/segmented_toggle.h"

#include <QVBoxLayout>

#include "ui/theme/tokens.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

AppToggleGroupOptions toggleLook(std::optional<double> minWidth) {
  AppToggleGroupOptions look;
  look.height = 40;
  look.padding = 16;
  look.fontSize = 15;
  look.fontWeight = 600;
  look.selectedText = Qt::white;
  look.unselectedText = tokens::color(tokens::kInkSecondary);
  look.thumbGradient = brandGradient();  // accent blue at the top left to bright blue
  look.minWidth = minWidth;
  return look;
}

}  // namespace

SegmentedToggle::SegmentedToggle(QStringList labels, int selected,
                                 std::function<void(int)> onChanged, std::optional<double> minWidth,
                                 QWidget* parent)
    : QWidget(parent),
      labels_(std::move(labels)),
      selected_(selected),
      onChanged_(std::move(onChanged)),
      minWidth_(minWidth) {
  setObjectName("segmented_toggle");
  // The height is fixed to the hint, which comes from the inner group.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void SegmentedToggle::rebuild() {
  if (group_) {
    // A pick may be what changed the labels: the old group finishes its callback first.
    group_->hide();
    group_->deleteLater();
  }
  // A position outside the list gives an empty string here instead of failing, for example after
  // the list got shorter.
  const QString current = labels_.value(selected_);
  group_ = new AppToggleGroup(
      labels_, current, [this](const QString& label) { picked(label); }, toggleLook(minWidth_),
      this);
  layout()->addWidget(group_);
  updateGeometry();
}

void SegmentedToggle::picked(const QString& label) {
  // The first position of the label, as the drop-down reports labels only.
  const int index = int(labels_.indexOf(label));
  // selected_ is not changed by a pick: the callback's owner calls setSelected() if the pick is to
  // be remembered. A label not in the list gives -1 and is dropped.
  if (index >= 0 && onChanged_) onChanged_(index);
}

void SegmentedToggle::setSelected(int index) {
  selected_ = index;
  group_->setSelected(labels_.value(index));
}

void SegmentedToggle::setLabels(QStringList labels) {
  // Equal labels keep the present group, so repeated calls with the same list cost no rebuild.
  if (labels == labels_) return;
  labels_ = std::move(labels);
  rebuild();
}

QSize SegmentedToggle::sizeHint() const { return group_->sizeHint(); }
QSize SegmentedToggle::minimumSizeHint() const { return group_->minimumSizeHint(); }

}  // namespace korvane
