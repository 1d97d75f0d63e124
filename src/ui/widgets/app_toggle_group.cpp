/*
 * Lays out, paints and handles input for a group of labelled choices that can appear in three
 * forms. Construction, a resize, a scale change and a new selection all go through relayout(),
 * which stores its result in layout_ for painting and hit testing to read. In the plain form the
 * group paints the labels itself; in the slider form it paints the track, thumb and border, and
 * child segments above them draw the labels. A pick only calls onChanged_; selected_ changes when
 * the owner calls setSelected().
 */
#include "ui/widgets/app_toggle_group.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {

namespace {

constexpr double kBorder = 1;
constexpr double kDivider = 1;
constexpr double kRadius = 8;
constexpr double kInnerRadius = 7;

QEasingCurve easeOut() { return anim::kEaseOut.toEasingCurve(); }

}  // namespace

// Works in logical pixels and reads no widget state, so the caller passes the width in. Labels of
// 40 and 60 with padding 16 give segments of 72 and 92; one divider and the two borders bring the
// natural width to 167. With a minimum of 200 the room for segments is 197, shared as 98 and 99,
// and a select is chosen below 208.
ToggleGroupLayout layoutToggleGroup(const std::vector<double>& labelWidths, double padding,
                                    std::optional<double> minWidth, std::optional<double> available,
                                    bool interactive) {
  ToggleGroupLayout out;
  const int n = int(labelWidths.size());
  const double dividers = std::max(0, n - 1) * kDivider;
  for (double w : labelWidths) out.widths.push_back(w + 2 * padding);
  const double inner = std::accumulate(out.widths.begin(), out.widths.end(), 0.0) + dividers;
  out.naturalWidth = inner + 2 * kBorder;
  out.neededWidth = out.naturalWidth;
  // Read-only groups stop here, so neither a minimum width nor a narrow parent changes them. The
  // empty case must also leave before the division by n and widths.back().
  if (!interactive || n == 0) return out;

  out.widened = minWidth && *minWidth > out.naturalWidth;
  if (out.widened) {
    out.neededWidth = *minWidth;
    // Whole-pixel shares; the last segment takes what is left so the sum is exact.
    const double room = *minWidth - 2 * kBorder - dividers;
    const double share = std::floor(room / n);
    std::fill(out.widths.begin(), out.widths.end(), share);
    out.widths.back() = room - share * (n - 1);
  }
  // sizeHint() asks for the same slack, so a group given its preferred width keeps its segments
  // instead of turning into a select.
  out.useSelect = available && *available < out.neededWidth + AppToggleGroup::kSelectSlack;
  return out;
}

// ---- AppToggleGroup ----

AppToggleGroup::AppToggleGroup(QStringList options, QString selected,
                               std::function<void(const QString&)> onChanged,
                               AppToggleGroupOptions look, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      selected_(std::move(selected)),
      onChanged_(std::move(onChanged)),
      look_(std::move(look)) {
  setObjectName("app_toggle_group");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  if (interactive()) setMouseTracking(true);
  setFixedHeight(UiScale::px(this, look_.height));
  // Made with the group, not on the first layout that fits them: a layout can come while a
  // stacked page switch has updates turned off above, and children made then kept them off,
  // showing the track without its labels.
  if (interactive() && look_.thumbGradient) createSegments();
  relayout(false);
}

QFont AppToggleGroup::labelFont(double scale) const {
  return fonts::make(tokens::kFamilyShell, look_.fontSize, look_.fontWeight, scale);
}

// Measured at scale 1 so the widths match the logical padding and minimum width they are added to
// or compared with; pixels come in later through UiScale.
std::vector<double> AppToggleGroup::labelWidths() const {
  const QFontMetricsF fm(labelFont(1.0));
  std::vector<double> out;
  for (const auto& label : options_) out.push_back(fm.horizontalAdvance(label));
  return out;
}

// Reads layout_, so within relayout() it answers for the new width only once the new layout is
// stored.
bool AppToggleGroup::isSlider() const {
  return interactive() && look_.thumbGradient && !layout_.useSelect;
}

std::vector<SliderSegment*> AppToggleGroup::sliderSegments() const { return segments_; }

// A selection that matches no option, as well as an empty list, gives 0, so callers must check for
// segments before indexing with it. The plain form compares labels instead and then marks nothing.
int AppToggleGroup::sliderIndex() const {
  const int i = int(options_.indexOf(selected_));
  return i < 0 ? 0 : i;
}

std::vector<double> AppToggleGroup::segmentLefts() const {
  std::vector<double> lefts;
  double x = 0;
  for (double w : layout_.widths) {
    lefts.push_back(x);
    x += w + kDivider;
  }
  return lefts;
}

double AppToggleGroup::boxWidth() const { return layout_.neededWidth; }

// Both edges are scaled from logical positions and the width is their difference, so rounding does
// not add up along the row. With widths 72 and 92 at scale 1, segment 1 starts at 1 + 73 = 74 and
// is 92 wide.
QRect AppToggleGroup::segmentRect(int index) const {
  if (index < 0 || index >= int(layout_.widths.size())) return {};
  const double left = kBorder + segmentLefts()[index];
  const int x0 = UiScale::px(this, left);
  const int x1 = UiScale::px(this, left + layout_.widths[index]);
  const int y0 = UiScale::px(this, kBorder);
  const int y1 = UiScale::px(this, look_.height - kBorder);
  return {x0, y0, x1 - x0, y1 - y0};
}

QSize AppToggleGroup::sizeHint() const {
  const double w = interactive() ? layout_.neededWidth + kSelectSlack : layout_.naturalWidth;
  return {int(std::ceil(UiScale::pxF(this, w))), UiScale::px(this, look_.height)};
}

QSize AppToggleGroup::minimumSizeHint() const {
  if (!interactive()) return sizeHint();
  // Below the needed width it turns into a select, which shrinks with an elided label.
  const double selectMin =
      2 * (1 + AppSelectBase::kPadding) + AppSelectBase::kGap + AppSelectBase::kChevron;
  return {UiScale::px(this, selectMin), UiScale::px(this, look_.height)};
}

// Recomputes the form and brings the select, segments and thumb into line with it. layout_ must be
// assigned first, because isSlider(), segmentRect() and segmentLefts() all read it.
void AppToggleGroup::relayout(bool animateThumb) {
  const std::optional<double> available =
      interactive() ? std::optional<double>(UiScale::logicalSize(this).width()) : std::nullopt;
  layout_ =
      layoutToggleGroup(labelWidths(), look_.padding, look_.minWidth, available, interactive());
  if (layout_.useSelect) {
    if (!select_) {
      std::vector<AppSelect<QString>::Item> items;
      for (const auto& label : options_) items.push_back({label, label});
      QPointer<AppToggleGroup> self(this);
      select_ = new AppSelect<QString>(
          selected_, std::move(items),
          [self](const QString& label) {
            if (self && self->onChanged_) self->onChanged_(label);
          },
          AppSelectOptions{look_.height, look_.fontSize, look_.fontSize, look_.height}, this);
    }
    // A selection made while the select was hidden has not reached it, so the value is set on each
    // pass that shows it.
    select_->setValue(selected_);
    select_->setGeometry(0, 0, width(), height());
    select_->show();
  } else if (select_) {
    select_->hide();
  }
  placeSegments();

  if (isSlider() && !layout_.widths.empty()) {
    const int i = sliderIndex();
    const double left = segmentLefts()[i];
    const double width = layout_.widths[i];
    // A running slide would go on writing its old target into thumbLeft_ and thumbWidth_; the new
    // one starts from wherever it had got to.
    if (thumbAnimation_) thumbAnimation_->stop();
    if (animateThumb) {
      const double fromLeft = thumbLeft_, fromWidth = thumbWidth_;
      thumbAnimation_ = anim::animate(this, 0, 1, kSlideMs, easeOut(), [=, this](double t) {
        thumbLeft_ = fromLeft + (left - fromLeft) * t;
        thumbWidth_ = fromWidth + (width - fromWidth) * t;
        update();
      });
    } else {
      thumbLeft_ = left;
      thumbWidth_ = width;
    }
  }
  updateGeometry();
  update();
}

void AppToggleGroup::createSegments() {
  QPointer<AppToggleGroup> self(this);
  // The segments are one Tab stop, the selected one; the arrows move among them and Enter or
  // Space picks the one reached.
  segmentKeys_ = new ArrowFocusGroup(this, {});
  // Set before any add(), which makes only the member at the current index a Tab stop.
  segmentKeys_->setCurrent(std::size_t(sliderIndex()));
  for (const auto& label : options_) {
    // Mouse and keyboard share this callback. It holds the group weakly, so a call after the group
    // is gone does nothing.
    const auto pick = [self, label] {
      if (self && self->onChanged_) self->onChanged_(label);
    };
    // The segment keeps a reference to look_, not a copy, so look_ must stay in place for as long
    // as the segment paints.
    auto* segment = new SliderSegment(
        label, [pick](const QString&) { pick(); }, look_, this);
    KeyboardTap::attach(segment, pick, {.radius = kInnerRadius});
    // segments_.size() is read before the push_back below, so each member's index equals its
    // option's index.
    segmentKeys_->add(segment, segments_.size());
    segment->hide();
    segments_.push_back(segment);
  }
}

void AppToggleGroup::placeSegments() {
  const bool slider = isSlider();
  const int selectedIndex = sliderIndex();
  for (int i = 0; i < int(segments_.size()); ++i) {
    segments_[i]->setVisible(slider);
    if (!slider) continue;
    segments_[i]->setGeometry(segmentRect(i));
    segments_[i]->setSelected(i == selectedIndex);
  }
}

// Does not call onChanged_, so an owner may call it from that callback without a loop. selected_
// is assigned first because sliderIndex() and relayout() read it.
void AppToggleGroup::setSelected(const QString& label) {
  if (label == selected_) return;
  selected_ = label;
  if (segmentKeys_) segmentKeys_->setCurrent(std::size_t(sliderIndex()));
  relayout(true);
}

bool AppToggleGroup::event(QEvent* event) {
  if (isScaleEvent(event)) {
    setFixedHeight(UiScale::px(this, look_.height));
    relayout(false);
  }
  return QWidget::event(event);
}

void AppToggleGroup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout(false);
}

// QRect::right() is the last pixel inside, hence the <=. A point on a divider or past the last
// segment gives -1.
int AppToggleGroup::hitSegment(QPoint pos) const {
  for (int i = 0; i < int(layout_.widths.size()); ++i) {
    // The whole height counts, border included, as a tap anywhere on the segment.
    const QRect r = segmentRect(i);
    if (pos.x() >= r.left() && pos.x() <= r.right() && pos.y() >= 0 && pos.y() < height()) {
      return i;
    }
  }
  return -1;
}

void AppToggleGroup::mousePressEvent(QMouseEvent* event) {
  pressedSegment_ = -1;
  if (!interactive() || layout_.useSelect || event->button() != Qt::LeftButton) {
    return QWidget::mousePressEvent(event);
  }
  // In the slider form the children take left clicks on their own area, leaving the border strips
  // above and below them to the group.
  pressedSegment_ = hitSegment(event->position().toPoint());
}

// Press and release must land on the same segment; sliding off cancels. Picking the segment
// already selected still calls onChanged_.
void AppToggleGroup::mouseReleaseEvent(QMouseEvent* event) {
  const int pressed = std::exchange(pressedSegment_, -1);
  if (pressed < 0 || !interactive()) return QWidget::mouseReleaseEvent(event);
  if (hitSegment(event->position().toPoint()) == pressed) onChanged_(options_[pressed]);
}

void AppToggleGroup::mouseMoveEvent(QMouseEvent* event) {
  if (interactive() && !layout_.useSelect) {
    if (hitSegment(event->position().toPoint()) >= 0) {
      setCursor(Qt::PointingHandCursor);
    } else {
      unsetCursor();
    }
  }
  QWidget::mouseMoveEvent(event);
}

void AppToggleGroup::paintEvent(QPaintEvent*) {
  if (layout_.useSelect || layout_.widths.empty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = UiScale::of(this);
  const double line = kBorder * s;
  const QRectF outer(0, 0, UiScale::px(this, boxWidth()), height());
  // The content, clipped to the inner radius.
  QPainterPath clip;
  clip.addRoundedRect(outer.adjusted(line, line, -line, -line), kInnerRadius * s, kInnerRadius * s);
  p.save();
  p.setClipPath(clip);
  if (isSlider()) {
    paintSliderTrack(p);
  } else {
    paintPlain(p);
  }
  p.restore();
  // Drawn after the clip is lifted and inset by half the line, so the whole stroke stays inside
  // the box: at scale 1 the radius is 8 - 0.5 = 7.5.
  p.setPen(QPen(tokens::color(tokens::kLine), line));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(outer.adjusted(line / 2, line / 2, -line / 2, -line / 2),
                    kRadius * s - line / 2, kRadius * s - line / 2);
}

void AppToggleGroup::paintPlain(QPainter& p) {
  const QFont font = labelFont(UiScale::of(this));
  p.setFont(font);
  for (int i = 0; i < int(layout_.widths.size()); ++i) {
    const QRect r = segmentRect(i);
    const bool selected = options_[i] == selected_;  // no match: nothing looks selected
    if (selected) p.fillRect(r, look_.selectedBackground);
    if (i > 0)
      p.fillRect(QRect(r.left() - UiScale::px(this, kDivider), r.top(), UiScale::px(this, kDivider),
                       r.height()),
                 tokens::color(tokens::kLine));
    p.setPen(selected ? look_.selectedText : look_.unselectedText);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, options_[i]);
  }
}

void AppToggleGroup::paintSliderTrack(QPainter& p) {
  for (int i = 0; i < int(layout_.widths.size()); ++i) {
    const QRect r = segmentRect(i);
    p.fillRect(r, look_.track);
    if (i > 0)
      p.fillRect(QRect(r.left() - UiScale::px(this, kDivider), r.top(), UiScale::px(this, kDivider),
                       r.height()),
                 tokens::color(tokens::kLine));
  }
  const double s = UiScale::of(this);
  // Left in fractions, unlike segmentRect(), so the slide is not stepped to whole pixels.
  const QRectF thumb((kBorder + thumbLeft_) * s, kBorder * s, thumbWidth_ * s,
                     (look_.height - 2 * kBorder) * s);
  p.fillRect(thumb, look_.thumbGradient->over(thumb));
  const double line = s;
  p.setPen(QPen(tokens::withOpacity(0xFFFFFFFF, 0.35), line));
  p.setBrush(Qt::NoBrush);
  p.drawRect(thumb.adjusted(line / 2, line / 2, -line / 2, -line / 2));
}

// ---- SliderSegment ----

SliderSegment::SliderSegment(QString label, std::function<void(const QString&)> onTap,
                             const AppToggleGroupOptions& look, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), onTap_(std::move(onTap)), look_(look) {
  setObjectName("slider_segment");
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
}

// relayout() reaches this through placeSegments() on each pass in the slider form, so an unchanged
// state must return early or resizes would restart the fades.
void SliderSegment::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  animateTo();
}

QColor SliderSegment::textColor() const {
  return mixColors(look_.unselectedText, look_.selectedText, selectedT_);
}

// Fully transparent at hoverT_ 0, which lets the thumb the group painted beneath show through.
QColor SliderSegment::background() const { return tokens::withOpacity(kHover, hoverT_); }

// Both fades restart from their present values, so a reversal midway does not jump. Picking a
// hovered segment runs selectedT_ up to 1 and hoverT_ down to 0 together.
void SliderSegment::animateTo() {
  if (styleAnimation_) styleAnimation_->stop();
  styleAnimation_ = anim::animate(this, selectedT_, selected_ ? 1.0 : 0.0, AppToggleGroup::kSlideMs,
                                  easeOut(), [this](double v) {
                                    selectedT_ = v;
                                    update();
                                  });
  if (hoverAnimation_) hoverAnimation_->stop();
  hoverAnimation_ = anim::animate(this, hoverT_, hovered_ && !selected_ ? 1.0 : 0.0,
                                  AppToggleGroup::kSlideMs, easeOut(), [this](double v) {
                                    hoverT_ = v;
                                    update();
                                  });
}

bool SliderSegment::event(QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    hovered_ = event->type() == QEvent::Enter;
    animateTo();
  }
  return QWidget::event(event);
}

void SliderSegment::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
}

void SliderSegment::mouseReleaseEvent(QMouseEvent* event) {
  // Clears the press even if the release is outside, where no tap follows.
  if (!std::exchange(pressed_, false)) return QWidget::mouseReleaseEvent(event);
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_(label_);
}

void SliderSegment::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), background());
  p.setFont(fonts::make(tokens::kFamilyShell, look_.fontSize, look_.fontWeight, UiScale::of(this)));
  p.setPen(textColor());
  p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_);
}

}  // namespace korvane
