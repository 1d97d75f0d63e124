/*
 * Fills the phone library sheet with two scroll areas: a row of category chips and a grid of
 * cards. Neither calls the other: a chip tap only reports its index, and the owner has to hand
 * that index to both setSelected() and setCategory(). In the grid, rebuild() replaces the cards
 * for the active category and ends in place(), which computes the geometry and also runs alone on
 * a resize. A card tap writes the type's id to the pending placement and then runs the picked
 * callback.
 */
#include "workspace/phone/lib_sheet.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariantAnimation>
#include <cmath>

#include "data/catalog/catalog.h"
#include "state/pending_placement.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/phone/mob_lib_card.h"
#include "workspace/phone/mobile_bottom_chrome.h"

namespace korvane {

namespace {

constexpr QRgb kGreyText = 0xFF64748B;
constexpr double kEmptyPx = 13;

// A scroll area that shows its content on a transparent ground and never draws its bars.
void makeBare(QScrollArea* area) {
  area->setFrameShape(QFrame::NoFrame);
  area->viewport()->setAutoFillBackground(false);
  area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

// Only the weight depends on the state, 600 against 500, which is why sizeHint() has to choose one
// of them.
tokens::TextStyle chipStyle(bool selected) {
  return {tokens::kFamilyInterface, LibSheetChip::kTextPx, selected ? 600 : 500};
}

}  // namespace

// ---- LibSheetChip

LibSheetChip::LibSheetChip(const LibraryCategory& category, bool selected,
                           std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      text_(QString::fromUtf8(category.label)),
      selected_(selected),
      t_(selected ? 1 : 0),
      onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("lib_sheet_cat_%1").arg(category.id));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LibSheetChip::setSelected(bool selected) {
  // A repeated call must leave a running change alone instead of starting it again.
  if (selected_ == selected) return;
  selected_ = selected;
  updateGeometry();
  // The new run starts from the current t_, so a chip deselected at 0.4 fades from 0.4 to 0
  // without a jump.
  if (anim_) anim_->stop();
  anim_ = anim::animate(this, t_, selected ? 1.0 : 0.0, kChangeMs,
                        QEasingCurve(QEasingCurve::Linear), [this](double t) {
                          t_ = t;
                          update();
                        });
}

QSize LibSheetChip::sizeHint() const {
  // Measured in the selected weight whatever the state, so a chip keeps its width when its text
  // turns bolder and its neighbours stay put. A text 50 wide at scale 1 gives 50 + 2 * 14 = 78.
  const QFontMetricsF metrics(UiScale::font(this, chipStyle(true)));
  return QSizeF(metrics.horizontalAdvance(text_) + 2 * UiScale::pxF(this, kPadX),
                UiScale::pxF(this, kHeight))
      .toSize();
}

void LibSheetChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side, so that the one-pixel outline, centred on this path, is not cut
  // by the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor accent = QColor::fromRgba(tokens::kAccent);
  p.setPen(QPen(mixColors(QColor::fromRgba(tokens::kRule), accent, t_), 1));
  p.setBrush(mixColors(QColor::fromRgba(tokens::kFieldFill), accent, t_));
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  // The weight switches at once, while the colours blend with t_.
  p.setFont(UiScale::font(this, chipStyle(selected_)));
  p.setPen(mixColors(QColor::fromRgba(kGreyText), Qt::white, t_));
  p.drawText(rect(), Qt::AlignCenter, text_);
}

void LibSheetChip::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Letting go outside the chip cancels the tap. The chip does not select itself here.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
    onTap_();
}

bool LibSheetChip::event(QEvent* event) {
  // The size hint is in scaled pixels, so the row's layout must ask for it again when the scale
  // changes.
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

// ---- LibSheetCats

LibSheetCats::LibSheetCats(std::size_t selected, std::function<void(std::size_t)> onSelect,
                           QWidget* parent)
    : QScrollArea(parent) {
  setObjectName("lib_sheet_cats");
  makeBare(this);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The row fills the viewport when there is room and keeps its minimum width when there is not;
  // that overflow is what scrolls sideways.
  setWidgetResizable(true);
  auto* row = new QWidget;
  row->setAutoFillBackground(false);
  auto* layout = new QHBoxLayout(row);
  // Chips are stored in table order, so an index means the same category in chips_, in
  // kLibraryCategories and in the callback.
  for (std::size_t i = 0; i < kLibraryCategories.size(); ++i) {
    auto* chip = new LibSheetChip(
        kLibraryCategories[i], i == selected,
        [onSelect, i] {
          if (onSelect) onSelect(i);
        },
        row);
    chips_.push_back(chip);
    layout->addWidget(chip, 0, Qt::AlignVCenter);
  }
  // Takes up the spare width, which keeps the chips together at the left.
  layout->addStretch(1);
  UiScale::bind(
      row, {.layoutMargins = QMarginsF(kSideMargin, 0, kSideMargin, 0), .layoutSpacing = kGap});
  setWidget(row);
  UiScale::bind(this, {.fixedHeight = kHeight});
}

void LibSheetCats::setSelected(std::size_t index) {
  // Chips whose state stays the same return early, so only the old and the new choice animate.
  for (std::size_t i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(i == index);
}

// ---- LibSheetGrid

LibSheetGrid::LibSheetGrid(std::size_t category, PendingPlacementNotifier& pending,
                           std::function<void()> onPicked, std::vector<const CompDef*> entries,
                           QWidget* parent)
    : QScrollArea(parent),
      state_(std::move(entries)),
      pending_(pending),
      onPicked_(std::move(onPicked)) {
  setObjectName("lib_sheet_grid");
  makeBare(this);
  // A phone scrolls by the finger: no bar takes width from the cards.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // place() sizes the body from the number of card lines, so the scroll area must not stretch it.
  setWidgetResizable(false);
  body_ = new QWidget;
  body_->setAutoFillBackground(false);
  setWidget(body_);
  // A child of the scroll area and not of the body, which shrinks to no height when there are no
  // cards.
  empty_ = new QLabel(QStringLiteral("No components"), this);
  empty_->setObjectName("lib_sheet_empty");
  empty_->setTextFormat(Qt::PlainText);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setStyleSheet(QStringLiteral("color: #94A3B8; background: transparent;"));
  UiScale::bind(empty_, {.textStyle = tokens::TextStyle{tokens::kFamilyInterface, kEmptyPx, 500}});
  // The category is set before rebuild() reads it. setCategory() would not do here, as it skips
  // the build when the index is already active.
  state_.setActiveCategory(category);
  rebuild();
}

void LibSheetGrid::setCategory(std::size_t index) {
  // Choosing the shown category again keeps its cards and the scroll position.
  if (index == state_.activeCategory()) return;
  state_.setActiveCategory(index);
  rebuild();
}

int LibSheetGrid::columns() const {
  // Compared in logical pixels, so the scale does not move the limit; exactly 480 still gives 3
  // columns.
  return UiScale::logicalSize(this).width() > kWideAbove ? 4 : 3;
}

void LibSheetGrid::rebuild() {
  // The cards are deleted at once, not later, so this must not run from inside a card's own tap
  // callback.
  for (MobLibCard* card : cards_) delete card;
  cards_.clear();
  for (const CompDef* entry : state_.byCategory(state_.activeCategory())) {
    auto* card = new MobLibCard(
        *entry,
        [this, id = entry->id] {
          // The type is armed before the callback runs, so the callback already finds it pending.
          pending_.setValue(id);
          if (onPicked_) onPicked_();
        },
        body_);
    // A child added to a parent that is already on screen stays hidden until it is shown.
    card->show();
    cards_.push_back(card);
  }
  verticalScrollBar()->setValue(0);
  place();
}

void LibSheetGrid::place() {
  empty_->setGeometry(rect());
  empty_->setVisible(cards_.empty());
  const auto px = [this](double v) { return UiScale::pxF(this, v); };
  const int cols = columns();
  const double width = viewport()->width();
  const double margin = px(kMargin);
  const double gap = px(kGap);
  // What is left after the margins and gaps is shared equally: 360 wide at scale 1 with 3 columns
  // gives (360 - 16 - 12) / 3, about 110.7.
  const double cardW = (width - 2 * margin - (cols - 1) * gap) / cols;
  const double cardH = px(MobLibCard::kHeight);
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const int col = int(i) % cols;
    const int line = int(i) / cols;
    const QPointF at(margin + col * (cardW + gap), margin + line * (cardH + gap));
    cards_[i]->setGeometry(QRectF(at, QSizeF(cardW, cardH)).toRect());
  }
  // Rounds up, so 7 cards in 3 columns take (7 + 2) / 3 = 3 lines, and no cards take none.
  const int lines = (int(cards_.size()) + cols - 1) / cols;
  // No card may hide under the system's bottom strip.
  const double bottom = margin + px(mobileBottomChrome(this, true));
  // Three lines at scale 1 without an inset need 8 + 3 * 88 + 2 * 6 + 8 = 292.
  const double height = lines > 0 ? margin + lines * cardH + (lines - 1) * gap + bottom : 0;
  body_->resize(int(width), int(std::ceil(height)));
}

void LibSheetGrid::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The new width may change the column count; the cards themselves are kept and only moved.
  place();
}

}  // namespace korvane
