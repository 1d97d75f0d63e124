#include "screens/account/text_link.h"

#include <QMouseEvent>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {

namespace {
constexpr QMarginsF kRingRoom{5, 2, 5, 2};
constexpr double kButtonPadX = 12;
}  // namespace

TextLink::TextLink(const QString& text, double fontPx, int weight, std::function<void()> onTap,
                   QWidget* parent)
    : QLabel(text, parent), onTap_(std::move(onTap)), fontPx_(fontPx) {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  setFont(fonts::make(tokens::kFamilyShell, fontPx, weight));
  setStyleSheet(QString("color: #%1").arg(tokens::kBrandBlue & 0xFFFFFF, 6, 16, QChar('0')));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Room round the text for the focus ring, which would otherwise run over its first and last
  // letters.
  UiScale::bind(this, {.fontPx = fontPx, .contentsMargins = kRingRoom});
  // A link is a control: Tab reaches it and Enter or Space follows it, as a press does.
  KeyboardTap::attach(this,
                      [this] {
                        if (onTap_) onTap_();
                      },
                      {.radius = 4});
}

void TextLink::setButtonFrame(double height, double radius) {
  setAlignment(Qt::AlignCenter);
  UiScale::bind(this, {.fontPx = fontPx_,
                       .fixedHeight = height,
                       .contentsMargins = QMarginsF(kButtonPadX, 0, kButtonPadX, 0)});
  KeyboardTap::attach(this,
                      [this] {
                        if (onTap_) onTap_();
                      },
                      {.radius = radius});
}

void TextLink::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void TextLink::mouseReleaseEvent(QMouseEvent* event) {
  const bool run = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (run && onTap_) onTap_();
}

}  // namespace korvane
