/*
 * Builds the frame around the application's tabs, choosing the mobile or the desktop shell once,
 * at construction. On the desktop, each router change updates the sidebar, background and ad
 * banner, and a change of tab starts the slide and fade of the content. The animation, resizes and
 * scale changes all end in place(), which derives the stack's geometry from the single progress
 * value t_.
 */
#include "app/app_shell.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/mobile_shell.h"
#include "ui/kit/animation.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/ad_banner.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr char kSimulatorPath[] = "/simulator";

void fillBackground(QWidget* widget, QRgb color) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, tokens::color(color));
  widget->setPalette(palette);
}

}  // namespace

SlideFade shellSlideFade(double t) {
  return {(1 - t) * ShellTabContent::kSlideDistance, std::clamp(t, 0.0, 1.0)};
}

// ---- ShellTabContent

ShellTabContent::ShellTabContent(QWidget* stack, QWidget* parent) : QWidget(parent), stack_(stack) {
  setObjectName("shell_content");
  stack->setParent(this);
  fade_ = new QGraphicsOpacityEffect(this);
  fade_->setEnabled(false);  // only while the switch runs
  stack->setGraphicsEffect(fade_);
  // setParent() leaves a widget hidden, so the stack must be shown again.
  stack->show();
  place();
}

void ShellTabContent::playSwitch() {
  // Two running animations would both drive t_; a switch during another starts over.
  if (animation_) animation_->stop();
  // Applied at once, so the new tab is not painted in its final place before the first animation
  // step.
  setT(kStartT);
  animation_ = anim::animate(this, kStartT, 1.0, kSwitchMs, anim::kEaseOut.toEasingCurve(),
                             [this](double t) { setT(t); });
}

void ShellTabContent::setT(double t) {
  t_ = t;
  const SlideFade look = shellSlideFade(t);
  fade_->setOpacity(look.opacity);
  // At full opacity the effect is switched off, which spares drawing the stack through an
  // off-screen image.
  fade_->setEnabled(look.opacity < 1);
  place();
}

double ShellTabContent::offsetX() const { return stack_ ? stack_->x() / UiScale::of(this) : 0; }

double ShellTabContent::opacity() const { return fade_->isEnabled() ? fade_->opacity() : 1.0; }

void ShellTabContent::place() {
  if (!stack_) return;
  // Child widgets are clipped to this one: the part shifted past the right edge is not drawn.
  const int dx = int(std::lround(UiScale::pxF(this, shellSlideFade(t_).offsetX)));
  stack_->setGeometry(dx, 0, width(), height());
}

bool ShellTabContent::event(QEvent* event) {
  // A new scale changes the pixel offset even when this widget keeps its size and gets no resize
  // event.
  if (isScaleEvent(event)) place();
  return QWidget::event(event);
}

void ShellTabContent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// ---- DesktopShell

DesktopShell::DesktopShell(NavigationShell& shell, ShellServices services, QWidget* parent)
    : QWidget(parent), shell_(&shell) {
  setObjectName("desktop_shell");
  fillBackground(this, kBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar_ = new DesktopSidebar(shell, services, this);
  row->addWidget(sidebar_);
  column_ = new QVBoxLayout;
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  content_ = new ShellTabContent(shell.branchStack(), this);
  column_->addWidget(content_, 1);
  row->addLayout(column_, 1);

  connect(&shell.router(), &Router::changed, this, [this] { followLocation(true); });
  followLocation(false);  // built within the first navigation to the frame, before its end
}

void DesktopShell::followLocation(bool navigated) {
  if (!shell_) return;
  const Router& router = shell_->router();
  onSimulator_ = locationPath(router.location()) == kSimulatorPath;
  sidebar_->setOnSimulator(onSimulator_, shownIndex_ >= 0);
  fillBackground(content_, onSimulator_ ? QRgb(0xFFFFFFFF) : kBackground);

  if (onSimulator_ && banner_) {
    // Deleting the widget also removes it from the layout; leaving the simulator builds a new
    // banner.
    delete banner_.data();
  } else if (!onSimulator_ && !banner_) {
    banner_ = new AdBanner(AdPlacement::shell, {}, this);
    // Aligned: the empty slot's zero width must not become the column's greatest width.
    column_->addWidget(banner_, 0, Qt::AlignHCenter);
  }

  // Only a change of tab animates; navigations inside a tab do not, nor does the first frame.
  const int index = shell_->currentIndex();
  // From tab 0 to tab 2 the switch plays; a further navigation within tab 2 finds equal indexes
  // and does not.
  if (navigated && shownIndex_ >= 0 && index != shownIndex_) content_->playSwitch();
  // Updated last, because the sidebar call and the comparison above need the previous value.
  if (navigated) shownIndex_ = index;
}

// ---- AppShell

AppShell::AppShell(NavigationShell& shell, ShellServices services, QWidget* parent)
    : QWidget(parent) {
  setObjectName("app_shell");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (isMobile(this)) {
    mobile_ = new MobileShell(shell, services, this);
    layout->addWidget(mobile_);
  } else {
    desktop_ = new DesktopShell(shell, services, this);
    layout->addWidget(desktop_);
  }
}

ShellFrameBuilder appShellFrame(ShellServices services) {
  // The builder holds its own copy of the services, so it does not depend on the caller's argument
  // staying alive.
  return [services](NavigationShell& shell) -> QWidget* { return new AppShell(shell, services); };
}

}  // namespace korvane
