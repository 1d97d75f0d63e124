/*
 * Measures and draws a toolbar button by hand and turns clicks and key presses into one callback.
 * The size methods and paintEvent work from the same font, glyph, gap and mark sizes, so a change
 * to one side needs the same change in the other. Changes of fold, padding or scale call
 * updateGeometry, which makes the layout ask sizeHint again. Hover, click and leave only change
 * flags, which look() turns into colours at the next paint.
 */
#include "workspace/tb_btn.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/toolbar.h"

namespace korvane {
namespace {

constexpr tokens::TextStyle kTextStyle{tokens::kFamilyInterface, TbBtn::kTextPx, 500};
constexpr QRgb kPlainFill = 0xFFF8F9FA;
constexpr QRgb kHoverFill = 0xFFE0E3E8;
constexpr QRgb kLine = 0xFFE0E3E8;

}  // namespace

// The green and red faces ignore hover, the outlined one changes its fill, and the normal one its
// fill and ink. The normal hover fill equals its border colour, so the edge melts into the face.
TbBtn::Look TbBtn::lookOf(TbVariant variant, bool hovered) {
  switch (variant) {
    case TbVariant::grn:
      return {0xFFF0FDF4, 0xFF86EFAC, 0xFF16A34A};
    case TbVariant::dng:
      return {0xFFFEF2F2, 0xFFFCA5A5, 0xFFDC2626};
    case TbVariant::dngOutline:
      return {hovered ? kHoverFill : kPlainFill, 0xFFDC2626, 0xFFDC2626};
    case TbVariant::normal:
      break;
  }
  return {hovered ? kHoverFill : kPlainFill, kLine, hovered ? 0xFF1E293Bu : 0xFF64748Bu};
}

TbBtn::TbBtn(const QString& key, Content content, TbVariant variant, std::function<void()> onTap,
             QWidget* parent)
    : QWidget(parent), content_(std::move(content)), variant_(variant), onTap_(std::move(onTap)) {
  setObjectName(key);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Without tracking, moves arrive only while a button is held, and the hover that waits for a
  // move after a click would not return.
  setMouseTracking(true);
  setAccessibleName(text());
  KeyboardTap::attach(this,
                      [this] {
                        if (onTap_) onTap_();
                      },
                      {.radius = kRadius});
}

QString TbBtn::text() const {
  if (const auto* label = std::get_if<TbLabel>(&content_)) return label->text;
  // With the label ruled out, the variant can only hold a mark here.
  return std::get<TbMark>(content_) == TbMark::run ? QStringLiteral("Run") : QStringLiteral("Stop");
}

double TbBtn::iconWidth() const {
  if (const auto* label = std::get_if<TbLabel>(&content_))
    return label->icon.isEmpty() ? 0 : kIconPx;
  return kMarkPx;
}

// A text without a glyph would fold to an empty face, so it keeps its full width.
bool TbBtn::canFold() const {
  const auto* label = std::get_if<TbLabel>(&content_);
  return label && !label->icon.isEmpty();
}

// Changes nothing, so the toolbar can compare both widths before it picks one. At scale 1 a folded
// glyph needs 16 + 2 * 11 + 1 = 39. The extra pixel keeps qRound from leaving less room than the
// content takes.
int TbBtn::widthFor(bool folded) const {
  const double icon = iconWidth();
  double inner = 0;
  if (folded && canFold()) {
    inner = UiScale::pxF(this, icon);
  } else {
    const QFontMetricsF metrics(UiScale::font(this, kTextStyle));
    inner =
        (icon > 0 ? UiScale::pxF(this, icon + kIconGap) : 0) + metrics.horizontalAdvance(text());
  }
  return qRound(inner + 2 * UiScale::pxF(this, padding_.width())) + 1;
}

QSize TbBtn::sizeHint() const {
  const QFontMetricsF metrics(UiScale::font(this, kTextStyle));
  const double height = std::max(metrics.height(), UiScale::pxF(this, kIconPx));
  return {widthFor(folded_), qRound(height + 2 * UiScale::pxF(this, padding_.height())) + 1};
}

void TbBtn::setFolded(bool folded) {
  // The request is reduced first, so a button that cannot fold compares as unfolded and returns
  // early. Toolbar::arrange calls this on each pass, and an unchanged state must not ask for
  // another layout.
  folded = folded && canFold();
  if (folded == folded_) return;
  folded_ = folded;
  setToolTip(folded ? text() : QString());
  updateGeometry();
  update();
}

void TbBtn::setPadding(QSizeF logical) {
  if (logical == padding_) return;
  padding_ = logical;
  updateGeometry();
}

bool TbBtn::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void TbBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto px = [this](double v) { return UiScale::pxF(this, v); };
  const Look l = look();
  p.setPen(QPen(QColor::fromRgba(l.border), 1));
  p.setBrush(QColor::fromRgba(l.fill));
  // Half a pixel inwards, the 1 wide pen covers whole pixels and is not cut at the widget's edge.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(kRadius), px(kRadius));

  const QFont font = UiScale::font(this, kTextStyle);
  const QString label = folded_ ? QString() : text();
  const double icon = iconWidth();
  const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
  // Folded, the gap is left out so that the glyph alone is centred: 39 wide with a 16 glyph starts
  // at x = 11.5.
  const double total = folded_ ? px(icon) : (icon > 0 ? px(icon + kIconGap) : 0) + textWidth;
  double x = (width() - total) / 2;
  const QColor ink = QColor::fromRgba(l.ink);
  if (const auto* tb = std::get_if<TbLabel>(&content_)) {
    if (!tb->icon.isEmpty()) {
      p.setFont(UiScale::font(this, icons::font(kIconPx), kIconPx));
      p.setPen(tb->iconColor ? QColor::fromRgba(*tb->iconColor) : ink);
      p.drawText(QRectF(x, 0, px(kIconPx), height()), Qt::AlignCenter, tb->icon);
      x += px(kIconPx + kIconGap);
    }
  } else {
    const double mark = px(kMarkPx);
    p.save();
    // The mark painters draw from the origin, so the painter is moved to the mark's corner and
    // restored before the text.
    p.translate(x, (height() - mark) / 2);
    if (std::get<TbMark>(content_) == TbMark::run) {
      TrianglePainter(ink).paint(p, QSizeF(mark, mark));
    } else {
      StopSquarePainter(ink).paint(p, QSizeF(mark, mark));
    }
    p.restore();
    x += px(kMarkPx + kIconGap);
  }
  p.setFont(font);
  p.setPen(ink);
  // One pixel more than measured, so that rounding does not clip the last letter.
  p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

void TbBtn::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (waitForMove_) return;
  hovered_ = true;
  update();
}

void TbBtn::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  waitForMove_ = false;
  // While a button is held, moves from outside the widget arrive here too, and those must not
  // light it.
  if (hovered_ || !rect().contains(event->position().toPoint())) return;
  hovered_ = true;
  update();
}

void TbBtn::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovered_ = false;
  update();
}

// Accepted, so that the press stays here and its release comes back to this button instead of
// going to the parent.
void TbBtn::mousePressEvent(QMouseEvent* event) { event->accept(); }

// A release outside the face does nothing, so dragging off cancels the click. The hover state is
// settled before onTap_, which stays last because the callback may open a dialog over the button.
void TbBtn::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    waitForMove_ = true;
    hovered_ = false;
    update();
    onTap_();
  }
}

TbSep::TbSep(QWidget* parent) : QWidget(parent) {
  setObjectName("tb_sep");
  UiScale::bind(this, {.fixedSize = QSizeF(1, 22)});
}

// Fills the whole widget, so the line's measures come from the fixed size bound in the
// constructor.
void TbSep::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgba(kLine)); }

}  // namespace korvane
