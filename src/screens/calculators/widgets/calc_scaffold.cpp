/*
 * Frames a calculator page: a scroll area holds a column with the breadcrumb and a white card, and
 * the card holds the header and the page's body. ScaffoldColumn places both by hand and paints the
 * card's shadow, since a widget cannot paint outside its own rectangle. Sizes are worked out from
 * the current scale, and isMobile chooses between the normal and compact spacing. The breadcrumb
 * and the edge swipe both end in calcBack, and showing the page may focus its first field.
 */
#include "screens/calculators/widgets/calc_scaffold.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "screens/calculators/calc_registry.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/scroll_column.h"
#include "screens/shared/focus_scroll_area.h"
#include "screens/shared/tile_grid.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/edge_swipe_back.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr char kIndexPath[] = "/calculators";

// Breadcrumb sizes: normal, compact.
constexpr double kCrumbIconPx[] = {20, 17};
constexpr double kCrumbTextPx[] = {18, 15};
constexpr double kCrumbGap = 6;
constexpr int kCrumbWeight = 500;

// Asked anew at each use rather than stored, because the answer for the same widget can change
// with its window.
const CalcScaffold::Spacing& spacingOf(const QWidget* context) {
  return isMobile(context) ? CalcScaffold::kCompact : CalcScaffold::kNormal;
}

// The white card; the column paints its shadow.
class CalcCard : public QWidget {
 public:
  // Adding the header and body to the layout makes them children of the card, which then owns
  // them.
  CalcCard(CalcHeader* header, QWidget* body) {
    setObjectName("calc_card");
    auto* column = new QVBoxLayout(this);
    column->addWidget(header);
    column->addWidget(body);
    applyScale();
  }

  void applyScale() {
    const double pad = spacingOf(this).cardPadding;
    const QMargins margins = UiScale::margins(this, {pad, pad, pad, pad});
    const int spacing = UiScale::px(this, CalcScaffold::kHeaderGap);
    // Setting either invalidates the layout even when unchanged, and the column that placed the
    // card would be asked to lay out again: a loop that never settles.
    if (layout()->contentsMargins() != margins) layout()->setContentsMargins(margins);
    if (layout()->spacing() != spacing) layout()->setSpacing(spacing);
  }

 protected:
  bool event(QEvent* e) override {
    if (isScaleEvent(e)) applyScale();
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintOutlinedBox(p, rect(), CalcScaffold::kCardRadius * UiScale::of(this), 0, {}, Qt::white);
  }
};

// The scrolling content: the breadcrumb and the card in a centred column, placed by hand so the
// card's shadow may reach past it.
class ScaffoldColumn : public ScrollColumn {
 public:
  // The column has no layout for these two, so they are parented here for ownership and get their
  // geometry from place().
  ScaffoldColumn(CalcCrumb* crumb, CalcCard* card)
      : ScrollColumn(CalcScaffold::kMaxWidth), crumb_(crumb), card_(card) {
    setObjectName("calc_column");
    crumb->setParent(this);
    card->setParent(this);
    card->installEventFilter(this);
  }

 protected:
  void scaleChanged() override { card_->applyScale(); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Qt repaints only the rectangle a moved or resized child left; the shadow reaches past it,
    // and on a page that fits without scrolling nothing else repaints the column.
    if (watched == card_ && e->type() == QEvent::Resize) {
      const QSize old = static_cast<QResizeEvent*>(e)->oldSize();
      // Repaints where the shadow was and, on the next line, where it is now. The first resize has
      // no valid old size; the empty rectangle made from it is skipped by updateShadow.
      updateShadow(QRect(card_->pos(), old.isValid() ? old : QSize()));
      updateShadow(card_->geometry());
    } else if (watched == card_ && e->type() == QEvent::Move) {
      updateShadow(QRect(static_cast<QMoveEvent*>(e)->oldPos(), card_->size()));
      updateShadow(card_->geometry());
    }
    return ScrollColumn::eventFilter(watched, e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintBoxShadow(p, QRectF(card_->geometry()), CalcScaffold::kCardRadius,
                   AppShellTheme::shadowTileHover(), UiScale::of(this));
  }
  void updateShadow(const QRect& box) {
    if (box.isEmpty()) return;
    // The box grows by the shadow's reach and one more pixel on each side, so that the repainted
    // area takes in the shadow's edge.
    update(box.marginsAdded(tileShadowBleed(this) + QMargins(1, 1, 1, 1)));
  }

  // Works out the column's total height for a width and, only with `apply`, also moves the
  // children. Measuring and placing share the same arithmetic so that the height reported matches
  // the geometry set; a change to one part must hold for both.
  int place(int width, bool apply) const override {
    const double s = UiScale::of(this);
    const CalcScaffold::Spacing& sp = spacingOf(this);
    // If the maximum came to 1000 and the side to 20, a width of 1200 would give a column of 1000,
    // x0 = 100 + 20 = 120 and an inner width of 960. A width of 30 would give 30 - 40, which is
    // held at 0.
    const int column = std::min(UiScale::px(this, CalcScaffold::kMaxWidth), width);
    const int side = UiScale::px(this, sp.side);
    const int x0 = (width - column) / 2 + side;
    const int inner = std::max(0, column - 2 * side);
    const int top = qRound(sp.top * s);
    const QSize crumb = crumb_->sizeHint();
    const int cardTop = top + crumb.height() + qRound(sp.crumbGap * s);
    const int cardH = card_->heightForWidth(inner);
    if (apply) {
      card_->applyScale();  // the window may have turned phone-sized
      // The crumb keeps its own width, so only its text and padding take taps, but it never
      // reaches past the card's right edge.
      crumb_->setGeometry(x0, top, std::min(crumb.width(), inner), crumb.height());
      card_->setGeometry(x0, cardTop, inner, cardH);
    }
    return cardTop + cardH + qRound(sp.bottom * s);
  }

 private:
  CalcCrumb* crumb_;
  CalcCard* card_;
};

// The rounded background of the header's icon. The gradient is laid over the current rectangle at
// each paint, so it follows the tile's scaled size.
class GradientTile : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(primaryGradient().over(rect()));
    const double r = CalcHeader::kTileRadius * UiScale::of(this);
    p.drawRoundedRect(QRectF(rect()), r, r);
  }
};

QLabel* headerLabel(const QString& text, const tokens::TextStyle& style, QRgb color,
                    const QString& key, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(key);
  label->setTextFormat(Qt::PlainText);
  // Wrapping makes the label's height depend on its width. The layouts pass that up to the card's
  // heightForWidth, so a long title makes the card taller.
  label->setWordWrap(true);
  label->setStyleSheet(labelColorStyle(color));
  UiScale::bind(label, {.textStyle = style});
  return label;
}

}  // namespace

// Goes back one page when the router has one to return to, else to the calculator index, so a
// calculator with nothing before it still has a way out. Without a router it does nothing.
void calcBack(const QWidget* context) {
  Router* router = Router::of(context);
  if (!router) return;
  if (router->canPop()) {
    router->pop();
  } else {
    router->go(kIndexPath);
  }
}

// ---- CalcCrumb ----

CalcCrumb::CalcCrumb(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setObjectName("calc_crumb");
  setCursor(Qt::PointingHandCursor);
}

bool CalcCrumb::compact() const { return isMobile(this); }

QColor CalcCrumb::color() const {
  return tokens::color(hovered_ ? tokens::kInk : tokens::kInkSecondary);
}

QFont CalcCrumb::iconFont() const {
  // The bool serves as the index: false takes the normal size, 20, and true the compact one, 17.
  // textFont() does the same with 18 and 15.
  return icons::font(kCrumbIconPx[compact()] * UiScale::of(this));
}

QFont CalcCrumb::textFont() const {
  return fonts::make(tokens::kFamilyInterface, kCrumbTextPx[compact()], kCrumbWeight,
                     UiScale::of(this));
}

// Adds up the same fonts, gap and padding that paintEvent draws with, so a change to one needs the
// same change in the other.
QSize CalcCrumb::sizeHint() const {
  const QFontMetricsF icon(iconFont()), text(textFont());
  const QMargins pad = UiScale::margins(this, kPadding);
  const double w = icon.horizontalAdvance(icons::text(kIcon)) + UiScale::pxF(this, kCrumbGap) +
                   text.horizontalAdvance("Calculator");
  const double h = std::max(icon.height(), text.height());
  // The text's size is rounded up before the padding is added, so a content width of 109.2 takes
  // 110 pixels and the last letter is not cut.
  return {int(std::ceil(w)) + pad.left() + pad.right(),
          int(std::ceil(h)) + pad.top() + pad.bottom()};
}

void CalcCrumb::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void CalcCrumb::leaveEvent(QEvent*) {
  hovered_ = false;
  pressed_ = false;
  update();
}

void CalcCrumb::mousePressEvent(QMouseEvent* e) { pressed_ = e->button() == Qt::LeftButton; }

void CalcCrumb::mouseReleaseEvent(QMouseEvent* e) {
  // A tap is a left press and a left release that both fall on the crumb. Qt keeps sending the
  // mouse to the pressed widget, so a release after dragging off arrives here too and the rect
  // check turns it down.
  const bool tap =
      pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  pressed_ = false;
  // Stays last: the callback navigates away from the page, so nothing after it should rely on the
  // crumb still existing.
  if (tap && onTap_) onTap_();
}

void CalcCrumb::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(color());
  const QRect area = contentsRect().marginsRemoved(UiScale::margins(this, kPadding));
  const QString glyph = icons::text(kIcon);
  const QFont icon = iconFont();
  const double iconW = QFontMetricsF(icon).horizontalAdvance(glyph);
  p.setFont(icon);
  p.drawText(QRectF(area.left(), area.top(), iconW, area.height()), Qt::AlignCenter, glyph);
  p.setFont(textFont());
  const double x = area.left() + iconW + UiScale::pxF(this, kCrumbGap);
  // QRect::right() is one less than the true edge, hence the + 1: with left 10 and width 100 it
  // returns 109, and text starting at 36 gets 110 - 36 = 74.
  p.drawText(QRectF(x, area.top(), area.right() + 1 - x, area.height()),
             Qt::AlignLeft | Qt::AlignVCenter, "Calculator");
}

// ---- CalcHeader ----

CalcHeader::CalcHeader(const CalcMeta& meta, QWidget* parent) : QWidget(parent) {
  setObjectName("calc_header");
  tile_ = new GradientTile(this);
  tile_->setObjectName("calc_header_tile");
  UiScale::bind(tile_, {.fixedSize = QSizeF(kTile, kTile)});
  auto* glyph = new QLabel(calcGlyph(meta), tile_);
  glyph->setObjectName("calc_header_icon");
  glyph->setAlignment(Qt::AlignCenter);
  glyph->setStyleSheet(labelColorStyle(0xFFFFFFFF));
  auto* tileBox = new QVBoxLayout(tile_);
  tileBox->setContentsMargins(0, 0, 0, 0);
  tileBox->addWidget(glyph);

  title_ = headerLabel(calcText(meta.title), tokens::AppType::title, tokens::AppType::kTitleColor,
                       "calc_title", this);
  subtitle_ = headerLabel(calcText(meta.subtitle), tokens::AppType::sub, tokens::AppType::kSubColor,
                          "calc_subtitle", this);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(tile_, 0, Qt::AlignVCenter);
  // The stretch of 1 gives the texts all the width beside the tile, which is the width they wrap
  // at.
  row->addLayout(texts, 1);
  UiScale::bind(this, {.layoutSpacing = kTileGap});
  glyph_ = glyph;
  texts_ = texts;
  // Needs glyph_ and texts_ to be set, as it uses both without a check.
  applyScale();
}

bool CalcHeader::event(QEvent* e) {
  if (isScaleEvent(e)) applyScale();
  return QWidget::event(e);
}

void CalcHeader::applyScale() {
  glyph_->setFont(icons::font(kIconPx * UiScale::of(this)));
  texts_->setSpacing(UiScale::px(this, kLineGap));
}

// ---- CalcScaffold ----

CalcScaffold::CalcScaffold(const CalcMeta& meta, QWidget* body, QWidget* parent)
    : QWidget(parent), meta_(&meta), body_(body) {
  setObjectName("calc_scaffold");
  // Crumb and header are made without a parent; the column and the card's layout adopt them, and
  // setWidget below gives the column to the scroll area.
  crumb_ = new CalcCrumb([this] { back(); });
  header_ = new CalcHeader(meta);
  auto* card = new CalcCard(header_, body);
  card_ = card;
  auto* column = new ScaffoldColumn(crumb_, card);
  scroll_ = new FocusScrollArea(this);
  scroll_->setObjectName("calc_scroll");
  scroll_->setFocusPolicy(Qt::NoFocus);  // no Tab stop of its own, which would show no ring
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Resizes the column along with the viewport instead of leaving it at its own size, so the
  // content is centred in the width on show.
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(column);
  scroll_->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget, which turns this property on. Left on, the column would cover the
  // page colour that paintEvent fills in.
  column->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  swipe_ = new EdgeSwipeBack(this, [this] { back(); }, {isMobile(this), 24, 70});
}

// Makes the scaffold a child of `page` and stretches it over the whole of it. The page must not
// have a layout yet, because a widget takes only one.
CalcScaffold* CalcScaffold::frame(CalcScreen* page, QWidget* body) {
  auto* scaffold = new CalcScaffold(page->meta(), body, page);
  auto* fill = new QVBoxLayout(page);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(scaffold);
  return scaffold;
}

bool CalcScaffold::compact() const { return isMobile(this); }

void CalcScaffold::back() { calcBack(this); }

bool CalcScaffold::event(QEvent* e) {
  // The window it lands in decides the phone layout.
  if (e->type() == QEvent::Show || e->type() == QEvent::Resize || isScaleEvent(e))
    swipe_->setEnabled(compact());
  // Every later Show runs this too; a focus held by then makes it return early.
  if (e->type() == QEvent::Show) focusFirstField();
  return QWidget::event(e);
}

void CalcScaffold::focusFirstField() {
  // Only when a tile opened it from the keyboard, whose focus went with the index page: a focus
  // held elsewhere, such as a sidebar entry reached by Tab, stays where the user put it.
  if (!window()->property(kCalcOpenedByKey).toBool() || QApplication::focusWidget()) return;
  // Takes the first match in the order of the child tree, which need not be the order on screen.
  for (QLineEdit* field : body_->findChildren<QLineEdit*>()) {
    // isVisibleTo asks whether the field would show once the scaffold does, so a field its page
    // has hidden is passed over.
    if (field->isVisibleTo(this) && field->isEnabled() && !field->isReadOnly() &&
        (field->focusPolicy() & Qt::TabFocus)) {
      field->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void CalcScaffold::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), tokens::color(tokens::kCalcPage));
}

}  // namespace korvane
