// The interface zoom: the root factor of the hierarchical UI scale. The wrapper fills its window
// and carries the zoom as its factor, so its child (the page) and the overlays on it are drawn
// at the zoom and lay out in a logical window of the wrapper's size divided by the zoom.
#pragma once

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

namespace korvane {

class ZoomScaleWrapper : public QWidget {
 public:
  explicit ZoomScaleWrapper(QWidget* parent = nullptr);

  // The factor a stored zoom gives: 1 for a value that is not finite or not above 0 (a damaged
  // setting must not make the interface vanish), otherwise the value kept within 0.75..1.25.
  static double effectiveScale(double zoom);

  void setScale(double zoom);
  double scale() const;  // the factor in effect

  void setBackground(const QColor& color);  // white unless set

  // Shows `child` (the wrapper takes it) filling the wrapper, in place of the previous one,
  // which is deleted.
  void setChild(QWidget* child);
  QWidget* child() const { return child_; }

  // The size the child lays out in, in its own logical pixels.
  QSizeF logicalSize() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> child_;
};

}  // namespace korvane
