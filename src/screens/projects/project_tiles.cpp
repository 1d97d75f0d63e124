/*
 * Draws the tiles of the projects grid and turns taps and key presses on them into the callbacks
 * its owner passes in. setTiles builds new tiles from the rows on every call, so a tile's row and
 * its badge's status are fixed for its lifetime, and a change shows by replacement. Taps run the
 * tile's action, while the menu hands a chosen value through the tile to the matching action.
 * Around each replacement the grid records the keyboard's place in the old tiles and restores it
 * by project key or by index. Sizes are logical pixels, multiplied by UiScale where they are used.
 */
#include "screens/projects/project_tiles.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>
#include <array>

#include "screens/shared/tile_grid.h"
#include "ui/kit/animation.h"
#include "ui/kit/paced_loop.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr QRgb kDanger = 0xFFEA2126;
constexpr QRgb kMenuHover = 0xFFF3F6FF;
constexpr QRgb kPaleBlue = 0xFFEAF3FE;
constexpr QRgb kBlankHoverFill = 0xFFF3F6FF;
constexpr QRgb kBlankDash = 0xFFC7D2E3;  // a shade darker than the card lines, so the dashes show

constexpr double kPadding = 18;
constexpr double kIconBox = 44;
constexpr double kIconRadius = 12;
constexpr double kIconPx = 22;
constexpr double kNamePx = 16;
constexpr double kMetaPx = 12;
constexpr double kMetaIconPx = 13;
constexpr double kBadgeHeight = 22;
constexpr double kBadgeTextPx = 11;
// The two widths are compared with a logical width in columnsFor, so unlike the sizes above they
// are not multiplied by the scale.
constexpr double kThreeColumnsFrom = 768;
constexpr double kTwoColumnsFrom = 640;

// fromRgba keeps the alpha byte, so the colours passed in need their leading 0xFF; without it they
// would come out transparent.
QColor mix(QRgb a, QRgb b, double t) {
  return mixColors(QColor::fromRgba(a), QColor::fromRgba(b), t);
}

QFont shellFont(double px, int weight, double scale) {
  return fonts::make(tokens::kFamilyShell, px, weight, scale);
}

// A project as a tile stands for it: by its id, by its name without one.
QString projectTileKey(const ProjectMeta& row) {
  // The prefixes keep an id and a name of the same text apart: id "a" gives "id:a", name "a" gives
  // "name:a". Rows without an id that share a name share a key, and a rename changes the key of
  // such a row.
  return row.projectId ? "id:" + *row.projectId : "name:" + row.name;
}

// One entry of the overflow menu; hovered entries are tinted.
class MenuEntry : public QAbstractButton {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kWidth = 160;

  MenuEntry(const QString& label, QRgb color, QWidget* parent)
      : QAbstractButton(parent), color_(color) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the entry when the mouse enters or leaves; paintEvent reads underMouse()
    // and would otherwise keep a stale tint.
    setAttribute(Qt::WA_Hover);
    UiScale::bind(this, {.fixedSize = QSizeF(kWidth, kHeight)});
    KeyboardTap::attach(this, {.radius = 0});
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double s = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) p.fillRect(rect(), tokens::color(kMenuHover));
    p.setFont(shellFont(14, 500, s));
    p.setPen(tokens::color(color_));
    p.drawText(QRectF(rect()).adjusted(16 * s, 0, -16 * s, 0), Qt::AlignLeft | Qt::AlignVCenter,
               text());
  }

 private:
  QRgb color_;
};

// The menu's card: a white rounded box with a light border around the entries.
class MenuCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const double s = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens::color(tokens::kLine), s));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10 * s, 10 * s);
  }
};

}  // namespace

// ---- HoverTile ----

HoverTile::HoverTile(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  // A tile is a plain widget without a click of its own, so the keyboard is given the action
  // directly. It reads onTap_ when it runs, and an empty action does nothing.
  KeyboardTap::attach(this,
                      [this] {
                        if (onTap_) onTap_();
                      },
                      {.radius = kRadius});
}

void HoverTile::enterEvent(QEnterEvent*) { setHovered(true); }

void HoverTile::leaveEvent(QEvent*) {
  // A press does not outlive a leave, so a release that comes after it runs nothing.
  pressed_ = false;
  setHovered(false);
}

void HoverTile::mousePressEvent(QMouseEvent* event) {
  // Another button clears the flag, so a left release counts only after a left press. Presses that
  // a non-error badge ignores arrive here too, which lets the tile be opened through its badge.
  pressed_ = event->button() == Qt::LeftButton;
}

void HoverTile::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs the press on this tile and the release inside its bounds, so dragging off the tile
  // cancels it. The flag is cleared first and the action runs last, since the action may lead to
  // the tiles being replaced.
  const bool tap =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tap && onTap_) onTap_();
}

void HoverTile::setHovered(bool hovered) {
  // Without this return a repeated call with the same state would restart the fade.
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  if (animation_) animation_->stop();
  // The fade starts from the current progress_, not from an end, so a mouse that leaves at 0.4
  // fades from 0.4 to 0 without a jump. The running animation is stopped first, or both would
  // write progress_. The parent is updated as well because the grid paints the shadow, outside the
  // tile's own area.
  animation_ = anim::animate(this, progress_, hovered ? 1.0 : 0.0, kHoverMs,
                             QEasingCurve(QEasingCurve::InOutQuad), [this](double v) {
                               progress_ = v;
                               update();
                               if (parentWidget()) parentWidget()->update();  // the shadow
                             });
}

// ---- BlankTile ----

BlankTile::BlankTile(std::function<void()> onTap, QWidget* parent)
    : HoverTile(std::move(onTap), parent) {
  setObjectName("blank_tile");
}

void BlankTile::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  const double t = hoverProgress();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QPen border(mix(kBlankDash, tokens::kBrandBlue, t), kStroke * s);
  // Qt counts dash lengths in pen widths, hence the division: 8 / 2 = 4 and 4 / 2 = 2 widths,
  // which stay 8 and 4 logical pixels at every scale.
  border.setDashPattern({kDash / kStroke, kDashGap / kStroke});
  p.setPen(border);
  p.setBrush(mix(0xFFFFFFFF, kBlankHoverFill, t));
  // The pen is centred on its path, so the path moves in by half the stroke; otherwise the outer
  // half of the border would be clipped.
  const double inset = kStroke * s / 2;
  p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius * s,
                    kRadius * s);

  const QFont title = shellFont(16, 700, s);
  const QFont sub = shellFont(13, 400, s);
  const QFontMetricsF tm(title), sm(sub);
  const double box = 52 * s, gap = 14 * s;
  // Icon box, gap and both text lines are centred as one block. With text heights of 20 and 16 at
  // scale 1 it is 52 + 14 + 20 + 4 + 16 = 106 high, so in a tile 200 high it starts at 47. The
  // steps of y below must add the same distances.
  const double block = box + gap + tm.height() + 4 * s + sm.height();
  double y = (height() - block) / 2;
  const QRectF square((width() - box) / 2, y, box, box);
  QLinearGradient g(square.topLeft(), square.bottomRight());
  g.setColorAt(0, tokens::color(tokens::kSkyBlue));
  g.setColorAt(1, tokens::color(tokens::kBrandBlue));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(square, 14 * s, 14 * s);
  p.setPen(Qt::white);
  p.setFont(icons::font(26 * s));
  p.drawText(square, Qt::AlignCenter, icons::text(kBlankTileIcon));
  y += box + gap;
  p.setFont(title);
  p.setPen(mix(tokens::kInk, tokens::kBrandBlue, t));
  p.drawText(QRectF(0, y, width(), tm.height()), Qt::AlignCenter, "Blank circuit");
  y += tm.height() + 4 * s;
  p.setFont(sub);
  p.setPen(tokens::color(tokens::kInkSecondary));
  p.drawText(QRectF(0, y, width(), sm.height()), Qt::AlignCenter, "Start from scratch");
}

// ---- OverflowMenu ----

OverflowMenu::OverflowMenu(std::function<void(const QString&)> onChoose, QWidget* parent)
    : QAbstractButton(parent), onChoose_(std::move(onChoose)) {
  setObjectName("overflow_menu");
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  UiScale::bind(this, {.fixedSize = QSizeF(kSize, kSize)});
  KeyboardTap::attach(this, {.radius = kSize / 2});
  connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
}

// Builds a fresh card on each opening and hands it to the window's overlay host; without a host
// nothing opens. A chosen entry comes back through choose().
void OverflowMenu::openMenu() {
  OverlayHost* host = OverlayHost::of(this);
  if (!host) return;
  struct Entry {
    const char* label;
    const char* value;
    QRgb color;
  };
  // The value is what choose() and the tile's callback compare with, and it also forms the entry's
  // object name; the label is only shown. A new entry therefore needs a branch in both of those
  // places.
  static constexpr std::array<Entry, 3> kEntries{{{"Rename", "rename", tokens::kInk},
                                                  {"Duplicate", "duplicate", tokens::kInk},
                                                  {"Delete", "delete", kDanger}}};
  auto* card = new MenuCard;
  card->setObjectName("overflow_popup");
  auto* column = new QVBoxLayout(card);
  column->setSpacing(0);
  UiScale::bind(card, {.layoutMargins = QMarginsF(0, 6, 0, 6)});
  QPointer<OverflowMenu> self(this);
  QPointer<QWidget> popup(card);
  // The arrows move among the entries, as in every list of the overlay; the keyboard goes on
  // there from the first.
  auto* keys = new ArrowFocusGroup(card, {});
  for (const Entry& entry : kEntries) {
    auto* item = new MenuEntry(entry.label, entry.color, card);
    item->setObjectName(QString("menu_") + entry.value);
    const QString value = entry.value;
    // The popup closes before the choice runs, so a dialog the choice opens does not meet an open
    // menu. Either object may be gone by the time it is needed, hence the two guarded pointers.
    // With the card as context, the connection ends with the card.
    connect(item, &QAbstractButton::clicked, card, [self, popup, value] {
      if (popup) {
        if (OverlayHost* h = OverlayHost::of(popup)) h->closePopup(popup);
      }
      if (self) self->choose(value);
    });
    column->addWidget(item);
    // The entry has just been added, so count() - 1 is its own index: 0, 1, then 2.
    keys->add(item, std::size_t(column->count() - 1));
  }
  // Gives the card its size before it is placed: at scale 1, three entries of 40 and margins of 6
  // above and below make 132 high by 160 wide.
  card->adjustSize();
  // The gap comes to 32 - 32 = 0, because kMenuGap already includes the button's own height.
  host->showPopup(card, this, {.gap = kMenuGap - kSize});
}

void OverflowMenu::choose(const QString& value) {
  // This method is public, so the value is checked here before the callback sees it.
  if (value == "rename" || value == "duplicate" || value == "delete") {
    if (onChoose_) onChoose_(value);
  }
}

void OverflowMenu::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(tokens::color(kMenuHover));
    p.drawEllipse(QRectF(rect()));
  }
  p.setPen(tokens::color(tokens::kInkSecondary));
  p.setFont(icons::font(20 * s));
  p.drawText(rect(), Qt::AlignCenter, icons::text(kOverflowIcon));
}

// ---- SyncBadge ----

SyncBadge::Look SyncBadge::lookFor(SyncStatus status) {
  switch (status) {
    case SyncStatus::local:
      return {0xFF0F3CB3, "Local"};
    case SyncStatus::syncing:
      return {0xFF063AD7, "Syncing…"};
    case SyncStatus::cloud:
      return {0xFF22C55E, "Cloud"};
    case SyncStatus::error:
      return {0xFFF59E0B, "Sync error"};
  }
  // Reached only by a value outside the four cases. Leaving out a default lets the compiler warn
  // when a status is added without a look.
  return {0xFF0F3CB3, "Local"};
}

SyncBadge::SyncBadge(const ProjectMeta& row, TimerSource& timers, QWidget* parent)
    : QWidget(parent), status_(row.status), error_(row.error) {
  setObjectName("sync_badge");
  // Only an error badge can be activated; in the other states it takes no keyboard tap and leaves
  // the mouse to the tile.
  if (status_ == SyncStatus::error) {
    setCursor(Qt::PointingHandCursor);
    KeyboardTap::attach(this, [this] { showError(); }, {.radius = kBadgeHeight / 2});
  }
  // Forwards, then in reverse, for as long as the badge lives (a rebuilt tile makes a new one).
  if (status_ == SyncStatus::syncing) {
    // One period covers both directions, 2 * 900 = 1800 ms. The loop repaints just the dot's
    // rectangle, which lets paintEvent skip the label on those frames. In other states pulse_
    // stays null, and pulsing() relies on that.
    pulse_ = new PacedLoop(
        this,
        {.periodMs = 2 * kPulseMs,
         .frameMs = PacedLoop::kFastestPulseMs,
         .step = &SyncBadge::opacityStep},
        [this] { repaint(dotRect()); }, timers);
  }
}

// The labels are UTF-8 bytes, and the ellipsis in the syncing one is not ASCII, so they are
// decoded explicitly.
QString SyncBadge::label() const { return QString::fromUtf8(lookFor(status_).label); }

bool SyncBadge::pulsing() const { return pulse_ != nullptr; }

int SyncBadge::opacityStep(int ms) {
  // The second modulo brings a negative time into the cycle: -100 becomes 1700. The second half
  // then mirrors the first: 450 ms gives 450 * 8 / 900 = 4, and 1350 ms counts back to 450 and
  // gives 4 as well. The result lies between 0 and 8.
  const int t = ((ms % (2 * kPulseMs)) + 2 * kPulseMs) % (2 * kPulseMs);
  return (t < kPulseMs ? t : 2 * kPulseMs - t) * kOpacitySteps / kPulseMs;
}

double SyncBadge::dotOpacity() const {
  if (status_ != SyncStatus::syncing) return 1.0;
  // Step 0 gives 0.4, step 4 gives 0.7 and step 8 gives 1.0. Multiplying by 0.6 first keeps the
  // division by kOpacitySteps out of integer arithmetic.
  return 0.4 + 0.6 * opacityStep(pulse_ ? pulse_->phaseMs() : 0) / kOpacitySteps;
}

QRect SyncBadge::dotRect() const {
  const double s = UiScale::of(this);
  // toAlignedRect rounds outwards, so a repaint covers the dot even when scaling puts its edges
  // between pixels. The position must match the ellipse drawn in paintEvent.
  return QRectF(8 * s, (height() - kDot * s) / 2, kDot * s, kDot * s).toAlignedRect();
}

QSize SyncBadge::sizeHint() const {
  const double s = UiScale::of(this);
  const QFontMetricsF fm(shellFont(kBadgeTextPx, 600, s));
  // Left padding 8, dot 6, gap 6 and right padding 10 add 30 logical pixels to the label's width.
  // Rounding up keeps the label from being cut by a fraction of a pixel.
  return {qCeil((8 + kDot + 6 + 10) * s + fm.horizontalAdvance(label())), qCeil(kBadgeHeight * s)};
}

// Only an error badge keeps the tap from the tile beneath.
void SyncBadge::mousePressEvent(QMouseEvent* event) {
  if (status_ == SyncStatus::error && event->button() == Qt::LeftButton) {
    event->accept();
  } else {
    // An ignored event goes on to the parent, here the tile.
    event->ignore();
  }
}

void SyncBadge::mouseReleaseEvent(QMouseEvent* event) {
  // The release has to be passed on like the press, because the tile runs its action only after
  // seeing both.
  if (status_ != SyncStatus::error || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  showError();
}

void SyncBadge::showError() {
  // The row's own error text is shown when it has one; the fixed sentence stands in only when
  // error_ is empty as an optional.
  KToast::show(this, error_.value_or("Sync failed. Will retry when online."), KToastType::error,
               std::chrono::milliseconds(kErrorToastMs));
}

void SyncBadge::paintEvent(QPaintEvent* event) {
  const double s = UiScale::of(this);
  const Look look = lookFor(status_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QColor fill = tokens::color(look.dot);
  fill.setAlphaF(0.1);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  // The pulse applies to the dot alone, so the opacity is set after the pill and put back to 1
  // before the label.
  p.setOpacity(dotOpacity());
  p.setBrush(tokens::color(look.dot));
  p.drawEllipse(QRectF(8 * s, (height() - kDot * s) / 2, kDot * s, kDot * s));
  p.setOpacity(1);
  const QRectF text((8 + kDot + 6) * s, 0, width(), height());
  // At scale 1 the dot spans 8 to 14 and the text starts at 20, so the two areas do not meet and a
  // pulse frame ends here without laying out text.
  if (!event->rect().intersects(text.toAlignedRect())) return;  // a frame of the dot alone
  p.setFont(shellFont(kBadgeTextPx, 600, s));
  p.setPen(tokens::color(tokens::kInk));
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label());
}

// ---- ProjectTile ----

ProjectTile::ProjectTile(ProjectMeta row, const Clock& clock, TimerSource& timers,
                         ProjectTileActions actions, QWidget* parent)
    : HoverTile(actions.open, parent), row_(std::move(row)), clock_(clock) {
  setObjectName("project_tile");
  // The lambda holds its own copy of the actions, so they live as long as the menu button. Each
  // one may be empty, in which case its entry does nothing.
  menu_ = new OverflowMenu(
      [actions](const QString& value) {
        if (value == "rename" && actions.rename) actions.rename();
        if (value == "duplicate" && actions.duplicate) actions.duplicate();
        if (value == "delete" && actions.remove) actions.remove();
      },
      this);
  // Reads row_, not the parameter, which has already been moved from.
  badge_ = new SyncBadge(row_, timers, this);
  // A label of its own, so a cut name shows whole in a tooltip; taps go on to the tile.
  name_ = new ElidedLabel(row_.name, this);
  name_->setObjectName("project_tile_name");
  name_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette ink = name_->palette();
  ink.setColor(QPalette::WindowText, tokens::color(tokens::kInk));
  name_->setPalette(ink);
  UiScale::bind(name_, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, kNamePx, 700}});
}

QString ProjectTile::metaText() const {
  // Worked out against the clock on each call and not stored, so every repaint brings the relative
  // time up to date.
  return relativeTime(row_.savedAt, clock_) + " · " + QString::number(row_.components) + " parts";
}

double ProjectTile::textWidth() const {
  // A tile narrower than its two paddings would give a negative width: at scale 1, 30 - 36 = -6
  // becomes 0.
  return std::max(0.0, width() - 2 * kPadding * UiScale::of(this));
}

QString ProjectTile::shownName() const { return name_->shownText(); }

QString ProjectTile::shownMeta() const {
  const double s = UiScale::of(this);
  // The meta icon and its gap take 13 + 6 = 19 from the line. In a tile 300 wide at scale 1 the
  // text width is 264, which leaves 245 for the text, ending at the right padding.
  return QFontMetricsF(shellFont(kMetaPx, 400, s))
      .elidedText(metaText(), Qt::ElideRight, textWidth() - (kMetaIconPx + 6) * s);
}

void ProjectTile::resizeEvent(QResizeEvent*) {
  const double s = UiScale::of(this);
  const QSize m = menu_->size();
  // The button sits 6 closer to the edge than the padding, since its 20 px glyph has 6 of space on
  // each side in a 32 px button; the glyph itself then lines up with the padding. Vertically it is
  // centred on the icon box: 18 + (44 - 32) / 2 = 24 at scale 1.
  menu_->move(width() - qRound((kPadding - 6) * s) - m.width(),
              qRound(kPadding * s + (kIconBox * s - m.height()) / 2));
  const QSize b = badge_->sizeHint();
  // The badge is anchored to the bottom padding: in a tile 200 high at scale 1, its top is at 200
  // - 18 - 22 = 160.
  badge_->setGeometry(qRound(kPadding * s), height() - qRound(kPadding * s) - b.height(), b.width(),
                      b.height());
  const double nameHeight = QFontMetricsF(shellFont(kNamePx, 700, s)).height();
  // The name starts at 18 + 44 + 16 = 78 logical pixels. paintEvent steps over the same distances
  // to place the meta line, so both must change together.
  name_->setGeometry(QRectF(kPadding * s, (kPadding + kIconBox + 16) * s, textWidth(), nameHeight)
                         .toAlignedRect());
}

void ProjectTile::setDistinctAmong(const QStringList& names) { name_->setDistinctAmong(names); }

void ProjectTile::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  const double t = hoverProgress();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double half = s / 2;
  p.setPen(QPen(mix(tokens::kLine, 0xFFC7D2E3, t), s));
  p.setBrush(Qt::white);
  // The path runs half a pen inside the tile, so its radius shrinks by the same half: 15.5 at
  // scale 1, which gives the outer edge the full 16 that the shadow is drawn with.
  p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRadius * s - half,
                    kRadius * s - half);

  const QRectF icon(kPadding * s, kPadding * s, kIconBox * s, kIconBox * s);
  p.setPen(Qt::NoPen);
  p.setBrush(tokens::color(kPaleBlue));
  p.drawRoundedRect(icon, kIconRadius * s, kIconRadius * s);
  p.setPen(tokens::color(tokens::kBrandBlue));
  p.setFont(icons::font(kIconPx * s));
  p.drawText(icon, Qt::AlignCenter, icons::text(kProjectTileIcon));

  const QFont metaFont = shellFont(kMetaPx, 400, s);
  const QFontMetricsF nm(shellFont(kNamePx, 700, s)), mm(metaFont);
  double y = icon.bottom() + 16 * s;
  // The name is a child widget, so only its height is skipped here, measured with the same font as
  // in resizeEvent.
  y += nm.height() + 6 * s;  // below the name's label
  p.setPen(tokens::color(tokens::kInkSecondary));
  p.setFont(icons::font(kMetaIconPx * s));
  p.drawText(QRectF(kPadding * s, y, kMetaIconPx * s, mm.height()), Qt::AlignCenter,
             icons::text(kProjectMetaIcon));
  p.setFont(metaFont);
  p.drawText(QRectF((kPadding + kMetaIconPx + 6) * s, y, textWidth(), mm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, shownMeta());
}

// ---- ProjectGrid ----

ProjectGrid::ProjectGrid(const Clock& clock, TimerSource& timers, QWidget* parent)
    : TileGrid(kTileHeight, kGap, kThreeColumnsFrom, parent), clock_(clock), timers_(timers) {
  setObjectName("project_grid");
}

int ProjectGrid::columnsFor(double logicalWidth) {
  // The limits are inclusive: 768 gives 3 columns, 767 and 640 give 2, and 639 gives 1.
  if (logicalWidth >= kThreeColumnsFrom) return 3;
  return logicalWidth >= kTwoColumnsFrom ? 2 : 1;
}

void ProjectGrid::setTiles(
    std::function<void()> onBlank, const QList<ProjectMeta>& rows,
    const std::function<ProjectTileActions(const ProjectMeta&)>& actionsFor) {
  // Where the keyboard was: the tile (or its menu button) and whether it showed the ring.
  QWidget* focus = QApplication::focusWidget();
  int focusedAt = -1;
  bool onMenu = false;
  std::optional<QString> focusedKey;
  QSet<QString> shownKeys;
  int removedAt = -1;
  // Everything needed from the old tiles is gathered before they go: the keys shown, the place of
  // the focus and the place of the card being deleted.
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const auto* project = dynamic_cast<const ProjectTile*>(tiles_[i]);
    if (project) shownKeys.insert(projectTileKey(project->row()));
    // While no deletion is awaited removedKey_ is empty, and an empty optional equals no key.
    if (project && projectTileKey(project->row()) == removedKey_) removedAt = int(i);
    // isAncestorOf counts the widget itself, so this finds a focused tile as well as one whose
    // menu button or error badge has the focus.
    if (!focus || !tiles_[i]->isAncestorOf(focus)) continue;
    focusedAt = int(i);
    onMenu = project && focus == project->menu();
    if (project) focusedKey = projectTileKey(project->row());
  }
  // Read before clearFocus(), while the ring is still in the state the user saw.
  const KeyboardTap* focusTap = KeyboardTap::of(focus);
  const bool ring = focusTap && focusTap->ringShown();
  // Hidden with its tile, the focus would move to the next control and the page scroll there.
  if (focusedAt >= 0) focus->clearFocus();
  for (HoverTile* tile : tiles_) {
    // Deletion waits for the event loop, so a replacement started from a tile's own handler does
    // not destroy that tile during the call. Hiding takes the old tiles off the screen at once.
    tile->deleteLater();
    tile->hide();
  }
  tiles_.clear();
  // The blank tile makes tiles_ non-empty whatever the rows, which the size() - 1 below depends
  // on.
  tiles_.push_back(new BlankTile(std::move(onBlank), this));
  for (const ProjectMeta& row : rows) {
    tiles_.push_back(new ProjectTile(row, clock_, timers_, actionsFor(row), this));
  }
  markDistinctEnds(rows);
  // Qt does not show children added to an already visible parent by itself.
  for (HoverTile* tile : tiles_) tile->show();
  updateGeometry();
  // The cells are placed now because focusCell scrolls to a tile's position, which must be final
  // by then.
  layoutCells();
  // True only when the old tiles had the card and no new row bears its key. A refresh that still
  // lists the project leaves removedKey_ set for a later replacement.
  const bool removed =
      removedAt >= 0 && std::none_of(rows.begin(), rows.end(), [this](const ProjectMeta& row) {
        return projectTileKey(row) == removedKey_;
      });
  if (removed) {
    // However the deletion was asked, the focus goes on from the deleted card's place.
    removedKey_.reset();
    // With the order otherwise kept, the follower has moved into the deleted card's index: taking
    // B from blank, A, B, C leaves C at 2. Taking C, at 3, is capped at 2 and lands on B. The
    // focus reason decides whether the ring shows.
    focusCell(tiles_[std::min<std::size_t>(removedAt, tiles_.size() - 1)],
              removedRing_ ? Qt::TabFocusReason : Qt::MouseFocusReason);
    return;
  }
  // Only the keyboard's place is kept: a focus without its ring was left there by the toolkit.
  if (focusedAt < 0 || !ring) return;

  QWidget* target = nullptr;
  for (HoverTile* tile : tiles_) {
    const auto* project = dynamic_cast<const ProjectTile*>(tile);
    if (!project) continue;
    const QString key = projectTileKey(project->row());
    // An awaited new card wins even over a match already found, hence the break. The wish stays
    // set until a replacement brings an unknown key while the keyboard's focus is in the grid.
    if (focusNewCard_ && !shownKeys.contains(key)) {
      focusNewCard_ = false;
      target = tile;
      break;
    }
    // focusedKey is empty when the blank tile had the focus, so nothing matches and the index
    // below leads back to cell 0.
    if (!target && focusedKey == key) {
      target = onMenu ? static_cast<QWidget*>(project->menu()) : tile;
    }
  }
  // The project is gone, so its old index is used, capped at the last tile: index 3 with two tiles
  // left gives 1.
  if (!target) target = tiles_[std::min<std::size_t>(focusedAt, tiles_.size() - 1)];
  focusCell(target, Qt::TabFocusReason);
}

void ProjectGrid::focusCell(QWidget* target, Qt::FocusReason reason) {
  target->setFocus(reason);
  // Goes through all ancestors without stopping at the first match, so nested scroll areas each
  // bring the target into view.
  for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(p)) scroll->ensureWidgetVisible(target);
  }
}

void ProjectGrid::focusFollowerOf(const ProjectMeta* removed, bool ring) {
  // The key is kept instead of the pointer, because the row belongs to the caller and the tile
  // holding a copy will be replaced before the key is used.
  removedKey_ = removed ? std::optional(projectTileKey(*removed)) : std::nullopt;
  removedRing_ = ring;
}

void ProjectGrid::markDistinctEnds(const QList<ProjectMeta>& rows) {
  QStringList names;
  // The list holds every row's name, the tile's own included, so it has to be built in full before
  // the first tile receives it.
  for (const ProjectMeta& row : rows) names << row.name;
  for (HoverTile* tile : tiles_) {
    if (auto* project = dynamic_cast<ProjectTile*>(tile)) project->setDistinctAmong(names);
  }
}

void ProjectGrid::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  for (const HoverTile* tile : tiles_) {
    // The blank tile shows its hover in its border and fill, without a shadow.
    if (!dynamic_cast<const ProjectTile*>(tile)) continue;
    // A tile cannot paint outside its own bounds, so its parent draws the shadow. Children are
    // painted after their parent, which puts the shadow beneath the tiles.
    paintTileHoverShadow(p, tile->geometry(), tile->hoverProgress(), HoverTile::kRadius, s);
  }
}

}  // namespace korvane
