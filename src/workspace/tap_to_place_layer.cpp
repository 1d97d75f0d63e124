/*
 * Covers the canvas area while a component type is armed, draws the type's ghost at the page's
 * ghost position and turns a left click into a placement. The page's pending-placement notifier
 * drives it: arming shows and raises the layer, disarming hides it. A click goes to
 * commitPendingAt(), and the hint bar's cancel clears the notifier, so both end in
 * onArmedChanged(). Pointer positions are divided by the UI scale before they reach the page, and
 * painting multiplies them back.
 */
#include "workspace/tap_to_place_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "data/catalog/catalog.h"
#include "state/pending_placement.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "workspace/simulator_page_state.h"

namespace korvane {
namespace {

QLabel* hintLabel(const QString& key, const QString& text, double px, int weight, QRgb ink,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(key);
  // Plain text shows a name containing markup characters as written.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  // Clicks on the text must reach the bar, which does the cancelling.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(ink));
  label->setPalette(pal);
  QFont f(tokens::kFamilyInterface);
  f.setWeight(QFont::Weight(weight));
  label->setFont(f);
  UiScale::bind(label, {.fontPx = px});
  return label;
}

}  // namespace

PlaceHintBar::PlaceHintBar(PendingPlacementNotifier& pending, Look look, QWidget* parent)
    : QWidget(parent), pending_(pending) {
  setObjectName("place_hint");
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  name_ = hintLabel("place_hint_text", {}, look.textPx, look.nameWeight, 0xFFFFFFFF, this);
  // The name takes the spare width, which pushes the cancel text to the right end.
  row->addWidget(name_, 1);
  row->addWidget(hintLabel("place_cancel", QStringLiteral("✕ Cancel"), look.textPx,
                           look.cancelWeight, look.cancelInk, this));
  UiScale::bind(this, {.layoutMargins = look.margins, .layoutSpacing = 8});
  follow();
}

// The bar does not listen to the notifier itself; its owner calls this after a change. With
// nothing armed the last text stays, and a type the catalogue lacks is shown by its id.
void PlaceHintBar::follow() {
  const auto& type = pending_.value();
  if (!type) return;
  const CompDef* def = kCatalog.find(*type);
  name_->setText(QStringLiteral("Tap canvas to place ") +
                 QString::fromStdString(def ? def->name : *type));
}

QString PlaceHintBar::text() const { return name_->text(); }

void PlaceHintBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = UiScale::pxF(this, 8);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), r, r);
  p.fillPath(path, QColor::fromRgba(TapToPlaceLayer::kHintFill));
}

// Were the press passed on, the layer beneath would take it as the start of a placing click.
void PlaceHintBar::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PlaceHintBar::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  pending_.clear();
}

TapToPlaceLayer::TapToPlaceLayer(SimulatorPageState& page, bool isMobile, QWidget* parent)
    : QWidget(parent), page_(page), isMobile_(isMobile) {
  setObjectName("tap_to_place");
  setAttribute(Qt::WA_NoSystemBackground);
  setCursor(Qt::CrossCursor);
  // On mobile hint_ stays null, so each use of it below is guarded.
  if (!isMobile_) {
    hint_ = new PlaceHintBar(page_.pendingPlacement(),
                             {.textPx = 12,
                              .nameWeight = 500,
                              .cancelWeight = 600,
                              .cancelInk = 0xFFFFFFFF,
                              .margins = QMarginsF(12, 0, 12, 0)},
                             this);
  }
  armedSub_ = page_.pendingPlacement().addListener([this] { onArmedChanged(); });
  ghostSub_ = page_.ghostPosition().addListener([this] { update(); });
  onArmedChanged();
}

TapToPlaceLayer::~TapToPlaceLayer() = default;

QString TapToPlaceLayer::hintText() const { return hint_ ? hint_->text() : QString(); }

void TapToPlaceLayer::onArmedChanged() {
  const auto& type = page_.pendingPlacement().value();
  // A press begun under the previous type must not place the new one when it is released.
  pressed_ = false;
  // Cleared first, so a type missing from the catalogue shows no ghost instead of the previous
  // one.
  ghost_.reset();
  if (type) {
    const CompDef* def = kCatalog.find(*type);
    if (def) ghost_.emplace(*def);
    if (hint_) hint_->follow();
    setVisible(true);
    raise();
  } else {
    setVisible(false);
  }
  update();
}

// At a scale of 1.5, the widget position (300, 150) becomes (200, 100).
Point TapToPlaceLayer::logical(QPointF widgetPos) const {
  const double ui = UiScale::of(this);
  return {widgetPos.x() / ui, widgetPos.y() / ui};
}

void TapToPlaceLayer::paintEvent(QPaintEvent*) {
  const auto& at = page_.ghostPosition().value();
  if (!ghost_ || !at) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double ui = UiScale::of(this);
  // Scaling comes before the translation, so the position and the ghost size are both in logical
  // pixels; the offset of half the size centres the ghost on the point.
  p.scale(ui, ui);
  p.setOpacity(kGhostOpacity);
  p.translate(at->x - kGhostSize.width() / 2, at->y - kGhostSize.height() / 2);
  ghost_->paint(p, kGhostSize);
}

void TapToPlaceLayer::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

// Qt delivers the second press of a quick pair as a double click; it must set pressed_ too, or its
// release would place nothing.
void TapToPlaceLayer::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TapToPlaceLayer::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Only a drag with a button held moves the ghost from here.
  if (event->buttons() != Qt::NoButton) page_.ghostPosition().setValue(logical(event->position()));
}

void TapToPlaceLayer::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A release counts only after a left press on this layer since the last arming change.
  if (!pressed_ || event->button() != Qt::LeftButton) return;
  // Reset before the commit, which disarms the type and so can come back through onArmedChanged().
  pressed_ = false;
  page_.commitPendingAt(logical(event->position()));
}

// Keeps the wheel from passing on to the parent widget while a type is armed.
void TapToPlaceLayer::wheelEvent(QWheelEvent* event) { event->accept(); }

bool TapToPlaceLayer::event(QEvent* event) {
  // A scale change need not resize the layer, yet the inset and height of the hint depend on it.
  if (event->type() == UiScale::changedEvent()) placeHint();
  return QWidget::event(event);
}

void TapToPlaceLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeHint();
}

void TapToPlaceLayer::placeHint() {
  if (!hint_) return;
  const int inset = UiScale::px(this, kHintInset);
  // A layer narrower than its two insets gives the hint no width: 20 pixels less two insets of 12
  // would be -4, so 0 is used.
  hint_->setGeometry(inset, inset, std::max(0, width() - 2 * inset),
                     UiScale::px(this, kHintHeight));
}

}  // namespace korvane
