/*
 * Builds a column of search field, category list, card grid and empty-result text, and keeps it in
 * step with state_. A chosen category or a changed query first updates state_; refresh then reads
 * it back to set what is visible, which button is active and which entries the grid gets. The grid
 * calls back into makeCard for its cards, whose taps and keys lead to pick or chooseByKey.
 * LibThumbPainter stands apart from this: it draws a catalog entry by handing the canvas renderer
 * a made-up component.
 */
#include "workspace/library_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "canvas/component_render/component_render.h"
#include "data/catalog/catalog.h"
#include "state/pending_placement.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/lcat_button.h"
#include "workspace/lib_card.h"
#include "workspace/lib_grid.h"

namespace korvane {

// Dresses the entry up as a component at rest, unturned and not energized, so that paintComponent
// can draw it like one on the canvas. It is filled once here and reused by each paint.
LibThumbPainter::LibThumbPainter(const CompDef& entry) {
  preview_.id = "thumb";
  preview_.defId = entry.id;
  preview_.state = entry.state;
  preview_.w = entry.w;
  preview_.h = entry.h;
  preview_.props = entry.props;
  preview_.energized = false;
  // No terminals, so the thumbnail shows no terminal dots.
  preview_.terminals = std::make_shared<const std::vector<TermDef>>();
  preview_.name.clear();
  preview_.rot = 0;
  preview_.defVersion = 1;
}

void LibThumbPainter::paint(QPainter& p, QSizeF size) const {
  // Guards the divisions below against an entry without a size.
  if (preview_.w <= 0 || preview_.h <= 0) return;
  // One factor for both axes keeps the proportions. A 100 x 40 entry in 64 x 56 gets 0.64, is
  // drawn 64 x 25.6, and starts 15.2 down to stand centred.
  const double s = std::min(size.width() / preview_.w, size.height() / preview_.h);
  p.save();
  // Moved before scaling, so the offset counts in the caller's units and not in the component's.
  p.translate((size.width() - preview_.w * s) / 2, (size.height() - preview_.h * s) / 2);
  p.scale(s, s);
  paintComponent(p, preview_);
  p.restore();
}

// ---- the drawer -----------------------------------------------------------------------------

namespace {

constexpr double kFieldHeight = 34;
constexpr double kFieldRadius = 8;
constexpr double kBarPadding = 10;
constexpr double kMagnifierSize = 13;
constexpr double kMagnifierLeft = 10;
constexpr double kTextLeft = 30;
constexpr double kClearGlyph = 16;
constexpr tokens::TextStyle kFieldStyle{tokens::kFamilyInterface, 12.5, 400};
constexpr tokens::TextStyle kEmptyStyle{tokens::kFamilyInterface, 12, 400};
// A category button is square-cornered and as wide as the drawer: its ring stays inside it.
constexpr FocusRing kCategoryRing{.radius = 6, .inset = QMarginsF(4, 2, 4, 2)};

// A one-pixel grey line across the drawer.
QWidget* hairline(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  // A plain QWidget paints no background of its own; auto-fill makes it paint the palette's Window
  // colour, which is the line.
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(tokens::kRule));
  line->setPalette(pal);
  return line;
}

// The search field's box: a magnifier before the text, the border blue while the text has
// focus.
class LibSearchField : public QWidget {
 public:
  explicit LibSearchField(QWidget* parent) : QWidget(parent) {}

  // Until this is called the box knows no text field and its border stays grey. The filter only
  // observes: events still reach the field.
  void watch(QLineEdit* edit) {
    edit_ = edit;
    edit->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
      // A focus change does not by itself repaint this box, which is the field's parent and draws
      // the border for it.
      update();
    }
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto px = [this](double v) { return UiScale::pxF(this, v); };
    const bool focused = edit_ && edit_->hasFocus();
    p.setPen(QPen(QColor::fromRgba(focused ? tokens::kAccent : tokens::kRule), 1));
    p.setBrush(QColor::fromRgba(tokens::kFieldFill));
    // Half a pixel inward on each side puts the one-pixel pen wholly inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(kFieldRadius),
                      px(kFieldRadius));
    // The magnifier on its 24 x 24 grid, drawn 13 x 13.
    const double size = px(kMagnifierSize);
    p.translate(px(kMagnifierLeft), (height() - size) / 2);
    // From here on coordinates are grid units, the pen width included: 2 units at 13 / 24 come out
    // about 1.1 pixels wide at scale 1.
    p.scale(size / 24, size / 24);
    QPen pen(QColor::fromRgba(tokens::kMutedText), 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(11, 11), 8, 8);
    // The handle's inner end lies on the circle: 11 + 8 * 0.7071 is about 16.65 along the
    // diagonal.
    p.drawLine(QPointF(21, 21), QPointF(16.65, 16.65));
  }

 private:
  QLineEdit* edit_ = nullptr;
};

QVBoxLayout* tightColumn(QWidget* owner) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

}  // namespace

LibraryDrawer::LibraryDrawer(PendingPlacementNotifier& pending, std::function<void()> onPicked,
                             bool tapToPlace, std::vector<const CompDef*> entries, QWidget* parent)
    : QWidget(parent),
      pending_(pending),
      onPicked_(std::move(onPicked)),
      tapToPlace_(tapToPlace),
      state_(std::move(entries)) {
  setObjectName("library_drawer");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  // Thin scroll bars: the drawer is narrow and the cards need the width.
  setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { width: 6px; background: transparent; margin: 2px 0; }"
      "QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 24px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));

  auto* column = tightColumn(this);
  column->addWidget(buildSearchBar());
  column->addWidget(hairline(this));
  column->addWidget(buildCategoryList());
  categoryRule_ = hairline(this);
  column->addWidget(categoryRule_);
  // The factory runs long after this constructor too, whenever scrolling brings new rows near. The
  // grid is the drawer's child, so the captured pointer holds for as long as the grid can ask.
  grid_ = new LibGrid([this](const CompDef& e, QWidget* p) { return makeCard(e, p); }, this);
  column->addWidget(grid_, 1);
  empty_ = new QLabel(this);
  empty_->setObjectName("lib_empty");
  empty_->setTextFormat(Qt::PlainText);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  empty_->setFont(fonts::make(kEmptyStyle));
  QPalette muted = empty_->palette();
  muted.setColor(QPalette::WindowText, QColor::fromRgba(tokens::kMutedText));
  empty_->setPalette(muted);
  UiScale::bind(empty_, {.textStyle = kEmptyStyle, .contentsMargins = QMarginsF(8, 0, 8, 0)});
  // Has the same stretch as the grid because it stands in for it: refresh shows one of the two and
  // hides the other.
  column->addWidget(empty_, 1);
  // Comes last because it touches the widgets built above, from the clear button to the empty
  // text.
  refresh();
}

QWidget* LibraryDrawer::buildSearchBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("lib_search_bar");
  auto* barRow = new QHBoxLayout(bar);
  auto* field = new LibSearchField(bar);
  field->setObjectName("lib_search_box");
  barRow->addWidget(field);
  UiScale::bind(bar, {.fixedHeight = kSearchBarHeight,
                      .layoutMargins = QMarginsF(kBarPadding, 0, kBarPadding, 0)});

  auto* fieldRow = new QHBoxLayout(field);
  fieldRow->setSpacing(0);
  search_ = new QLineEdit(field);
  search_->setObjectName("lib_search");
  search_->setFrame(false);
  search_->setPlaceholderText(QStringLiteral("Search components..."));
  search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  QPalette text = search_->palette();
  text.setColor(QPalette::Text, QColor::fromRgba(tokens::kBodyText));
  text.setColor(QPalette::PlaceholderText, QColor::fromRgba(tokens::kMutedText));
  search_->setPalette(text);
  UiScale::bind(search_, {.textStyle = kFieldStyle});
  field->watch(search_);
  fieldRow->addWidget(search_, 1);

  clear_ = new QToolButton(field);
  clear_->setObjectName("lib_search_clear");
  clear_->setText(QStringLiteral("\u00D7"));
  clear_->setCursor(Qt::PointingHandCursor);
  // A click on the cross leaves the keyboard focus where it is, so typing can go on in the field.
  clear_->setFocusPolicy(Qt::NoFocus);
  clear_->setAutoRaise(true);
  clear_->setStyleSheet(
      QStringLiteral("QToolButton { border: none; background: transparent; color: #94A3B8; }"));
  UiScale::bind(clear_, {.textStyle = tokens::TextStyle{tokens::kFamilyInterface, kClearGlyph, 400},
                         .fixedSize = QSizeF(20, 20)});
  fieldRow->addWidget(clear_);
  UiScale::bind(field,
                {.fixedHeight = kFieldHeight, .layoutMargins = QMarginsF(kTextLeft, 0, 6, 0)});

  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& query) { onQueryChanged(query); });
  // Clearing changes the text, so it reaches refresh through textChanged like typing does and
  // needs no handling of its own.
  connect(clear_, &QToolButton::clicked, search_, &QLineEdit::clear);
  return bar;
}

QWidget* LibraryDrawer::buildCategoryList() {
  categoryArea_ = new QScrollArea(this);
  categoryArea_->setObjectName("lib_categories");
  categoryArea_->setFrameShape(QFrame::NoFrame);
  categoryArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list follows the area's width, so the buttons span the drawer, and it scrolls when
  // fitCategoryList leaves the area shorter than the list.
  categoryArea_->setWidgetResizable(true);
  // Its buttons take the keyboard; the list itself is no stop.
  categoryArea_->setFocusPolicy(Qt::NoFocus);
  categoryKeys_ = new ArrowFocusGroup(
      this,
      {.count = [] { return kLibraryCategories.size(); },
       .reach = [this](std::size_t index) -> QWidget* { return buttons_[index]; },
       .focused = [this](QWidget* button) { categoryArea_->ensureWidgetVisible(button, 0, 0); }});
  // Made inside the drawer, so that its buttons take the drawer's scale from the start.
  auto* list = new QWidget(categoryArea_);
  auto* listColumn = tightColumn(list);
  // The index i ties everything together: it is the place in kLibraryCategories, in buttons_ and
  // in the key group, and it is what selectCategory passes to state_. The callbacks capture it by
  // value, since the loop variable is gone when they run.
  for (std::size_t i = 0; i < kLibraryCategories.size(); ++i) {
    const LibraryCategory& cat = kLibraryCategories[i];
    auto* button = new LcatButton(
        QString::fromUtf8(cat.label), QString::fromUtf8(cat.shapes),
        [this, i] { selectCategory(i); }, list);
    button->setObjectName(QStringLiteral("lib_cat_%1").arg(QString::fromUtf8(cat.id)));
    UiScale::bind(button, {.fixedHeight = LcatButton::kHeight});
    // Mouse and keyboard reach the same selectCategory, so the two cannot drift apart.
    KeyboardTap::attach(
        button, [this, i] { selectCategory(i); }, kCategoryRing);
    categoryKeys_->add(button, i);
    listColumn->addWidget(button);
    buttons_[i] = button;
  }
  UiScale::bind(list, {.layoutMargins = QMarginsF(0, 4, 0, 4)});
  // The fill of the list is switched off after this call because setWidget switches it on.
  categoryArea_->setWidget(list);
  // The drawer's white shows through the scroll area and its content.
  list->setAutoFillBackground(false);
  categoryArea_->viewport()->setAutoFillBackground(false);
  return categoryArea_;
}

LibCard* LibraryDrawer::makeCard(const CompDef& entry, QWidget* parent) {
  // Both callbacks hold the entry by reference, so it must outlive the card. They differ on
  // purpose: a tap goes to pick, a key to chooseByKey, which also has an answer where taps do
  // nothing.
  auto* card = new LibCard(
      entry, [this, &entry] { pick(entry); }, parent);
  KeyboardTap::attach(card, [this, &entry] { chooseByKey(entry); }, {.radius = LibCard::kRadius});
  return card;
}

void LibraryDrawer::chooseByKey(const CompDef& entry) {
  // With tap-to-place a key arms the type just as a tap does. Otherwise it is placed directly
  // through placeByKey_, and nothing happens when that is not set.
  if (tapToPlace_) {
    pick(entry);
  } else if (placeByKey_) {
    placeByKey_(entry);
  }
}

// A tap arms the type only where the layout offers tap-to-place; the notifier stays quiet when
// the same type is armed again.
void LibraryDrawer::pick(const CompDef& entry) {
  // Cards are given a tap callback in either mode, so this test is what leaves a tap without
  // effect where only dragging is offered.
  if (!tapToPlace_) return;
  pending_.setValue(entry.id);
  // Runs after the value is set, so the callback finds the type already armed. It also runs when
  // the same type is picked again.
  if (onPicked_) onPicked_();
}

void LibraryDrawer::selectCategory(std::size_t index) {
  // Tab comes back to the chosen category.
  categoryKeys_->setCurrent(index);
  // Choosing the active category again must not reach refresh, which would delete the grid's cards
  // and scroll it back to the top.
  if (index == state_.activeCategory()) return;
  state_.setActiveCategory(index);
  refresh();
}

void LibraryDrawer::onQueryChanged(const QString& text) {
  // Stops an unchanged query from rebuilding the grid in the same way.
  if (text == state_.query()) return;
  state_.setQuery(text);
  refresh();
}

// The one place that carries state_ over to the widgets; call it after a change to state_. While a
// search runs, the category list and its rule are hidden, which gives their room to the results.
void LibraryDrawer::refresh() {
  const bool searching = state_.searching();
  clear_->setVisible(searching);
  categoryArea_->setVisible(!searching);
  categoryRule_->setVisible(!searching);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setActive(i == state_.activeCategory());
  }
  std::vector<const CompDef*> shown = state_.visible();
  // Read before the list is moved into the grid below, after which shown can no longer be asked.
  const bool none = shown.empty();
  empty_->setText(none ? state_.emptyText() : QString());
  empty_->setVisible(none);
  grid_->setVisible(!none);
  // Called for an empty result too, so that the cards of the previous list are deleted and not
  // merely hidden.
  grid_->setEntries(std::move(shown));
  fitCategoryList();
}

// Its natural height, but never more than leaves the grid 80 below it.
void LibraryDrawer::fitCategoryList() {
  const int natural = categoryArea_->widget()->sizeHint().height();
  // What is left below the search bar and its one-pixel line once the grid's reserve is set aside.
  // It goes negative in a very short drawer.
  const int room =
      height() - UiScale::px(this, kSearchBarHeight) - 1 - UiScale::px(this, kGridReserve);
  // A natural height of 300 with room for 220 gives 220, and the list scrolls; a room of -20 gives
  // 0. The inner max is needed because std::clamp requires an upper bound no lower than the lower
  // one.
  categoryArea_->setFixedHeight(std::clamp(natural, 0, std::max(0, room)));
}

void LibraryDrawer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitCategoryList();
}

bool LibraryDrawer::event(QEvent* event) {
  // The bar height and the reserve grow with the UI scale, so the room changes even when the
  // drawer's size does not.
  if (isScaleEvent(event)) fitCategoryList();
  return QWidget::event(event);
}

}  // namespace korvane
