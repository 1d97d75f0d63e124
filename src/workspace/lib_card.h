// One card of the component library: the type's thumbnail above its name. Dragging it onto the
// canvas places the type; with tap-to-place, a tap arms it instead.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>

#include "ui/theme/tokens.h"
#include "workspace/library_drawer.h"

class QMimeData;
class QPainter;
class QVariantAnimation;

namespace korvane {

class BoxShadowEffect;

// The payload of a library drag: the type id under the private MIME type. The caller owns it.
QMimeData* libraryDragData(const std::string& typeId);

// The thumbnail's box in logical pixels: the entry scaled to fit `within`, sides rounded.
QSize fitThumbBox(const CompDef& entry, QSizeF within);

// A card's rounded box: light border on light grey at t = 0, blue border on pale blue at 1.
void paintCardBox(QPainter& p, const QWidget* card, double radius, double border, double t);

// What a library card shows: the thumbnail fitted into `thumbWithin`, centred above a band of
// `nameBand` at the bottom that holds the name on at most two lines.
struct CardContent {
  const CompDef& entry;
  const LibThumbPainter& thumb;
  QSizeF thumbWithin;
  double nameBand;
  tokens::TextStyle nameStyle;
};
void paintCardContent(QPainter& p, const QWidget* card, const CardContent& content);

class LibCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRadius = 9;
  static constexpr double kBorder = 1.5;
  static constexpr double kNameBand = 24;
  static constexpr QSizeF kThumbBox{60, 52};
  static constexpr QSizeF kDragImage{64, 56};
  static constexpr double kDragImageOpacity = 0.85;
  static constexpr double kDraggedOpacity = 0.35;
  static constexpr int kHoverMs = 150;

  // `onTap` runs on a tap that did not become a drag; none leaves a tap without effect.
  LibCard(const CompDef& entry, std::function<void()> onTap, QWidget* parent = nullptr);

  const CompDef& entry() const { return entry_; }
  // The thumbnail's box in logical pixels: the entry scaled to fit 60 x 52, sides rounded.
  static QSize thumbBox(const CompDef& entry);
  // The drag's image: the thumbnail in a 64 x 56 box (logical) at 85 %.
  QPixmap dragPixmap() const;
  bool isHovered() const { return hovered_; }
  bool isDragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void paintCard(QPainter& p) const;
  void setHovered(bool hovered);
  void applyHover(double t);
  void startDrag();

  const CompDef& entry_;
  LibThumbPainter thumb_;
  std::function<void()> onTap_;
  BoxShadowEffect* shadow_ = nullptr;
  QPointer<QVariantAnimation> hoverAnim_;
  double hoverT_ = 0;  // 0 plain .. 1 hovered
  bool hovered_ = false;
  bool dragging_ = false;
  bool pressed_ = false;
  QPoint pressPos_;
};

}  // namespace korvane
