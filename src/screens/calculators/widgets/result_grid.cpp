/*
 * Builds result tiles and lays them out in equal columns. A tile stacks its label, value, badge
 * and note in a box that asks the tile for its fill and border when painting; a computed tile has
 * that box wrapped in a dashed outline instead. The grid places its tiles by hand: cellsFor
 * supplies the rectangles for resizing, for the height at a width and for the size hint, so these
 * agree.
 */
#include "screens/calculators/widgets/result_grid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/widgets/dashed_border.h"
#include "screens/calculators/widgets/fit_text.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr tokens::TextStyle kBadgeStyle{tokens::kFamilyInterface, 11, 700};
constexpr tokens::TextStyle kNoteStyle{tokens::kFamilyInterface, 11, 400};
constexpr double kNoteLineHeight = 1.3;
constexpr double kComputedOutlineOpacity = 0.25;
constexpr double kContentGap = 6;

QColor towardsWhite(const QColor& c, double t) { return mixColors(c, QColor(Qt::white), t); }

}  // namespace

Badge::Badge(const QString& text, const QColor& color, QWidget* parent)
    : QLabel(text, parent), color_(color) {
  setObjectName("result_badge");
  setTextFormat(Qt::PlainText);
  setStyleSheet(labelColorStyle(color.rgba()));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  UiScale::bind(this, {.textStyle = kBadgeStyle, .contentsMargins = kPadding});
}

void Badge::paintEvent(QPaintEvent* event) {
  {
    // The inner scope ends this painter before QLabel::paintEvent starts its own, as a widget can
    // have only one active painter at a time.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(towardsWhite(color_, 0.85));
    // Half the height as the radius gives round ends: a badge 20 high gets corners of 10.
    const double r = height() / 2.0;
    p.drawRoundedRect(QRectF(rect()), r, r);
  }
  QLabel::paintEvent(event);
}

// The tile's box: its fill and solid border behind the content.
class ResultTile::Box : public QWidget {
 public:
  Box(ResultTile* tile, QWidget* parent) : QWidget(parent), tile_(tile) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const double s = UiScale::of(this);
    QPainter p(this);
    const QColor border = tile_->border();
    // An invalid border colour means no solid border, so the line width is zero; otherwise it is
    // one logical pixel.
    paintOutlinedBox(p, rect(), kRadius * s, border.isValid() ? s : 0, border, tile_->fill());
  }

 private:
  ResultTile* tile_;
};

ResultTile::ResultTile(const CalcResultTile& tile, QWidget* parent) : QWidget(parent), tile_(tile) {
  setObjectName("result_tile");
  auto* box = new Box(this, this);
  auto* content = new QVBoxLayout(box);

  auto* label = new QLabel(upperWords(calcText(tile.label)), box);
  label->setObjectName("tile_label");
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setStyleSheet(labelColorStyle(tokens::AppType::kResultLabelColor));
  UiScale::bind(label, {.textStyle = tokens::AppType::resultLabel});
  content->addWidget(label);

  tokens::TextStyle valueStyle = tokens::AppType::resultValue;
  if (tile.valueSize) valueStyle.size = *tile.valueSize;
  const QString value = calcText(tile.value);
  // Creates one of two value widgets: a label that wraps, or a single line that shrinks to fit.
  // Only the single line takes the unit, as a second run with its own style.
  if (tile.wrap) {
    wrappedValue_ = new QLabel(value, box);
    wrappedValue_->setObjectName("tile_value");
    wrappedValue_->setTextFormat(Qt::PlainText);
    wrappedValue_->setWordWrap(true);
    wrappedValue_->setStyleSheet(labelColorStyle(tokens::AppType::kResultValueColor));
    UiScale::bind(wrappedValue_, {.textStyle = valueStyle});
    content->addWidget(wrappedValue_);
  } else {
    std::vector<FitText::Run> runs{
        {value, valueStyle, tokens::color(tokens::AppType::kResultValueColor)}};
    if (!tile.unit.empty()) {
      runs.push_back({" " + calcText(tile.unit), tokens::AppType::resultUnit,
                      tokens::color(tokens::AppType::kResultUnitColor)});
    }
    valueLine_ = new FitText(std::move(runs), tokens::AppType::kResultValueLineHeight, box);
    valueLine_->setObjectName("tile_value");
    content->addWidget(valueLine_);
  }
  if (tile.badge) {
    // Without a colour of its own, the badge takes the colour of the tile's tone.
    const QColor color = tile.badgeColor ? QColor::fromRgba(*tile.badgeColor) : flagColor();
    badge_ = new Badge(calcText(*tile.badge), color, box);
    content->addWidget(badge_, 0, Qt::AlignLeft);
  }
  if (tile.note) {
    auto* note = new QLabel(box);
    note->setObjectName("tile_note");
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    // Rich text carries the line height, 1.3 becoming 130%, so the note is escaped to show
    // characters such as < literally. The note is the last argument filled in, so a percent marker
    // inside it is not replaced.
    note->setText(QString("<p style=\"margin:0;line-height:%1%;\">%2</p>")
                      .arg(qRound(kNoteLineHeight * 100))
                      .arg(keptTogether(calcText(*tile.note)).toHtmlEscaped()));
    note->setStyleSheet(labelColorStyle(tokens::kInkSecondary));
    UiScale::bind(note, {.textStyle = kNoteStyle});
    content->addWidget(note);
  }
  content->addStretch(1);  // a tile stretched to its row keeps its content at the top
  UiScale::bind(box, {.layoutMargins = kPadding, .layoutSpacing = kContentGap});

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (tile.computed) {
    dashed_ = new DashedRRect(box, tokens::withOpacity(tokens::kBrandBlue, kComputedOutlineOpacity),
                              this);
    outer->addWidget(dashed_);
  } else {
    outer->addWidget(box);
  }
}

QColor ResultTile::flagColor() const { return toneColor(tile_.tone); }

QColor ResultTile::fill() const {
  // Tone comes before computed here, while border() tests computed first: a computed tile with a
  // tone gets the tone's fill but keeps only its dashed outline.
  if (tile_.tone != CalcTone::none) return towardsWhite(flagColor(), 0.92);
  if (tile_.computed) return tokens::withOpacity(tokens::kSkyBlue, 0.06);
  return tokens::color(kPlainFill);
}

QColor ResultTile::border() const {
  if (tile_.computed) return {};
  if (tile_.tone != CalcTone::none) return towardsWhite(flagColor(), 0.60);
  return tokens::AppColors::tileBorder();
}

// At least one column is kept, since cellsFor divides by the count and steps through the tiles by
// it.
ResultGrid::ResultGrid(int columns, std::vector<QWidget*> tiles, QWidget* parent)
    : QWidget(parent), columns_(std::max(1, columns)), tiles_(std::move(tiles)) {
  setObjectName("result_grid");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  for (QWidget* tile : tiles_) tile->setParent(this);
}

int ResultGrid::columnsAt(int width) const {
  const double logical = width / UiScale::of(this);
  // A narrow grid uses two columns whatever count was asked for.
  return logical < kWideFrom ? 2 : columns_;
}

std::vector<QRect> ResultGrid::cellsFor(int width) const {
  std::vector<QRect> cells;
  const int n = columnsAt(width);
  const double gap = UiScale::pxF(this, kGap);
  // With a gap of 10, three columns in 320 get (320 - 20) / 3 = 100 each. The floor of zero covers
  // widths smaller than the gaps alone.
  const double cellW = std::max(0.0, (width - (n - 1) * gap) / n);
  double y = 0;
  for (std::size_t first = 0; first < tiles_.size(); first += std::size_t(n)) {
    const std::size_t last = std::min(tiles_.size(), first + std::size_t(n));
    int rowH = 0;
    for (std::size_t i = first; i < last; ++i) {
      const QWidget* t = tiles_[i];
      // Tiles with wrapping text depend on the cell's width for their height, so the plain size
      // hint serves only those that do not. The tallest tile sets the height of the whole row.
      const int h = t->hasHeightForWidth() ? t->heightForWidth(int(cellW)) : t->sizeHint().height();
      rowH = std::max(rowH, h);
    }
    for (std::size_t i = first; i < last; ++i) {
      const double x = double(i - first) * (cellW + gap);
      // The width is the difference between two rounded edges, so rounding errors do not build up
      // along a row. Cells 100.5 wide with a gap of 10 span 0 to 101 and 111 to 211.
      cells.emplace_back(int(std::round(x)), int(std::round(y)),
                         int(std::round(x + cellW)) - int(std::round(x)), rowH);
    }
    y += rowH + gap;
  }
  return cells;
}

int ResultGrid::heightForWidth(int width) const {
  const std::vector<QRect> cells = cellsFor(width);
  // The last cell is in the lowest row and has that row's full height, so its bottom is the
  // grid's. QRect::bottom() is top + height - 1, hence the added 1.
  return cells.empty() ? 0 : cells.back().bottom() + 1;
}

QSize ResultGrid::sizeHint() const {
  const int w = UiScale::px(this, kWideFrom);
  return {w, heightForWidth(w)};
}

QSize ResultGrid::minimumSizeHint() const { return {0, 0}; }

bool ResultGrid::event(QEvent* event) {
  // No QLayout manages the tiles, so a tile whose size hint changes reaches the grid as a
  // LayoutRequest. The grid passes the change on to its parent and places the tiles again, since
  // its own size may stay the same.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    // Null is fine here because the handler does not read its event.
    resizeEvent(nullptr);
  }
  return QWidget::event(event);
}

void ResultGrid::resizeEvent(QResizeEvent*) {
  const std::vector<QRect> cells = cellsFor(width());
  // cellsFor returns one cell per tile in the same order, so the indexes match.
  for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->setGeometry(cells[i]);
}

}  // namespace korvane
