// A row of labelled segments of which one is selected. It measures its labels and, by the width
// it is given, shows itself as a plain segmented control, as a segmented control with a sliding
// gradient thumb, or (when the segments do not fit) as an AppSelect of its labels. Without a
// callback it is read-only: always the plain form, sized to its content, taking no input. The
// slider form's segments are one Tab stop, moved among with the arrows and picked with Enter.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/widgets/app_select.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

struct AppToggleGroupOptions {
  double height = 40;
  double padding = 16;  // horizontal, inside each segment
  double fontSize = 15;
  int fontWeight = 600;
  QColor selectedBackground = QColor(0xDA, 0xED, 0xFF);  // plain form
  QColor selectedText = QColor(0x07, 0x11, 0x23);
  QColor unselectedText = QColor(0x59, 0x64, 0x75);
  QColor track = Qt::white;                         // slider form
  std::optional<LinearGradientSpec> thumbGradient;  // present: the slider form
  std::optional<double> minWidth;                   // of the whole group
};

// How a group lays out in a given width; every length in logical pixels.
struct ToggleGroupLayout {
  bool useSelect = false;
  bool widened = false;
  double naturalWidth = 0;     // outer: segments, dividers and the border
  double neededWidth = 0;      // the minimum width when widened, else the natural width
  std::vector<double> widths;  // one per segment
};

// Segments of the label widths plus padding on both sides, 1-pixel dividers and a 1-pixel
// border; widened to `minWidth` when that is larger, its inner width shared in whole pixels
// with the last segment taking the rest. A select when `available` is below the needed width
// + 8. A read-only group is always its natural size.
ToggleGroupLayout layoutToggleGroup(const std::vector<double>& labelWidths, double padding,
                                    std::optional<double> minWidth, std::optional<double> available,
                                    bool interactive);

class ArrowFocusGroup;
class SliderSegment;

class AppToggleGroup : public QWidget {
 public:
  static constexpr double kSelectSlack = 8;
  static constexpr int kSlideMs = 160;

  AppToggleGroup(QStringList options, QString selected,
                 std::function<void(const QString&)> onChanged, AppToggleGroupOptions look = {},
                 QWidget* parent = nullptr);

  void setSelected(const QString& label);
  QString selected() const { return selected_; }
  QStringList optionLabels() const { return options_; }

  // The labels' widths at text scale 1, in the group's font.
  std::vector<double> labelWidths() const;
  // The layout at the present width.
  const ToggleGroupLayout& currentLayout() const { return layout_; }
  bool showsSelect() const { return layout_.useSelect; }
  bool isSlider() const;
  AppSelect<QString>* select() const { return select_; }
  std::vector<SliderSegment*> sliderSegments() const;
  // The index the slider's thumb marks, and where the thumb stands now (logical, inside the
  // border).
  int sliderIndex() const;
  double thumbLeft() const { return thumbLeft_; }
  double thumbWidth() const { return thumbWidth_; }
  // A segment's rectangle in widget pixels.
  QRect segmentRect(int index) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool interactive() const { return bool(onChanged_); }
  QFont labelFont(double scale) const;
  // The left edge of each segment inside the border, logical.
  std::vector<double> segmentLefts() const;
  double boxWidth() const;  // outer, logical
  void relayout(bool animateThumb);
  void createSegments();
  void placeSegments();
  int hitSegment(QPoint pos) const;
  void paintPlain(QPainter& p);
  void paintSliderTrack(QPainter& p);

  QStringList options_;
  QString selected_;
  std::function<void(const QString&)> onChanged_;
  AppToggleGroupOptions look_;
  ToggleGroupLayout layout_;
  AppSelect<QString>* select_ = nullptr;
  std::vector<SliderSegment*> segments_;
  ArrowFocusGroup* segmentKeys_ = nullptr;
  double thumbLeft_ = 0;
  double thumbWidth_ = 0;
  QPointer<QVariantAnimation> thumbAnimation_;
  int pressedSegment_ = -1;
};

// One label of the slider form: its text colour follows the selection and its background is
// tinted while the pointer is over it and it is not selected, both over 160 ms.
class SliderSegment : public QWidget {
 public:
  static constexpr QRgb kHover = 0xFFF3F6FF;

  SliderSegment(QString label, std::function<void(const QString&)> onTap,
                const AppToggleGroupOptions& look, QWidget* parent);

  QString label() const { return label_; }
  bool isSelected() const { return selected_; }
  bool hovered() const { return hovered_; }
  void setSelected(bool selected);
  QColor textColor() const;
  QColor background() const;

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void animateTo();

  QString label_;
  std::function<void(const QString&)> onTap_;
  const AppToggleGroupOptions& look_;
  bool selected_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
  double selectedT_ = 0;
  double hoverT_ = 0;
  QPointer<QVariantAnimation> styleAnimation_;
  QPointer<QVariantAnimation> hoverAnimation_;
};

}  // namespace korvane
