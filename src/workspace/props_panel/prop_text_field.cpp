/*
 * Edits one property as text and hands it to the configured callbacks when the line edit loses the
 * focus or Enter is pressed. An event filter on the line edit leads to focusChanged, which shows
 * or hides the confirm button and range line and commits on the way out. The confirm button only
 * clears the focus, so it commits by that same path. While listening_ is false focus changes are
 * ignored, and generation_ marks which property a postponed text restore belongs to.
 */
#include "workspace/props_panel/prop_text_field.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "core/owner_guard.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/props_panel/keyed_column.h"

namespace korvane {

namespace {

constexpr double kRangeGap = 4;

// The field's rounded box around the line edit; blue-bordered while the field has the focus.
class FieldBox : public QWidget {
 public:
  explicit FieldBox(QWidget* parent) : QWidget(parent) { setObjectName("prop_box"); }
  // Mirrors the owning field's focus state; setting it does not repaint, so the setter calls
  // update().
  bool focused = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = UiScale::pxF(this, 1);
    const double r = UiScale::pxF(this, PropTextField::kRadius) - line / 2;
    p.setPen(QPen(tokens::color(focused ? tokens::kAccent : tokens::kRule), line));
    p.setBrush(tokens::color(tokens::kFieldFill));
    p.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), r, r);
  }
};

// The blue square "✓": a tap only takes the focus away from the field, which commits. It never
// takes the focus itself, so pressing it does not end the editing before the tap.
class ConfirmButton : public QWidget {
 public:
  ConfirmButton(QWidget* parent, std::function<void()> onTap)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName("prop_confirm");
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // Pressing another button clears the flag, so a right press during a left one calls off the
    // tap.
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    // The flag is cleared before the callback runs, because dropping the focus hides this very
    // button. A release outside the square does nothing.
    if (std::exchange(pressed_, false) && rect().contains(e->position().toPoint())) onTap_();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tokens::color(tokens::kAccent));
    const double r = UiScale::pxF(this, PropTextField::kRadius);
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.setFont(fonts::make(tokens::kFamilyInterface, 14, 700, UiScale::of(this)));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("✓"));
  }

 private:
  std::function<void()> onTap_;
  bool pressed_ = false;
};

}  // namespace

PropTextField::PropTextField(Config config, TimerSource& timers, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), timers_(timers) {
  setObjectName(config_.key);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  box_ = new FieldBox(this);
  input_ = new QLineEdit(config_.value, box_);
  input_->setObjectName("prop_input");
  input_->setFrame(false);
  QPalette palette = input_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, tokens::color(tokens::kBodyText));
  palette.setColor(QPalette::PlaceholderText, tokens::color(tokens::kMutedText));
  input_->setPalette(palette);
  auto* boxLayout = new QHBoxLayout(box_);
  boxLayout->addWidget(input_);
  confirm_ = new ConfirmButton(this, [this] { input_->clearFocus(); });
  rangeLabel_ = new QLabel(this);
  rangeLabel_->setObjectName("prop_range");
  // Keeps a range containing characters such as "<" from being read as markup.
  rangeLabel_->setTextFormat(Qt::PlainText);
  QPalette muted = rangeLabel_->palette();
  muted.setColor(QPalette::WindowText, tokens::color(tokens::kMutedTextStrong));
  rangeLabel_->setPalette(muted);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(box_, 1);
  row->addWidget(confirm_, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(row);
  column->addWidget(rangeLabel_);

  // The filter and the connections come after the child widgets and layouts exist, as their
  // handlers use them.
  input_->installEventFilter(this);
  connect(input_, &QLineEdit::returnPressed, this, [this] { submit(); });
  // textEdited fires for the user's edits and not for setText, so the correction made in
  // filterTyped does not call it again.
  connect(input_, &QLineEdit::textEdited, this, [this](const QString& t) { filterTyped(t); });
  applyLooks();
  showFocusParts();
}

PropTextField::~PropTextField() {
  // A field removed while it holds the focus commits nothing.
  listening_ = false;
  // The base class deletes the line edit after this class's members are gone, so its last events
  // must no longer reach them.
  input_->removeEventFilter(this);
  input_->disconnect(this);
}

// Keeps ASCII digits, points and minus signs wherever they stand, so "12a,5" becomes "125" while
// "1-2.3.4" stays as it is. The result need not be a valid number.
QString PropTextField::numericOnly(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-') kept.append(c);
  }
  return kept;
}

// Reuses the widget for a new configuration. Another key means another property: the typed text is
// dropped uncommitted. With the same key, the text is replaced only when the stored value differs
// from the previous one, so a redraw in mid-typing leaves the entry alone.
void PropTextField::setConfig(Config config) {
  if (config.key != config_.key) {
    // Clearing the focus would otherwise commit the old property's text. As focusChanged is
    // skipped, focused_ has to be reset by hand below.
    listening_ = false;
    if (input_->hasFocus()) input_->clearFocus();
    listening_ = true;
    focused_ = false;
    // Voids a text restore still waiting from the previous property.
    ++generation_;
    config_ = std::move(config);
    setObjectName(config_.key);
    input_->setText(config_.value);
  } else {
    // Compared before the move, which overwrites the old value.
    const bool changed = config.value != config_.value;
    config_ = std::move(config);
    if (changed) input_->setText(config_.value);
  }
  applyLooks();
  showFocusParts();
}

// Sets everything that depends on the scale or the configuration, and can be run again at any time
// after construction.
void PropTextField::applyLooks() {
  const double scale = UiScale::of(this);
  const QFont font = fonts::make(
      config_.numeric ? tokens::kFamilyNumbers : tokens::kFamilyInterface, kFontPx, 400, scale);
  if (input_->font() != font) input_->setFont(font);
  input_->setPlaceholderText(config_.numeric ? QString() : config_.hint);
  input_->setInputMethodHints(config_.numeric ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
  // The line edit keeps a margin of its own on each side.
  box_->layout()->setContentsMargins(UiScale::margins(this, {1 + kPadX - 2, 0, 1 + kPadX - 2, 0}));
  box_->setFixedHeight(int(std::ceil(QFontMetricsF(font).height())) +
                       UiScale::px(this, 2 * (1 + kPadY)));
  confirm_->setFixedSize(UiScale::size(this, {kConfirmSize, kConfirmSize}));
  rangeLabel_->setFont(fonts::make(tokens::kFamilyInterface, kRangeFontPx, 400, scale));
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->setSpacing(UiScale::px(this, kRangeGap));
  // Relies on the constructor adding the row holding box and confirm button to the column first;
  // another item in that place would break the cast.
  static_cast<QHBoxLayout*>(column->itemAt(0)->layout())->setSpacing(UiScale::px(this, kGap));
}

void PropTextField::showFocusParts() {
  static_cast<FieldBox*>(box_)->focused = focused_;
  box_->update();
  confirm_->setVisible(focused_);
  rangeLabel_->setText(QStringLiteral("Range: ") + config_.range);
  rangeLabel_->setVisible(focused_ && !config_.range.isEmpty());
}

// Only observes: the event is passed on, so the line edit still handles its own focus change.
bool PropTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    focusChanged();
  }
  return QWidget::eventFilter(watched, event);
}

void PropTextField::focusChanged() {
  // A field whose row the panel dropped is being removed: like a destroyed one, it commits
  // nothing.
  if (!listening_ || KeyedColumn::isLeaving(this)) return;
  // The widget's actual state decides, not the event type, so a focus event that changes nothing
  // neither redraws nor commits again.
  const bool now = input_->hasFocus();
  if (now == focused_) return;
  focused_ = now;
  showFocusParts();
  if (now) return;

  // The callback may delete this field, hence the guarded pointer. It is also called through a
  // copy, since it may lead to setConfig, which replaces config_ while the function is still
  // running.
  QPointer<PropTextField> self(this);
  if (auto onCommit = config_.onCommit) onCommit(input_->text());
  if (!self || !config_.restoreAfterBlur) return;
  // By the end of the frame the panel has redrawn with what was stored: an accepted entry shows
  // as stored, a refused one gives way to the unchanged value.
  afterNextFrame(
      this,
      [this, generation = generation_] {
        // Leaves the text alone when the field now shows another property or the user has come
        // back to it before the frame ended.
        if (generation != generation_ || input_->hasFocus()) return;
        if (input_->text() != config_.value) input_->setText(config_.value);
      },
      timers_);
}

void PropTextField::submit() {
  // Enter ends the editing (one commit), submits (another) and drops the focus (a third); the
  // callbacks store the same text each time.
  QPointer<PropTextField> self(this);
  for (int i = 0; i < 2; ++i) {
    // Falls back to onCommit when no onSubmit is set. The third call, caused by dropping the
    // focus, goes through focusChanged and so uses onCommit in either case.
    if (auto onCommit = config_.onSubmit ? config_.onSubmit : config_.onCommit) {
      onCommit(input_->text());
    }
    if (!self) return;
  }
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
}

// Strips unwanted characters from a numeric field, pasted ones included, and keeps the cursor
// behind the same kept character. With "1a2" and the cursor after the "a", the left part "1a"
// filters to "1", so the cursor lands at 1 in "12".
void PropTextField::filterTyped(const QString& text) {
  if (!config_.numeric) return;
  const QString kept = numericOnly(text);
  if (kept == text) return;
  const int cursor = numericOnly(text.left(input_->cursorPosition())).size();
  input_->setText(kept);
  // Must follow setText, which moves the cursor to the end.
  input_->setCursorPosition(cursor);
}

bool PropTextField::event(QEvent* event) {
  // Fonts, margins and fixed sizes are stored in scaled pixels, so a scale change has to compute
  // them anew.
  if (isScaleEvent(event)) applyLooks();
  return QWidget::event(event);
}

}  // namespace korvane
