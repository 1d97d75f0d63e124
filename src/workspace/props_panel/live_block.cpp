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

constexpr double kDefaultBreakerRating = 16;
constexpr double kMotorDefaultKw = 1.5;
constexpr double kMotorDefaultPf = 0.85;
constexpr double kMotorDefaultEff = 0.92;
// The factor the readings have always used for three phases, kept so the figures match.
constexpr double kRoot3 = 1.732;

QString amps1(double amps) { return QString::fromStdString(toFixed(amps, 1)); }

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
    if (!node || !(node->v > 0)) continue;
    chips.chips.push_back(
        {QString::fromStdString(t.id), fmtNum(std::round(node->v)) + QStringLiteral("V")});
  }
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
      if (!(rating > 0)) rating = power->amps > 0 ? power->amps : 1;
      const double util = percent(power->amps, rating, 100);
      const QRgb color = util > 80 ? kLiveAmber : kLiveGreen;
      out.push_back(BarSpec{util, color});
      out.push_back(
          LiveRowSpec{QStringLiteral("UTILISATION"), fmtNum(util) + QStringLiteral("%"), color});
    }
  }
  if (live) out.push_back(std::move(chips));
  return out;
}

void addBreakerStatus(std::vector<LiveElement>& out, const CompInstance& c,
                      const SolveResult& result, bool running, bool isFuse) {
  if (!running) return;
  const double* measured = result.breakerCurrents().find(c.id);
  if (!measured) return;
  const double current = *measured;
  const double rating = numberProp(c.props, "rating").value_or(kDefaultBreakerRating);
  const QString ratingText = QString::fromStdString(doubleText(rating));
  const double load = percent(current, rating > 0 ? rating : 1, 200);
  const QRgb color = load > 100 ? kLiveRed : load > 80 ? kLiveAmber : kLiveGreen;
  const QString figures =
      amps1(current) + QStringLiteral("A / ") + ratingText + QStringLiteral("A");

  if (c.state == "trip") {
    out.push_back(WarnSpec{isFuse ? QStringLiteral("⚠ BLOWN — replace fuse")
                                  : QStringLiteral("⚠ TRIPPED — click Reset to restore"),
                           WarnV::err});
  } else if (load > 100) {
    out.push_back(WarnSpec{QStringLiteral("⚠ OVERLOAD — ") + figures, WarnV::err});
  } else if (load > 80) {
    out.push_back(WarnSpec{QStringLiteral("△ Near limit — ") + figures, WarnV::warn});
  } else {
    out.push_back(WarnSpec{QStringLiteral("✓ ") + figures, WarnV::ok});
  }
  if (current > 0) {
    out.push_back(BarSpec{std::clamp(load, 0.0, 100.0), color});
    out.push_back(LiveRowSpec{
        QStringLiteral("LOAD"),
        fmtNum(load) + QStringLiteral("% of ") + ratingText + QStringLiteral("A"), color});
  }
}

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
  int rank[std::variant_size_v<LiveElement>] = {};
  static const char* const kKinds[] = {"row", "bar", "chips", "warn"};
  for (LiveElement& element : elements) {
    const std::size_t kind = element.index();
    const QString key = prefix + QString::fromLatin1(kKinds[kind]) + QStringLiteral(":") +
                        QString::number(rank[kind]++);
    std::visit(
        [&](auto& spec) {
          using Spec = std::decay_t<decltype(spec)>;
          if constexpr (std::is_same_v<Spec, LiveRowSpec>) {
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
  const bool moves = target != fractionOf(spec_.value);
  spec_ = spec;
  update();
  if (!moves) return;
  if (move_) move_->stop();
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
          int(std::ceil(std::max(label.height(), value.height())))};
}

bool LiveRow::event(QEvent* event) {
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

// Lines filled from the left; each line's spare room is spread evenly between its chips.
std::vector<QRectF> LiveChips::chipRects(int width) const {
  const QFontMetricsF m(chipFont());
  const double gap = UiScale::pxF(this, kGap);
  const double padX = UiScale::pxF(this, kChipPadX);
  const double h = m.height() + UiScale::pxF(this, 2 * kChipPadY);
  std::vector<QRectF> rects;
  std::vector<std::vector<std::size_t>> lines(1);
  double x = 0;
  for (const LiveChip& chip : spec_.chips) {
    const double w =
        m.horizontalAdvance(chip.terminal + QStringLiteral(" ") + chip.volts) + 2 * padX;
    if (x > 0 && x + w > width) {
      lines.emplace_back();
      x = 0;
    }
    const double y = double(lines.size() - 1) * (h + gap);
    rects.emplace_back(x, y, w, h);
    lines.back().push_back(rects.size() - 1);
    x += w + gap;
  }
  for (const auto& line : lines) {
    if (line.size() < 2) continue;
    const double used = rects[line.back()].right();
    const double spare = std::max(0.0, width - used) / double(line.size() - 1);
    for (std::size_t i = 0; i < line.size(); ++i) rects[line[i]].translate(spare * double(i), 0);
  }
  return rects;
}

int LiveChips::heightForWidth(int width) const {
  const std::vector<QRectF> rects = chipRects(width);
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
  const double inner = std::max(1.0, width - UiScale::pxF(this, 2 * kPadX));
  const QRectF text = QFontMetricsF(textFont())
                          .boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap, spec_.text);
  return int(std::ceil(text.height() + UiScale::pxF(this, 2 * kPadY)));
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
  layout->addWidget(column_);
  UiScale::bind(this, {.layoutMargins = QMarginsF(kPad, kPad, kPad, kPad)});
  UiScale::bind(column_, {.layoutSpacing = kGap});
}

void P3Live::setElements(std::vector<LiveElement> elements) {
  if (elements == elements_ && !column_->keys().isEmpty()) return;
  elements_ = elements;
  column_->setItems(liveElementItems({}, std::move(elements), textScale_));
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
