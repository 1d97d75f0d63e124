/*
 * Draws a white rounded card inside a widget that is larger than the card by the room its shadow
 * needs. Sizes are held in logical pixels, and applyScale() turns them into widget margins, widths
 * and layout padding, first from the constructor and again from event() and the width setters.
 * paintEvent() then draws in the contents rectangle those margins leave.
 */
#include "screens/account/shadow_card.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include "ui/kit/ui_scale.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/tokens.h"

namespace korvane {

ShadowCard::ShadowCard(double radius, double padding, QWidget* parent)
    : QWidget(parent), radius_(radius), padding_(padding) {
  applyScale();
}

bool ShadowCard::event(QEvent* event) {
  // LayoutRequest counts too because a subclass installs its layout after this constructor has
  // run, as VerifyCard does, so the padding can only reach it on a later pass.
  const bool rescale = event->type() == UiScale::changedEvent() ||
                       event->type() == QEvent::ParentChange ||
                       event->type() == QEvent::LayoutRequest;
  if (rescale) applyScale();
  // A card built apart and then placed (a dialog's view) takes the scale of its new place down
  // to its inner widgets.
  if (event->type() == QEvent::ParentChange) UiScale::refresh(this);
  return QWidget::event(event);
}

void ShadowCard::applyScale() {
  const double scale = UiScale::of(this);
  const QMarginsF reach = AppShellTheme::shadowElegant().reach(scale);
  const QMargins bleed(qCeil(reach.left()), qCeil(reach.top()), qCeil(reach.right()),
                       qCeil(reach.bottom()));
  // Margins are written only when they differ, so the layout pass a change causes finds nothing
  // more to do.
  if (contentsMargins() != bleed) setContentsMargins(bleed);
  const int room = bleed.left() + bleed.right();
  if (cardWidth_) setFixedWidth(UiScale::px(this, *cardWidth_) + room);
  if (maxCardWidth_) setMaximumWidth(UiScale::px(this, *maxCardWidth_) + room);
  if (QLayout* inner = layout()) {
    const int pad = UiScale::px(this, padding_);
    const QMargins margins(pad, pad, pad, pad);
    if (inner->contentsMargins() != margins) inner->setContentsMargins(margins);
  }
}

void ShadowCard::setCardWidth(double width) {
  cardWidth_ = width;
  applyScale();
}

void ShadowCard::setMaxCardWidth(double width) {
  maxCardWidth_ = width;
  applyScale();
}

void ShadowCard::paintEvent(QPaintEvent*) {
  const double scale = UiScale::of(this);
  const QRectF card = contentsRect();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintBoxShadow(p, card, radius_, AppShellTheme::shadowElegant(), scale);
  const double border = scale;  // one logical pixel
  // The pen straddles its path, so the path moves in by half the line: at scale 1.5 the inset is
  // 0.75 and a radius of 26 becomes 38.25.
  const double inset = border / 2;
  p.setPen(QPen(tokens::color(tokens::kLine), border));
  p.setBrush(Qt::white);
  p.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), radius_ * scale - inset,
                    radius_ * scale - inset);
}

void ShadowCard::mousePressEvent(QMouseEvent* event) {
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
    focused->clearFocus();
  }
  // Accepting the press keeps it from travelling on to the parent widget.
  event->accept();
}

}  // namespace korvane
