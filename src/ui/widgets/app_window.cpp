/*
 * Builds the main window by nesting: the window holds the zoom container, which carries both the
 * page and the overlay host.
 */
#include "ui/widgets/app_window.h"

#include "ui/overlay/overlay_host.h"
#include "ui/overlay/overlay_tooltip.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/zoom_scale_wrapper.h"

namespace korvane {

AppWindow::AppWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle("Korvane");
  zoomRoot_ = new ZoomScaleWrapper(this);
  zoomRoot_->setBackground(tokens::color(tokens::kScaffold));
  overlays_ = new OverlayHost(zoomRoot_);
  // Tooltips of every widget in it show in its overlay layer.
  OverlayTooltip::ensureInstalled();
}

void AppWindow::setZoom(double zoom) { zoomRoot_->setScale(zoom); }

void AppWindow::setPage(QWidget* page) { zoomRoot_->setChild(page); }

QWidget* AppWindow::page() const { return zoomRoot_->child(); }

// zoomRoot_ is in no layout, so this is what keeps it filling the window.
void AppWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  zoomRoot_->setGeometry(rect());
}

}  // namespace korvane
