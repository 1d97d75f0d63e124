/*
 * Builds the card of a page dialog: title, message and button row stacked in one column on a
 * rounded white ground. Construction creates the labels and buttons first and sizes them last;
 * later scale events run the same sizing step again. Callers see only a QWidget, since the card
 * class stays private to this code.
 */
#include "workspace/page_dialog.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/ui_scale.h"
#include "ui/overlay/modal.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/dialogs/modal_kit.h"

namespace korvane {
namespace {

// Sizes before UI scaling; applyScale() and paintEvent() multiply them by the widget's current
// scale.
constexpr double kCardWidth = 420;
constexpr double kRadius = 14;
constexpr QMarginsF kPadding{24, 22, 24, 18};
constexpr double kSpacing = 14;

QString colorCss(QRgb rgb) { return QString("color: #%1").arg(rgb & 0xFFFFFF, 6, 16, QChar('0')); }

class DialogCard : public QWidget {
 public:
  // The buttons are taken by value so that each callback can be moved into its button. Only onTap
  // is moved from, so the key and the safe flag can still be read afterwards.
  DialogCard(const QString& title, const QString& message, std::vector<PageDialogButton> buttons) {
    title_ = plainLabel("dialog_title", title, tokens::kInk);
    message_ = plainLabel("dialog_message", message, tokens::kInkSecondary);

    std::vector<QWidget*> row;
    for (auto& def : buttons) {
      auto* button = new MBtn(def.label, def.primary ? MBtnVariant::pri : MBtnVariant::normal,
                              std::move(def.onTap));
      button->setObjectName(def.key);
      if (def.safe) ModalRoute::markSafeChoice(button);
      row.push_back(button);
    }
    column_ = new QVBoxLayout(this);
    column_->addWidget(title_);
    column_->addWidget(message_);
    column_->addWidget(buttonRow(row));
    // Comes last because it dereferences both labels and the column, which must exist by then.
    applyScale();
  }

 protected:
  bool event(QEvent* e) override {
    if (isScaleEvent(e)) applyScale();
    return QWidget::event(e);
  }

  void paintEvent(QPaintEvent*) override {
    const double scale = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), kRadius * scale, kRadius * scale);
  }

 private:
  // Recomputes every size from the unscaled constants, so repeated scale changes do not build up
  // rounding errors. Only the width is fixed; the height is left to the layout, as the labels
  // wrap.
  void applyScale() {
    const double scale = UiScale::of(this);
    setFixedWidth(UiScale::px(this, kCardWidth));
    column_->setContentsMargins(UiScale::margins(this, kPadding));
    column_->setSpacing(UiScale::px(this, kSpacing));
    title_->setFont(fonts::make(tokens::kFamilyShell, 18, 600, scale));
    message_->setFont(fonts::make(tokens::kFamilyShell, 14, 400, scale));
  }

  // Text from the project or a user: shown as it stands, never as rich text.
  QLabel* plainLabel(const char* key, const QString& text, QRgb color) {
    auto* label = new QLabel(this);
    label->setObjectName(key);
    // QLabel otherwise guesses the format from the text, and a title such as "<b>R1</b>" would
    // lose its tags and turn bold.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setStyleSheet(colorCss(color));
    return label;
  }

  QLabel* title_;
  QLabel* message_;
  QVBoxLayout* column_;
};

}  // namespace

// The card is returned without a parent, so it belongs to the caller until it is placed in a
// widget that owns it.
QWidget* makePageDialogCard(const QString& key, const QString& title, const QString& message,
                            std::vector<PageDialogButton> buttons) {
  auto* card = new DialogCard(title, message, std::move(buttons));
  card->setObjectName(key);
  return card;
}

}  // namespace korvane
