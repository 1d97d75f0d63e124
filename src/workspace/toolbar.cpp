#include "workspace/toolbar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/task_helpers.h"
#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/whole_item_strip.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/dialogs/open_dialog.h"
#include "workspace/dialogs/save_dialog.h"
#include "workspace/tb_btn.h"

namespace korvane {
namespace {

constexpr double kGroupPadding = 10;
constexpr double kGap = 6;
// The chip never gets narrower than a few letters and its mark.
constexpr double kMinChip = 48;
constexpr tokens::TextStyle kChipStyle{tokens::kFamilyInterface, ProjectNameChip::kTextPx, 400};
constexpr QLatin1String kDirtyMark(" *");

QHBoxLayout* rowOf(QWidget* owner, double padding) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  UiScale::bind(owner, {.layoutMargins = QMarginsF(padding, 0, padding, 0), .layoutSpacing = kGap});
  return layout;
}

TbLabel glyphLabel(const char* glyph, const char* text, std::optional<QRgb> color = std::nullopt) {
  return {icons::textNamed(glyph), QString::fromUtf8(text), color};
}

}  // namespace

ToolbarActions defaultToolbarActions(UpdateFlowOptions updates) {
  return {
      .save = [](QWidget* w, SimController& c) { fireAndForget(handleSave(w, c)); },
      .saveAs = [](QWidget* w, SimController& c) { fireAndForget(showSaveAsDialog(w, c)); },
      .open = [updates](QWidget* w,
                        SimController& c) { fireAndForget(showOpenDialog(w, c, updates)); },
      .clear = [](QWidget* w, SimController& c) { fireAndForget(showClearDialog(w, c)); },
  };
}

// ---- project name chip ----------------------------------------------------------------------

ProjectNameChip::ProjectNameChip(SimController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName("project_name_chip");
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  nameSub_ = controller_.projectNameNotifier().addListener([this] { follow(); });
  dirtySub_ = controller_.dirtyNotifier().addListener([this] { follow(); });
  follow();
}

QString ProjectNameChip::textFor(const std::optional<QString>& name, bool dirty) {
  QString text = name.value_or(QStringLiteral("New project"));
  if (dirty) text += kDirtyMark;
  return text;
}

void ProjectNameChip::follow() {
  const std::optional<QString> name = controller_.projectNameNotifier().value();
  const bool dirty = controller_.dirtyNotifier().value();
  const QString text = textFor(name, dirty);
  if (text == text_) return;
  text_ = text;
  name_ = textFor(name, false);
  dirty_ = dirty;
  updateGeometry();
  update();
}

QString ProjectNameChip::shownText() const {
  // Measured as the size hint measures, in fractional pixels.
  const QFontMetricsF metrics(UiScale::font(this, kChipStyle));
  const QString mark = dirty_ ? QString(kDirtyMark) : QString();
  return metrics.elidedText(name_, Qt::ElideRight, width() - metrics.horizontalAdvance(mark)) +
         mark;
}

QSize ProjectNameChip::sizeHint() const {
  const QFontMetricsF metrics(UiScale::font(this, kChipStyle));
  const double width =
      std::min(metrics.horizontalAdvance(text_) + 1, UiScale::pxF(this, kMaxWidth));
  return QSizeF(width, metrics.height()).toSize();
}

bool ProjectNameChip::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void ProjectNameChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFont font = UiScale::font(this, kChipStyle);
  p.setFont(font);
  p.setPen(QColor::fromRgba(tokens::kMutedText));
  p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

// ---- toolbar --------------------------------------------------------------------------------

Toolbar::Toolbar(SimController& controller, QWidget* leading, ToolbarActions actions,
                 QWidget* parent)
    : QWidget(parent), controller_(controller), actions_(std::move(actions)), leading_(leading) {
  setObjectName("toolbar");
  UiScale::bind(this, {.fixedHeight = kHeight});

  // Each group is made inside the bar, so that its parts take the bar's scale from the start.
  leadingGroup_ = new QWidget(this);
  leadingGroup_->setObjectName("toolbar_leading");
  auto* lead = rowOf(leadingGroup_, kGroupPadding);
  if (leading_) {
    leading_->setParent(leadingGroup_);
    leading_->show();
    lead->addWidget(leading_);
  }
  lead->addWidget(new TbSep(leadingGroup_));

  SimController& c = controller_;
  middleGroup_ = new QWidget(this);
  middleGroup_->setObjectName("toolbar_middle");
  auto* middle = rowOf(middleGroup_, kGroupPadding);
  middle->addWidget(new TbBtn("btn_run", TbMark::run, TbVariant::grn, [&c] { c.run(); }));
  middle->addWidget(new TbBtn("btn_stop", TbMark::stop, TbVariant::normal, [&c] { c.stop(); }));
  middle->addWidget(new TbSep);
  middle->addWidget(new TbBtn("btn_undo", glyphLabel("undo", "Undo", tokens::kAccent),
                              TbVariant::normal, [&c] { c.undo(); }));
  middle->addWidget(new TbBtn("btn_del", glyphLabel("delete_outline", "Delete"),
                              TbVariant::dngOutline, [&c] { c.deleteSel(); }));
  middle->addWidget(new TbBtn("btn_clear", glyphLabel("delete_sweep", "Clear"), TbVariant::dng,
                              [this] { actions_.clear(this, controller_); }));
  middle->addWidget(new TbSep);
  // The name keeps its own width and scrolls with the buttons: squeezed to fit, it read as
  // little more than its ellipsis.
  chip_ = new ProjectNameChip(c);
  middle->addWidget(chip_);
  middle->addStretch(1);

  rightGroup_ = new QWidget(this);
  rightGroup_->setObjectName("toolbar_right");
  auto* right = rowOf(rightGroup_, kGroupPadding);
  fileButtons_ = {new TbBtn("btn_save", glyphLabel("save", "Save", tokens::kAccent),
                            TbVariant::normal, [this] { actions_.save(this, controller_); }),
                  new TbBtn("btn_save_as", glyphLabel("save_as", "Save As...", tokens::kAccent),
                            TbVariant::normal, [this] { actions_.saveAs(this, controller_); }),
                  new TbBtn("btn_open", glyphLabel("folder_open", "Open", tokens::kAccent),
                            TbVariant::normal, [this] { actions_.open(this, controller_); })};
  for (TbBtn* button : fileButtons_) right->addWidget(button);
  const QList<TbBtn*> inStrip = middleGroup_->findChildren<TbBtn*>();
  stripButtons_.assign(inStrip.begin(), inStrip.end());

  // One row of the three groups in a strip of its own: while wide the row fits the bar and only
  // the middle strip scrolls; while narrow the middle keeps its natural width and the whole row
  // scrolls.
  auto* content = new QWidget(this);
  content->setObjectName("toolbar_row");
  middleStrip_ = new WholeItemStrip("toolbar_strip", content);
  middleStrip_->setWidget(middleGroup_);
  middleGroup_->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(leadingGroup_);
  row->addWidget(middleStrip_, 1);
  row->addWidget(rightGroup_);
  rowStrip_ = new WholeItemStrip("toolbar_row_strip", this);
  rowStrip_->setWidget(content);
  content->setAutoFillBackground(false);
  wideRow_ = new QHBoxLayout(this);
  wideRow_->setSpacing(0);
  wideRow_->addWidget(rowStrip_);
  std::vector<QWidget*> inStripWhole(stripButtons_.begin(), stripButtons_.end());
  inStripWhole.push_back(chip_);
  middleStrip_->keepWhole(inStripWhole);
  const QList<TbBtn*> all = findChildren<TbBtn*>();
  std::vector<QWidget*> inRow(all.begin(), all.end());
  inRow.push_back(chip_);
  if (leading_) inRow.push_back(leading_);
  rowStrip_->keepWhole(inRow);
  // A change of the middle group's natural width (a scale, a font, the name) moves the point
  // below which the whole row scrolls.
  middleGroup_->installEventFilter(this);
  middleStrip_->installEventFilter(this);
  arrange();
  applyPortraitShift();
}

QScrollArea* Toolbar::scrollingStrip() const { return narrow_ ? rowStrip_ : middleStrip_; }

// Where the bar is short, the strip keeps room for its widest button with a cue at each end,
// and at rest shows Run and Stop whole:
//   the right group's texts fit beside that room  -> all labelled, only the middle scrolls;
//   only its glyphs fit                           -> Save, Save As..., Open folded to glyphs;
//   not even those, or below 330 logical          -> labelled, the whole row scrolls.
void Toolbar::arrange() {
  int widest = 0;
  for (const TbBtn* button : stripButtons_) widest = std::max(widest, button->widthFor(false));
  const int cues = 2 * UiScale::px(this, WholeItemStrip::kCueWidth);
  const int need = widest + cues;
  // After Run, Stop is what a user looks for: behind the end cue it was lost.
  const auto* middle = static_cast<QHBoxLayout*>(middleGroup_->layout());
  const int runAndStop = middle->contentsMargins().left() +
                         middleGroup_->findChild<TbBtn*>("btn_run")->widthFor(false) +
                         middle->spacing() +
                         middleGroup_->findChild<TbBtn*>("btn_stop")->widthFor(false) + cues;
  const int room = width() - leadingGroup_->sizeHint().width();
  const bool labelled = room - rightWidth(false) >= std::max(need, runAndStop);
  const bool narrow = UiScale::logicalSize(this).width() < kNarrowBelow ||
                      (!labelled && room - rightWidth(true) < need);
  narrow_ = narrow;
  folded_ = !labelled && !narrow;
  for (TbBtn* button : fileButtons_) button->setFolded(folded_);
  middleStrip_->setMinimumWidth(narrow ? middleGroup_->sizeHint().width() : 0);
  // Scrolled to its end, the strip shows the whole chip: in the smallest windows the strip
  // between its cues is narrower than 200.
  const int shown =
      middleStrip_->width() - 2 * UiScale::px(this, WholeItemStrip::kCueWidth + kGroupPadding);
  chip_->setMaximumWidth(narrow ? QWIDGETSIZE_MAX : std::max(shown, UiScale::px(this, kMinChip)));
  // While wide the row fits: an offset left from a narrow spell would hide the leading group.
  if (!narrow) rowStrip_->horizontalScrollBar()->setValue(0);
}

int Toolbar::rightWidth(bool folded) const {
  const QMargins margins = rightGroup_->layout()->contentsMargins();
  int width = margins.left() + margins.right();
  for (const TbBtn* button : fileButtons_) width += button->widthFor(folded);
  const int gaps = static_cast<int>(fileButtons_.size()) - 1;
  return width + gaps * static_cast<QHBoxLayout*>(rightGroup_->layout())->spacing();
}

// In a portrait window (not wider than high) the content sits 4 lower.
void Toolbar::applyPortraitShift() {
  const QWidget* w = window();
  const bool portrait = w && w != this && w->width() <= w->height();
  const int shift = portrait ? UiScale::px(this, kPortraitShift) : 0;
  // Centred in what the top margin leaves: twice the shift moves the centre by the shift.
  wideRow_->setContentsMargins(0, 2 * shift, 0, 0);
}

void Toolbar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(tokens::kRule));
}

void Toolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void Toolbar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (watchedWindow_ != window()) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
  }
  applyPortraitShift();
}

bool Toolbar::event(QEvent* event) {
  if (isScaleEvent(event)) {
    arrange();
    applyPortraitShift();
  }
  return QWidget::event(event);
}

bool Toolbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) applyPortraitShift();
  if ((watched == middleGroup_ && event->type() == QEvent::LayoutRequest) ||
      (watched == middleStrip_ && event->type() == QEvent::Resize)) {
    arrange();
  }
  return QWidget::eventFilter(watched, event);
}

void TrianglePainter::paint(QPainter& p, QSizeF size) const {
  const double u = size.width() / 24;
  const QPointF points[] = {{5 * u, 3 * u}, {19 * u, 12 * u}, {5 * u, 21 * u}};
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawPolygon(points, 3);
  p.restore();
}

void StopSquarePainter::paint(QPainter& p, QSizeF size) const {
  const double u = size.width() / 24;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawRoundedRect(QRectF(4 * u, 4 * u, 16 * u, 16 * u), 2 * u, 2 * u);
  p.restore();
}

}  // namespace korvane
