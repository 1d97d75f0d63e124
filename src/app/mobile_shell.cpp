/*
 * Builds the phone frame as one column and keeps it in step with the router. Each router change
 * runs followLocation(), which decides from the path which bars show and whether the frame handles
 * back itself. applyBottom() then shares out the room at the bottom from onSimulator_,
 * bannerServing_ and the system inset; the ad banner's callback reaches it too, so either source
 * can change first.
 */
#include "app/mobile_shell.h"

#include <QVBoxLayout>

#include "app/app_shell.h"
#include "app/mobile_nav_bar.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/ad_banner.h"
#include "ui/widgets/edge_swipe_back.h"
#include "workspace/phone/mobile_bottom_chrome.h"

namespace korvane {

namespace {

constexpr char kSimulatorPath[] = "/simulator";
// With its closing slash the prefix matches a single calculator's page but not the index
// "/calculators".
constexpr char kCalculatorPagePrefix[] = "/calculators/";
constexpr EdgeSwipeOptions kSwipe{.enabled = true, .edgeWidth = 24, .minDistance = 70};

}  // namespace

// ---- MobileBranchBack

MobileBranchBack::MobileBranchBack(Router& router, QWidget* content)
    : router_(&router), content_(content) {
  swipe_ = new EdgeSwipeBack(
      content, [this] { back(); }, kSwipe);
  // Refusing the router's own pop, the guard goes back in its own way.
  router.addPopGuard(content, [this] {
    if (!enabled_) return true;
    back();
    return false;
  });
}

MobileBranchBack::~MobileBranchBack() {
  // The guard captures this object, so it has to go first. Either pointer is null when its target
  // was destroyed earlier.
  if (router_ && content_) router_->removePopGuards(content_);
}

void MobileBranchBack::setEnabled(bool enabled) {
  // The pop guard reads this flag, while the swipe has a switch of its own; both must change
  // together.
  enabled_ = enabled;
  swipe_->setEnabled(enabled);
}

void MobileBranchBack::back() {
  if (!router_) return;
  if (router_->canPop()) {
    router_->pop();
  } else {
    router_->go("/main");
  }
}

// ---- MobileShell

MobileShell::MobileShell(NavigationShell& shell, ShellServices, QWidget* parent)
    : QWidget(parent), shell_(&shell) {
  setObjectName("mobile_shell");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
  setPalette(palette);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new MobileTopHeader(this);
  column->addWidget(header_);
  content_ = new ShellTabContent(shell.branchStack(), this);
  column->addWidget(content_, 1);
  back_ = std::make_unique<MobileBranchBack>(shell.router(), content_);
  bottomNav_ = new MobileBottomNav(shell, this);
  column->addWidget(bottomNav_);
  gap_ = new QWidget(this);
  gap_->setObjectName("mobile_shell_gap");
  UiScale::bind(gap_, {.fixedHeight = kBannerGap});
  column->addWidget(gap_);
  // The callback works on bottomNav_ and gap_, so the banner is made after them.
  banner_ = new AdBanner(
      AdPlacement::shell, [this](bool serving) { onBannerServingChanged(serving); }, this);
  column->addWidget(banner_, 0, Qt::AlignHCenter);

  connect(&shell.router(), &Router::changed, this, [this] { followLocation(true); });
  // Sets up the starting page without counting as a navigation: shownIndex_ stays -1 and no switch
  // is played.
  followLocation(false);
}

MobileShell::~MobileShell() = default;

void MobileShell::onBannerServingChanged(bool serving) {
  if (serving == bannerServing_) return;
  bannerServing_ = serving;
  applyBottom();
}

void MobileShell::applyBottom() {
  const double inset = mobileBottomChrome(this, true);
  // With a banner serving, the bar keeps no room and the gap parts the two. Without one, an inset
  // of 34 becomes room below the bar and needs no gap, while an inset of 0 brings the gap of 8.
  // The simulator page shows no gap in either case.
  bottomNav_->setBottomRoom(bannerServing_ ? 0 : inset);
  gap_->setVisible(!onSimulator_ && (bannerServing_ || inset < kGapBelowInset));
}

void MobileShell::followLocation(bool navigated) {
  if (!shell_) return;
  const QString path = locationPath(shell_->router().location());
  onSimulator_ = path == kSimulatorPath;
  header_->setVisible(!onSimulator_);
  bottomNav_->setVisible(!onSimulator_);
  banner_->setVisible(!onSimulator_);
  back_->setEnabled(!onSimulator_ && !path.startsWith(kCalculatorPagePrefix));
  applyBottom();

  const int index = shell_->currentIndex();
  // The first navigation only records its index. After that, going from tab 0 to tab 1 plays the
  // switch, and moving within one tab does not.
  if (navigated && shownIndex_ >= 0 && index != shownIndex_) content_->playSwitch();
  if (navigated) shownIndex_ = index;
}

}  // namespace korvane
