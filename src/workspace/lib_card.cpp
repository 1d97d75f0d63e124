/*
 * Shows a catalog entry as a card and turns left-button input into either a tap or a drag. A press
 * is only remembered; moving far enough starts a drag that carries the type id, while a release
 * inside the card without one runs the tap callback. Hovering animates one value between 0 and 1
 * that blends the box's colours and sets the shadow's opacity. The box and content painters are
 * free functions over a plain QWidget, so they do not depend on LibCard.
 */
#include "workspace/lib_card.h"

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>
#include <cmath>

#include "data/catalog/catalog.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {
namespace {

constexpr QRgb kHoverFill = 0xFFE8EFFF;
constexpr tokens::TextStyle kNameStyle{tokens::kFamilyInterface, 9.5, 500};
constexpr double kNamePad = 4;
const BoxShadow kHoverShadow{QColor::fromRgba(0x1A000000), {0, 4}, 12};

// `text` on at most two lines of `width`, the second cut with an ellipsis when it runs over.
QStringList twoLines(const QString& text, const QFont& font, double width) {
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // The second line takes all the remaining text, not just what the layout put on it, so that
    // elidedText sees the overflow and can cut it. Text that fits comes back unchanged.
    if (lines.size() == 1) {
      const QString rest = text.mid(line.textStart()).trimmed();
      lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, static_cast<int>(width));
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

}  // namespace

QMimeData* libraryDragData(const std::string& typeId) {
  auto* mime = new QMimeData;
  mime->setData(kLibraryMimeType, QByteArray::fromStdString(typeId));
  return mime;
}

// The entry is held by reference, so the CompDef must outlive the card.
LibCard::LibCard(const CompDef& entry, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), entry_(entry), thumb_(entry), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("lib_card_%1").arg(QString::fromStdString(entry.id)));
  setCursor(Qt::OpenHandCursor);
  // The effect stays installed for the card's whole life, and hovering only moves its opacity.
  // setGraphicsEffect takes ownership of it.
  shadow_ = new BoxShadowEffect(kHoverShadow, kRadius, this);
  shadow_->setShadowOpacity(0);
  shadow_->setUiScale(UiScale::of(this));
  setGraphicsEffect(shadow_);
}

QSize fitThumbBox(const CompDef& entry, QSizeF within) {
  // Such an entry gives an invalid QSize(-1, -1), and LibThumbPainter::paint draws nothing for it.
  if (entry.w <= 0 || entry.h <= 0) return {};
  // The tighter side decides: a 100 x 40 entry in 60 x 52 gets min(0.6, 1.3) = 0.6 and becomes 60
  // x 24. Small entries are enlarged the same way.
  const double s = std::min(within.width() / entry.w, within.height() / entry.h);
  // std::round takes halves away from zero.
  return {static_cast<int>(std::round(entry.w * s)), static_cast<int>(std::round(entry.h * s))};
}

void paintCardBox(QPainter& p, const QWidget* card, double radius, double border, double t) {
  const double b = UiScale::pxF(card, border);
  const double r = UiScale::pxF(card, radius);
  // The pen straddles its path, so the box is pulled in by half the border; otherwise the outer
  // half would fall outside the widget and be clipped.
  const QRectF box = QRectF(card->rect()).adjusted(b / 2, b / 2, -b / 2, -b / 2);
  p.setPen(
      QPen(mixColors(QColor::fromRgba(tokens::kRule), QColor::fromRgba(tokens::kAccent), t), b));
  p.setBrush(mixColors(QColor::fromRgba(tokens::kFieldFill), QColor::fromRgba(kHoverFill), t));
  p.drawRoundedRect(box, r, r);
}

void paintCardContent(QPainter& p, const QWidget* card, const CardContent& content) {
  const auto px = [card](double v) { return UiScale::pxF(card, v); };
  const double band = px(content.nameBand);
  // Rounded in logical pixels first and scaled afterwards, so the fit does not shift with the UI
  // scale.
  const QSize thumbLogical = fitThumbBox(content.entry, content.thumbWithin);
  const QSizeF thumb(px(thumbLogical.width()), px(thumbLogical.height()));
  const QPointF thumbAt((card->width() - thumb.width()) / 2,
                        (card->height() - band - thumb.height()) / 2);
  p.save();
  p.translate(thumbAt);
  content.thumb.paint(p, thumb);
  p.restore();

  const QFont font = UiScale::font(card, content.nameStyle);
  p.setFont(font);
  p.setPen(QColor::fromRgba(tokens::kBodyText));
  const double pad = px(kNamePad);
  const QRectF nameBox(pad, card->height() - band, card->width() - 2 * pad, band);
  const QStringList lines =
      twoLines(QString::fromStdString(content.entry.name), font, nameBox.width());
  const double lineHeight = QFontMetricsF(font).height();
  // With a line height of 10 in a band of 24, one line starts 7 below the band's top and two start
  // 2 below it. Lines too tall for the band run over evenly at both ends.
  double y = nameBox.top() + (band - lineHeight * lines.size()) / 2;
  // A single line sits in the band's middle; two fill it.
  for (const QString& line : lines) {
    p.drawText(QRectF(nameBox.left(), y, nameBox.width(), lineHeight),
               Qt::AlignHCenter | Qt::AlignVCenter, line);
    y += lineHeight;
  }
}

QSize LibCard::thumbBox(const CompDef& entry) { return fitThumbBox(entry, kThumbBox); }

QPixmap LibCard::dragPixmap() const {
  const double ui = UiScale::of(this);
  const double dpr = devicePixelRatioF();
  const QSizeF logical(kDragImage.width() * ui, kDragImage.height() * ui);
  // At UI scale 1 and a pixel ratio of 2, the 64 x 56 box becomes 128 x 112 device pixels. Setting
  // the ratio on the image lets the painting go on in logical units.
  const QSize device = (logical * dpr).toSize();
  // Renderers may set their own opacity, so the thumbnail is drawn whole first and faded as
  // one image.
  QImage whole(device, QImage::Format_ARGB32_Premultiplied);
  whole.setDevicePixelRatio(dpr);
  whole.fill(Qt::transparent);
  {
    // The block ends this painter before the finished image is drawn onto the pixmap.
    QPainter p(&whole);
    p.setRenderHint(QPainter::Antialiasing);
    thumb_.paint(p, logical);
  }
  QPixmap pixmap(device);
  pixmap.setDevicePixelRatio(dpr);
  // A new pixmap's content is undefined until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setOpacity(kDragImageOpacity);
  p.drawImage(QPointF(0, 0), whole);
  return pixmap;
}

bool LibCard::event(QEvent* event) {
  if (isScaleEvent(event)) shadow_->setUiScale(UiScale::of(this));
  return QWidget::event(event);
}

void LibCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!dragging_) return paintCard(p);
  // Faded as one image: a renderer's own opacity must not undo the fade.
  const double dpr = devicePixelRatioF();
  QImage whole(size() * dpr, QImage::Format_ARGB32_Premultiplied);
  whole.setDevicePixelRatio(dpr);
  whole.fill(Qt::transparent);
  {
    QPainter inner(&whole);
    paintCard(inner);
  }
  p.setOpacity(kDraggedOpacity);
  p.drawImage(QPointF(0, 0), whole);
}

void LibCard::paintCard(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  paintCardBox(p, this, kRadius, kBorder, hoverT_);
  paintCardContent(p, this, {entry_, thumb_, kThumbBox, kNameBand, kNameStyle});
}

void LibCard::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovered(true);
}

void LibCard::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(false);
}

void LibCard::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  // The old animation must stop first, or two would write hoverT_ at once. The new one starts from
  // the current value, so leaving at 0.4 fades from 0.4 to 0 without a jump.
  if (hoverAnim_) hoverAnim_->stop();
  hoverAnim_ = anim::animate(this, hoverT_, hovered ? 1 : 0, kHoverMs,
                             anim::kEaseInOut.toEasingCurve(), [this](double t) { applyHover(t); });
}

void LibCard::applyHover(double t) {
  hoverT_ = t;
  shadow_->setShadowOpacity(t);
  update();
}

void LibCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  pressPos_ = event->position().toPoint();
  event->accept();
}

void LibCard::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
  // The distance is the sum of both axes: 6 across and 5 down count as 11. Smaller moves leave the
  // press a possible tap.
  if ((event->position().toPoint() - pressPos_).manhattanLength() <
      QApplication::startDragDistance()) {
    return;
  }
  // Cleared before the drag starts, so a later release cannot count as a tap as well.
  pressed_ = false;
  startDrag();
}

void LibCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  event->accept();
  const bool tapped = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tapped && onTap_) onTap_();
}

// The drag image hangs from the pointer by its top-left corner: the canvas places the
// component's top-left corner where the drop lands.
void LibCard::startDrag() {
  auto* drag = new QDrag(this);
  drag->setMimeData(libraryDragData(entry_.id));
  drag->setPixmap(dragPixmap());
  drag->setHotSpot(QPoint(0, 0));
  dragging_ = true;
  update();
  // exec runs its own event loop, in which the card may be deleted, for instance when
  // LibGrid::setEntries replaces its list. After that no member may be touched.
  QPointer<LibCard> self(this);
  drag->exec(Qt::CopyAction);
  if (!self) return;
  dragging_ = false;
  // The drag takes over the pointer, so the hover state is worked out afresh from where the
  // pointer is now.
  setHovered(rect().contains(mapFromGlobal(QCursor::pos())));
  update();
}

}  // namespace korvane
