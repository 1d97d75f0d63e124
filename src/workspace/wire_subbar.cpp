/*
 * Keeps one marked wire colour in step with two sources, a chosen swatch and the selected wire,
 * and draws the bar that shows it. A choice goes through select(), which sets the colour of new
 * wires, runs the callback and then moves the mark; a scene change goes through onSimNotify(),
 * which does not run the callback. Both end in the same notifier, and the bar's follow() answers
 * it by marking the matching swatch and moving the Tab stop. The colour's name is the key that
 * joins state, palette and swatches.
 */
#include "workspace/wire_subbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>
#include <algorithm>

#include "interaction/wiring_controller.h"
#include "state/sim_controller.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {

WireSubBarState::WireSubBarState(WiringController& wiring, SimController& controller,
                                 std::function<void(const std::string&)> onSelect,
                                 bool followSetsWiring)
    : wiring_(wiring),
      controller_(controller),
      onSelect_(std::move(onSelect)),
      followSetsWiring_(followSetsWiring) {
  // The listener captures this. simSub_ is the last member declared and so the first destroyed,
  // while everything the listener uses still exists.
  simSub_ = controller_.notifier().addListener([this] { onSimNotify(); });
}

void WireSubBarState::select(const std::string& name) {
  // The mark moves last, so if the callback leads to onSimNotify(), that still compares the wire
  // with the old mark.
  wiring_.setCurrentColor(name);
  if (onSelect_) onSelect_(name);
  selected_.setValue(name);
}

// Selecting a wire marks its colour; on the desktop the colour of new wires stays the one chosen
// last.
void WireSubBarState::onSimNotify() {
  const Scene& scene = controller_.notifier().scene();
  // With nothing selected the last mark stays; it does not fall back to "default".
  if (!scene.selectedWireId) return;
  const auto& wires = scene.wires;
  const auto wire = std::find_if(wires.begin(), wires.end(),
                                 [&](const WireData& w) { return w.id == *scene.selectedWireId; });
  // An id with no wire in the scene changes nothing. A colour already marked returns here too,
  // before setCurrentColor().
  if (wire == wires.end() || wire->color == selected_.value()) return;
  if (followSetsWiring_) wiring_.setCurrentColor(wire->color);
  selected_.setValue(wire->color);
}

}  // namespace korvane

// ---- view -----------------------------------------------------------------------------------

namespace korvane {
namespace {

// Wider than the circle at its largest, 18 * 1.25 = 22.5, so a grown swatch is not clipped and its
// neighbours do not move.
constexpr double kSwatchBox = 26;
constexpr double kPadX = 12;
constexpr double kGap = 6;
constexpr tokens::TextStyle kLabelStyle{tokens::kFamilyInterface, 11, 600};
constexpr tokens::TextStyle kHintStyle{tokens::kFamilyInterface, 10, 400};

// The key hint: one line, right-aligned, cut with an ellipsis.
class KeyHint : public QWidget {
 public:
  explicit KeyHint(QWidget* parent) : QWidget(parent) {
    setObjectName("wire_hint");
    // Ignored keeps the text from asking for width: the hint takes what the row's stretch leaves
    // and elides to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(UiScale::font(this, kHintStyle));
    p.setPen(QColor::fromRgba(tokens::kMutedText));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignRight,
               p.fontMetrics().elidedText(WireSubBar::hintText(), Qt::ElideRight, width()));
  }
};

}  // namespace

// The names must match those in kColorNames, since follow() finds the marked swatch by comparing
// them. A position here is also the swatch's index in swatches_ and in the arrow-key group.
const std::array<WcoData, 7> kWireColors{{
    {"default", 0xFF64748B, "Default"},
    {"brown", 0xFF92400E, "Brown \u2014 Phase/L"},
    {"blue", 0xFF1D4ED8, "Blue \u2014 Neutral"},
    {"green", 0xFF15803D, "Green \u2014 Earth"},
    {"red", 0xFFDC2626, "Red \u2014 L1/Control"},
    {"yellow", 0xFFCA8A04, "Yellow \u2014 L3"},
    {"black", 0xFF111827, "Black \u2014 DC\u2212"},
}};

// The entry is held by reference, so it must outlive the swatch; those in kWireColors have static
// storage.
WcoSwatch::WcoSwatch(const WcoData& data, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), data_(data), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("wco_%1").arg(QString::fromUtf8(data.name)));
  setCursor(Qt::PointingHandCursor);
  UiScale::bind(this, {.fixedSize = QSizeF(kSwatchBox, kSwatchBox)});
}

// Selection wins over hover: a selected swatch stays at 1.25 under the pointer and does not drop
// to 1.2.
double WcoSwatch::targetScale() const {
  if (selected_) return kSelectedScale;
  return hovered_ ? kHoverScale : 1.0;
}

void WcoSwatch::setSelected(bool selected) {
  // follow() calls this for every swatch on each change; the early return leaves the unchanged
  // ones without a new animation.
  if (selected == selected_) return;
  selected_ = selected;
  animateScale();
}

void WcoSwatch::animateScale() {
  // The new run starts from scale_ as it stands, so a pointer leaving halfway through the growth
  // shrinks the circle without a jump. anim_ is a QPointer and reads as null once its animation is
  // deleted.
  if (anim_) anim_->stop();
  anim_ = anim::animate(this, scale_, targetScale(), kScaleMs, anim::kEaseOut.toEasingCurve(),
                        [this](double s) {
                          scale_ = s;
                          update();
                        });
}

void WcoSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double d = UiScale::pxF(this, kDiameter) * scale_;
  const double ring = UiScale::pxF(this, kRing);
  const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
  // A small shadow under the circle.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 28));
  p.drawEllipse(circle.translated(0, UiScale::pxF(this, 1)));
  p.setBrush(QColor::fromRgba(data_.color));
  p.setPen(QPen(selected_ ? QColor::fromRgba(tokens::kAccent) : QColor(Qt::white), ring));
  // A pen is centred on its outline, so pulling in by half the ring keeps the outer edge at d: a
  // ring of 2 pulls in by 1.
  p.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
}

void WcoSwatch::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hovered_ = true;
  animateScale();
}

void WcoSwatch::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovered_ = false;
  animateScale();
}

void WcoSwatch::mousePressEvent(QMouseEvent* event) { event->accept(); }

void WcoSwatch::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Letting go outside the box cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    onTap_();
  }
}

WireSubBar::WireSubBar(WireSubBarState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName("wire_subbar");
  // Made inside the bar, so that its swatches take the bar's scale from the start.
  auto* fixed = new QWidget(this);
  fixed->setObjectName("wire_swatches");
  auto* fixedRow = new QHBoxLayout(fixed);
  auto* label = new QLabel(QStringLiteral("Wire:"), fixed);
  label->setTextFormat(Qt::PlainText);
  QPalette ink = label->palette();
  ink.setColor(QPalette::WindowText, QColor::fromRgba(tokens::kBodyText));
  label->setPalette(ink);
  UiScale::bind(label, {.textStyle = kLabelStyle});
  fixedRow->addWidget(label);
  // The swatches are one Tab stop, the chosen colour; the arrows move among them.
  swatchKeys_ = new ArrowFocusGroup(
      this, {.count = [] { return kWireColors.size(); },
             .reach = [this](std::size_t index) -> QWidget* { return swatches_[index]; },
             .focused = [this](QWidget* swatch) { strip_->ensureWidgetVisible(swatch, 0, 0); }});
  for (std::size_t i = 0; i < kWireColors.size(); ++i) {
    const std::string name = kWireColors[i].name;
    // Mouse and keyboard run the same choice. The name is captured by value because the loop's
    // variable ends with each pass.
    swatches_[i] = new WcoSwatch(
        kWireColors[i], [this, name] { state_.select(name); }, fixed);
    KeyboardTap::attach(swatches_[i], [this, name] { state_.select(name); },
                        {.radius = kSwatchBox / 2});
    swatchKeys_->add(swatches_[i], i);
    fixedRow->addWidget(swatches_[i]);
  }
  fixedRow->addStretch(1);
  UiScale::bind(fixed, {.layoutMargins = QMarginsF(kPadX, 0, kPadX, 0), .layoutSpacing = kGap});

  // The group's focus callback above uses strip_, so it has to be set before a swatch can take the
  // focus.
  strip_ = new QScrollArea(this);
  strip_->setObjectName("wire_strip");
  strip_->setFrameShape(QFrame::NoFrame);
  strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  // The row widens to fill the strip but is not squeezed below its minimum width; what then sticks
  // out is what scrolls.
  strip_->setWidgetResizable(true);
  // Its swatches take the keyboard; the strip itself is no stop.
  strip_->setFocusPolicy(Qt::NoFocus);
  strip_->setWidget(fixed);
  // This has to follow setWidget(), which turns the widget's background fill on.
  fixed->setAutoFillBackground(false);
  strip_->viewport()->setAutoFillBackground(false);
  strip_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));

  auto* row = new QHBoxLayout(this);
  row->addWidget(strip_);
  hint_ = new KeyHint(this);
  row->addWidget(hint_, 1);
  // The bottom margin of 1 keeps the children off the rule that paintEvent() draws along the lower
  // edge.
  UiScale::bind(
      this,
      {.fixedHeight = kHeight, .layoutMargins = QMarginsF(0, 0, kPadX, 1), .layoutSpacing = 0});
  selectedSub_ = state_.selectedNotifier().addListener([this] { follow(); });
  // Marks the state's present colour, which may have changed before this bar was made.
  follow();
}

QString WireSubBar::hintText() {
#ifdef Q_OS_MACOS
  return QStringLiteral("Del=Delete \u00B7 Cmd+Z=Undo \u00B7 Scroll=Zoom \u00B7 Space+Drag=Pan");
#else
  return QStringLiteral("Del=Delete \u00B7 Ctrl+Z=Undo \u00B7 Scroll=Zoom \u00B7 Space+Drag=Pan");
#endif
}

// isHidden() reads the hint's own flag, so the answer holds even while the bar itself is not on
// screen.
bool WireSubBar::showsHint() const { return !hint_->isHidden(); }

// A colour outside the palette leaves every swatch unmarked and the Tab stop where it was.
void WireSubBar::follow() {
  for (std::size_t i = 0; i < swatches_.size(); ++i) {
    const bool chosen = state_.selectedColor() == kWireColors[i].name;
    swatches_[i]->setSelected(chosen);
    if (chosen) swatchKeys_->setCurrent(i);
  }
}

// At 220 and wider the swatches keep their natural width and the hint fills the rest;
// narrower, the swatches alone scroll.
void WireSubBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = UiScale::logicalSize(this).width() >= kHintFrom;
  hint_->setVisible(wide);
  // The content's full width as a minimum stops the layout from squeezing the strip in favour of
  // the hint; 0 lets it shrink and scroll.
  strip_->setMinimumWidth(wide ? strip_->widget()->sizeHint().width() : 0);
}

void WireSubBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(tokens::kRule));
}

}  // namespace korvane
