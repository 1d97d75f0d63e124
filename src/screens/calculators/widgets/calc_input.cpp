/*
 * Wraps a frameless, transparent QLineEdit in a widget that paints the box and outline around it.
 * Typing travels from the edit's signal to the stored callback, while setText changes the edit
 * without reporting. The outline's colour is worked out at paint time from the invalid flag and
 * the edit's focus, so a change in either only asks for a repaint.
 */
#include "screens/calculators/widgets/calc_input.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "screens/calculators/calc_theme.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

CalcInput::CalcInput(QString text, std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  setObjectName("calc_input");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  edit_ = new QLineEdit(std::move(text), this);
  edit_->setObjectName("calc_input_edit");
  edit_->setFrame(false);
  // The box paints the white; the edit only draws its text and cursor.
  edit_->setAttribute(Qt::WA_TranslucentBackground);
  edit_->setStyleSheet("QLineEdit { background: transparent; border: none; padding: 0; color: " +
                       tokens::color(tokens::AppType::kFieldInColor).name() + "; }");
  // A number pad with a decimal point where the platform has an on-screen keyboard.
  edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
  edit_->installEventFilter(this);
  // Focus given to the box goes to the edit, so outside code can treat the CalcInput itself as the
  // focusable field.
  setFocusProxy(edit_);
  auto* row = new QHBoxLayout(this);
  row->addWidget(edit_);
  // textEdited fires for the user's edits but not for setText. With textChanged, the runner
  // writing a rewritten text during refresh() would call back into refresh().
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (onChanged_) onChanged_(t);
  });
  applyScale();
}

QString CalcInput::text() const { return edit_->text(); }

void CalcInput::setText(const QString& text) {
  // QLineEdit::setText also clears the selection and the undo history, so an equal text is not
  // written again.
  if (edit_->text() != text) edit_->setText(text);
}

void CalcInput::setOnChanged(std::function<void(const QString&)> onChanged) {
  onChanged_ = std::move(onChanged);
}

void CalcInput::setInvalid(bool invalid) {
  if (invalid_ == invalid) return;
  invalid_ = invalid;
  update();
}

QColor CalcInput::outlineColor() const {
  using namespace tokens;
  if (invalid_) return color(kErrorRed);
  return color(edit_->hasFocus() ? kSkyBlue : kLine);
}

bool CalcInput::eventFilter(QObject* watched, QEvent* event) {
  // Only the outline depends on the focus: a repaint, nothing rebuilt.
  if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    update();
  return QWidget::eventFilter(watched, event);
}

bool CalcInput::event(QEvent* event) {
  if (isScaleEvent(event)) applyScale();
  return QWidget::event(event);
}

void CalcInput::applyScale() {
  setFixedHeight(UiScale::px(this, kHeight));
  const int pad = UiScale::px(this, kPadding);
  layout()->setContentsMargins(pad, 0, pad, 0);
  edit_->setFont(UiScale::font(this, tokens::AppType::fieldIn));
  updateGeometry();
}

QSize CalcInput::minimumSizeHint() const {
  // The edit's cursor takes a pixel or two beyond the text.
  const QFontMetrics metrics(edit_->font());
  const int text = metrics.horizontalAdvance(QString::fromLatin1(kWidestValue)) + 2 * 2;
  // At scale 1 this is the width of six zeros, plus 4 for the cursor, plus 24 for the padding on
  // both sides, by 40 high.
  return {text + 2 * UiScale::px(this, kPadding), UiScale::px(this, kHeight)};
}

void CalcInput::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  paintOutlinedBox(p, rect(), kRadius * s, kStroke * s, outlineColor(), Qt::white);
}

}  // namespace korvane
