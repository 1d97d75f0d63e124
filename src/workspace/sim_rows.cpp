/*
 * Turns a scene into the lines of the simulation panel and keeps a scrolling column of widgets in
 * step with them. simRowsOf makes a plain list of entries (headings, readings, faults), and
 * SimRows::setScene turns that list into keyed items for its column. Two checks come before that
 * work: sameMaking compares the inputs with those of the last scene, then the new entries are
 * compared with the old. SimRows::view wraps making and refreshing as the pair of functions the
 * panel calls. Heights depend on the width, because fault messages wrap.
 */
#include "workspace/sim_rows.h"

#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "data/catalog/catalog.h"
#include "data/component_layout.h"
#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/fmt_num.h"

namespace korvane {

namespace {

constexpr qsizetype kNameChars = 18;
constexpr std::array<std::string_view, 5> kSourceTypes = {"pwr3ph", "pwr1ph", "generator",
                                                          "battery", "psu"};
// Instruments draw a power entry of their own but are not loads.
constexpr std::array<std::string_view, 5> kInstrumentTypes = {"ct", "ammeter", "voltmeter", "em1ph",
                                                              "em3ph"};

bool isOneOf(std::string_view type, const auto& types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// A longer name is cut off without an ellipsis; the row may still elide it further to fit.
QString cutName(const std::string& name) { return QString::fromStdString(name).left(kNameChars); }

// The property's text form, else the catalogue default's, else `fallback`.
QString propText(const CompInstance& c, const std::string& key, const char* fallback) {
  auto it = c.props.find(key);
  if (it != c.props.end()) return QString::fromStdString(textForm(*it));
  if (const CompDef* def = kCatalog.find(c.defId)) {
    it = def->props.find(key);
    if (it != def->props.end()) return QString::fromStdString(textForm(*it));
  }
  return QString::fromLatin1(fallback);
}

// Unlike propText this skips the catalogue, so a property missing from the instance gives
// `fallback` even where the catalogue has a default.
QString storedText(const CompInstance& c, const std::string& key, const char* fallback) {
  const auto it = c.props.find(key);
  return it == c.props.end() ? QString::fromLatin1(fallback)
                             : QString::fromStdString(textForm(*it));
}

}  // namespace

// An id that matches no component comes back whole, without the cut that names get.
QString compName(const Scene& scene, const std::string& id) {
  for (const CompInstance& c : scene.components) {
    if (c.id == id) return cutName(c.name);
  }
  return QString::fromStdString(id);
}

// A battery with no stored "V" reads "12V DC". For the other types a stored voltage of 400 and
// phases of 3 read "400 3Ph", and a missing voltage shows as "?".
QString sourceLabel(const CompInstance& c) {
  if (c.defId == "battery") return storedText(c, "V", "12") + QStringLiteral("V DC");
  if (c.defId == "psu") return propText(c, "outputV", "24") + QStringLiteral("V DC");
  return storedText(c, "voltage", "?") + QStringLiteral(" ") + propText(c, "phases", "1") +
         QStringLiteral("Ph");
}

namespace {

// Wires carrying current, of either conductor.
std::size_t liveWires(const SolveResult& result) {
  std::size_t live = 0;
  for (const auto& [id, wire] : result.wireEnergy()) {
    // An energised wire with no current does not count, so the panel lists it among the dead ones.
    if ((wire.live || wire.neutral) && wire.flowing) ++live;
  }
  return live;
}

}  // namespace

// The Network heading and its two rows are there for every scene, so the result is never empty;
// setScene relies on this to tell an unfilled column from a filled one. The other sections appear
// only when they have lines.
std::vector<SimRowsEntry> simRowsOf(const Scene& scene) {
  std::vector<SimRowsEntry> out;
  const SolveResult& result = scene.result;

  const std::size_t live = liveWires(result);
  // Cannot wrap below zero: the live wires are counted from this same collection.
  const std::size_t dead = result.wireEnergy().size() - live;
  out.push_back(SimSepSpec{QStringLiteral("Network")});
  out.push_back(SimRowSpec{QStringLiteral("Live wires"), QString::number(live), SimRowV::ok});
  out.push_back(SimRowSpec{QStringLiteral("Dead wires"), QString::number(dead),
                           dead == 0 ? SimRowV::ok : SimRowV::warn});

  // Keys and pointers borrow from scene.components, so the map must not outlive this call. With a
  // repeated id emplace keeps the first component, the one compName would find.
  std::unordered_map<std::string_view, const CompInstance*> byId;
  byId.reserve(scene.components.size());
  std::vector<SimRowsEntry> sources;
  for (const CompInstance& c : scene.components) {
    byId.emplace(c.id, &c);
    if (isOneOf(c.defId, kSourceTypes) && c.state == "on") {
      sources.push_back(SimRowSpec{cutName(c.name), sourceLabel(c), SimRowV::ok});
    }
  }
  if (!sources.empty()) {
    out.push_back(SimSepSpec{QStringLiteral("Sources")});
    std::move(sources.begin(), sources.end(), std::back_inserter(out));
  }

  std::vector<SimRowsEntry> loads;
  for (const auto& [id, power] : result.compPower()) {
    const auto it = byId.find(id);
    // A power entry whose id has no component in the scene is passed over, as there is no name to
    // show.
    if (it == byId.end() || isOneOf(it->second->defId, kInstrumentTypes)) continue;
    loads.push_back(SimRowSpec{cutName(it->second->name), fmtNum(power.amps) + QStringLiteral("A"),
                               SimRowV::ok});
  }
  if (!loads.empty()) {
    out.push_back(SimSepSpec{QStringLiteral("Loads")});
    std::move(loads.begin(), loads.end(), std::back_inserter(out));
  }

  if (!result.faults().empty()) {
    out.push_back(SimSepSpec{QStringLiteral("Faults")});
    for (const SimFault& f : result.faults()) {
      out.push_back(
          SimFaultSpec{QString::fromStdString(f.message), QString::fromStdString(f.level)});
    }
  }
  return out;
}

// ---- SimSep ----

SimSep::SimSep(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
  setObjectName("sim_sep");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont SimSep::titleFont() const {
  QFont f = fonts::make(tokens::kFamilyNumbers, kFontPx, 600, UiScale::of(this));
  // The spacing is part of the font, so sizeHint measures it too and the heading gets room for it.
  f.setLetterSpacing(QFont::AbsoluteSpacing, UiScale::pxF(this, 1));
  return f;
}

QSize SimSep::sizeHint() const {
  const QFontMetricsF m(titleFont());
  return {int(std::ceil(m.horizontalAdvance(title_.toUpper()) + UiScale::pxF(this, 2 * kPadX))),
          int(std::ceil(m.height() + UiScale::pxF(this, kPadTop + kPadBottom)))};
}

bool SimSep::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void SimSep::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(titleFont());
  p.setPen(tokens::color(kColor));
  const double padX = UiScale::pxF(this, kPadX);
  p.drawText(QRectF(padX, UiScale::pxF(this, kPadTop), std::max(0.0, width() - 2 * padX),
                    height() - UiScale::pxF(this, kPadTop + kPadBottom)),
             Qt::AlignLeft | Qt::AlignVCenter, title_.toUpper());
}

// ---- SimFaultRow ----

SimFaultRow::SimFaultRow(QString message, QString level, QWidget* parent)
    : QWidget(parent), message_(std::move(message)), level_(std::move(level)) {
  setObjectName("sim_fault_row");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Lets a layout ask heightForWidth for the real width, so a long message gets as many lines as
  // it needs there.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QRgb SimFaultRow::color() const {
  // Any level other than "err", an unknown or empty one included, takes the warning colour.
  return SimRow::severityColor(level_ == u"err" ? SimRowV::err : SimRowV::warn);
}

QFont SimFaultRow::messageFont() const {
  return fonts::make(tokens::kFamilyNumbers, kFontPx, 400, UiScale::of(this));
}

int SimFaultRow::heightForWidth(int width) const {
  // At least one pixel, so that a width smaller than the padding still gives a valid rectangle to
  // wrap in. The height of 1e6 below leaves the wrapped text room to grow.
  const double inner = std::max(1.0, width - UiScale::pxF(this, 2 * kPadX));
  const QRectF text = QFontMetricsF(messageFont())
                          .boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap, message_);
  return int(std::ceil(text.height() + UiScale::pxF(this, 2 * kPadY)));
}

QSize SimFaultRow::sizeHint() const {
  const int w = UiScale::px(this, 218);
  return {w, heightForWidth(w)};
}

bool SimFaultRow::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void SimFaultRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(messageFont());
  p.setPen(tokens::color(color()));
  const double padX = UiScale::pxF(this, kPadX);
  const double padY = UiScale::pxF(this, kPadY);
  // The padding and wrap flag must match those in heightForWidth; otherwise the lines would break
  // elsewhere and no longer fit the height reserved for them.
  p.drawText(QRectF(rect()).adjusted(padX, padY, -padX, -padY),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, message_);
}

// ---- SimRows ----

SimRows::SimRows(const Scene& scene, QWidget* parent, double maxHeight)
    : QScrollArea(parent), maxHeight_(maxHeight) {
  setObjectName("sim_rows");
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAttribute(Qt::WA_NoSystemBackground);
  viewport()->setAutoFillBackground(false);
  // A narrow, quiet scroll bar on the dark panel.
  verticalScrollBar()->setStyleSheet(
      "QScrollBar:vertical { background: transparent; width: 4px; margin: 0; }"
      "QScrollBar::handle:vertical { background: rgba(255,255,255,40); border-radius: 2px;"
      " min-height: 20px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");

  column_ = new KeyedColumn;
  column_->setObjectName("sim_rows_column");
  column_->setAutoFillBackground(false);
  UiScale::bind(column_, {.layoutMargins = QMarginsF(0, 0, 0, kPadBottom)});
  // The scroll area takes ownership of the column here.
  setWidget(column_);
  column_->setAutoFillBackground(false);  // setWidget turns it on; the panel's fill shows
  setScene(scene);

  // A Tab stop of its own, so that rows beyond the panel's height can be read without a pointer;
  // a click leaves the focus where it was.
  ringLayer_ = new QWidget(this);
  ringLayer_->setObjectName("sim_rows_ring");
  // The layer covers the whole area, so without this it would keep hover and wheel events from the
  // rows beneath.
  ringLayer_->setAttribute(Qt::WA_TransparentForMouseEvents);
  ringLayer_->setAttribute(Qt::WA_NoSystemBackground);
  KeyboardTap::attach(this, {}, {.radius = 6, .inset = QMarginsF(2, 2, 2, 2)})
      ->drawRingOn(ringLayer_);
}

void SimRows::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The layer is a child of the scroll area and not of the scrolled column, so the ring stays put
  // while the rows move. No layout sizes it, hence the resizing here, and raising it keeps it
  // above the viewport.
  ringLayer_->setGeometry(rect());
  ringLayer_->raise();
}

void SimRows::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  const SimRow* row = column_->findChild<SimRow*>();
  // Up and Down move by the height of the first row found, so a step follows the UI scale.
  const int rowStep = row ? row->height() : bar->singleStep();
  // The keypad flag is ignored so that arrows on the number pad work too; a key with Ctrl, Shift
  // or another modifier goes to the base class.
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QScrollArea::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Up:
      // The bar clamps to its range, so the steps here and below need no checks at the ends.
      bar->setValue(bar->value() - rowStep);
      break;
    case Qt::Key_Down:
      bar->setValue(bar->value() + rowStep);
      break;
    case Qt::Key_PageUp:
      bar->setValue(bar->value() - bar->pageStep());
      break;
    case Qt::Key_PageDown:
      bar->setValue(bar->value() + bar->pageStep());
      break;
    case Qt::Key_Home:
      bar->setValue(bar->minimum());
      break;
    case Qt::Key_End:
      bar->setValue(bar->maximum());
      break;
    default:
      QScrollArea::keyPressEvent(event);
      return;
  }
  // Taken also at an end: the canvas beneath has keys of its own.
  event->accept();
}

SimRowsView SimRows::view(double maxHeight) {
  // The body is made without a parent; the caller has to take it over. The second function casts
  // without a check, so it must be given only a widget that this one made.
  return {[maxHeight](const Scene& scene) -> QWidget* {
            return new SimRows(scene, nullptr, maxHeight);
          },
          [](QWidget* rows, const Scene& scene) { static_cast<SimRows*>(rows)->setScene(scene); }};
}

// Records what the lines are made from, for sameMaking to compare with the next scene. Currents
// are kept as their bits: a NaN then equals itself and does not force a refresh on each tick,
// while 0.0 and -0.0 count as different, which costs only a needless rebuild of the entries.
SimRows::MadeFrom SimRows::madeFrom(const Scene& scene) {
  MadeFrom made{scene.components,
                {},
                liveWires(scene.result),
                scene.result.wireEnergy().size(),
                scene.result.faults()};
  made.amps.reserve(scene.result.compPower().size());
  for (const auto& [id, power] : scene.result.compPower()) {
    made.amps.emplace_back(id, std::bit_cast<std::uint64_t>(power.amps));
  }
  return made;
}

// A false answer is harmless, since setScene then compares the entries themselves; a wrong true
// would leave old readings on screen. Any new input to simRowsOf that can change between scenes
// must therefore be recorded in madeFrom and compared here.
bool SimRows::sameMaking(const Scene& scene) const {
  if (!madeFrom_) return false;
  const MadeFrom& made = *madeFrom_;
  const SolveResult& result = scene.result;
  // Besides being quick to compare, equal sizes are what keep the two loops below within the
  // recorded lists.
  if (scene.components.size() != made.components.size() ||
      result.compPower().size() != made.amps.size() || result.wireEnergy().size() != made.wires ||
      !(result.faults() == made.faults)) {
    return false;
  }
  for (std::size_t i = 0; i < scene.components.size(); ++i) {
    if (!scene.components.sharesItem(i, made.components)) return false;
  }
  // Both sides are walked in step, so the same currents in another order count as a change. That
  // suits the Loads section, whose rows follow this order.
  auto amps = made.amps.begin();
  for (const auto& [id, power] : result.compPower()) {
    if (amps->first != id || amps->second != std::bit_cast<std::uint64_t>(power.amps)) {
      return false;
    }
    ++amps;
  }
  // Only the number of live wires is shown, so it does not matter which ones they are. With the
  // equal total checked above, the dead count is the same too.
  return liveWires(result) == made.liveWires;
}

void SimRows::setScene(const Scene& scene) {
  if (sameMaking(scene)) return;
  // Stored before the entries are compared, so that after a change that leaves every line the same
  // the next unchanged scene already stops at sameMaking.
  madeFrom_ = madeFrom(scene);
  std::vector<SimRowsEntry> entries = simRowsOf(scene);
  if (!entries_.empty() && entries == entries_) return;
  entries_ = std::move(entries);
  // Keys: a line's section and text, numbered where the same text comes again (two loads of one
  // name); a row's value and severity are what a refresh changes.
  std::vector<KeyedItem> items;
  items.reserve(entries_.size());
  QString section;
  QHash<QString, int> seen;
  auto keyOf = [&](const QString& kind, const QString& text) {
    // Two loads named "Lamp" get "row/Loads/Lamp#0" and "row/Loads/Lamp#1". The section keeps a
    // source and a load of one name apart.
    const QString base = kind + u'/' + section + u'/' + text;
    return base + u'#' + QString::number(seen[base]++);
  };
  for (const SimRowsEntry& entry : entries_) {
    std::visit(
        [&](const auto& spec) {
          using Spec = std::decay_t<decltype(spec)>;
          if constexpr (std::is_same_v<Spec, SimSepSpec>) {
            // Must come before keyOf, which reads `section` by reference: the heading and the
            // lines after it are then keyed under the new title.
            section = spec.title;
            items.push_back({keyOf("sep", spec.title), [spec] { return new SimSep(spec.title); }});
          } else if constexpr (std::is_same_v<Spec, SimRowSpec>) {
            // The label is part of the key, so the refresh function need only pass on the value
            // and severity. Each function holds its own copy of `spec` and does not depend on
            // entries_ staying as it is.
            items.push_back({keyOf("row", spec.label),
                             [spec] { return new SimRow(spec.label, spec.value, spec.severity); },
                             [spec](QWidget* w) {
                               static_cast<SimRow*>(w)->setValue(spec.value, spec.severity);
                             }});
          } else {
            // No refresh function: level and message are both in the key, so a changed fault is a
            // different item.
            items.push_back({keyOf("fault", spec.level + u'/' + spec.message),
                             [spec] { return new SimFaultRow(spec.message, spec.level); }});
          }
        },
        entry);
  }
  column_->setItems(std::move(items));
}

int SimRows::contentHeight(int width) const {
  // Asks the layout and not the column widget's present size, so a height can be had for a width
  // not yet applied.
  const QLayout* column = column_->layout();
  return column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
}

int SimRows::heightForWidth(int width) const {
  // The cap is in logical pixels and scaled here. With a cap of 200 at scale 1, rows 300 high give
  // 200 and the rest is reached by scrolling.
  return std::min(contentHeight(width), UiScale::px(this, maxHeight_));
}

QSize SimRows::sizeHint() const {
  const int w = UiScale::px(this, 218);
  return {w, heightForWidth(w)};
}

}  // namespace korvane
