/*
 * Draws the phone frame's header and bottom card and keeps both in step with their surroundings.
 * The header takes its height from the shape of its window, so it listens to that window's resize
 * events through an event filter. In the card, a tap runs the navigation only; the highlight comes
 * back through the shell's currentIndexChanged signal, which updateSelection() spreads over the
 * items. Sizes are held in logical units and turned into pixels by UiScale when something is
 * arranged or painted.
 */
#include "app/mobile_nav_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/shell_logo.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

const BoxShadow kCardShadow{QColor(0, 0, 0, 24), QPointF(0, 4), 16};
constexpr double kIconLabelGap = 3;

// The name after "sidebar_nav_": the sidebar and the bottom bar share the entries.
QString itemKey(const NavDef& entry) {
  // Section 2 runs from the third field to the end, so later underscores survive:
  // "sidebar_nav_my_page" gives "mobile_nav_my_page".
  return QStringLiteral("mobile_nav_") + QString::fromUtf8(entry.key).section('_', 2);
}

// A white rounded card; its shadow is the effect's.
class NavCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double r = UiScale::pxF(this, MobileBottomNav::kRadius);
    p.drawRoundedRect(QRectF(rect()), r, r);
  }
  // The shadow effect is no widget, so the card hands the new scale on to it. The cast gives null
  // until the constructor of MobileBottomNav has set the effect.
  bool event(QEvent* event) override {
    auto* shadow = dynamic_cast<BoxShadowEffect*>(graphicsEffect());
    if (shadow && isScaleEvent(event)) shadow->setUiScale(UiScale::of(this));
    return QWidget::event(event);
  }
};

}  // namespace

// ---- MobileTopHeader

MobileTopHeader::MobileTopHeader(QWidget* parent) : QWidget(parent) {
  setObjectName("mobile_top_header");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  logo_ = new ShellLogo(kLogoHeight, this);
  arrange();
}

// Derives height and logo position from the window and the scale alone, never from the header's
// own height, so calling it again changes nothing. At scale 1, a 400 x 800 window gives height 36;
// a logo 32 high would land at (36 - 32) / 2 - 4 = -2 and is held at 0. An 800 x 400 window gives
// height 40 and puts it at 4.
void MobileTopHeader::arrange() {
  const QWidget* w = window();
  // A header without a parent is its own window; it counts as portrait, whatever its shape.
  const bool landscape = w && w != this && w->width() > w->height();
  setFixedHeight(UiScale::px(this, landscape ? kLandscapeHeight : kPortraitHeight));
  const int raise = landscape ? 0 : UiScale::px(this, kPortraitRaise);
  // Without a status bar above it the raise would cut the logo's top: it stops at the edge.
  logo_->move(UiScale::px(this, kSidePad), std::max(0, (height() - logo_->height()) / 2 - raise));
}

void MobileTopHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(tokens::kRule));
}

// Setting the height in arrange() can bring another resize event; that one finds the same height
// and ends there.
void MobileTopHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

bool MobileTopHeader::event(QEvent* event) {
  // The window can differ from the one of the last show, after a change of parent, so the filter
  // moves along. A header that is its own window needs no filter, as resizeEvent() covers it.
  if (event->type() == QEvent::Show && watchedWindow_ != window()) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
  }
  const bool result = QWidget::event(event);
  if (event->type() == QEvent::Show || isScaleEvent(event)) arrange();
  return result;
}

bool MobileTopHeader::eventFilter(QObject* watched, QEvent* event) {
  // The event is only watched: the base class's answer is returned, so the window still handles
  // its own resize.
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) arrange();
  return QWidget::eventFilter(watched, event);
}

// ---- MobileNavItem

MobileNavItem::MobileNavItem(const NavDef& entry, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), entry_(entry), onTap_(std::move(onTap)) {
  setObjectName(itemKey(entry));
  setCursor(Qt::PointingHandCursor);
}

void MobileNavItem::setSelected(bool selected) {
  // Without this, each updateSelection() would start the animation of every item again.
  if (selected_ == selected) return;
  selected_ = selected;
  if (anim_) anim_->stop();
  // Starts from the scale now drawn, so a selection reversed halfway, say at 1.06, shrinks from
  // there without a jump. The old animation is stopped first, or two would write scale_ in turn.
  anim_ = anim::animate(this, scale_, selected ? kSelectedScale : 1.0, kScaleMs,
                        anim::kEaseOut.toEasingCurve(), [this](double v) {
                          scale_ = v;
                          update();
                        });
  // Ink and font weight switch at once, without waiting for the first animation step.
  update();
}

void MobileNavItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto px = [this](double v) { return UiScale::pxF(this, v); };
  const QFont label =
      UiScale::font(this, tokens::TextStyle{tokens::kFamilyShell, kLabelPx, selected_ ? 600 : 500});
  const double labelHeight = QFontMetricsF(label).height();
  const double total = px(kIconPx) + px(kIconLabelGap) + labelHeight;
  // The origin moves to the centre before scaling, so the item grows evenly to all sides. At scale
  // 1 with a label 15 high, the total is 22 + 3 + 15 = 40: the icon starts at -20 and the label at
  // 5.
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(scale_, scale_);
  const double top = -total / 2;
  const QColor ink = QColor::fromRgba(selected_ ? kSelectedInk : kInk);
  p.setPen(ink);
  p.setFont(UiScale::font(this, icons::font(kIconPx), kIconPx));
  p.drawText(QRectF(-width() / 2.0, top, width(), px(kIconPx)), Qt::AlignCenter,
             icons::text(entry_.icon));
  p.setFont(label);
  const QRectF labelBox(-width() / 2.0, top + px(kIconPx) + px(kIconLabelGap), width(),
                        labelHeight);
  p.drawText(
      labelBox, Qt::AlignCenter,
      QFontMetricsF(label).elidedText(QString::fromUtf8(entry_.label), Qt::ElideRight, width()));
}

// Accepting the press makes this widget receive the matching release; an ignored press would go on
// to the parent.
void MobileNavItem::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MobileNavItem::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A finger or mouse that leaves the item before the release cancels the tap. An empty onTap_ is
  // skipped, as calling it would throw.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
    onTap_();
}

// ---- MobileBottomNav

MobileBottomNav::MobileBottomNav(NavigationShell& shell, QWidget* parent)
    : QWidget(parent), shell_(&shell) {
  setObjectName("mobile_bottom_nav");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  card_ = new NavCard(this);
  card_->setObjectName("mobile_bottom_nav_card");
  card_->setGraphicsEffect(new BoxShadowEffect(kCardShadow, kRadius, card_));
  auto* row = new QHBoxLayout(card_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (const NavDef& entry : navEntries()) {
    // The item copies the entry, but the tap handler keeps a reference to it, so the entries must
    // outlive this bar.
    auto* item = new MobileNavItem(
        entry,
        [this, &entry] {
          if (shell_) navTap(entry, *shell_);
        },
        card_);
    row->addWidget(item, 1);
    items_.push_back(item);
  }
  UiScale::bind(card_, {.fixedHeight = kHeight});
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  column->addWidget(card_);
  // Also sets the side margins, which are bound nowhere else.
  setBottomRoom(0);
  connect(&shell, &NavigationShell::currentIndexChanged, this, [this] { updateSelection(); });
  // The signal tells of later changes only, so the present tab is marked by hand.
  updateSelection();
}

void MobileBottomNav::setBottomRoom(double logical) {
  bottomRoom_ = logical;
  UiScale::bind(this, {.layoutMargins = QMarginsF(kSideMargin, 0, kSideMargin, bottomRoom_)});
}

void MobileBottomNav::updateSelection() {
  // With the shell gone, -1 matches no real tab index.
  const int current = shell_ ? shell_->currentIndex() : -1;
  for (auto* item : items_) item->setSelected(item->entry().tab == current);
}

}  // namespace korvane
