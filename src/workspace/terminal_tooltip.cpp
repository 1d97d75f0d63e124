/*
 * Names a terminal in a small label over the canvas. Hover and long press both end in
 * showTerminal, which stores the terminal's ids and calls refresh; refresh asks placement for text
 * and position, then hides the label or sizes and moves it. Only ids are kept and they are looked
 * up each time. Nothing here listens to the circuit, so a change in it shows at the next refresh.
 */
#include "workspace/terminal_tooltip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "canvas/hover_notifier.h"
#include "canvas/viewport.h"
#include "interaction/canvas_controller.h"
#include "state/circuit_state.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

TerminalTooltip::TerminalTooltip(HoverNotifier& hover, ViewportNotifier& viewport,
                                 const CircuitState& circuit,
                                 ValueNotifier<std::optional<WireEnd>>& longPressTip,
                                 TimerSource* timers, QWidget* parent)
    : QWidget(parent),
      hover_(hover),
      viewport_(viewport),
      circuit_(circuit),
      longPressTip_(longPressTip),
      timers_(timers ? *timers : TimerSource::system()) {
  setObjectName("terminal_tooltip");
  // It must never hide the terminal from the gestures beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hoverSub_ = hover_.addListener([this] { onHoverChange(); });
  tipSub_ = longPressTip_.addListener([this] { onLongPressChange(); });
  viewportSub_ = viewport_.addListener([this] { refresh(); });
  // A child not hidden explicitly would appear together with its parent, before there is a
  // terminal to name.
  hide();
}

TerminalTooltip::~TerminalTooltip() = default;

void TerminalTooltip::onHoverChange() {
  const std::optional<WireEnd>& hovered = hover_.value().terminal;
  if (shown_ && hovered && *shown_ == *hovered) return;
  showTimer_.cancel();
  if (!hovered) {
    // Leaving a terminal hides the label at once, one from a long press included.
    showTerminal(std::nullopt, false);
    return;
  }
  // Captured by value, since the hover value may have changed when the delay ends. A label already
  // up for another terminal stays during the delay.
  showTimer_ = timers_.singleShot(kHoverDelayMs,
                                  [this, terminal = *hovered] { showTerminal(terminal, false); });
}

void TerminalTooltip::onLongPressChange() {
  // A hover still waiting would otherwise replace the long press label, or bring one back after
  // the tip is cleared.
  showTimer_.cancel();
  const std::optional<WireEnd>& tip = longPressTip_.value();
  showTerminal(tip, tip.has_value());
}

void TerminalTooltip::showTerminal(std::optional<WireEnd> terminal, bool fromLongPress) {
  shown_ = std::move(terminal);
  // Set before refresh, because placement picks the rise by it.
  fromLongPress_ = fromLongPress;
  refresh();
}

// A missing component or terminal gives none but leaves shown_ set, so the label can return at a
// later refresh.
std::optional<TerminalTooltip::Placement> TerminalTooltip::placement() const {
  if (!shown_) return std::nullopt;
  const CompInstance* c = circuit_.byId(shown_->id);
  if (!c) return std::nullopt;
  const TermDef* t = c->terminal(shown_->tid);
  if (!t) return std::nullopt;
  const ViewportState& view = viewport_.state();
  const Point at = view.worldToScreen(CanvasController::termWorldPos(*c, *t));
  // On hover the rise grows with the zoom: 39 at scale 1, 50 at scale 2; a long press keeps 34. A
  // hovered terminal at (100, 200) at scale 1 puts the corner at (70, 161); at y = 20 the top
  // stops at 4.
  const double rise =
      fromLongPress_ ? kLongPressRise : kHoverRisePerScale * view.scale + kHoverRise;
  Placement out;
  out.topLeft = QPointF(at.x - kLeftShift, std::max(kMinTop, at.y - rise));
  out.text = t->label ? QString::fromStdString(*t->label)
                      : QStringLiteral("Terminal ") + QString::fromStdString(t->id);
  return out;
}

void TerminalTooltip::refresh() {
  const std::optional<Placement> at = placement();
  if (!at) {
    hide();
    return;
  }
  // Must come before resize, as sizeHint measures text_.
  text_ = at->text;
  const double ui = UiScale::of(this);
  resize(sizeHint());
  // From logical to widget pixels: at a UI scale of 1.5, (70, 161) becomes (105, 242).
  move(static_cast<int>(std::lround(at->topLeft.x() * ui)),
       static_cast<int>(std::lround(at->topLeft.y() * ui)));
  QWidget::show();
  update();
}

QFont TerminalTooltip::labelFont() const {
  return fonts::make(tokens::kFamilyNumbers, kFontPx, 400, UiScale::of(this));
}

QSize TerminalTooltip::sizeHint() const {
  // The same font as in paintEvent; rounding up keeps the text from being cut.
  const QFontMetricsF metrics(labelFont());
  return {int(std::ceil(metrics.horizontalAdvance(text_) + UiScale::pxF(this, 2 * kPadX))),
          int(std::ceil(metrics.height() + UiScale::pxF(this, 2 * kPadY)))};
}

bool TerminalTooltip::event(QEvent* event) {
  // A new scale changes font, padding and position together, so the whole placement is done again.
  if (isScaleEvent(event) && shown_) refresh();
  return QWidget::event(event);
}

void TerminalTooltip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tokens::color(kFill));
  const double r = UiScale::pxF(this, kRadius);
  p.drawRoundedRect(QRectF(rect()), r, r);
  p.setFont(labelFont());
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace korvane
