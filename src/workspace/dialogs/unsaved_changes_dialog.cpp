/*
 * Asks whether to save a circuit's changes before leaving and hands the answer back through the
 * modal context. The task from showUnsavedChangesDialog ends with the value that a button click,
 * or system back, passes to `context_.close`. The dialog builds its card once in the constructor;
 * later it only re-orders the same three buttons as the window's width changes, which it learns by
 * filtering the events of the route's widget. Sizes are logical pixels multiplied by the UI scale,
 * so the card and its buttons each react to scale events themselves.
 */
#include "workspace/dialogs/unsaved_changes_dialog.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/dialogs/modal_kit.h"

namespace korvane {

namespace {

constexpr tokens::TextStyle kTitleStyle{tokens::kFamilyHeading, 18, 600};
constexpr tokens::TextStyle kMessageStyle{tokens::kFamilyShell, 14, 400};
constexpr QMarginsF kTitlePadding{24, 18, 24, 16};
constexpr QMarginsF kMessagePadding{24, 16, 24, 16};
constexpr QMarginsF kButtonPadding{16, 12, 16, 12};
constexpr double kButtonGap = 8;

// A band of the card holding one label. The padding is the band's: a label's own contents
// margins are reset by QFrame when it is polished.
QWidget* bandLabel(const QString& key, const QString& text, QRgb color,
                   const tokens::TextStyle& style, const QMarginsF& padding, QWidget* parent) {
  auto* band = new QWidget(parent);
  auto* box = new QVBoxLayout(band);
  auto* label = new QLabel(text, band);
  label->setObjectName(key);
  // Plain text keeps characters such as "<" or "&" in a message from being read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, tokens::color(color));
  label->setPalette(palette);
  // The bindings give the label its font and the band its margins, so neither is set by hand here
  // and there is no scale handler for them in the dialog.
  UiScale::bind(label, {.textStyle = style});
  box->addWidget(label);
  UiScale::bind(band, {.layoutMargins = padding});
  return band;
}

}  // namespace

// ---- UnsavedChangesButton

UnsavedChangesButton::UnsavedChangesButton(Kind kind, const QString& text, QWidget* parent)
    : QAbstractButton(parent), kind_(kind) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  applyScale();
}

// Runs once in the constructor and again for each scale event. The font has to be replaced before
// updateGeometry, because sizeHint measures the text with the widget's current font.
void UnsavedChangesButton::applyScale() {
  const int weight = kind_ == Kind::primary ? 600 : 500;
  setFont(fonts::make(tokens::kFamilyShell, 14, weight, UiScale::of(this)));
  updateGeometry();
  update();
}

QSize UnsavedChangesButton::sizeHint() const {
  const int textWidth = fontMetrics().horizontalAdvance(text());
  // The inset counts on both sides: a text 50 px wide at scale 1 gives 50 + 2 * 16 = 82 by 36.
  return {textWidth + 2 * UiScale::px(this, kInset), UiScale::px(this, kHeight)};
}

bool UnsavedChangesButton::event(QEvent* event) {
  if (isScaleEvent(event)) applyScale();
  return QAbstractButton::event(event);
}

void UnsavedChangesButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = UiScale::of(this);
  // A stroke is centred on its path, so half a line width on each side is taken off to keep the
  // border inside the widget. At scale 2 the pen is 2 px wide and the box shrinks by 1 px per
  // edge.
  const QRectF box = QRectF(rect()).adjusted(0.5 * s, 0.5 * s, -0.5 * s, -0.5 * s);
  const double radius = kRadius * s;
  const bool hovered = underMouse();
  QColor textColor;
  switch (kind_) {
    case Kind::text:
      if (hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(tokens::withOpacity(tokens::kInkSecondary, 0.08));
        p.drawRoundedRect(box, radius, radius);
      }
      textColor = tokens::color(tokens::kInkSecondary);
      break;
    case Kind::outlined:
      p.setPen(QPen(tokens::color(tokens::kLine), s));
      // The outlined button is always filled: white at rest, a faint ink tint under the pointer.
      // The text kind above draws no background at all until it is hovered.
      p.setBrush(hovered ? tokens::withOpacity(tokens::kInk, 0.04) : QColor(Qt::white));
      p.drawRoundedRect(box, radius, radius);
      textColor = tokens::color(tokens::kInk);
      break;
    case Kind::primary:
      p.setPen(Qt::NoPen);
      // There is no border here, so the fill takes the full rectangle instead of the inset box.
      p.setBrush(primaryGradient().over(rect()));
      if (hovered) p.setOpacity(0.92);
      p.drawRoundedRect(rect(), radius, radius);
      // Back to full opacity, or the label drawn below would fade together with the hovered
      // background.
      p.setOpacity(1);
      textColor = Qt::white;
      break;
  }
  p.setPen(textColor);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// ---- UnsavedChangesDialog

UnsavedChangesDialog::UnsavedChangesDialog(ModalContext<UnsavedChangesResult> context)
    : context_(context) {
  setObjectName("unsaved_changes_dialog");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bandLabel("unsaved_title", "Unsaved changes", tokens::kInk, kTitleStyle,
                              kTitlePadding, this));
  column->addWidget(new ModalRule(this));
  column->addWidget(bandLabel("unsaved_message", "Save changes to this circuit before leaving?",
                              tokens::kInkSecondary, kMessageStyle, kMessagePadding, this));
  column->addWidget(new ModalRule(this));

  // The button row is a widget of its own so that its padding and gap can be bound apart from the
  // column, whose margins and spacing stay zero to let the rules run from edge to edge.
  auto* buttons = new QWidget(this);
  buttons->setObjectName("unsaved_buttons");
  buttonBox_ = new QBoxLayout(QBoxLayout::LeftToRight, buttons);
  UiScale::bind(buttons, {.layoutMargins = kButtonPadding, .layoutSpacing = kButtonGap});
  column->addWidget(buttons);

  // The three buttons differ only in look, key, text and answer. Each click closes the modal with
  // the answer captured here; the dialog itself stores no result.
  auto makeButton = [this, buttons](UnsavedChangesButton::Kind kind, const char* key,
                                    const char* text, UnsavedChangesResult result) {
    auto* button = new UnsavedChangesButton(kind, text, buttons);
    button->setObjectName(key);
    connect(button, &QAbstractButton::clicked, this, [this, result] { context_.close(result); });
    return button;
  };
  cancel_ = makeButton(UnsavedChangesButton::Kind::text, "unsaved_cancel", "Cancel",
                       UnsavedChangesResult::cancel);
  // Cancel is the choice that leaves both the circuit and its changes as they are, so it is the
  // one marked for the modal route.
  ModalRoute::markSafeChoice(cancel_);
  discard_ = makeButton(UnsavedChangesButton::Kind::outlined, "unsaved_discard", "Discard",
                        UnsavedChangesResult::discard);
  save_ = makeButton(UnsavedChangesButton::Kind::primary, "unsaved_save", "Save",
                     UnsavedChangesResult::save);

  // The effect needs the scale handed to it, here for the first time and in event() after each
  // change.
  shadow_ = new BoxShadowEffect(AppShellTheme::shadowElegant(), kRadius, this);
  shadow_->setUiScale(UiScale::of(this));
  setGraphicsEffect(shadow_);

  // The route covers the window: its width decides how the buttons stand.
  window_ = context_.widget();
  if (window_) window_->installEventFilter(this);
  // The first arrangement: until this call buttonBox_ is empty, as makeButton only creates the
  // buttons and does not add them to the layout.
  followWindowWidth();

  // System back does not take the question away unanswered: it answers Cancel.
  if (Router* router = Router::of(context_.widget())) {
    // The guard captures a copy of the context and not `this`, so it does not depend on the dialog
    // object. It returns false because close() already ends the modal with an answer, and the pop
    // must not also go ahead.
    auto ctx = context_;
    router->addPopGuard(context_.route(), [ctx] {
      ctx.close(UnsavedChangesResult::cancel);
      return false;
    });
  }
}

void UnsavedChangesDialog::followWindowWidth() {
  if (!window_) return;
  // The width is compared in logical pixels, so the UI scale counts: a window 600 px wide at scale
  // 2 is 300 logical and stacks, while exactly 360 still gets the row.
  const double logicalWidth = UiScale::logicalSize(window_).width();
  arrangeButtons(logicalWidth < kRowMinWindowWidth);
}

void UnsavedChangesDialog::arrangeButtons(bool stacked) {
  // stacked_ starts out false, so without arranged_ a first call for the row would look like no
  // change and leave the box empty. Later calls with the same answer return here, which spares a
  // relayout for each step of a window resize.
  if (arranged_ && stacked == stacked_) return;
  arranged_ = true;
  stacked_ = stacked;
  while (QLayoutItem* item = buttonBox_->takeAt(0)) delete item;  // the buttons stay
  if (stacked) {
    buttonBox_->setDirection(QBoxLayout::TopToBottom);
    // Save comes first when stacked and last in the row, so the order is reversed and not just the
    // direction. The stretch of the row is not added here; it went with the deleted layout items.
    for (auto* b : {save_, discard_, cancel_}) buttonBox_->addWidget(b);
  } else {
    buttonBox_->setDirection(QBoxLayout::LeftToRight);
    // The stretch takes the spare width on the left and so pushes the three buttons to the right
    // edge.
    buttonBox_->addStretch();
    for (auto* b : {cancel_, discard_, save_}) buttonBox_->addWidget(b);
  }
}

bool UnsavedChangesDialog::eventFilter(QObject* watched, QEvent* event) {
  // The filter only listens: it passes the event on to the base class, and the route's widget
  // still handles its own resize.
  if (watched == window_ && (event->type() == QEvent::Resize || isScaleEvent(event)))
    followWindowWidth();
  return QWidget::eventFilter(watched, event);
}

void UnsavedChangesDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = kRadius * UiScale::of(this);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(rect(), radius, radius);
}

QSize UnsavedChangesDialog::sizeHint() const {
  // 420 wide where the window allows; the modal narrows it in a smaller window.
  const int width = UiScale::px(this, kWidth);
  // The height comes from the column layout at that width, so wrapped text and stacked buttons are
  // both counted.
  return {width, heightForWidth(width)};
}

bool UnsavedChangesDialog::event(QEvent* event) {
  // shadow_ is null until late in the constructor, and a scale event may come before that.
  if (isScaleEvent(event) && shadow_) {
    shadow_->setUiScale(UiScale::of(this));
    updateGeometry();
  }
  return QWidget::event(event);
}

QCoro::Task<std::optional<UnsavedChangesResult>> showUnsavedChangesDialog(QWidget* context) {
  return showKModal<UnsavedChangesResult>(context, [](ModalContext<UnsavedChangesResult> ctx) {
    return new UnsavedChangesDialog(ctx);
  });
}

}  // namespace korvane
