// The component library's thumbnail painter and the drag payload that library cards carry to
// the canvas.
#pragma once

#include <QSizeF>
#include <QString>

#include "engine/models/component.h"

class QPainter;

namespace korvane {

struct CompDef;

// The private MIME type of a library drag; its data is a catalogue type id in UTF-8.
inline constexpr char kLibraryMimeType[] = "application/x-korvane-component-type";

// Draws a catalogue type through the canvas's component renderers, scaled to fit, without
// terminal dots or label.
class LibThumbPainter {
 public:
  explicit LibThumbPainter(const CompDef& entry);

  // Fits the preview into `size` (kept in proportion, centred) and draws it at clock 0.
  void paint(QPainter& p, QSizeF size) const;
  bool shouldRepaint(const LibThumbPainter& old) const {
    return old.preview_.defId != preview_.defId;
  }
  const CompInstance& preview() const { return preview_; }

 private:
  CompInstance preview_;
};

}  // namespace korvane
