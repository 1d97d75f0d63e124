/*
 * Turns the scene into three dot-and-text items and lays them out beside a hint that takes the
 * remaining width. Each scene notification runs follow(), which recomputes the items through
 * statusItems() and hands them over in the same order; an item whose data is unchanged ignores the
 * call. Sizes and fonts go through UiScale, so measuring and painting have to use the same scaled
 * font.
 */
#include "workspace/status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "state/sim_notifier.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {
namespace {

constexpr double kItemGap = 18;
constexpr double kPadX = 12;
constexpr double kDot = 6;
constexpr double kDotGap = 5;
constexpr tokens::TextStyle kItemStyle{tokens::kFamilyNumbers, 10, 400};
constexpr char kHint[] = "Drag from library · Drag from a terminal to wire · Run = live simulation";

// Only exactly 1 takes the ready-made singular; zero is plural, as in "0 wires".
QString counted(std::size_t n, const char* one, const char* many) {
  return n == 1 ? QString::fromUtf8(one) : QStringLiteral("%1 %2").arg(n).arg(many);
}

// A label that cuts its one line with an ellipsis instead of asking for its full width.
class HintLabel : public QWidget {
 public:
  explicit HintLabel(QWidget* parent) : QWidget(parent) {
    setObjectName("sbar_hint");
    // Ignored makes the layout disregard any width the label would ask for, so a narrow bar
    // shortens the hint and not the items.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

  // Painting and StatusBar::shownHint() share this, so the reported text is the text drawn.
  QString shownText() const {
    return QFontMetrics(UiScale::font(this, kItemStyle))
        .elidedText(QString::fromUtf8(kHint), Qt::ElideRight, width());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(UiScale::font(this, kItemStyle));
    p.setPen(QColor::fromRgba(tokens::kMutedText));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignRight, shownText());
  }
};

}  // namespace

std::array<SbarItemData, 3> statusItems(const Scene& scene) {
  const std::size_t comps = scene.components.size();
  const std::size_t wires = scene.wires.size();
  const auto& faults = scene.result.faults();
  const bool error =
      std::any_of(faults.begin(), faults.end(), [](const SimFault& f) { return f.level == "err"; });
  // Faults colour the dot only while the simulation runs; a stopped one stays idle whatever its
  // last result holds. One component, no wires and a running simulation with an "err" fault give a
  // live "1 component", an idle "0 wires" and a fault-coloured "Running".
  QRgb simDot = StatusBar::kIdle;
  if (scene.running) simDot = error ? StatusBar::kFault : StatusBar::kLive;
  return {{
      {comps > 0 ? StatusBar::kLive : StatusBar::kIdle,
       counted(comps, "1 component", "components")},
      {wires > 0 ? StatusBar::kLive : StatusBar::kIdle, counted(wires, "1 wire", "wires")},
      {simDot, scene.running ? QStringLiteral("Running") : QStringLiteral("Simulation stopped")},
  }};
}

// The cast holds because the constructor stores nothing but a HintLabel in hint_.
QString StatusBar::shownHint() const { return static_cast<const HintLabel*>(hint_)->shownText(); }

// ---- item -----------------------------------------------------------------------------------

// The hint gives way first: an item keeps its full text while the hint can shrink.
SbarItem::SbarItem(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

void SbarItem::set(const SbarItemData& data) {
  if (data == data_) return;
  data_ = data;
  // New text can change the width the layout must give, while a new dot colour alone still needs
  // the repaint.
  updateGeometry();
  update();
}

QSize SbarItem::sizeHint() const {
  const QFontMetricsF metrics(UiScale::font(this, kItemStyle));
  // The extra pixel makes up for rounding to whole pixels. At scale 1, text 52.4 wide gives 11 +
  // 52.4 + 1 = 64.4, rounded to 64, which leaves 53 for the text; without it the item would be 63
  // wide, leave 52 and cut the text.
  return QSizeF(UiScale::pxF(this, kDot + kDotGap) + metrics.horizontalAdvance(data_.text) + 1,
                metrics.height())
      .toSize();
}

bool SbarItem::event(QEvent* event) {
  // The size hint depends on the scale, so the layout has to ask for it again.
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void SbarItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double dot = UiScale::pxF(this, kDot);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(data_.dot));
  p.drawEllipse(QRectF(0, (height() - dot) / 2, dot, dot));
  const double left = dot + UiScale::pxF(this, kDotGap);
  const QFont font = UiScale::font(this, kItemStyle);
  p.setFont(font);
  p.setPen(QColor::fromRgba(tokens::kMutedText));
  // An item narrower than its dot and gap would otherwise give a negative width.
  const double room = std::max(0.0, width() - left);
  // Measured as the size hint measures, in fractional pixels.
  p.drawText(QRectF(left, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetricsF(font).elidedText(data_.text, Qt::ElideRight, room));
}

// ---- bar ------------------------------------------------------------------------------------

StatusBar::StatusBar(SimNotifier& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
  setObjectName("status_bar");
  auto* row = new QHBoxLayout(this);
  static constexpr const char* kKeys[] = {"sbar_components", "sbar_wires", "sbar_sim"};
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items_[i] = new SbarItem(this);
    items_[i]->setObjectName(kKeys[i]);
    row->addWidget(items_[i]);
  }
  hint_ = new HintLabel(this);
  row->addWidget(hint_, 1);
  UiScale::bind(this, {.fixedHeight = kHeight,
                       .layoutMargins = QMarginsF(kPadX, 0, kPadX, 0),
                       .layoutSpacing = kItemGap});
  sceneSub_ = scene_.addListener([this] { follow(); });
  // Fills the items at once, without waiting for the scene's next notification.
  follow();
}

void StatusBar::follow() {
  const auto data = statusItems(scene_.scene());
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->set(data[i]);
}

void StatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(tokens::kRule));
}

}  // namespace korvane
