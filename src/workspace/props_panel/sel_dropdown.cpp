#include "workspace/props_panel/sel_dropdown.h"

#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/owner_guard.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/arrow_focus_group.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/props_panel/drop_item.h"

namespace korvane {

namespace {

const BoxShadow kMenuShadow{QColor::fromRgba(0x1A000000), {0, 4}, 12, 0};

// The menu's looks in one pass: its shadow, its content clipped to the rounded panel and the
// border over the rows' fills, all faded and squeezed downwards from the top edge by the
// opening's progress.
class MenuEffect : public QGraphicsEffect {
 public:
  explicit MenuEffect(QObject* parent) : QGraphicsEffect(parent) {}

  void setUiScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    updateBoundingRect();
  }
  void setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
  }
  double progress() const { return progress_; }

  QRectF boundingRectFor(const QRectF& rect) const override {
    return rect.marginsAdded(kMenuShadow.reach(scale_)).adjusted(-1, -1, 1, 1);
  }

 protected:
  void draw(QPainter* p) override {
    if (progress_ <= 0) return;
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    const double dpr = source.devicePixelRatio();
    const QRectF box(offset, QSizeF(source.size()) / dpr);
    p->save();
    p->translate(box.center().x(), box.top());
    p->scale(1, progress_);
    p->translate(-box.center().x(), -box.top());
    p->setOpacity(p->opacity() * progress_);
    paintBoxShadow(*p, box, SelDropdown::kMenuRadius, kMenuShadow, scale_);
    p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double r = SelDropdown::kMenuRadius * scale_;
    QBrush content(source);
    content.setTransform(QTransform::fromTranslate(box.left(), box.top()).scale(1 / dpr, 1 / dpr));
    p->setPen(Qt::NoPen);
    p->setBrush(content);
    p->drawRoundedRect(box, r, r);
    const double line = scale_;
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(tokens::color(tokens::kRule), line));
    p->drawRoundedRect(box.adjusted(line / 2, line / 2, -line / 2, -line / 2), r - line / 2,
                       r - line / 2);
    p->restore();
  }

 private:
  double scale_ = 1;
  double progress_ = 1;
};

// The white panel of rows; its border and rounding are drawn by its effect.
class DropMenu : public QWidget {
 public:
  DropMenu() {
    setObjectName("sel_dropdown_menu");
    column_ = new QVBoxLayout(this);
    column_->setSpacing(0);
    effect_ = new MenuEffect(this);
    setGraphicsEffect(effect_);
    applyScale();
  }

  void setRows(const std::vector<SelOption>& options, const QString& value,
               const std::function<void(const QString&)>& onPick) {
    const QList<DropItem*> old = findChildren<DropItem*>(QString(), Qt::FindDirectChildrenOnly);
    // The arrows move among the rows, from the chosen one, as in every open list.
    keys_->reset();
    std::size_t chosen = 0;
    std::vector<DropItem*> rows;
    for (std::size_t i = 0; i < options.size(); ++i) {
      const SelOption& option = options[i];
      auto* row = new DropItem(option.label, option.value == value,
                               [onPick, v = option.value] { onPick(v); });
      column_->addWidget(row);
      row->show();  // now, not after the event loop's turn: it may take the focus below
      keys_->add(row, i);
      rows.push_back(row);
      if (option.value == value) chosen = i;
    }
    keys_->setCurrent(chosen);
    // A focused row hands the focus to the new row in its place, with its look, before it
    // goes: hidden with the focus, it would hand it on out of the menu.
    for (qsizetype i = 0; i < old.size(); ++i) {
      if (!old[i]->hasFocus() || rows.empty()) continue;
      const KeyboardTap* tap = KeyboardTap::of(old[i]);
      DropItem* heir = std::size_t(i) < rows.size() ? rows[std::size_t(i)] : rows[chosen];
      heir->setFocus(tap && tap->ringShown() ? Qt::TabFocusReason : Qt::PopupFocusReason);
    }
    // A row may be the one whose tap led here: it goes after its event.
    for (DropItem* row : old) {
      column_->removeWidget(row);
      row->hide();
      row->setParent(nullptr);
      row->deleteLater();
    }
  }

  MenuEffect* effect() const { return effect_; }

 protected:
  bool event(QEvent* e) override {
    if (isScaleEvent(e)) applyScale();
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
  // The panel's own body is not outside it: a tap there closes nothing.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }

 private:
  void applyScale() {
    const int line = UiScale::px(this, 1);
    column_->setContentsMargins(line, line, line, line);
    effect_->setUiScale(UiScale::of(this));
  }

  QVBoxLayout* column_;
  MenuEffect* effect_;
  ArrowFocusGroup* keys_ = new ArrowFocusGroup(this, {});
};

}  // namespace

SelDropdown::SelDropdown(Config config, TimerSource& timers, QWidget* parent)
    : QWidget(parent),
      config_(std::move(config)),
      timers_(timers),
      unfold_(timers, kMenuMs, anim::kEaseOut,
              [this](double v) {
                if (menu_) static_cast<DropMenu*>(menu_.data())->effect()->setProgress(v);
              }),
      border_(timers, kBorderMs, anim::CubicBezier(0, 0, 1, 1), [this](double) { update(); }) {
  setObjectName("sel_dropdown");
  setCursor(Qt::PointingHandCursor);
  // A Tab stop like every select: Enter or Space open its menu, and a choice made there by key
  // brings the focus back here.
  KeyboardTap::attach(this, [this] { toggle(); }, {.radius = kRadius});
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  refreshTip();
}

SelDropdown::~SelDropdown() {
  disposing_ = true;
  if (removeMenu_) {
    removeMenuNow();
  } else if (menu_ && host_) {
    host_->closePopup(menu_);  // the exit hook sees the disposal and removes it at once
  }
}

void SelDropdown::setConfig(Config config) {
  const bool valueChanged = config.value != config_.value;
  config_ = std::move(config);
  updateGeometry();
  update();
  refreshTip();
  if (valueChanged && menu_) {
    afterNextFrame(
        this,
        [this] {
          if (menu_) fillMenu();
        },
        timers_);
  }
}

QString SelDropdown::shownText() const {
  const auto& options = config_.options;
  const auto it = std::find_if(options.begin(), options.end(),
                               [&](const SelOption& o) { return o.value == config_.value; });
  return it != options.end() ? it->label : config_.value;
}

QFont SelDropdown::textFont() const {
  return fonts::make(tokens::kFamilyInterface, kFontPx, 400, UiScale::of(this));
}

QSize SelDropdown::minimumSizeHint() const {
  const double line = QFontMetricsF(textFont()).height();
  return {UiScale::px(this, 2 * (1 + kPadX) + kChevron),
          int(std::ceil(std::max(line, UiScale::pxF(this, kChevron)) +
                        UiScale::pxF(this, 2 * (1 + kPadY))))};
}

QSize SelDropdown::sizeHint() const {
  const QSize least = minimumSizeHint();
  const double text = QFontMetricsF(textFont()).horizontalAdvance(shownText());
  return {least.width() + int(std::ceil(text)), least.height()};
}

QRectF SelDropdown::textRect() const {
  const double edge = UiScale::pxF(this, 1 + kPadX);
  const double chevron = UiScale::pxF(this, kChevron);
  return {edge, 0, std::max(0.0, width() - 2 * edge - chevron), double(height())};
}

bool SelDropdown::cut() const {
  return QFontMetricsF(textFont()).horizontalAdvance(shownText()) > textRect().width();
}

// A cut label shows whole as the field's tooltip, drawn in the window's overlay.
void SelDropdown::refreshTip() {
  const QString tip = cut() ? shownText() : QString();
  if (toolTip() != tip) setToolTip(tip);
}

bool SelDropdown::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  const bool handled = QWidget::event(event);
  if (isScaleEvent(event) || event->type() == QEvent::Resize) refreshTip();
  return handled;
}

void SelDropdown::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  toggle();
}

void SelDropdown::toggle() {
  if (!open_) return open();
  if (menu_ && host_) host_->closePopup(menu_);
}

void SelDropdown::open() {
  OverlayHost* host = OverlayHost::of(this);
  if (!host || !isVisible() || size().isEmpty()) return;
  removeMenuNow();  // a menu still playing its exit goes at once
  host_ = host;
  auto* menu = new DropMenu;
  menu_ = menu;
  fillMenu();
  PopupOptions options;
  options.exit = [self = QPointer<SelDropdown>(this)](std::function<void()> remove) {
    if (self && !self->disposing_) {
      self->playExit(std::move(remove));
    } else {
      remove();
    }
  };
  host->showPopup(menu, this, std::move(options));

  // The menu is drawn at the field's own scale (the page's enlargement and the interface zoom),
  // which the overlay above the page does not carry.
  QWidget* root = host->root();
  UiScale::setFactor(menu, UiScale::of(this) / UiScale::of(root));
  UiScale::refresh(menu);  // its rows moved under another parent without being told
  const QPoint corner = mapTo(root, QPoint(0, 0));
  menu->setGeometry(corner.x(), corner.y() + height() + UiScale::px(root, kMenuGap), width(),
                    preferredSize(menu).height());

  open_ = true;
  border_.runTo(1);
  update();
  unfold_.jumpTo(0);
  unfold_.runTo(1);
}

void SelDropdown::playExit(std::function<void()> remove) {
  removeMenu_ = std::move(remove);
  open_ = false;
  border_.runTo(0);
  update();
  unfold_.runTo(0, [this] { removeMenuNow(); });
}

void SelDropdown::removeMenuNow() {
  menu_ = nullptr;
  if (auto remove = std::exchange(removeMenu_, {})) remove();
}

void SelDropdown::fillMenu() {
  auto* menu = static_cast<DropMenu*>(menu_.data());
  menu->setRows(config_.options, config_.value,
                [self = QPointer<SelDropdown>(this)](const QString& value) {
                  if (self) self->choose(value);
                });
  if (menu->parentWidget()) menu->resize(menu->width(), preferredSize(menu).height());
}

void SelDropdown::choose(const QString& value) {
  QPointer<SelDropdown> self(this);
  if (auto onChanged = config_.onChanged) onChanged(value);
  if (self && open_) toggle();
}

void SelDropdown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double line = UiScale::pxF(this, 1);
  const double r = UiScale::pxF(this, kRadius);
  p.setPen(
      QPen(mixColors(tokens::color(tokens::kRule), tokens::color(tokens::kAccent), border_.value()),
           line));
  p.setBrush(tokens::color(tokens::kFieldFill));
  p.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), r - line / 2,
                    r - line / 2);

  const double edge = line + UiScale::pxF(this, kPadX);
  const double chevron = UiScale::pxF(this, kChevron);
  const QRectF text = textRect();
  const QFont font = textFont();
  p.setFont(font);
  p.setPen(tokens::color(tokens::kBodyText));
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(shownText(), Qt::ElideRight, text.width()));
  p.setFont(icons::font(chevron));
  p.setPen(tokens::color(tokens::kMutedText));
  p.drawText(QRectF(width() - edge - chevron, (height() - chevron) / 2, chevron, chevron),
             Qt::AlignCenter,
             icons::textNamed(open_ ? "keyboard_arrow_up" : "keyboard_arrow_down"));
}

}  // namespace korvane
