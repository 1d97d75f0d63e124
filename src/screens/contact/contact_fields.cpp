/*
 * Provides the topic buttons and the labelled fields of a form. A ContactField owns the label, the
 * error line and the validation, while its subclasses create the actual editor and hand it over
 * with placeInput(). validate() stores the outcome in error_, and restyle() turns that state and
 * the current scale into a style sheet. The multi-line field also refits its height whenever its
 * text, width or scale changes.
 */
#include "screens/contact/contact_fields.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {

namespace {

constexpr double kFieldRadius = 10;
constexpr double kFieldPadV = 10;
constexpr double kFieldPadH = 12;
constexpr double kTopicHeight = 40;
constexpr double kTopicRadius = 10;
constexpr QRgb kFocusBlue = tokens::kBrandBlue;
constexpr tokens::TextStyle kLabelStyle{tokens::kFamilyShell, 14, 600};
constexpr tokens::TextStyle kInputStyle{tokens::kFamilyShell, 15, 400};
constexpr tokens::TextStyle kErrorStyle{tokens::kFamilyShell, 13, 500};

// Drops the alpha byte and pads to six digits, as a style sheet colour needs: 0xFF00000A becomes
// #00000a.
QString hex(QRgb rgb) { return QString("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')); }

// The border never gets thinner than one pixel: scale 2 gives 2 and, with focus, 3, while scale
// 0.5 gives 1 for both. An error uses red in both states, so focusing a failed field does not hide
// its mark.
QString inputStyle(const char* type, double s, bool error) {
  const QString border = hex(error ? tokens::kErrorRed : tokens::kLine);
  const QString focus = hex(error ? tokens::kErrorRed : kFocusBlue);
  return QString(
             "%1 { background: white; color: %2; border: %3px solid %4; border-radius: %5px; "
             "padding: %6px %7px; } %1:focus { border: %8px solid %9; }")
      .arg(type, hex(tokens::kInk))
      .arg(qMax(1.0, s))
      .arg(border)
      .arg(kFieldRadius * s)
      .arg(kFieldPadV * s)
      .arg(kFieldPadH * s)
      .arg(qMax(1.0, 1.5 * s))
      .arg(focus);
}

}  // namespace

// ---- TopicButton ----

TopicButton::TopicButton(QString value, QString label, std::function<void(const QString&)> onSelect,
                         QWidget* parent)
    : QWidget(parent),
      value_(std::move(value)),
      label_(std::move(label)),
      onSelect_(std::move(onSelect)) {
  // Reads the member, since the parameter has been moved from by now.
  setObjectName("topic_" + value_);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  UiScale::bind(this, {.textStyle = tokens::kLabelMedium, .fixedHeight = kTopicHeight});
  KeyboardTap::attach(this,
                      [this] {
                        if (onSelect_) onSelect_(value_);
                      },
                      {.radius = kTopicRadius});
}

// Each button compares for itself, so an owner can send the same value to all its buttons and only
// the matching ones light up.
void TopicButton::setSelectedValue(const QString& selected) {
  selected_ = selected == value_;
  update();
}

void TopicButton::setHoverEnabled(bool enabled) {
  hoverEnabled_ = enabled;
  // Clears a highlight already showing, which would otherwise stay until the pointer left the
  // button.
  if (!enabled) hovered_ = false;
  update();
}

QSize TopicButton::sizeHint() const {
  return {UiScale::px(this, 96), UiScale::px(this, kTopicHeight)};
}

void TopicButton::enterEvent(QEnterEvent* event) {
  // The flag is checked only on entering, so enabling hover with the pointer already inside shows
  // nothing until it enters again.
  if (hoverEnabled_) hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void TopicButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

// Accepting the press keeps it from going on to the parent widgets, where the contact page would
// drop the keyboard focus.
void TopicButton::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Only a left release inside the button counts, so dragging off it cancels the press. The button
// does not select itself; the callback's owner does that through setSelectedValue().
void TopicButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      onSelect_) {
    onSelect_(value_);
  }
}

void TopicButton::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A stroke is centred on its path, so the half-pixel inset lets the plain outline, 1 * s wide,
  // fit inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5 * s, 0.5 * s, -0.5 * s, -0.5 * s);
  QColor fill = Qt::white;
  QColor border = tokens::color(tokens::kLine);
  QColor text = tokens::color(tokens::kInkSecondary);
  // Selection wins over hover, so a selected button looks the same under the pointer.
  if (selected_) {
    fill = QColor(6, 58, 215, 20);
    border = tokens::color(tokens::kBrandBlue);
    text = tokens::color(tokens::kBrandBlue);
  } else if (hovered_) {
    fill = tokens::color(tokens::kSlate50);
    border = tokens::color(tokens::kSlate300);
    text = tokens::color(tokens::kInk);
  }
  p.setPen(QPen(border, selected_ ? 1.5 * s : 1 * s));
  p.setBrush(fill);
  p.drawRoundedRect(box, kTopicRadius * s, kTopicRadius * s);
  p.setPen(text);
  p.setFont(UiScale::font(this, {tokens::kFamilyShell, 14, selected_ ? 600 : 500}));
  p.drawText(rect(), Qt::AlignCenter, label_);
}

// ---- ContactField ----

ContactField::ContactField(const QString& label, FieldValidator validator, double scrollRoom,
                           QWidget* parent)
    : QWidget(parent), validator_(std::move(validator)), scrollRoom_(scrollRoom) {
  label_ = new QLabel(label, this);
  label_->setObjectName("field_label");
  // Plain text keeps characters such as < from being read as markup.
  label_->setTextFormat(Qt::PlainText);
  label_->setStyleSheet("color: " + hex(tokens::kInk) + "; background: transparent;");
  UiScale::bind(label_, {.textStyle = kLabelStyle});
  errorLabel_ = new QLabel(this);
  errorLabel_->setObjectName("field_error");
  errorLabel_->setTextFormat(Qt::PlainText);
  errorLabel_->setWordWrap(true);
  errorLabel_->setStyleSheet("color: " + hex(tokens::kErrorRed) + "; background: transparent;");
  errorLabel_->hide();
  UiScale::bind(errorLabel_, {.textStyle = kErrorStyle});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(label_);
  column->addWidget(errorLabel_);
  UiScale::bind(this, {.layoutSpacing = 6});
}

void ContactField::placeInput(QWidget* input) {
  // Position 1 lies between the label at 0 and the error line, which moves to 2. The subclass must
  // have stored its editor before this call, because restyle() asks input() for it. The base
  // constructor cannot do this itself, as input() is still pure virtual there.
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, input);
  input->installEventFilter(this);
  restyle();
}

bool ContactField::validate() {
  // A field without a validator passes. A pass also removes the message and the red border of an
  // earlier failure.
  error_ = validator_ ? validator_(text()) : std::nullopt;
  errorLabel_->setText(error_.value_or(QString()));
  errorLabel_->setVisible(error_.has_value());
  // Comes after error_ is set, since the border colour is read from it.
  restyle();
  return !error_;
}

void ContactField::restyle() {
  QWidget* field = input();
  if (!field) return;
  const double s = UiScale::of(this);
  // The editor's class name becomes the selector, so one style text serves both the one-line and
  // the multi-line editor.
  field->setStyleSheet(inputStyle(field->metaObject()->className(), s, error_.has_value()));
  field->setFont(UiScale::font(this, kInputStyle));
}

bool ContactField::event(QEvent* event) {
  if (event->type() == UiScale::changedEvent() || event->type() == QEvent::ParentChange) restyle();
  return QWidget::event(event);
}

bool ContactField::eventFilter(QObject* watched, QEvent* event) {
  // The event is only watched, not consumed, so the editor still takes the focus as usual.
  if (watched == input() && event->type() == QEvent::FocusIn) scrollIntoView();
  return QWidget::eventFilter(watched, event);
}

// Looks upwards for the nearest scroll area and does nothing when the field is in none.
void ContactField::scrollIntoView() {
  QScrollArea* scroll = nullptr;
  for (QWidget* w = parentWidget(); w && !scroll; w = w->parentWidget())
    scroll = qobject_cast<QScrollArea*>(w);
  if (!scroll || !scroll->widget()) return;
  QWidget* field = input();
  // A field already wholly in sight stays where it is: the page must not move under the pointer
  // that just clicked into it.
  const QRect shown(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
  if (scroll->viewport()->rect().contains(shown)) return;
  // The field's bottom left corner in the page's own coordinates. Passing scrollRoom_ as the
  // vertical margin asks for that much page below the field to be visible too, not just its edge.
  const QPoint bottom = field->mapTo(scroll->widget(), QPoint(0, field->height()));
  scroll->ensureVisible(bottom.x(), bottom.y(), 0, UiScale::px(this, scrollRoom_));
}

// ---- LabeledInput ----

LabeledInput::LabeledInput(const QString& label, const QString& hint, bool emailKeyboard,
                           FieldValidator validator, QWidget* parent)
    : ContactField(label, std::move(validator), kScrollRoom, parent) {
  // Must be stored before placeInput(), which reaches it through input().
  edit_ = new QLineEdit(this);
  edit_->setObjectName("field_input");
  edit_->setPlaceholderText(hint);
  if (emailKeyboard) edit_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  placeInput(edit_);
}

QString LabeledInput::text() const { return edit_->text(); }
QWidget* LabeledInput::input() const { return edit_; }

// ---- LabeledTextarea ----

LabeledTextarea::LabeledTextarea(const QString& label, const QString& hint,
                                 FieldValidator validator, QWidget* parent)
    : ContactField(label, std::move(validator), kScrollRoom, parent) {
  edit_ = new QTextEdit(this);
  edit_->setObjectName("field_input");
  edit_->setAcceptRichText(false);
  edit_->setPlaceholderText(hint);
  // Tab goes to the next control and is not typed into the message.
  edit_->setTabChangesFocus(true);
  // The field grows to hold its text, so it needs no scroll bars, and none can take width from the
  // text.
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  placeInput(edit_);
  // Connected to the layout's size, not to the text, so it also catches lines wrapping differently
  // at another width.
  connect(edit_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
          this, [this] { fitHeight(); });
  fitHeight();
}

QString LabeledTextarea::text() const { return edit_->toPlainText(); }
QWidget* LabeledTextarea::input() const { return edit_; }

bool LabeledTextarea::event(QEvent* event) {
  // The base goes first: its restyle() sets the font that fitHeight() then measures.
  const bool handled = ContactField::event(event);
  if (event->type() == UiScale::changedEvent() || event->type() == QEvent::ParentChange ||
      event->type() == QEvent::Resize) {
    fitHeight();
  }
  return handled;
}

// The document's own height already includes its margins, so they are added only to the minimum.
// With a line spacing of 20, padding 10, frame 1 and margin 4, six lines need 120 + 22 + 8 = 150.
// A text of eight lines has a document height of 168 and needs 168 + 22 = 190, which wins.
// Rounding up keeps the last line from being cut.
void LabeledTextarea::fitHeight() {
  const QFontMetricsF metrics(edit_->font());
  const double s = UiScale::of(this);
  const double frame =
      2 * (kFieldPadV * s + edit_->frameWidth()) + 2 * edit_->document()->documentMargin();
  const double minimum = kMinLines * metrics.lineSpacing() + frame;
  const double content =
      edit_->document()->size().height() + 2 * (kFieldPadV * s + edit_->frameWidth());
  edit_->setFixedHeight(qCeil(std::max(minimum, content)));
}

}  // namespace korvane
