// The application's main window: the interface-zoom container filling it, the overlay host on
// that container, and the page shown inside it.
#pragma once

#include <QWidget>

#include "ui/widgets/zoom_scale_wrapper.h"

namespace korvane {

class OverlayHost;

class AppWindow : public QWidget {
 public:
  explicit AppWindow(QWidget* parent = nullptr);

  // The container that carries the interface zoom; pages and overlays live inside it.
  ZoomScaleWrapper* zoomRoot() const { return zoomRoot_; }
  OverlayHost* overlays() const { return overlays_; }

  // Interface zoom, 0.75 to 1.25; the page is laid out at the window's size divided by it.
  void setZoom(double zoom);

  // Shows `page` (the window takes it) in place of the previous one.
  void setPage(QWidget* page);
  QWidget* page() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ZoomScaleWrapper* zoomRoot_;
  OverlayHost* overlays_;
};

}  // namespace korvane
