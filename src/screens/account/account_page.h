// The frame of the account pages that stand alone (verification, pending sign-up, new password):
// white under the hero gradient, a scrolling column with fading edges that is centred when it
// fits, the shell logo as a link on top and one card at most 500 wide under it.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class ShadowCard;

// Where an account page goes next: the router's go, guarded by the builder.
using AccountGo = std::function<void(const QString&)>;

// Fills `page` with the frame around `card`; a tap on the logo runs `onLogo`.
void buildAccountPage(QWidget* page, ShadowCard* card, std::function<void()> onLogo);

}  // namespace korvane
