#include "screens/calculators/widgets/method_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <utility>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/widgets/calc_text.h"
#include "screens/calculators/widgets/cite_footer.h"
#include "screens/shared/focus_scroll_area.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/icons.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {

namespace {
constexpr tokens::TextStyle kTitleStyle{tokens::kFamilyInterface, 15, 600};
}  // namespace

// The expander glyph, turned by the panel's progress.
class MethodPanel::Expander : public QWidget {
 public:
  explicit Expander(MethodPanel* panel) : QWidget(panel), panel_(panel) {
    UiScale::bind(this, {.fixedSize = QSizeF(kIconPx, kIconPx)});
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(90 * panel_->turn());
    p.translate(-width() / 2.0, -height() / 2.0);
    p.setFont(icons::font(kIconPx * UiScale::of(this)));
    p.setPen(tokens::color(tokens::kBrandBlue));
    p.drawText(rect(), Qt::AlignCenter, icons::text(kExpander));
  }

 private:
  MethodPanel* panel_;
};

// The header row: one tap target.
class MethodPanel::Header : public QWidget {
 public:
  explicit Header(MethodPanel* panel) : QWidget(panel), panel_(panel) {
    setObjectName("method_header");
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it after the page's fields; Enter or Space opens and closes it.
    KeyboardTap::attach(this, [panel] { panel->toggle(); }, {.radius = 6});
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool tap = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tap) panel_->toggle();
  }
  void resizeEvent(QResizeEvent*) override { panel_->setProgress(panel_->turn_); }

 private:
  MethodPanel* panel_;
  bool pressed_ = false;
};

MethodPanel::MethodPanel(const std::vector<SpanList>& lines, const SpanList& reference,
                         QWidget* parent)
    : QWidget(parent) {
  setObjectName("method_panel");
  header_ = new Header(this);
  expander_ = new Expander(this);
  expander_->setParent(header_);
  title_ = new QLabel("Equations & Method", header_);
  title_->setObjectName("method_title");
  title_->setTextFormat(Qt::PlainText);
  title_->setStyleSheet(labelColorStyle(tokens::kBrandBlue));
  title_->setMinimumWidth(0);
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  UiScale::bind(title_, {.textStyle = kTitleStyle});
  auto* row = new QHBoxLayout(header_);
  row->addWidget(expander_);
  row->addWidget(title_, 1);
  UiScale::bind(header_, {.layoutMargins = QMarginsF(0, kRowPadding, 0, kRowPadding),
                          .layoutSpacing = kHeaderGap});

  area_ = new QWidget(this);
  area_->setObjectName("method_area");
  content_ = new QWidget(area_);
  body_ = new MethodBody(lines, content_);
  footer_ = new CiteFooter(reference, content_);
  auto* inner = new QVBoxLayout(content_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(body_);
  inner->addWidget(footer_);
  UiScale::bind(content_,
                {.layoutMargins = QMarginsF(0, 0, 0, kRowPadding), .layoutSpacing = kRowPadding});
  auto* areaLayout = new QVBoxLayout(area_);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  areaLayout->addWidget(content_);
  area_->setMaximumHeight(0);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 1, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);
  column->addWidget(area_);
  setProgress(0);
}

void MethodPanel::setContent(const std::vector<SpanList>& lines, const SpanList& reference) {
  // An edit changes the page's height by itself: the scroll stays where the user left it.
  if (!animation_) scrollAim_.reset();
  body_->setLines(lines);
  footer_->setSpans(reference);
  setProgress(turn_);
}

void MethodPanel::toggle() {
  open_ = !open_;
  scrollAim_.reset();
  // Where the panel stands now, before the opening rearranges the page on its way.
  openingTop_.reset();
  if (open_ && findScrollArea()) openingTop_ = mapTo(scroll_->widget(), QPoint(0, 0)).y();
  delete std::exchange(animation_, nullptr);
  animation_ = anim::animate(
      this, turn_, open_ ? 1.0 : 0.0, kDurationMs, anim::kEaseInOut.toEasingCurve(),
      [this](double v) {
        setProgress(v);
        if (open_) followOpening(v);
      },
      [this] {
        animation_ = nullptr;
        scrollTowardsAim();
      });
}

bool MethodPanel::findScrollArea() {
  if (scroll_) return true;
  for (QWidget* w = parentWidget(); w && !scroll_; w = w->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(w);
    if (area && area->widget() && area->widget()->isAncestorOf(this)) scroll_ = area;
  }
  if (!scroll_) return false;
  // The page grows a step behind the area, once its layouts have run: the scroll catches up.
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this] { scrollTowardsAim(); });
  // The user's own scroll (wheel, bar, keys) ends the following.
  connect(scroll_->verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this] { scrollAim_.reset(); });
  return true;
}

int MethodPanel::areaHeightAt(double progress) const {
  const int full = content_->heightForWidth(width());
  const int natural = full > 0 ? full : content_->sizeHint().height();
  return progress >= 1 ? natural : int(natural * progress);
}

void MethodPanel::setProgress(double progress) {
  turn_ = progress;
  const QFontMetrics fm(title_->font());
  title_->setText(fm.elidedText("Equations & Method", Qt::ElideRight, title_->width()));
  // The area shows the top part of its content: anchored at its top left.
  area_->setMaximumHeight(progress >= 1 ? QWIDGETSIZE_MAX : areaHeightAt(progress));
  area_->setVisible(progress > 0);
  expander_->update();
}

void MethodPanel::followOpening(double progress) {
  if (!openingTop_) return;
  // The panel keeps its top as it grows; its height is the one the area is about to take (the
  // layouts that place it run later, and meanwhile its geometry passes through others).
  const int height = header_->y() + header_->height() + areaHeightAt(progress);
  scrollAim_ = scrollShowing(scroll_, *openingTop_, *openingTop_ + height);
  scrollTowardsAim();
}

bool MethodPanel::pageHoldsPanel() const {
  if (area_->height() + 1 < areaHeightAt(1)) return false;
  const int bottom = mapTo(scroll_->widget(), QPoint(0, height())).y();
  return bottom <= scroll_->verticalScrollBar()->maximum() + scroll_->viewport()->height();
}

void MethodPanel::scrollTowardsAim() {
  if (!scrollAim_ || !scroll_) return;
  QScrollBar* bar = scroll_->verticalScrollBar();
  // The page's height settles through a chain of layouts that can end well after the last frame,
  // and in more than one step: the aim holds until the page has taken the whole panel, then the
  // last move shows the panel as it stands.
  if (!animation_ && pageHoldsPanel()) {
    const int top = mapTo(scroll_->widget(), QPoint(0, 0)).y();
    bar->setValue(std::min(scrollShowing(scroll_, top, top + height()), bar->maximum()));
    scrollAim_.reset();
    return;
  }
  bar->setValue(std::min(*scrollAim_, bar->maximum()));
  if (bar->value() == *scrollAim_ && !animation_) scrollAim_.reset();
}

void MethodPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The panel may take its full height after the page's range has.
  if (scrollAim_ && !animation_) scrollTowardsAim();
}

void MethodPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRectF(0, 0, width(), UiScale::pxF(this, 1)), tokens::AppColors::borderSoft());
}

}  // namespace korvane
