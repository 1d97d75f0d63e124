/*
 * Turns a solved circuit into the live readings of one component and shows them. The build
 * functions produce a list of plain specs (rows, bars, chips, warnings); liveElementItems gives
 * each a key, and KeyedColumn then keeps the matching widgets and passes them new specs. Parallel
 * functions describe the tallest content a panel may need, and LiveRoom fills the difference so
 * that the panel keeps its height as readings come and go. That only works while the static
 * measuring functions use the same fonts and padding as the widgets they measure.
 */
#include "workspace/props_panel/live_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

#include "data/catalog/catalog.h"
#include "engine/number_text.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/fmt_num.h"

namespace korvane {

namespace {

// Used when a breaker or fuse has no numeric rating of its own.
constexpr double kDefaultBreakerRating = 16;
// The motor defaults apply only after the lookups in calcMotorFLA find no number.
constexpr double kMotorDefaultKw = 1.5;
constexpr double kMotorDefaultPf = 0.85;
constexpr double kMotorDefaultEff = 0.92;
// The factor the readings have always used for three phases, kept so the figures match.
constexpr double kRoot3 = 1.732;

QString amps1(double amps) { return QString::fromStdString(toFixed(amps, 1)); }

// The component's own number wins over its catalog definition. A value of another type counts as
// absent, so it falls through to the catalog too.
std::optional<double> propOrCatalog(const CompInstance& c, const std::string& key) {
  if (const auto own = numberProp(c.props, key)) return own;
  const CompDef* def = kCatalog.find(c.defId);
  return def ? numberProp(def->props, key) : std::nullopt;
}

// Whole per cent, halves away from zero; NaN stays NaN (std::clamp passes it through).
double percent(double part, double whole, double hi) {
  return std::round(std::clamp(part / whole * 100, 0.0, hi));
}

}  // namespace

// A number stored as text gives nullopt, just like a missing key; callers supply their own
// default.
std::optional<double> numberProp(const Json& props, const std::string& key) {
  const auto it = props.find(key);
  if (it == props.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// ---- readings ----

std::vector<LiveElement> buildLive(const CompInstance& c, const SolveResult& result) {
  std::vector<LiveElement> out;
  ChipsSpec chips;
  for (const TermDef& t : c.terms()) {
    const NodeV* node = result.nodeV().find(terminalKey(c.id, t.id));
    // Written as a negated test so that a NaN voltage is skipped along with zero and negative
    // ones.
    if (!node || !(node->v > 0)) continue;
    chips.chips.push_back(
        {QString::fromStdString(t.id), fmtNum(std::round(node->v)) + QStringLiteral("V")});
  }
  // A single terminal with voltage makes the component live. The chips are collected first for
  // this test but pushed last, so they sit below the rows.
  const bool live = !chips.chips.empty();
  out.push_back(live ? LiveRowSpec{QStringLiteral("POWER"), QStringLiteral("⚡ LIVE"), kLiveGreen}
                     : LiveRowSpec{QStringLiteral("POWER"), QStringLiteral("○ DEAD"), kLiveRed});

  if (const CompPower* power = result.compPower().find(c.id)) {
    out.push_back(LiveRowSpec{QStringLiteral("CURRENT"), fmtNum(power->amps) + QStringLiteral(" A"),
                              kLiveGreen});
    out.push_back(LiveRowSpec{QStringLiteral("POWER"), fmtNum(power->kw) + QStringLiteral(" kW"),
                              kLiveGreen});
    // A rating that is not a number reads as no rating at all, as a missing key does.
    if (const auto stored = numberProp(c.props, "rating")) {
      double rating = *stored;
      // With no usable rating the current is measured against itself, which reads 100%; with no
      // current either, the divisor 1 avoids 0/0 and the reading is 0%.
      if (!(rating > 0)) rating = power->amps > 0 ? power->amps : 1;
      const double util = percent(power->amps, rating, 100);
      // The figure is capped at 100 here, so amber is the strongest colour: 8 A on a 10 A rating
      // is 80% and still green, 8.1 A is 81% and amber.
      const QRgb color = util > 80 ? kLiveAmber : kLiveGreen;
      out.push_back(BarSpec{util, color});
      out.push_back(
          LiveRowSpec{QStringLiteral("UTILISATION"), fmtNum(util) + QStringLiteral("%"), color});
    }
  }
  if (live) out.push_back(std::move(chips));
  return out;
}

namespace {

// A measured breaker or fuse as its status reads it.
struct BreakerReading {
  double current;
  QString ratingText;
  double load;  // per cent of the rating, up to 200
  QString figures;
};

// Gives nullopt unless the simulation runs and the solver has a current for this component, in
// which case the callers show no status. Example: 18 A on a rating of 16 is 112.5%, which rounds
// to a load of 113.
std::optional<BreakerReading> readBreaker(const CompInstance& c, const SolveResult& result,
                                          bool running) {
  if (!running) return std::nullopt;
  const double* measured = result.breakerCurrents().find(c.id);
  if (!measured) return std::nullopt;
  const double rating = numberProp(c.props, "rating").value_or(kDefaultBreakerRating);
  const QString ratingText = QString::fromStdString(doubleText(rating));
  // A rating of zero or less divides by 1 instead, while the text still shows the rating as
  // stored.
  return BreakerReading{
      *measured, ratingText, percent(*measured, rating > 0 ? rating : 1, 200),
      amps1(*measured) + QStringLiteral("A / ") + ratingText + QStringLiteral("A")};
}

QString tripText(bool isFuse) {
  return isFuse ? QStringLiteral("⚠ BLOWN — replace fuse")
                : QStringLiteral("⚠ TRIPPED — click Reset to restore");
}

// The load may reach 200 but a bar is full at 100, so a load of 113 draws a full bar while loadRow
// still prints 113%.
BarSpec loadBar(const BreakerReading& r, QRgb color) {
  return BarSpec{std::clamp(r.load, 0.0, 100.0), color};
}

LiveRowSpec loadRow(const BreakerReading& r, QRgb color) {
  return LiveRowSpec{QStringLiteral("LOAD"),
                     fmtNum(r.load) + QStringLiteral("% of ") + r.ratingText + QStringLiteral("A"),
                     color};
}

}  // namespace

// Appends one message and, when current flows, a bar and a row. The tripped state is tested before
// the load, since a tripped device may carry no current and would otherwise read as fine.
void addBreakerStatus(std::vector<LiveElement>& out, const CompInstance& c,
                      const SolveResult& result, bool running, bool isFuse) {
  const std::optional<BreakerReading> r = readBreaker(c, result, running);
  if (!r) return;
  // The limits apply to the rounded load: 16.06 A on 16 A is 100.4%, rounds to 100 and stays
  // amber, while 17 A rounds to 106 and turns red.
  const QRgb color = r->load > 100 ? kLiveRed : r->load > 80 ? kLiveAmber : kLiveGreen;
  if (c.state == "trip") {
    out.push_back(WarnSpec{tripText(isFuse), WarnV::err});
  } else if (r->load > 100) {
    out.push_back(WarnSpec{QStringLiteral("⚠ OVERLOAD — ") + r->figures, WarnV::err});
  } else if (r->load > 80) {
    out.push_back(WarnSpec{QStringLiteral("△ Near limit — ") + r->figures, WarnV::warn});
  } else {
    out.push_back(WarnSpec{QStringLiteral("✓ ") + r->figures, WarnV::ok});
  }
  // Without current the message stands alone; breakerStatusRoom reserves the height of the bar and
  // row all the same.
  if (r->current > 0) {
    out.push_back(loadBar(*r, color));
    out.push_back(loadRow(*r, color));
  }
}

// Lists one candidate layout per message text, because which of them wraps to the most lines
// depends on the panel's width. LiveRoom measures them and takes the tallest.
std::vector<std::vector<LiveElement>> breakerStatusRoom(const CompInstance& c,
                                                        const SolveResult& result, bool running,
                                                        bool isFuse) {
  const std::optional<BreakerReading> r = readBreaker(c, result, running);
  if (!r) return {};
  // Any message with the bar and row: a trip takes the current, and with it the bar and row,
  // and the figures are taken at their widest so that the room does not follow the current.
  const QString figures = QStringLiteral("000.0A / ") + r->ratingText + QStringLiteral("A");
  std::vector<std::vector<LiveElement>> layouts;
  for (const QString& text :
       {tripText(isFuse), QStringLiteral("⚠ OVERLOAD — ") + figures,
        QStringLiteral("△ Near limit — ") + figures, QStringLiteral("✓ ") + figures}) {
    // The variant and the colours are arbitrary here: elementsHeight looks only at the text of a
    // warning and at the kind of the other elements.
    layouts.push_back(
        {WarnSpec{text, WarnV::ok}, loadBar(*r, kLiveGreen), loadRow(*r, kLiveGreen)});
  }
  return layouts;
}

// Mirrors the layout buildLive gives a component at its fullest, with the values left blank
// because a row's height does not depend on its text. A new row in buildLive needs its counterpart
// here, or the panel will grow when that row appears. hadPower decides whether the power rows are
// reserved, even if the present solution lacks them.
std::vector<LiveElement> liveRoom(const CompInstance& c, const std::vector<LiveElement>& shown,
                                  bool hadPower) {
  std::vector<LiveElement> out{LiveRowSpec{QStringLiteral("POWER"), {}, kLiveGreen}};
  if (hadPower) {
    for (const char* label : {"CURRENT", "POWER"})
      out.push_back(LiveRowSpec{QString::fromLatin1(label), {}, kLiveGreen});
    if (numberProp(c.props, "rating")) {
      out.push_back(BarSpec{0, kLiveGreen});
      out.push_back(LiveRowSpec{QStringLiteral("UTILISATION"), {}, kLiveGreen});
    }
  }
  // Points into `shown`, so it is valid only as long as the caller's list; it stays null when no
  // chips are on display.
  const ChipsSpec* live = nullptr;
  for (const LiveElement& e : shown) {
    if (const auto* chips = std::get_if<ChipsSpec>(&e)) live = chips;
  }
  ChipsSpec all;
  for (const TermDef& t : c.terms()) {
    const QString id = QString::fromStdString(t.id);
    // Each terminal gets a chip, live or not, since the reserve must cover them all. Four
    // characters is the least text assumed; a reading on display with more characters replaces it,
    // because wider chips may wrap onto another line.
    QString volts = QStringLiteral("000V");
    if (live) {
      for (const LiveChip& chip : live->chips) {
        if (chip.terminal == id && chip.volts.size() > volts.size()) volts = chip.volts;
      }
    }
    all.chips.push_back({id, volts});
  }
  if (!all.chips.empty()) out.push_back(std::move(all));
  return out;
}

// Adds up the heights the widgets would take at this width, without creating any. `at` only
// supplies the scale. Three rows of 12 px with a spacing of 4 give 12 + 4 + 12 + 4 + 12 = 44.
int elementsHeight(const std::vector<LiveElement>& elements, int width, int spacing,
                   const QWidget* at, double textScale) {
  int total = 0;
  for (const LiveElement& element : elements) {
    // Spacing goes in only once something above has height, so the first element gets none before
    // it.
    if (total > 0) total += spacing;
    std::visit(
        [&](const auto& spec) {
          using Spec = std::decay_t<decltype(spec)>;
          if constexpr (std::is_same_v<Spec, LiveRowSpec>) {
            total += LiveRow::rowHeight(at, textScale);
          } else if constexpr (std::is_same_v<Spec, BarSpec>) {
            total += UiScale::px(at, P3Bar::kHeight);
          } else if constexpr (std::is_same_v<Spec, ChipsSpec>) {
            const std::vector<QRectF> rects = LiveChips::chipRects(spec, width, at, textScale);
            total += rects.empty() ? 0 : int(std::ceil(rects.back().bottom()));
          } else {
            total += P3Warn::boxHeight(spec.text, width, at, textScale);
          }
        },
        element);
  }
  return total;
}

// Current from shaft power: watts divided by volts, phase factor, power factor and efficiency.
// Power and voltage may come from the catalog, but cosφ and eff are read from the component alone.
// With the defaults, three phases give 1500 / (380 × 1.732 × 0.85 × 0.92), about 2.91 before
// rounding, and a single phase gives 1500 / (220 × 0.85 × 0.92), about 8.72.
double calcMotorFLA(const CompInstance& c) {
  const bool single = c.defId == "mot1ph";
  const double kw = propOrCatalog(c, "kW").value_or(kMotorDefaultKw);
  const double volts = propOrCatalog(c, "V").value_or(single ? 220 : 380);
  const double pf = numberProp(c.props, "cosφ").value_or(kMotorDefaultPf);
  const double eff = numberProp(c.props, "eff").value_or(kMotorDefaultEff);
  const double phases = single ? 1 : kRoot3;
  return roundTo(kw * 1000 / (volts * phases * pf * eff), 1);
}

// ---- items ----

std::vector<KeyedItem> liveElementItems(const QString& prefix, std::vector<LiveElement> elements,
                                        double textScale) {
  std::vector<KeyedItem> items;
  // Counts per kind, so a key names the n-th element of its kind: row, row, bar, row become row:0,
  // row:1, bar:0, row:2. A bar that comes or goes therefore leaves the keys of the rows alone, and
  // their widgets survive.
  int rank[std::variant_size_v<LiveElement>] = {};
  // Indexed by the variant's index, so the order must match the alternatives of LiveElement.
  // Swapped names would still be unique, but a new alternative needs an entry here as well as a
  // branch below.
  static const char* const kKinds[] = {"row", "bar", "chips", "warn"};
  for (LiveElement& element : elements) {
    const std::size_t kind = element.index();
    const QString key = prefix + QString::fromLatin1(kKinds[kind]) + QStringLiteral(":") +
                        QString::number(rank[kind]++);
    std::visit(
        [&](auto& spec) {
          using Spec = std::decay_t<decltype(spec)>;
          if constexpr (std::is_same_v<Spec, LiveRowSpec>) {
            // Made empty and filled by the refresh, which KeyedColumn runs right after make as
            // well as on later updates. The casts hold because the key contains the kind, so a key
            // always meets the same widget type. The lambdas copy the spec, as the element list is
            // gone by the time they run.
            items.push_back({key, [textScale] { return new LiveRow({}, textScale); },
                             [spec](QWidget* w) { static_cast<LiveRow*>(w)->set(spec); }});
          } else if constexpr (std::is_same_v<Spec, BarSpec>) {
            // Made at its first value: the width slides only when a later tick moves it.
            items.push_back({key, [spec] { return new P3Bar(spec); },
                             [spec](QWidget* w) { static_cast<P3Bar*>(w)->set(spec); }});
          } else if constexpr (std::is_same_v<Spec, ChipsSpec>) {
            items.push_back({key, [textScale] { return new LiveChips({}, textScale); },
                             [spec](QWidget* w) { static_cast<LiveChips*>(w)->set(spec); }});
          } else {
            items.push_back({key, [textScale] { return new P3Warn({}, textScale); },
                             [spec](QWidget* w) { static_cast<P3Warn*>(w)->set(spec); }});
          }
        },
        element);
  }
  return items;
}

// ---- P3Bar ----

double P3Bar::fractionOf(double value) {
  // Caught before the clamp, which would let NaN through. A NaN fraction would also differ from
  // itself in set and start a new slide on each update.
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 100.0) / 100;
}

P3Bar::P3Bar(BarSpec spec, QWidget* parent)
    : QWidget(parent), spec_(spec), shown_(fractionOf(spec.value)) {
  setObjectName("p3_bar");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  UiScale::bind(this, {.fixedHeight = kHeight});
}

void P3Bar::set(BarSpec spec) {
  const double target = fractionOf(spec.value);
  // Compared with the last requested value, not with what is drawn, so repeating a value during a
  // slide lets that slide go on. A new colour shows at once either way.
  const bool moves = target != fractionOf(spec_.value);
  spec_ = spec;
  update();
  if (!moves) return;
  if (move_) move_->stop();
  // Starts from the width drawn now, so a slide interrupted halfway carries on without a jump.
  move_ = anim::animate(this, shown_, target, kMoveMs, anim::kEaseOut.toEasingCurve(),
                        [this](double v) {
                          shown_ = v;
                          update();
                        });
}

QSize P3Bar::sizeHint() const { return {UiScale::px(this, 60), UiScale::px(this, kHeight)}; }

void P3Bar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double r = height() / 2.0;
  p.setBrush(tokens::color(kTrack));
  p.drawRoundedRect(QRectF(rect()), r, r);
  // An empty bar shows the track alone.
  if (shown_ <= 0) return;
  p.setBrush(tokens::color(spec_.color));
  p.drawRoundedRect(QRectF(0, 0, width() * shown_, height()), r, r);
}

// ---- LiveRow ----

LiveRow::LiveRow(LiveRowSpec spec, double textScale, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), textScale_(textScale) {
  setObjectName("live_row");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LiveRow::set(LiveRowSpec spec) {
  // Panels refresh often with the same readings; an equal spec costs neither a layout pass nor a
  // repaint.
  if (spec == spec_) return;
  spec_ = std::move(spec);
  updateGeometry();
  update();
}

QFont LiveRow::labelFont() const {
  return fonts::make(tokens::kFamilyNumbers, kLabelPx * textScale_, 400, UiScale::of(this));
}

QFont LiveRow::valueFont() const {
  return fonts::make(tokens::kFamilyNumbers, kValuePx * textScale_, 600, UiScale::of(this));
}

QSize LiveRow::sizeHint() const {
  const QFontMetricsF label(labelFont());
  const QFontMetricsF value(valueFont());
  return {int(std::ceil(label.horizontalAdvance(spec_.label) +
                        value.horizontalAdvance(spec_.value) + UiScale::pxF(this, 6))),
          rowHeight(this, textScale_)};
}

// Static so that elementsHeight can measure a row that does not exist. The fonts must stay equal
// to those of labelFont and valueFont; the taller of the two sets the height.
int LiveRow::rowHeight(const QWidget* at, double textScale) {
  const double scale = UiScale::of(at);
  const QFontMetricsF label(fonts::make(tokens::kFamilyNumbers, kLabelPx * textScale, 400, scale));
  const QFontMetricsF value(fonts::make(tokens::kFamilyNumbers, kValuePx * textScale, 600, scale));
  return int(std::ceil(std::max(label.height(), value.height())));
}

bool LiveRow::event(QEvent* event) {
  // The fonts grow with the scale, so the cached size hints must be dropped when it changes.
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void LiveRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFont vFont = valueFont();
  p.setFont(vFont);
  p.setPen(tokens::color(spec_.color));
  p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, spec_.value);
  const QFont lFont = labelFont();
  // The value is drawn in full and the label gets what is left after a gap of 6, cut by an
  // ellipsis. The floor of 0 covers a value wider than the row.
  const double room = std::max(
      0.0, width() - QFontMetricsF(vFont).horizontalAdvance(spec_.value) - UiScale::pxF(this, 6));
  p.setFont(lFont);
  p.setPen(tokens::color(kLabelColor));
  p.drawText(QRectF(0, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(lFont).elidedText(spec_.label, Qt::ElideRight, room));
}

// ---- LiveChips ----

namespace {
constexpr double kChipPadX = 5;
constexpr double kChipPadY = 2;
constexpr double kChipRadius = 4;
}  // namespace

// The height depends on how the chips wrap, so the policy announces height-for-width; without it
// layouts would use the fixed hint and could cut off lower lines.
LiveChips::LiveChips(ChipsSpec spec, double textScale, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), textScale_(textScale) {
  setObjectName("live_chips");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void LiveChips::set(ChipsSpec spec) {
  if (spec == spec_) return;
  spec_ = std::move(spec);
  updateGeometry();
  update();
}

QFont LiveChips::chipFont() const {
  return fonts::make(tokens::kFamilyNumbers, kFontPx * textScale_, 600, UiScale::of(this));
}

std::vector<QRectF> LiveChips::chipRects(int width) const {
  return chipRects(spec_, width, this, textScale_);
}

// Lines filled from the left; each line's spare room is spread evenly between its chips.
std::vector<QRectF> LiveChips::chipRects(const ChipsSpec& spec, int width, const QWidget* at,
                                         double textScale) {
  // The same font as chipFont, built from `at` so that a reserve can be measured without a chips
  // widget.
  const QFontMetricsF m(
      fonts::make(tokens::kFamilyNumbers, kFontPx * textScale, 600, UiScale::of(at)));
  const double gap = UiScale::pxF(at, kGap);
  const double padX = UiScale::pxF(at, kChipPadX);
  const double h = m.height() + UiScale::pxF(at, 2 * kChipPadY);
  std::vector<QRectF> rects;
  std::vector<std::vector<std::size_t>> lines(1);
  double x = 0;
  for (const LiveChip& chip : spec.chips) {
    const double w =
        m.horizontalAdvance(chip.terminal + QStringLiteral(" ") + chip.volts) + 2 * padX;
    // The x > 0 test keeps a chip wider than the whole line on the line it starts, instead of
    // leaving an empty line above it.
    if (x > 0 && x + w > width) {
      lines.emplace_back();
      x = 0;
    }
    const double y = double(lines.size() - 1) * (h + gap);
    rects.emplace_back(x, y, w, h);
    // Lines hold indices into rects, which keeps the order of spec.chips; paintEvent relies on
    // that to pair each rectangle with its chip.
    lines.back().push_back(rects.size() - 1);
    x += w + gap;
  }
  for (const auto& line : lines) {
    // A lone chip stays at the left, and skipping it also avoids a division by zero below.
    if (line.size() < 2) continue;
    const double used = rects[line.back()].right();
    // Three chips 40 wide with a gap of 4 end at 128. In a width of 150 the spare 22 gives 11 per
    // gap, so they move from 0, 44, 88 to 0, 55, 110 and the last one ends at the right edge.
    const double spare = std::max(0.0, width - used) / double(line.size() - 1);
    for (std::size_t i = 0; i < line.size(); ++i) rects[line[i]].translate(spare * double(i), 0);
  }
  return rects;
}

int LiveChips::heightForWidth(int width) const {
  const std::vector<QRectF> rects = chipRects(width);
  // Chips share one height and lines run downwards, so the last chip's bottom is the bottom of the
  // block.
  return rects.empty() ? 0 : int(std::ceil(rects.back().bottom()));
}

QSize LiveChips::sizeHint() const {
  const int w = UiScale::px(this, 160);
  return {w, heightForWidth(w)};
}

bool LiveChips::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void LiveChips::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont font = chipFont();
  const QFontMetricsF m(font);
  p.setFont(font);
  const double r = UiScale::pxF(this, kChipRadius);
  const double padX = UiScale::pxF(this, kChipPadX);
  const std::vector<QRectF> rects = chipRects(width());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const LiveChip& chip = spec_.chips[i];
    p.setPen(Qt::NoPen);
    p.setBrush(tokens::color(kFill));
    p.drawRoundedRect(rects[i], r, r);
    const QString lead = chip.terminal + QStringLiteral(" ");
    QRectF text = rects[i].adjusted(padX, 0, -padX, 0);
    p.setPen(tokens::color(kTerminalColor));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, lead);
    // The voltage starts where the terminal name and its space end. Both parts are drawn
    // separately for their colours, though chipRects measured them as one string.
    text.setLeft(text.left() + m.horizontalAdvance(lead));
    p.setPen(tokens::color(kLiveGreen));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, chip.volts);
  }
}

// ---- P3Warn ----

P3Warn::Colors P3Warn::colorsOf(WarnV variant) {
  switch (variant) {
    case WarnV::ok:
      return {0xFF16A34A, 0xFFF0FDF4, 0xFFBBF7D0};
    case WarnV::warn:
      return {0xFFCA8A04, 0xFFFFFBEB, 0xFFFDE68A};
    case WarnV::err:
      return {0xFFDC2626, 0xFFFEF2F2, 0xFFFECACA};
    case WarnV::neutral:
      // Leaves the switch for the grey set below, which also serves a value outside the
      // enumeration.
      break;
  }
  return {0xFF94A3B8, 0xFFF8F9FA, 0xFFE0E3E8};
}

P3Warn::P3Warn(WarnSpec spec, double textScale, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), textScale_(textScale) {
  setObjectName("p3_warn");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void P3Warn::set(WarnSpec spec) {
  if (spec == spec_) return;
  spec_ = std::move(spec);
  updateGeometry();
  update();
}

QFont P3Warn::textFont() const {
  return fonts::make(tokens::kFamilyInterface, kFontPx * textScale_, 600, UiScale::of(this));
}

int P3Warn::heightForWidth(int width) const {
  return boxHeight(spec_.text, width, this, textScale_);
}

// Serves both the widget's own height and the reserve measured for messages not on display, so
// padding and font must match paintEvent.
int P3Warn::boxHeight(const QString& text, int width, const QWidget* at, double textScale) {
  // Kept at 1 or more, so that a widget narrower than its padding still gives the text a valid box
  // to wrap in.
  const double inner = std::max(1.0, width - UiScale::pxF(at, 2 * kPadX));
  const QFont font =
      fonts::make(tokens::kFamilyInterface, kFontPx * textScale, 600, UiScale::of(at));
  // The box is practically unlimited in height, so wrapped lines are counted in full.
  const QRectF box =
      QFontMetricsF(font).boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap, text);
  return int(std::ceil(box.height() + UiScale::pxF(at, 2 * kPadY)));
}

QSize P3Warn::sizeHint() const {
  const int w = UiScale::px(this, 170);
  return {w, heightForWidth(w)};
}

bool P3Warn::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void P3Warn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Colors c = colorsOf(spec_.variant);
  const double line = UiScale::pxF(this, 1);
  const double r = UiScale::pxF(this, kRadius);
  p.setPen(QPen(tokens::color(c.border), line));
  p.setBrush(tokens::color(c.fill));
  // Half the border's width on each side keeps the stroke within the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), r, r);
  p.setFont(textFont());
  p.setPen(tokens::color(c.text));
  p.drawText(QRectF(rect()).adjusted(UiScale::pxF(this, kPadX), UiScale::pxF(this, kPadY),
                                     -UiScale::pxF(this, kPadX), -UiScale::pxF(this, kPadY)),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, spec_.text);
}

// ---- P3Live ----

P3Live::P3Live(double textScale, QWidget* parent) : QWidget(parent), textScale_(textScale) {
  setObjectName("p3_live");
  auto* layout = new QVBoxLayout(this);
  column_ = new KeyedColumn(this);
  column_->setObjectName("p3_live_items");
  room_ = new LiveRoom(kGap, textScale_, this);
  layout->addWidget(column_);
  layout->addWidget(room_);
  // No spacing between the column and the filler: an extra gap would not be part of the heights
  // LiveRoom compares.
  UiScale::bind(this, {.layoutMargins = QMarginsF(kPad, kPad, kPad, kPad), .layoutSpacing = 0});
  UiScale::bind(column_, {.layoutSpacing = kGap});
}

void P3Live::setElements(std::vector<LiveElement> elements, std::vector<LiveElement> room) {
  // Updated before the early return, since the reserve can change while the shown elements stay
  // the same. It takes a copy of `elements`, which are still needed below.
  room_->set({std::move(room)}, elements);
  if (elements == elements_ && !column_->keys().isEmpty()) return;
  elements_ = elements;
  column_->setItems(liveElementItems({}, std::move(elements), textScale_));
}

// ---- LiveRoom ----

LiveRoom::LiveRoom(double spacing, double textScale, QWidget* parent)
    : QWidget(parent), spacing_(spacing), textScale_(textScale) {
  setObjectName("live_room");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void LiveRoom::set(std::vector<std::vector<LiveElement>> reserved, std::vector<LiveElement> shown) {
  // Both lists count: the filler is a difference, so a change in either can alter its height.
  if (reserved == reserved_ && shown == shown_) return;
  reserved_ = std::move(reserved);
  shown_ = std::move(shown);
  updateGeometry();
}

int LiveRoom::heightForWidth(int width) const {
  const int spacing = UiScale::px(this, spacing_);
  int tallest = 0;
  for (const auto& layout : reserved_) {
    tallest = std::max(tallest, elementsHeight(layout, width, spacing, this, textScale_));
  }
  // Reserved layouts of 70 and 90 px against 60 px shown leave 30 px of filler. Content taller
  // than its reserve gives 0, and the panel then grows with it.
  return std::max(0, tallest - elementsHeight(shown_, width, spacing, this, textScale_));
}

QSize LiveRoom::sizeHint() const {
  // Before the first layout there is no width to wrap at, so a nominal 160 is used. The hint's own
  // width is 0, so the filler never widens the panel.
  const int w = width() > 0 ? width() : UiScale::px(this, 160);
  return {0, heightForWidth(w)};
}

bool LiveRoom::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void P3Live::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tokens::color(kFill));
  const double r = UiScale::pxF(this, kRadius);
  p.drawRoundedRect(QRectF(rect()), r, r);
}

}  // namespace korvane
