/*
 * Paints a settings card with a glyph, a title, a short text, a thin divider and a custom-drawn
 * button that leads to "/signup". A left click or KeyboardTap runs the button's callback, which
 * passes that route to the function the card was given. The card shows itself only while the auth
 * service reports an anonymous user. It reads that state on construction and on each refresh(), so
 * a change of account shows here once refresh() is called. It keeps a pointer to the service,
 * which must therefore outlive it.
 */
#include "screens/settings/account_creation_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "screens/settings/settings_screen.h"
#include "screens/shared/page_pieces.h"
#include "services/auth_service.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr char32_t kAccountGlyph = 0xF56E;
constexpr QRgb kHoverTint = 0xFFEEF6FF;
constexpr double kRadius = 16;
constexpr double kButtonRadius = 12;
constexpr tokens::TextStyle kTitle{tokens::kFamilyShell, 16, 600};
constexpr tokens::TextStyle kButtonLabel{tokens::kFamilyShell, 15, 600};

}  // namespace

CreateAccountButton::CreateAccountButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setObjectName("create_account_button");
  setCursor(Qt::PointingHandCursor);
  // Qt sends HoverEnter and HoverLeave only to widgets with this attribute; without it event()
  // would never start the fade.
  setAttribute(Qt::WA_Hover);
  UiScale::bind(this, {.fixedHeight = kHeight});
  KeyboardTap::attach(this,
                      [this] {
                        if (onTap_) onTap_();
                      },
                      {.radius = kButtonRadius});
}

// Fades tint_ towards 1 on enter and 0 on leave, starting from its current value: a pointer that
// leaves at 0.4 fades from 0.4 to 0 without a jump. The running animation is stopped first so that
// two never write tint_ at once.
bool CreateAccountButton::event(QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
    if (animation_) animation_->stop();
    const double to = event->type() == QEvent::HoverEnter ? 1 : 0;
    animation_ = anim::animate(this, tint_, to, kHoverMs, QEasingCurve::OutCubic, [this](double v) {
      tint_ = v;
      update();
    });
  }
  return QWidget::event(event);
}

// Accepting the press keeps it from passing on to the parent and makes this widget receive the
// matching release, even one outside its bounds.
void CreateAccountButton::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CreateAccountButton::mouseReleaseEvent(QMouseEvent* event) {
  // Because the release also arrives from outside, the position is checked: dragging off the
  // button before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    onTap_();
  }
}

void CreateAccountButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = UiScale::of(this);
  p.setPen(QPen(tokens::color(tokens::kLine), 1));
  p.setBrush(mixColors(Qt::white, tokens::color(kHoverTint), tint_));
  const double r = kButtonRadius * s;
  // A 1-wide pen is centred on its path, so the half-pixel inset keeps the border inside the
  // widget: at width 200 the path runs from 0.5 to 199.5 and the stroke covers 0 to 200.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
  const QString glyph = icons::text(kAccountGlyph);
  const QFont iconFont = icons::font(18 * s);
  const QFont labelFont = UiScale::font(this, kButtonLabel);
  const QString label = "Create account";
  const double iconW = QFontMetricsF(iconFont).horizontalAdvance(glyph);
  const double gap = 8 * s;
  const double total = iconW + gap + QFontMetricsF(labelFont).horizontalAdvance(label);
  // Glyph, gap and label are centred as one group: at scale 1, width 300, glyph 18 and label 110
  // give a total of 136, so the glyph starts at 82 and the label at 108.
  double x = (width() - total) / 2;
  p.setPen(tokens::color(tokens::kBrandBlue));
  p.setFont(iconFont);
  p.drawText(QRectF(x, 0, iconW, height()), Qt::AlignVCenter | Qt::AlignLeft, glyph);
  x += iconW + gap;
  p.setFont(labelFont);
  p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

AccountCreationSection::AccountCreationSection(const AuthService& auth,
                                               std::function<void(const QString&)> go,
                                               QWidget* parent)
    : QWidget(parent), auth_(&auth) {
  setObjectName("account_creation_section");
  auto* column = new QVBoxLayout(this);
  auto* head = new QWidget(this);
  auto* row = new QHBoxLayout(head);
  row->setContentsMargins(0, 0, 0, 0);
  // Top alignment keeps the tile beside the title when the text wraps onto more lines.
  row->addWidget(new TintedGlyphTile(kAccountGlyph, 40, 20, head), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  auto* title = makePageLabel("Create a free account", kTitle, tokens::kInk, head);
  title->setObjectName("account_creation_title");
  // Without an account server no account can keep anything in sync: the card says where the
  // projects are instead.
  auto* body = makePageLabel(
      auth.hasBackend() ? "An account keeps your projects in sync across all your devices. "
                          "Optional, and available any time."
                        : "Your projects are saved on this computer: this copy of Korvane has no "
                          "account server.",
      tokens::kBodyMedium, tokens::kInkSecondary, head);
  body->setObjectName("account_creation_text");
  texts->addWidget(title);
  texts->addWidget(body);
  row->addLayout(texts, 1);
  UiScale::bind(head, {.layoutSpacing = 12});
  column->addWidget(head);
  auto* divider = new QWidget(this);
  // A plain QWidget child fills no background by itself; with this set it fills with the palette's
  // Window colour, which is why the line colour goes into that role.
  divider->setAutoFillBackground(true);
  QPalette pal = divider->palette();
  pal.setColor(QPalette::Window, tokens::color(tokens::kLine));
  divider->setPalette(pal);
  divider->setFixedHeight(1);
  column->addWidget(divider);
  column->addWidget(new CreateAccountButton(
      [go = std::move(go)] {
        if (go) go("/signup");
      },
      this));
  UiScale::bind(this, {.layoutMargins = QMarginsF(20, 20, 20, 20), .layoutSpacing = 16});
  refresh();
}

// A hidden card also gives up its place in a parent layout.
void AccountCreationSection::refresh() { setVisible(auth_->isAnonymous()); }

void AccountCreationSection::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(tokens::color(tokens::kLine), 1));
  p.setBrush(Qt::white);
  const double r = UiScale::pxF(this, kRadius);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

}  // namespace korvane
