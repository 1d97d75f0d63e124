/*
 * Shows the calculator index as a scrolling column of tiles and turns a click or key press on a
 * tile into a call of the open action with that entry's identifier. Hover is decided in one place:
 * tile enter and leave events, scroll bar moves and pointer moves over the viewport all lead to
 * the grid's `hoverAt`, which sets the state of every tile. A tile answers a change by animating
 * its progress, which colours its own border and also drives the shadow that the grid paints
 * beneath it. Sizes are written in logical pixels and multiplied by the `UiScale` factor when
 * painting or placing.
 */
#include "screens/calculators/calculators_screen.h"

#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>

#include "screens/calculators/calc_registry.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/scroll_column.h"
#include "screens/shared/tile_grid.h"
#include "ui/kit/animation.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {

namespace {

// Tile.
constexpr double kTilePadding = 16;
constexpr double kIconBox = 44;
constexpr double kIconRadius = 12;
constexpr double kIconPx = 20;
constexpr double kIconTextGap = 14;
constexpr double kTitlePx = 16;
constexpr double kSubtitlePx = 13;
constexpr double kLineGap = 3;
constexpr int kHoverMs = 150;
constexpr QRgb kPaleBlue = 0xFFEAF3FE;  // sky blue at about 9 % on white

// Header.
constexpr double kBadge = 52;
constexpr double kBadgeRadius = 14;
constexpr double kBadgeGlyphPx = 28;
constexpr double kBadgeGap = 16;
constexpr double kHeaderTitlePx = 28;
constexpr double kHeaderSubtitlePx = 15;
constexpr char32_t kCalculatorsIcon = 0xF1D1;

// Page.
constexpr double kMaxColumn = 960;
constexpr double kSidePadding = 24;

// Both values are logical pixels. `topBottom` is applied twice, above the header and below the
// grid; `headerGap` lies between the two.
struct PageSpacing {
  double topBottom;
  double headerGap;
};
constexpr PageSpacing kDesktopSpacing{40, 32};
constexpr PageSpacing kPhoneSpacing{24, 20};

// Blends each channel linearly: `t` 0 gives `a`, 1 gives `b`, and 0.5 the midpoint. The alpha of
// both inputs is dropped, so the result is opaque.
QColor mix(QRgb a, QRgb b, double t) {
  const QColor ca = QColor::fromRgba(a), cb = QColor::fromRgba(b);
  return QColor::fromRgbF(ca.redF() + (cb.redF() - ca.redF()) * t,
                          ca.greenF() + (cb.greenF() - ca.greenF()) * t,
                          ca.blueF() + (cb.blueF() - ca.blueF()) * t);
}

}  // namespace

// ---- CalcTile ----

CalcTile::CalcTile(const CalcMeta& meta, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), meta_(&meta), onTap_(std::move(onTap)) {
  // `meta_` keeps the address of the entry, not a copy, so the entry must outlive the tile; the
  // grid passes elements of the registry itself.
  setObjectName("calc_tile_" + calcText(meta.id));
  setCursor(Qt::PointingHandCursor);
  setToolTip({});
  // Tab reaches it and draws the ring every control shows; Enter or Space open it, and the page
  // then starts in its first field.
  KeyboardTap::attach(this,
                      [this] {
                        if (!onTap_) return;
                        // The flag is set just for the duration of the action, so a page built
                        // inside that call can read it, while one built later can't. The guarded
                        // pointer covers an action that destroys the window, in which case there
                        // is nothing left to clear. A mouse tap calls `onTap_` directly and leaves
                        // the flag unset.
                        QPointer<QWidget> win = window();
                        win->setProperty(kCalcOpenedByKey, true);
                        onTap_();
                        if (win) win->setProperty(kCalcOpenedByKey, QVariant());
                      },
                      {.radius = kRadius});
}

// The grid decides which tile hovers, so that a tile hovered after a scroll (which Qt does not
// tell about) loses its hover when the pointer goes on.
void CalcTile::enterEvent(QEnterEvent* event) {
  // `hoverAt` compares in global coordinates because each tile maps the point into its own space.
  // A tile whose parent is not a `CalcGrid` looks after its own hover.
  if (auto* grid = qobject_cast<CalcGrid*>(parentWidget())) {
    grid->hoverAt(mapToGlobal(event->position()).toPoint());
  } else {
    setHovered(true);
  }
}

void CalcTile::leaveEvent(QEvent*) {
  // Leaving abandons a press in progress, so a later release can't count as a tap. The current
  // cursor position then decides the hover: a neighbouring tile takes it over, and the gap between
  // tiles leaves none hovered.
  pressed_ = false;
  if (auto* grid = qobject_cast<CalcGrid*>(parentWidget())) {
    grid->hoverAt(QCursor::pos());
  } else {
    setHovered(false);
  }
}

// A press of another button resets the flag, so pressing right while left is held cancels the tap.
void CalcTile::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void CalcTile::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press even when the pointer has moved off it,
  // so the position is tested too: dragging off the tile and letting go opens nothing.
  const bool tap =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared before the action runs, since the action may replace the page; no member is touched
  // after the call.
  pressed_ = false;
  if (tap && onTap_) onTap_();
}

void CalcTile::setHovered(bool hovered) {
  // `hoverAt` calls this on every tile at every pointer move. Without the early return each move
  // would restart the 150 ms animation, and it would hardly advance while the pointer travels.
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  const double target = hovered ? 1.0 : 0.0;
  // The old animation must stop first, or two would write `progress_` in turn. The new one starts
  // from the present value: leaving at 0.4 fades from 0.4 to 0, with no jump to 1.
  if (animation_) animation_->stop();
  animation_ =
      anim::animate(this, progress_, target, kHoverMs, QEasingCurve(QEasingCurve::InOutQuad),
                    [this](double v) { setProgress(v); });
}

void CalcTile::setProgress(double progress) {
  progress_ = progress;
  update();
  // The shadow lies under the tile, on the grid.
  if (auto* grid = qobject_cast<QWidget*>(parent())) grid->update();
}

QRectF CalcTile::textRect() const {
  // At scale 1 the text starts at 16 + 44 + 14 = 74 and ends 16 before the right edge, so a tile
  // 300 wide leaves 210. A tile too narrow for the icon gets width 0, not a negative one. Painting
  // uses just the left edge and width, and works out the vertical position itself.
  const double s = UiScale::of(this);
  const double left = (kTilePadding + kIconBox + kIconTextGap) * s;
  return QRectF(left, 0, std::max(0.0, width() - left - kTilePadding * s), height());
}

QString CalcTile::shownTitle() const {
  // Family, size, weight and scale must match the title font in `paintEvent`; if they differed,
  // the ellipsis would be placed by the wrong measurements and the drawn text could overrun its
  // space.
  const QFont f = fonts::make(tokens::kFamilyShell, kTitlePx, 600, UiScale::of(this));
  return QFontMetricsF(f).elidedText(calcText(meta_->title), Qt::ElideRight, textRect().width());
}

QString CalcTile::shownSubtitle() const {
  // Tied to the subtitle font in `paintEvent` in the same way.
  const QFont f = fonts::make(tokens::kFamilyShell, kSubtitlePx, 400, UiScale::of(this));
  return QFontMetricsF(f).elidedText(calcText(meta_->subtitle), Qt::ElideRight, textRect().width());
}

void CalcTile::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  const double border = s;  // one logical pixel
  // A pen is centred on its path, so the rectangle moves in by half the stroke to keep the whole
  // border inside the widget. The radius shrinks by the same amount, leaving the outer edge at
  // `kRadius`: at scale 1 the path is inset 0.5 with radius 15.5.
  const double half = border / 2;
  p.setPen(QPen(mix(tokens::kLine, tokens::kBrandBlue, progress_), border));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRadius * s - half,
                    kRadius * s - half);

  // Centred vertically from the real height: in a tile 80 high at scale 1 the square starts at (80
  // - 44) / 2 = 18.
  const QRectF icon(kTilePadding * s, (height() - kIconBox * s) / 2, kIconBox * s, kIconBox * s);
  p.setPen(Qt::NoPen);
  p.setBrush(tokens::color(kPaleBlue));
  p.drawRoundedRect(icon, kIconRadius * s, kIconRadius * s);
  // Text is drawn with the pen, which was switched off for the square, so it has to be set again
  // before the glyph.
  p.setPen(tokens::color(tokens::kBrandBlue));
  p.setFont(icons::font(kIconPx * s));
  p.drawText(icon, Qt::AlignCenter, calcGlyph(*meta_));

  const QFont titleFont = fonts::make(tokens::kFamilyShell, kTitlePx, 600, s);
  const QFont subFont = fonts::make(tokens::kFamilyShell, kSubtitlePx, 400, s);
  const QFontMetricsF tm(titleFont), sm(subFont);
  const QRectF text = textRect();
  // The two lines and their gap are centred as one block. With line heights of 20 and 16 at scale
  // 1 the block is 39, so in a tile 80 high it starts at 20.5.
  const double block = tm.height() + kLineGap * s + sm.height();
  const double top = (height() - block) / 2;
  p.setFont(titleFont);
  p.setPen(tokens::color(tokens::kInk));
  p.drawText(QRectF(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             shownTitle());
  p.setFont(subFont);
  p.setPen(tokens::color(tokens::kInkSecondary));
  p.drawText(QRectF(text.left(), top + tm.height() + kLineGap * s, text.width(), sm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, shownSubtitle());
}

// ---- CalcGrid ----

CalcGrid::CalcGrid(CalcOpenAction open, QWidget* parent)
    : TileGrid(CalcTile::kHeight, kGap, kTwoColumnsFrom, parent), open_(std::move(open)) {
  setObjectName("calc_grid");
  // Creation order matters: it sets the order in which Tab visits the tiles and the index that
  // `cellAt` answers to. The tiles are children of the grid, which deletes them; `tiles_` merely
  // refers to them.
  for (const CalcMeta& meta : kCalcRegistry) {
    const QString id = calcText(meta.id);
    tiles_.push_back(new CalcTile(
        meta,
        [this, id] {
          // `open_` is looked up at the moment of the tap, and an empty action makes the tap do
          // nothing.
          if (open_) open_(id);
        },
        this));
  }
}

// The limit is inclusive: 640 gives two columns, 639.9 gives one.
int CalcGrid::columnsFor(double logicalWidth) { return logicalWidth >= kTwoColumnsFrom ? 2 : 1; }

void CalcGrid::hoverAt(QPoint globalPos) {
  // The loop doesn't stop at the tile it finds, because the one hovered before must be told to let
  // go. A point in a gap or outside the grid therefore clears them all.
  for (CalcTile* tile : tiles_) {
    tile->setHovered(tile->isVisible() && tile->rect().contains(tile->mapFromGlobal(globalPos)));
  }
}

void CalcGrid::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  // A parent paints before its children, so shadows drawn here end up beneath the tiles. A tile's
  // geometry is already in the grid's coordinates.
  for (const CalcTile* tile : tiles_) {
    paintTileHoverShadow(p, tile->geometry(), tile->hoverProgress(), CalcTile::kRadius, s);
  }
}

// ---- CalcsHeader ----

namespace {

class GradientBadge : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const double s = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Built from the current rectangle at each paint, so the gradient runs from corner to corner
    // at any scale.
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, tokens::color(tokens::kSkyBlue));
    g.setColorAt(1, tokens::color(tokens::kBrandBlue));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(rect()), kBadgeRadius * s, kBadgeRadius * s);
  }
};

}  // namespace

CalcsHeader::CalcsHeader(QWidget* parent) : QWidget(parent) {
  setObjectName("calcs_header");
  badge_ = new GradientBadge(this);
  badge_->setObjectName("calcs_badge");
  glyph_ = new QLabel(icons::text(kCalculatorsIcon), badge_);
  glyph_->setAlignment(Qt::AlignCenter);
  glyph_->setStyleSheet(labelColorStyle(0xFFFFFFFF));
  (new QVBoxLayout(badge_))->addWidget(glyph_);
  // Without the style's default margins the label fills the whole badge, and its centred alignment
  // puts the glyph in the middle.
  badge_->layout()->setContentsMargins(0, 0, 0, 0);

  title_ = new QLabel("Calculators", this);
  title_->setObjectName("calcs_title");
  title_->setTextFormat(Qt::PlainText);
  title_->setStyleSheet(labelColorStyle(tokens::kInk));
  subtitle_ = new QLabel("Quick electrical math, right in your pocket.", this);
  subtitle_->setObjectName("calcs_subtitle");
  subtitle_->setTextFormat(Qt::PlainText);
  subtitle_->setWordWrap(true);
  subtitle_->setStyleSheet(labelColorStyle(tokens::kInkSecondary));

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(0);
  // The equal stretches above and below keep the two lines centred against the badge when the row
  // is taller than the text.
  texts->addStretch(1);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  texts->addStretch(1);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(badge_, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  // Has to come last: it uses all four child widgets and the row layout, which must exist by then.
  applyScale();
}

bool CalcsHeader::event(QEvent* e) {
  // The screen creates the header without a parent and the body adopts it afterwards, so the scale
  // read in the constructor may not be the final one. The change of parent applies it again.
  if (e->type() == UiScale::changedEvent() || e->type() == QEvent::ParentChange) applyScale();
  return QWidget::event(e);
}

void CalcsHeader::applyScale() {
  const double s = UiScale::of(this);
  badge_->setFixedSize(UiScale::size(this, {kBadge, kBadge}));
  glyph_->setFont(icons::font(kBadgeGlyphPx * s));
  title_->setFont(fonts::make(tokens::kFamilyHeading, kHeaderTitlePx, 700, s));
  subtitle_->setFont(fonts::make(tokens::kFamilyShell, kHeaderSubtitlePx, 400, s));
  layout()->setSpacing(UiScale::px(this, kBadgeGap));
  // Announces that the size hint may have changed; the body takes the header's height from that
  // hint.
  updateGeometry();
}

// ---- CalculatorsScreen ----

namespace {

// The scrolling content: the header and the grid in a centred column, placed by hand so the
// grid's shadow margins can reach past the column.
class CalcsBody : public ScrollColumn {
 public:
  // The limit handed to the base includes both side paddings, 960 + 2 × 24 = 1008, so the column
  // itself can still reach 960.
  CalcsBody(CalcsHeader* header, CalcGrid* grid)
      : ScrollColumn(kMaxColumn + 2 * kSidePadding), header_(header), grid_(grid) {
    header->setParent(this);
    grid->setParent(this);
  }

 protected:
  // Returns the content height for `width`, and moves the children only when `apply` is set.
  // Measuring and placing share the same arithmetic and so can't disagree.
  int place(int width, bool apply) const override {
    const double s = UiScale::of(this);
    const PageSpacing spacing = isMobile(this) ? kPhoneSpacing : kDesktopSpacing;
    // At scale 1 a width of 1008 gives a column of 960 starting at 24, and a width of 360 gives
    // 312, also starting at 24. Below 48 the column is held at 0.
    const int column = std::max(
        0, std::min(UiScale::px(this, kMaxColumn), width - 2 * UiScale::px(this, kSidePadding)));
    const int x0 = (width - column) / 2;
    const int top = qRound(spacing.topBottom * s);
    const int headerH = header_->sizeHint().height();
    // The grid widget is larger than its tiles by these margins, which hold the hover shadows. It
    // is made wider by them and shifted left and up, so the tiles still line up with the header's
    // edges.
    const QMargins bleed = grid_->shadowBleed();
    const int gridOuterW = column + bleed.left() + bleed.right();
    const int gridOuterH = grid_->heightForWidth(gridOuterW);
    const int gridTop = top + headerH + qRound(spacing.headerGap * s);
    if (apply) {
      header_->setGeometry(x0, top, column, headerH);
      grid_->setGeometry(x0 - bleed.left(), gridTop - bleed.top(), gridOuterW, gridOuterH);
    }
    // The shadow margins are taken off again so that they don't lengthen the page. On desktop
    // spacing at scale 1, a header of 60 and tiles filling 172 give 40 + 60 + 32 = 132 for the
    // grid's top and 132 + 172 + 40 = 344 in all.
    const int gridContentH = gridOuterH - bleed.top() - bleed.bottom();
    return gridTop + gridContentH + top;
  }

 private:
  CalcsHeader* header_;
  CalcGrid* grid_;
};

}  // namespace

CalculatorsScreen::CalculatorsScreen(CalcOpenAction open, QWidget* parent) : QWidget(parent) {
  setObjectName("calculators_screen");
  header_ = new CalcsHeader;
  grid_ = new CalcGrid(std::move(open));
  auto* body = new CalcsBody(header_, grid_);
  body->setObjectName("calcs_body");
  body->setAutoFillBackground(false);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("calcs_scroll");
  scroll_->setFocusPolicy(Qt::NoFocus);  // no Tab stop of its own, which would show no ring
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The body follows the viewport's width, which is why the column can adapt to it and no
  // horizontal bar is needed.
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(body);
  scroll_->viewport()->setAutoFillBackground(false);
  // Every pointer move over the list re-decides the hover: a tile that a scroll brought under a
  // resting pointer was never entered, so Qt tells it of no leave.
  scroll_->viewport()->setAttribute(Qt::WA_Hover);
  // Installed after `scroll_` and `grid_` are set, since the filter reads both.
  scroll_->viewport()->installEventFilter(this);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    // Only while the pointer is over the list; elsewhere no tile may stay hovered anyway.
    const QPoint pointer = QCursor::pos();
    // A tile's own hit test ignores clipping by the viewport, so without this check a pointer
    // above the list could match a tile scrolled out of sight there.
    const QWidget* viewport = scroll_->viewport();
    if (viewport->rect().contains(viewport->mapFromGlobal(pointer))) grid_->hoverAt(pointer);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
}

bool CalculatorsScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport()) {
    if (event->type() == QEvent::HoverMove) {
      // The event's position is relative to the viewport and has to be made global for `hoverAt`.
      const QPointF at = static_cast<QHoverEvent*>(event)->position();
      grid_->hoverAt(scroll_->viewport()->mapToGlobal(at.toPoint()));
    } else if (event->type() == QEvent::HoverLeave) {
      grid_->hoverAt(QCursor::pos());
    }
  }
  // The events are only observed: the base class's answer is passed on, so the viewport still
  // handles them.
  return QWidget::eventFilter(watched, event);
}

void CalculatorsScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), tokens::color(tokens::kCalcPage));
}

}  // namespace korvane
