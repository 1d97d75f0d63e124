/*
 * Lays entries out in two columns and makes their cards on demand. Scrolling, resizing, a new
 * scale and a new list all lead to makeVisibleCards, which asks the factory for the cards near the
 * view that do not exist yet; a card once made stays until setEntries replaces the list. entries_
 * and cards_ run in parallel by index, with null where no card was made, and cardRect gives the
 * place of an index whether or not its card exists.
 */
#include "workspace/lib_grid.h"

#include <QScrollBar>
#include <cmath>

#include "ui/kit/ui_scale.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/lib_card.h"

namespace korvane {

LibGrid::LibGrid(CardFactory makeCard, QWidget* parent)
    : QScrollArea(parent), makeCard_(std::move(makeCard)), content_(new QWidget) {
  setObjectName("lib_grid");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // relayout sizes the content itself, since there is no layout that could report the height of
  // cards not yet made.
  setWidgetResizable(false);
  content_->setObjectName("lib_grid_content");
  // setWidget turns on the auto-fill of the widget it takes, so the content's fill has to be
  // switched off after this call.
  setWidget(content_);
  // The drawer's white shows through the scroll area and its content.
  viewport()->setAutoFillBackground(false);
  content_->setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
  // Keyboard moves go through reachCard, because the target may be a card that has not been made
  // yet.
  keys_ = new ArrowFocusGroup(
      this,
      {.count = [this] { return entries_.size(); },
       .reach = [this](std::size_t index) -> QWidget* { return reachCard(index); },
       .focused =
           [this](QWidget* card) { ensureWidgetVisible(card, 0, UiScale::px(this, kMargin)); }},
      2);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisibleCards(); });
}

void LibGrid::setEntries(std::vector<const CompDef*> entries) {
  for (const QPointer<LibCard>& card : cards_) delete card.data();
  entries_ = std::move(entries);
  cards_.assign(entries_.size(), nullptr);
  keys_->reset();
  // If the bar moves, its valueChanged handler makes cards at once, so entries_ and cards_ must
  // both be replaced by now.
  verticalScrollBar()->setValue(0);
  relayout();
}

LibCard* LibGrid::cardAt(std::size_t index) const {
  return index < cards_.size() ? cards_[index].data() : nullptr;
}

LibCard* LibGrid::reachCard(std::size_t index) {
  if (index >= entries_.size()) return nullptr;
  const QRect r = cardRect(index);
  const int margin = UiScale::px(this, kMargin);
  // Margins of half the card plus kMargin around its centre bring the whole card into view: 46 + 8
  // = 54 up and down at scale 1.
  ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + margin, r.height() / 2 + margin);
  makeVisibleCards();
  return cards_[index];
}

std::size_t LibGrid::madeCards() const {
  std::size_t made = 0;
  for (const QPointer<LibCard>& card : cards_) made += card ? 1 : 0;
  return made;
}

void LibGrid::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  relayout();
}

bool LibGrid::event(QEvent* event) {
  if (isScaleEvent(event)) relayout();
  return QScrollArea::event(event);
}

QRect LibGrid::cardRect(std::size_t index) const {
  const double margin = UiScale::pxF(this, kMargin);
  const double gap = UiScale::pxF(this, kGap);
  const double height = UiScale::pxF(this, kCardHeight);
  // A viewport 200 wide gives (200 - 16 - 7) / 2 = 88.5 per card. The columns then span 8 to 97
  // and 104 to 192 after rounding: widths of 89 and 88, with the gap still 7.
  const double width = std::max(0.0, (viewport()->width() - 2 * margin - gap) / 2);
  const auto row = static_cast<double>(index / 2);
  const auto col = static_cast<double>(index % 2);
  const double x = margin + col * (width + gap);
  const double y = margin + row * (height + gap);
  // Whole-pixel edges, so neighbouring cards keep an even gap.
  const int left = static_cast<int>(std::lround(x));
  const int top = static_cast<int>(std::lround(y));
  return QRect(left, top, static_cast<int>(std::lround(x + width)) - left,
               static_cast<int>(std::lround(y + height)) - top);
}

void LibGrid::relayout() {
  const std::size_t rows = (entries_.size() + 1) / 2;
  const double margin = UiScale::pxF(this, kMargin);
  // Five entries make three rows: 16 + 3 * 92 + 2 * 7 = 306 at scale 1. No rows is a case of its
  // own because rows is unsigned and rows - 1 would wrap.
  const double total = rows == 0 ? 0
                                 : 2 * margin + rows * UiScale::pxF(this, kCardHeight) +
                                       (rows - 1) * UiScale::pxF(this, kGap);
  content_->resize(viewport()->width(), static_cast<int>(std::ceil(total)));
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    if (cards_[i]) cards_[i]->setGeometry(cardRect(i));
  }
  makeVisibleCards();
}

// Cards of the rows in view and one view's height beyond it either way.
void LibGrid::makeVisibleCards() {
  const int top = verticalScrollBar()->value();
  const int h = viewport()->height();
  // Scrolled to 500 in a view 300 high, this covers 200 to 1100.
  const QRect reach(0, top - h, content_->width(), 3 * h);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (cards_[i]) continue;
    const QRect r = cardRect(i);
    if (!r.intersects(reach)) continue;
    LibCard* card = makeCard_(*entries_[i], content_);
    card->setGeometry(r);
    // A child added to a parent that is already visible stays hidden until it is shown.
    card->show();
    cards_[i] = card;
    // Made late, a card takes the grid's place in the Tab chain.
    placeInTabChainAfter(this, card);
    keys_->add(card, i);
  }
}

}  // namespace korvane
