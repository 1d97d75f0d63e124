#include "ui/widgets/app_select.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/menu_row_look.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr double kMenuVerticalPadding = 8;
constexpr double kScreenMargin = 8;  // the menu keeps this far from the window's edges
constexpr int kMenuItemWeight = 500;
// Elevation 4 of the toolkit's menus.
const BoxShadow kMenuShadow{QColor(0, 0, 0, 56), {0, 2}, 8, 0};

// A border one logical pixel wide drawn inside the edge of a rounded box.
void paintBorderedBox(QPainter& p, const QWidget* w, QRectF rect, QColor fill, double radius) {
  const double line = UiScale::pxF(w, 1);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(tokens::color(tokens::kLine), line));
  p.setBrush(fill);
  const double r = UiScale::pxF(w, radius) - line / 2;
  p.drawRoundedRect(rect.adjusted(line / 2, line / 2, -line / 2, -line / 2), r, r);
}

class SelectMenuItem : public QWidget {
 public:
  SelectMenuItem(const QString& label, int index, bool chosen, const AppSelectOptions& o,
                 std::function<void(int)> onChoose)
      : label_(label),
        index_(index),
        chosen_(chosen),
        height_(o.itemHeight),
        look_{tokens::kFamilyShell, o.menuFontSize.value_or(o.fontSize), kMenuItemWeight,
              AppSelectBase::kPadding},
        onChoose_(std::move(onChoose)) {
    setObjectName("app_select_item");
    setProperty("label", label);
    setProperty("chosen", chosen);
    setAttribute(Qt::WA_Hover);
    setToolTip({});  // no tooltips on the items
    KeyboardTap::attach(this, [this] { onChoose_(index_); }, {.radius = 0});
    applyScale();
  }
  QString label() const { return label_; }
  void applyScale() { setFixedHeight(UiScale::px(this, height_)); }
  // The row's width that shows its label whole: the bar's room, the label, the padding after it.
  double fullWidth() const {
    const QFontMetricsF metrics(menuRowFont(this, look_, chosen_));
    return menuRowTextLeft(this, look_) + metrics.horizontalAdvance(label_) +
           UiScale::pxF(this, look_.padX);
  }

 protected:
  bool event(QEvent* e) override {
    if (isScaleEvent(e)) applyScale();
    switch (e->type()) {
      case QEvent::Enter:
      case QEvent::Leave:
        hovered_ = e->type() == QEvent::Enter;
        update();
        break;
      default:
        break;
    }
    return QWidget::event(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!pressed_) return;
    pressed_ = false;
    update();
    if (rect().contains(e->position().toPoint())) onChoose_(index_);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintMenuRow(p, this, look_, label_,
                 {.chosen = chosen_, .hovered = hovered_, .pressed = pressed_});
  }

 private:
  QString label_;
  int index_;
  bool chosen_;
  double height_;
  MenuRowLook look_;
  std::function<void(int)> onChoose_;
  bool hovered_ = false;
  bool pressed_ = false;
};

// The menu's card: white, rounded, bordered, its items in a column that scrolls when the window
// is too short for all of them.
class SelectMenu : public QWidget {
 public:
  SelectMenu(const QStringList& labels, int current, const AppSelectOptions& o,
             std::function<void(int)> onChoose) {
    setObjectName("app_select_menu");
    auto* column = new QWidget;
    column->setObjectName("app_select_items");
    auto* items = new QVBoxLayout(column);
    items->setSpacing(0);
    // The arrows, Home and End move among the items, and one Tab stop stands on the chosen.
    auto* keys = new ArrowFocusGroup(
        this, {.focused = [this](QWidget* item) { scroll_->ensureWidgetVisible(item, 0, 0); }});
    for (int i = 0; i < labels.size(); ++i) {
      items_.push_back(new SelectMenuItem(labels[i], i, i == current, o, onChoose));
      items->addWidget(items_.back());
      keys->add(items_.back(), std::size_t(i));
    }
    keys->setCurrent(std::size_t(std::max(0, current)));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(column);
    // The card paints the white; the scroll area and its column stay see-through.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    auto* effect = new BoxShadowEffect(kMenuShadow, AppSelectBase::kRadius, this);
    setGraphicsEffect(effect);
    effect_ = effect;
    applyScale();
  }

  // Scrolls the item holding the focus into view, once the menu has its size.
  void revealFocus() {
    for (auto* item : items_) {
      if (item->hasFocus()) scroll_->ensureWidgetVisible(item, 0, 0);
    }
  }

  // The height that shows every item.
  int fullHeight() const {
    const auto* column = scroll_->widget();
    return column->sizeHint().height();
  }

  // The width that shows every item's label in full, with the scroll bar when `scrolls`.
  int fullWidth(bool scrolls) const {
    double widest = 0;
    for (auto* item : items_) widest = std::max(widest, item->fullWidth());
    const int bar = scrolls ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    return int(std::ceil(widest)) + bar;
  }

 protected:
  bool event(QEvent* e) override {
    if (isScaleEvent(e)) applyScale();
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintBorderedBox(p, this, rect(), Qt::white, AppSelectBase::kRadius);
  }

 private:
  void applyScale() {
    const int pad = UiScale::px(this, kMenuVerticalPadding);
    scroll_->widget()->layout()->setContentsMargins(0, pad, 0, pad);
    // Moving the menu into the overlay layer changes its items' scale without telling them.
    for (auto* item : items_) item->applyScale();
    effect_->setUiScale(UiScale::of(this));
  }

  std::vector<SelectMenuItem*> items_;
  QScrollArea* scroll_;
  BoxShadowEffect* effect_ = nullptr;
};

}  // namespace

AppSelectBase::AppSelectBase(AppSelectOptions options, QWidget* parent)
    : QWidget(parent), options_(options) {
  setObjectName("app_select");
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  KeyboardTap::attach(this, [this] { openMenu(); }, {.radius = kRadius});
  applyScale();
}

void AppSelectBase::setEntries(QStringList labels, int current) {
  labels_ = std::move(labels);
  current_ = current;
  refreshTip();
  updateGeometry();
  update();
}

QString AppSelectBase::shownText() const {
  return current_ >= 0 && current_ < labels_.size() ? labels_[current_] : QString();
}

QFont AppSelectBase::boxFont() const {
  return fonts::make(tokens::kFamilyShell, options_.fontSize, 400, UiScale::of(this));
}

QSize AppSelectBase::sizeHint() const {
  const double text = QFontMetricsF(boxFont()).horizontalAdvance(shownText());
  const int own = int(std::ceil(text)) + frameWidth();
  return {std::max(own, minimumSizeHint().width()), UiScale::px(this, options_.height)};
}

int AppSelectBase::widestWidth() const {
  const QFontMetricsF metrics(boxFont());
  double widest = 0;
  for (const QString& label : labels_) widest = std::max(widest, metrics.horizontalAdvance(label));
  return int(std::ceil(widest)) + frameWidth();
}

int AppSelectBase::frameWidth() const {
  // The border and padding on both sides, the gap and the chevron; rounded up, so a label the
  // width was made for is never cut by a fraction of a pixel.
  return int(std::ceil(UiScale::pxF(this, 2 * (1 + kPadding) + kGap + kChevron)));
}

QSize AppSelectBase::minimumSizeHint() const {
  return {options_.showsWhole ? widestWidth() : frameWidth(), UiScale::px(this, options_.height)};
}

void AppSelectBase::applyScale() {
  setFixedHeight(UiScale::px(this, options_.height));
  refreshTip();
  updateGeometry();
  update();
}

QRectF AppSelectBase::textRect() const {
  const double edge = UiScale::pxF(this, 1 + kPadding);
  const double chevron = UiScale::pxF(this, kChevron);
  const double gap = UiScale::pxF(this, kGap);
  return {edge, 0, std::max(0.0, width() - 2 * edge - gap - chevron), double(height())};
}

void AppSelectBase::refreshTip() {
  const bool cut = QFontMetricsF(boxFont()).horizontalAdvance(shownText()) > textRect().width();
  const QString tip = cut ? shownText() : QString();
  if (toolTip() != tip) setToolTip(tip);
}

bool AppSelectBase::event(QEvent* event) {
  if (isScaleEvent(event)) applyScale();
  if (event->type() == QEvent::Resize) refreshTip();
  return QWidget::event(event);
}

void AppSelectBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  openMenu();
}

void AppSelectBase::openMenu() {
  OverlayHost* host = OverlayHost::of(this);
  if (!host || menu_) return;
  QPointer<AppSelectBase> self(this);
  auto* menu = new SelectMenu(labels_, current_, options_, [self, host](int index) {
    if (!self) return;
    if (self->menu_) host->closePopup(self->menu_);
    self->chosen(index);
  });
  menu_ = menu;
  // The keyboard goes on in the menu, from the current item.
  host->showPopup(menu, this);
  // Drawn at the select's own scale, which may be finer than the window's.
  QWidget* root = host->root();
  UiScale::setFactor(menu, UiScale::of(this) / UiScale::of(root));

  const QPoint topLeft = mapTo(root, QPoint(0, 0));
  const int margin = UiScale::px(this, kScreenMargin);
  const int room = std::max(0, root->height() - 2 * margin);
  const int height = std::min(menu->fullHeight(), room);
  int y = topLeft.y() + UiScale::px(this, kMenuOffset);
  y = std::max(margin, std::min(y, root->height() - margin - height));
  // A list narrower than its options would cut them; it widens to the left near the edge.
  const int across = std::max(0, root->width() - 2 * margin);
  const int wide =
      std::max(width(), std::min(menu->fullWidth(height < menu->fullHeight()), across));
  const int x = std::max(margin, std::min(topLeft.x(), root->width() - margin - wide));
  menu->setGeometry(std::min(x, topLeft.x()), y, wide, height);
  menu->revealFocus();
}

void AppSelectBase::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBorderedBox(p, this, rect(), Qt::white, kRadius);
  const double edge = UiScale::pxF(this, 1 + kPadding);
  const double chevron = UiScale::pxF(this, kChevron);
  const QRectF text = textRect();
  const QFont font = boxFont();
  p.setFont(font);
  p.setPen(tokens::color(tokens::kInk));
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(shownText(), Qt::ElideRight, text.width()));
  p.setFont(icons::font(chevron));
  p.setPen(tokens::color(tokens::kInkSecondary));
  p.drawText(QRectF(width() - edge - chevron, (height() - chevron) / 2, chevron, chevron),
             Qt::AlignCenter, icons::textNamed("keyboard_arrow_down"));
}

}  // namespace korvane
