/*
 * Builds the parts the project dialogs are made of, and puts two finished dialogs together from
 * them. A dialog's build() makes its body and buttons first, without a parent, and hands them to a
 * KModal, whose layout takes them over. The button actions hold a copy of the ModalContext, and
 * confirm() and alert() resume once the dialog has closed. Sizes are logical pixels: fixed sizes,
 * fonts and margins mostly go through UiScale::bind, while widgets that work out their own
 * geometry do so again on a scale event.
 */
#include "workspace/dialogs/modal_kit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/wrap_label.h"

namespace korvane {
namespace {

// Colours are written 0xAARRGGBB, the layout of QRgb; the leading FF makes them opaque.
constexpr QRgb kInputFill = 0xFFF3F6FF;
constexpr QRgb kDangerHoverFill = 0xFFFEE2E2;
constexpr QRgb kDangerBorder = 0xFFFCA5A5;

// Card layout, logical pixels.
constexpr QMarginsF kHeaderPadding{20, 14, 12, 14};
constexpr QMarginsF kBodyPadding{20, 18, 20, 18};
constexpr QMarginsF kFooterPadding{20, 12, 20, 12};
constexpr double kTitlePx = 18;
constexpr double kCrossBox = 28;
constexpr double kCrossPx = 15;
constexpr double kRowGap = 8;
constexpr double kMessageGap = 18;
// An alpha of 56 out of 255 gives the shadow colour about 22 percent opacity.
const BoxShadow kCardShadow{QColor(15, 23, 42, 56), {0, 12}, 36, -6};

constexpr double kButtonHeight = 36;
constexpr double kButtonPadding = 16;
constexpr double kButtonRadius = 8;
constexpr double kButtonPx = 14;

constexpr double kInputHeight = 40;
constexpr double kInputPadding = 12;
constexpr double kInputRadius = 8;
constexpr double kInputOutline = 1.5;
constexpr double kInputPx = 14;

// The mask drops the alpha byte and the zero fill keeps six digits: 0xFF00A5F1 becomes "color:
// #00a5f1". Without the fill it would end up as the four digits "a5f1", which a style sheet reads
// as another colour or none.
QString colorCss(QRgb rgb) { return QString("color: #%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')); }

// Text from a project or a user: always as it stands, never as rich text, and whole: a name
// without spaces wider than the card runs on over more lines.
QLabel* plainLabel(const QString& key, const QString& text, const tokens::TextStyle& style,
                   QRgb color, QWidget* parent) {
  auto* label = new WrapLabel(text, parent);
  label->setObjectName(key);
  label->setStyleSheet(colorCss(color));
  UiScale::bind(label, {.textStyle = style});
  return label;
}

// The "✕" at the right of the title bar.
class CloseCross : public QAbstractButton {
 public:
  explicit CloseCross(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("k_modal_close");
    setText(QStringLiteral("✕"));
    setCursor(Qt::PointingHandCursor);
    // Neither a click nor Tab moves the focus here, so the cross does not take the keyboard from a
    // field in the body.
    setFocusPolicy(Qt::NoFocus);
    UiScale::bind(this, {.fixedSize = QSizeF(kCrossBox, kCrossBox)});
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(tokens::color(tokens::kInkSecondary));
    // The font is made anew at each paint with the current scale, so no stored font can fall
    // behind the size of the box.
    p.setFont(fonts::make(tokens::kFamilyShell, kCrossPx, 500, UiScale::of(this)));
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

// A part of the card with its own padding around one widget.
QWidget* padded(QWidget* content, QMarginsF padding, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* layout = new QVBoxLayout(holder);
  // The layout sits on the holder, so adding the content also makes it the holder's child.
  layout->addWidget(content);
  UiScale::bind(holder, {.layoutMargins = padding});
  return holder;
}

}  // namespace

// ---- KModal ---------------------------------------------------------------------------------

KModal::KModal(const QString& title, QWidget* body, QWidget* footer, std::function<void()> onClose,
               QWidget* parent)
    : QWidget(parent) {
  // A default name: the dialogs built on this frame set their own on the finished card.
  setObjectName("k_modal");
  auto* column = new QVBoxLayout(this);
  // The column has no margins or spacing of its own. Each part brings its padding, which lets the
  // rules run from edge to edge of the card.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  auto* titleLabel =
      plainLabel("k_modal_title", title, tokens::TextStyle{tokens::kFamilyHeading, kTitlePx, 600},
                 tokens::kInk, header);
  // As tall as the cross, so a bar without one keeps the same height; a long title (a project's
  // name in it) takes more lines rather than being cut.
  UiScale::bind(titleLabel, {.textStyle = tokens::TextStyle{tokens::kFamilyHeading, kTitlePx, 600},
                             .minimumSize = QSizeF(0, kCrossBox)});
  // The title takes all the spare width, which keeps the cross at the right edge.
  headerRow->addWidget(titleLabel, 1);
  if (onClose) {
    auto* cross = new CloseCross(header);
    // With the card as context the connection ends when the card does. The test above has to come
    // first, since the function is moved from here.
    QObject::connect(cross, &QAbstractButton::clicked, this, std::move(onClose));
    // Aligned to the top, the cross stays beside the first line of a title that wraps.
    headerRow->addWidget(cross, 0, Qt::AlignTop);
  }
  UiScale::bind(header, {.layoutMargins = kHeaderPadding});
  column->addWidget(header);
  column->addWidget(new ModalRule(this));

  // The body gives way first when the screen is short: its content is cut, the rest stays.
  QWidget* bodyPart = padded(body, kBodyPadding, this);
  // An explicit minimum replaces the one the content would ask for. Qt takes 0 as "not set", so 1
  // is the smallest value that lets the body shrink.
  bodyPart->setMinimumHeight(1);
  column->addWidget(bodyPart, 1);
  // A null footer leaves out its rule as well. ConfirmModal passes none, because its buttons are
  // part of the body.
  if (footer) {
    column->addWidget(new ModalRule(this));
    column->addWidget(padded(footer, kFooterPadding, this));
  }

  // The card owns the effect. It must be installed before applyScale() runs, which finds it
  // through graphicsEffect() and gives it the scale.
  setGraphicsEffect(new BoxShadowEffect(kCardShadow, kRadius, this));
  applyScale();
}

bool KModal::event(QEvent* e) {
  if (isScaleEvent(e)) applyScale();
  return QWidget::event(e);
}

void KModal::applyScale() {
  // A fixed width makes long titles and messages wrap instead of widening the card.
  setFixedWidth(UiScale::px(this, kWidth));
  // The cast yields null when there is no effect or one of another class, and then only the width
  // is set.
  if (auto* effect = dynamic_cast<BoxShadowEffect*>(graphicsEffect())) {
    effect->setUiScale(UiScale::of(this));
  }
}

void KModal::paintEvent(QPaintEvent*) {
  // The same radius as the shadow was given, so the two outlines agree at the corners.
  const double r = UiScale::pxF(this, kRadius);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(rect()), r, r);
}

void KModal::mousePressEvent(QMouseEvent* e) {
  // Closes a soft keyboard; the tap is the card's and never the barrier's.
  QWidget* focus = QApplication::focusWidget();
  // Only a focus inside the card is cleared; a widget elsewhere in the application keeps its own.
  if (focus && isAncestorOf(focus)) focus->clearFocus();
  e->accept();
}

// QWidget's own handler would ignore the release and so pass it up to the parent, just as it would
// the press.
void KModal::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

// ---- MBtn -----------------------------------------------------------------------------------

MBtn::MBtn(const QString& label, MBtnVariant variant, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), variant_(variant) {
  setText(label);
  setFocusPolicy(Qt::NoFocus);
  // Makes Qt send HoverEnter and HoverLeave, which event() handles together with Enter and Leave.
  setAttribute(Qt::WA_Hover);
  // Connected once, and the action is looked up at the click, so setOnTap() can replace or remove
  // it without touching the connection.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onTap_) onTap_();
  });
  setOnTap(std::move(onTap));
}

void MBtn::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  // Decided from the member, as the parameter has been moved from by now.
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// hoverT_ drives two of the variants: normal fades in the line colour and dng mixes its resting
// fill with the hover fill. The pri fill stays as it is under the pointer.
QColor MBtn::fillColor() const {
  switch (variant_) {
    case MBtnVariant::normal:
      return tokens::withOpacity(tokens::kLine, hoverT_);
    case MBtnVariant::pri:
      return primaryGradient().start;
    case MBtnVariant::dng:
      return mixColors(tokens::color(tokens::kDangerFill), tokens::color(kDangerHoverFill),
                       hoverT_);
  }
  // Only a value outside the enum gets here; the result is an invalid colour.
  return {};
}

QColor MBtn::borderColor() const {
  // The other variants get a transparent border, so paintEvent() can set its pen without telling
  // them apart.
  return variant_ == MBtnVariant::dng ? tokens::color(kDangerBorder) : QColor(Qt::transparent);
}

QColor MBtn::labelColor() const {
  switch (variant_) {
    case MBtnVariant::normal:
      return tokens::color(tokens::kInkSecondary);
    case MBtnVariant::pri:
      return Qt::white;
    case MBtnVariant::dng:
      return tokens::color(tokens::kDangerRed);
  }
  return {};
}

QFont MBtn::labelFont() const {
  // sizeHint() measures with this font and paintEvent() draws with it, so the heavier pri label
  // gets the width it needs.
  return fonts::make(tokens::kFamilyShell, kButtonPx, variant_ == MBtnVariant::pri ? 600 : 500,
                     UiScale::of(this));
}

QSize MBtn::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  // Rounded up so a fraction of a pixel is not cut off: at scale 1, a text 41.3 wide with 16 of
  // padding on both sides gives ceil(73.3) = 74.
  return {qCeil(metrics.horizontalAdvance(text()) + 2 * UiScale::pxF(this, kButtonPadding)),
          UiScale::px(this, kButtonHeight)};
}

void MBtn::setHovered(bool hovered) {
  // Enter and HoverEnter can both report one crossing; the second must not start the animation
  // again.
  if (hovered == hovered_) return;
  hovered_ = hovered;
  // The new run starts from the present hoverT_, so a pointer that leaves when it stands at 0.4
  // fades from 0.4 back to 0 without a jump.
  if (hoverAnimation_) hoverAnimation_->stop();
  hoverAnimation_ = anim::animate(this, hoverT_, hovered ? 1.0 : 0.0, kHoverMs,
                                  QEasingCurve(QEasingCurve::Linear), [this](double t) {
                                    hoverT_ = t;
                                    update();
                                  });
}

bool MBtn::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
      setHovered(true);
      break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
      setHovered(false);
      break;
    default:
      // The size hint depends on the scale, so the layout has to ask for it again.
      if (isScaleEvent(e)) updateGeometry();
  }
  return QAbstractButton::event(e);
}

void MBtn::paintEvent(QPaintEvent*) {
  const double r = UiScale::pxF(this, kButtonRadius);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 1 px pen is centred on its path. Half a pixel inwards, the line falls on whole pixels and
  // stays inside the widget.
  const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(borderColor(), 1));
  if (variant_ == MBtnVariant::pri) {
    p.setBrush(primaryGradient().over(face));
  } else {
    p.setBrush(fillColor());
  }
  p.drawRoundedRect(face, r, r);
  p.setPen(labelColor());
  p.setFont(labelFont());
  p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- MInp, MLbl, MHint ----------------------------------------------------------------------

MInp::MInp(const QString& hint, std::function<void(const QString&)> onSubmit, QWidget* parent)
    : QLineEdit(parent) {
  setObjectName("m_inp");
  setPlaceholderText(hint);
  setFrame(false);
  setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  QPalette palette = this->palette();
  // The rounded face is painted before the line edit draws itself, and an opaque base would cover
  // it.
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, tokens::color(tokens::kInk));
  palette.setColor(QPalette::PlaceholderText, tokens::color(tokens::kSlate400));
  setPalette(palette);
  connect(this, &QLineEdit::returnPressed, this, [this, onSubmit = std::move(onSubmit)] {
    // The text is passed on untrimmed and may be empty; checking it is up to the action.
    if (onSubmit) onSubmit(text());
  });
  applyScale();
}

bool MInp::event(QEvent* e) {
  if (isScaleEvent(e)) applyScale();
  return QLineEdit::event(e);
}

void MInp::applyScale() {
  setFont(fonts::make(tokens::kFamilyShell, kInputPx, 500, UiScale::of(this)));
  setFixedHeight(UiScale::px(this, kInputHeight));
  const int pad = UiScale::px(this, kInputPadding);
  setTextMargins(pad, 0, pad, 0);
}

void MInp::paintEvent(QPaintEvent* e) {
  {
    const double outline = UiScale::pxF(this, kInputOutline);
    const double r = UiScale::pxF(this, kInputRadius);
    // This painter must end before QLineEdit::paintEvent() opens its own, as a widget takes one
    // active painter at a time. The enclosing block sees to that.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens::color(hasFocus() ? tokens::kBrandBlue : tokens::kLine), outline));
    p.setBrush(tokens::color(kInputFill));
    // Half the stroke lies outside its path, so an outline of 1.5 is moved in by 0.75 to end at
    // the widget's edge.
    const double inset = outline / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), r, r);
  }
  QLineEdit::paintEvent(e);
}

MLbl::MLbl(const QString& text, QWidget* parent) : QLabel(parent) {
  setObjectName("m_lbl");
  // Set so that a text with angle brackets is shown as typed instead of being taken for markup.
  setTextFormat(Qt::PlainText);
  setText(text);
  setStyleSheet(colorCss(tokens::kInkSecondary));
  UiScale::bind(this, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 11, 600}});
}

MHint::MHint(const QString& text, QWidget* parent) : QLabel(parent) {
  setObjectName("m_hint");
  setTextFormat(Qt::PlainText);
  setText(text);
  setWordWrap(true);
  setStyleSheet(colorCss(tokens::kInkSecondary));
  UiScale::bind(this, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 10, 400}});
}

ModalRule::ModalRule(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  UiScale::bind(this, {.fixedHeight = 1});
}

void ModalRule::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), tokens::color(tokens::kLine));
}

MBtn* cancelButton(std::function<void()> onTap, const QString& label) {
  auto* cancel = new MBtn(label, MBtnVariant::normal, std::move(onTap));
  cancel->setObjectName("m_btn_cancel");
  ModalRoute::markSafeChoice(cancel);
  return cancel;
}

QWidget* buttonRow(const std::vector<QWidget*>& buttons) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  // The stretch comes first and takes the spare width. Buttons follow in the order given, so the
  // last one stands at the right edge.
  row->addStretch(1);
  for (QWidget* button : buttons) row->addWidget(button);
  // The zero margins are spelled out because a layout otherwise uses those of the style.
  UiScale::bind(holder, {.layoutMargins = QMarginsF(), .layoutSpacing = kRowGap});
  return holder;
}

// ---- CappedScroll ---------------------------------------------------------------------------

CappedScroll::CappedScroll(QWidget* content, double maxHeight, QWidget* parent)
    : QScrollArea(parent), maxHeight_(maxHeight) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setWidget(content);
  viewport()->setAutoFillBackground(false);
  // QScrollArea::setWidget() turns the content's background fill on, so this has to come after it.
  content->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize CappedScroll::sizeHint() const {
  // Before the first layout the viewport may have no usable width; the content's own preferred
  // width then stands in.
  const int width = viewport()->width() > 1 ? viewport()->width() : widget()->sizeHint().width();
  // Wrapped text has a height only for a given width, so its plain size hint could be wrong here.
  const int content = widget()->hasHeightForWidth() ? widget()->heightForWidth(width)
                                                    : widget()->sizeHint().height();
  // With a cap of 300 at scale 1, content 120 high gets 120 and content 500 high gets 300 and
  // scrolls.
  return {widget()->sizeHint().width(), std::min(content, UiScale::px(this, maxHeight_))};
}

// Lets the layout squeeze the area below its hint on a short screen, where the content scrolls.
QSize CappedScroll::minimumSizeHint() const { return {0, 0}; }

bool CappedScroll::event(QEvent* e) {
  // The hint follows the content's layout, the width and the scale. Layouts may keep an old hint,
  // so a change in one of these has to be announced.
  if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize || isScaleEvent(e)) {
    updateGeometry();
  }
  return QScrollArea::event(e);
}

// ---- ConfirmModal, AlertModal ---------------------------------------------------------------

QWidget* ConfirmModal::build(ModalContext<bool> ctx) const {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  // Only a missing message brings the default text; an empty string counts as a message and is
  // shown empty.
  column->addWidget(plainLabel("confirm_modal_message", message.value_or(kDefaultMessage),
                               tokens::kBodyMedium, tokens::kInkSecondary, body));
  // Cancel is an answer, false, while the cross gives no value. Callers that compare with true
  // treat both as no.
  auto* cancel = cancelButton([ctx] { ctx.close(false); }, cancelLabel);
  auto* ok = new MBtn(confirmLabel, primary ? MBtnVariant::pri : MBtnVariant::dng,
                      [ctx] { ctx.close(true); });
  ok->setObjectName("m_btn_confirm");
  column->addWidget(buttonRow({cancel, ok}));
  UiScale::bind(body, {.layoutMargins = QMarginsF(), .layoutSpacing = kMessageGap});

  // Left empty, this tells KModal to build no cross.
  std::function<void()> onClose;
  if (closeCross) onClose = [ctx] { ctx.dismiss(); };
  auto* card = new KModal(title, body, nullptr, std::move(onClose));
  card->setObjectName("confirm_modal");
  return card;
}

QWidget* AlertModal::build(ModalContext<bool> ctx) const {
  auto* body = plainLabel("alert_modal_message", message, tokens::kBodyMedium,
                          tokens::kInkSecondary, nullptr);
  // OK and the cross end the alert the same way, without a value.
  auto* ok = new MBtn(QStringLiteral("OK"), MBtnVariant::normal, [ctx] { ctx.dismiss(); });
  ok->setObjectName("m_btn_ok");
  ModalRoute::markSafeChoice(ok);
  QWidget* footer = buttonRow({ok});
  auto* card = new KModal(QStringLiteral("Error"), body, footer, [ctx] { ctx.dismiss(); });
  card->setObjectName("alert_modal");
  return card;
}

QCoro::Task<std::optional<bool>> confirm(QWidget* context, ConfirmModal modal) {
  // The builder keeps its own copy of the dialog, so its strings do not depend on this coroutine's
  // parameter.
  auto shown =
      showKModal<bool>(context, [modal](ModalContext<bool> ctx) { return modal.build(ctx); });
  co_return co_await std::move(shown);
}

QCoro::Task<void> alert(QWidget* context, QString message) {
  auto shown = showKModal<bool>(context, [modal = AlertModal{std::move(message)}](
                                             ModalContext<bool> ctx) { return modal.build(ctx); });
  // The result is dropped: an alert has an end but no answer.
  co_await std::move(shown);
}

}  // namespace korvane
