/*
 * Shows the faults of a solved circuit as rows of icon and message in a dark box with a shadow.
 * The rows and the border colour are worked out once, from the scene given to the constructor. The
 * log widget spans the whole area and is larger than the box, since the shadow needs room inside
 * it: placeAbove sizes the log around the box, and the resize that follows makes placeBox put the
 * box back at the wanted spot. Both measure with boxWidth and the box's layout, so they have to
 * agree on the same width.
 */
#include "workspace/fault_log.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr QRgb kRed = 0xFFEF4444;
constexpr QRgb kAmber = 0xFFF59E0B;

// The log's dark box with its coloured border; its shadow is the effect around it.
class FaultLogBox : public QWidget {
 public:
  FaultLogBox(QRgb border, QWidget* parent) : QWidget(parent), border_(border) {
    setObjectName("fault_log_box");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = UiScale::pxF(this, FaultLog::kBorderWidth);
    const double r = UiScale::pxF(this, FaultLog::kRadius);
    p.setPen(QPen(tokens::color(border_), line));
    // The path runs along the middle of the border, half a line in from the edge, so the border is
    // not clipped.
    p.setBrush(tokens::color(FaultLog::kFill));
    p.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), r, r);
  }

 private:
  QRgb border_;
};

}  // namespace

FaultLogSpec faultLogOf(const SolveResult& result) {
  // The border starts amber and a single "err" turns it red for good, while each row keeps the
  // colour of its own level. Levels warning, err, warning give a red border around amber, red and
  // amber rows.
  FaultLogSpec spec{{}, kAmber};
  // A result without any listed fault still gets one general row, so the box is never empty. Its
  // text is light red although the border stays amber.
  if (result.faults().empty()) {
    spec.rows.push_back({kFaultLightRed, QStringLiteral("Circuit fault detected")});
  }
  for (const SimFault& f : result.faults()) {
    const bool err = f.level == "err";
    if (err) spec.border = kRed;
    spec.rows.push_back(
        {err ? kFaultLightRed : kFaultLightAmber, QString::fromStdString(f.message)});
  }
  return spec;
}

// ---- FlRow ----

FlRow::FlRow(FlRowSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
  setObjectName("fl_row");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QFont FlRow::messageFont() const {
  return fonts::make(tokens::kFamilyNumbers, kFontPx, 400, UiScale::of(this));
}

double FlRow::textLeft() const { return UiScale::pxF(this, kIconPx + kIconGap); }

int FlRow::heightForWidth(int width) const {
  // At least 1 px is kept for the text, so a width smaller than the icon column does not give a
  // negative rectangle.
  const double inner = std::max(1.0, width - textLeft());
  // The rectangle is made so tall that only its width limits the text; the flags and font match
  // those in paintEvent, or the row would reserve a height other than the one painted.
  const QRectF text = QFontMetricsF(messageFont())
                          .boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap, spec_.message);
  return int(std::ceil(std::max(text.height(), UiScale::pxF(this, kIconPx))));
}

QSize FlRow::sizeHint() const {
  const double w = textLeft() + QFontMetricsF(messageFont()).horizontalAdvance(spec_.message);
  // Rounded up with one pixel to spare, so that a row given exactly this width has slack to keep
  // its message on one line.
  const int width = int(std::ceil(w)) + 1;
  return {width, heightForWidth(width)};
}

bool FlRow::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void FlRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor color = tokens::color(spec_.color);
  const QFont font = messageFont();
  const double lineH = QFontMetricsF(font).height();
  const double icon = UiScale::pxF(this, kIconPx);
  p.setPen(color);
  p.setFont(icons::font(icon));
  // The icon sits on the first line of the message.
  p.drawText(QRectF(0, 0, icon, std::max(lineH, icon)), Qt::AlignCenter,
             icons::textNamed("warning_amber"));
  p.setFont(font);
  p.drawText(QRectF(textLeft(), 0, width() - textLeft(), height()),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, spec_.message);
}

// ---- FaultLog ----

FaultLog::FaultLog(const Scene& scene, QWidget* parent)
    : QWidget(parent), spec_(faultLogOf(scene.result)) {
  setObjectName("fault_log");
  // The log lies over the canvas area from side to side, so mouse events go through to what is
  // beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  box_ = new FaultLogBox(spec_.border, this);
  auto* column = new QVBoxLayout(box_);
  // The layout already belongs to box_, so adding a row makes it a child of box_; boxWidth relies
  // on that to find the rows.
  for (const FlRowSpec& row : spec_.rows) column->addWidget(new FlRow(row));
  UiScale::bind(box_,
                {.layoutMargins = QMarginsF(kPadX, kPadY, kPadX, kPadY), .layoutSpacing = kRowGap});
  auto* shadow = new BoxShadowEffect(
      BoxShadow{tokens::withOpacity(spec_.border, kShadowOpacity), QPointF(0, 8), 24}, kRadius,
      box_);
  shadow->setUiScale(UiScale::of(this));
  box_->setGraphicsEffect(shadow);
}

int FaultLog::boxWidth(int areaWidth) const {
  int natural = 0;
  for (const FlRow* row : box_->findChildren<FlRow*>()) {
    natural = std::max(natural, row->sizeHint().width());
  }
  natural += UiScale::px(this, 2 * kPadX);
  const int room = std::max(0, areaWidth - UiScale::px(this, 2 * kSideMargin));
  // The widest row decides, limited by the area less its margins. The minimum is applied last and
  // wins: in a very narrow area the box may be wider than the room left by the margins.
  return std::max(UiScale::px(this, kMinWidth), std::min(natural, room));
}

int FaultLog::heightForArea(int areaWidth) const {
  return box_->layout()->heightForWidth(boxWidth(areaWidth));
}

QSize FaultLog::sizeHint() const {
  // Before the log has a width of its own, an area of 600 logical pixels is assumed. The hint
  // covers the box alone, without room for the shadow.
  const int area = width() > 0 ? width() : UiScale::px(this, 600);
  return {boxWidth(area), heightForArea(area)};
}

QMargins FaultLog::shadowRoom() const {
  // The cast holds because the constructor sets this effect on box_ and nothing here replaces it.
  const auto* shadow = static_cast<const BoxShadowEffect*>(box_->graphicsEffect());
  return shadow->shadow().reach(UiScale::of(this)).toMargins();
}

void FaultLog::placeAbove(int boxBottom, int areaWidth) {
  const QMargins room = shadowRoom();
  const int h = heightForArea(areaWidth);
  // `boxBottom` is where the box should end, not the widget. With a bottom of 500, a box 60 high
  // and shadow room of 16 above and 32 below, the log starts at 424 and is 108 high, ending at
  // 532.
  setGeometry(0, boxBottom - h - room.top(), areaWidth, room.top() + h + room.bottom());
}

void FaultLog::placeBox() {
  const int w = boxWidth(width());
  const int h = box_->layout()->heightForWidth(w);
  // Measured up from the bottom, past the shadow's room. In the example of placeAbove the box
  // starts at 108 - 32 - 60 = 16, which is 440 in the parent, and so ends at 500.
  box_->setGeometry((width() - w) / 2, height() - shadowRoom().bottom() - h, w, h);
}

void FaultLog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeBox();
}

bool FaultLog::event(QEvent* event) {
  if (isScaleEvent(event)) {
    // The shadow takes the new scale first, because placeBox reads the shadow's reach. The box is
    // placed directly, as a scale change need not bring a resize.
    static_cast<BoxShadowEffect*>(box_->graphicsEffect())->setUiScale(UiScale::of(this));
    updateGeometry();
    placeBox();
  }
  return QWidget::event(event);
}

}  // namespace korvane
