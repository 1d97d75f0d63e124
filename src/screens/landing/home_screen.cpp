/*
 * Builds the landing page and swaps its content when the window changes between the phone and
 * desktop layouts. HomeScreen keeps one scrolling column, and on resize or show it compares the
 * current content's phone flag with isMobile(), building a new HomeContent only when they differ.
 * The headline wraps and paints its own words, using the same line breaking for its height as for
 * its drawing. The guest button first waits for the onboarding state to be stored and then goes to
 * the dashboard; if that fails, the page stays and shows a toast.
 */
#include "screens/landing/home_screen.h"

#include <QDate>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "core/task_helpers.h"
#include "screens/shared/page_pieces.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/overlay/k_toast.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/animated_hero_icon.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/hero_gradient_background.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr double kMaxColumn = 880;
constexpr double kSidePadding = 24;
constexpr double kTopBottom = 48;
constexpr double kCardGap = 16;
constexpr double kCardRadius = 20;
constexpr double kCardPadding = 24;
constexpr double kTile = 44;
constexpr double kTileRadius = 12;
constexpr double kTileGlyphPx = 22;
constexpr double kIconGap = 24;
constexpr double kIconSpill = 28;
constexpr double kHeadlineGap = 32;
constexpr double kGridGap = 48;
constexpr double kFooterGap = 40;
constexpr double kButtonGap = 12;
constexpr double kArrowPx = 20;
constexpr char32_t kArrowIcon = 0xF155;
constexpr tokens::TextStyle kCardTitle{tokens::kFamilyHeading, 18, 600};
constexpr tokens::TextStyle kCardBody{tokens::kFamilyShell, 15, 400};
constexpr tokens::TextStyle kFooterStyle{tokens::kFamilyShell, 13, 400};

}  // namespace

// ---- Headline ----

std::vector<HeadlineSpan> headlineSpans() {
  // The spaces at the edges of the runs matter: plainText() joins the runs with nothing between
  // them, while the Headline constructor drops the spaces when it splits the runs into words.
  return {{"Build, simulate & ", false}, {"troubleshoot", true}, {" circuits", false}};
}

// Flattens the runs into single words that each carry their run's gradient flag, so a line can
// break between any two words whatever run they come from. The present text gives five words, with
// "&" as one of them. Skipping empty parts discards what the leading or trailing space of a run
// would add.
Headline::Headline(double fontPx, QWidget* parent) : QWidget(parent), fontPx_(fontPx) {
  setObjectName("headline");
  for (const HeadlineSpan& span : headlineSpans()) {
    for (const QString& word : span.text.split(' ', Qt::SkipEmptyParts))
      words_.push_back({word, span.gradient});
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString Headline::plainText() const {
  QString text;
  for (const HeadlineSpan& span : headlineSpans()) text += span.text;
  return text;
}

// Hides QWidget::font(), so measuring and painting both use this scaled font. The letter spacing
// follows the size: at 48 it is -0.02 * 48 = -0.96.
QFont Headline::font() const {
  tokens::TextStyle style = tokens::kDisplayLarge;
  style.size = fontPx_;
  style.letterSpacing = -0.02 * fontPx_;
  return UiScale::font(this, style);
}

// Greedy wrapping: a word joins the current line if the line, one space and the word fit, else it
// starts a new line. With width 100, a space of 5 and words of 60, 30 and 50, the first two make
// 95 and share a line; the third would make 150 and wraps. A word wider than the given width is
// not split but gets a line of its own.
std::vector<Headline::Line> Headline::layoutLines(double width) const {
  const QFontMetricsF metrics(font());
  const double space = metrics.horizontalAdvance(' ');
  std::vector<Line> lines;
  for (int i = 0; i < static_cast<int>(words_.size()); ++i) {
    const double w = metrics.horizontalAdvance(words_[i].text);
    if (lines.empty() || (!lines.back().words.empty() && lines.back().width + space + w > width)) {
      lines.push_back({});
    }
    Line& line = lines.back();
    // The space is counted only between words, so the stored width has no trailing space to throw
    // off the centring in paintEvent().
    line.width += (line.words.empty() ? 0 : space) + w;
    line.words.push_back(i);
  }
  return lines;
}

// Must use the same 1.1 line factor as paintEvent(), or the text would not fill the height
// reserved for it. Three lines of a font 50 high need 3 * 55 = 165; rounding up happens once, on
// the total.
int Headline::heightForWidth(int width) const {
  const QFontMetricsF metrics(font());
  const double lineHeight = metrics.height() * 1.1;
  return qCeil(layoutLines(width).size() * lineHeight);
}

// Prefers the width of the whole text set as one run; the layout may give less, and
// heightForWidth() then supplies the taller height.
QSize Headline::sizeHint() const {
  const QFontMetricsF metrics(font());
  const int width = qCeil(metrics.horizontalAdvance(plainText()));
  return {width, heightForWidth(width)};
}

// A minimum width of zero lets the layout shrink the headline freely. At width 0 each word falls
// on its own line, so the minimum height is that of the fully wrapped text.
QSize Headline::minimumSizeHint() const { return {0, heightForWidth(0)}; }

// The font depends on the scale, and a new parent may bring another one. Layouts cache size hints,
// so they have to be told to ask again.
bool Headline::event(QEvent* e) {
  if (e->type() == UiScale::changedEvent() || e->type() == QEvent::ParentChange) updateGeometry();
  return QWidget::event(e);
}

void Headline::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QFont f = font();
  p.setFont(f);
  const QFontMetricsF metrics(f);
  const double space = metrics.horizontalAdvance(' ');
  const double lineHeight = metrics.height() * 1.1;
  // Baseline of the first line, with the extra leading split above and below the glyphs. For a
  // font height of 50 and an ascent of 40 the line height is 55, so the baseline is at 2.5 + 40 =
  // 42.5 and the next one at 97.5.
  double y = (lineHeight - metrics.height()) / 2 + metrics.ascent();
  for (const Line& line : layoutLines(width())) {
    // Negative when a single word is wider than the widget; the word then runs over both edges
    // equally.
    double x = (width() - line.width) / 2;
    for (int index : line.words) {
      const Word& word = words_[index];
      const double w = metrics.horizontalAdvance(word.text);
      if (word.gradient) {
        // The gradient is laid over the box of this one word, so its colours move with the word
        // wherever wrapping puts it.
        const QRectF box(x, y - metrics.ascent(), w, metrics.height());
        p.setPen(QPen(QBrush(brandGradient().over(box)), 0));
      } else {
        p.setPen(tokens::color(tokens::kInk));
      }
      p.drawText(QPointF(x, y), word.text);
      x += w + space;
    }
    y += lineHeight;
  }
}

// ---- CtaStack ----

CtaStack::CtaStack(bool phone, double buttonHeight, std::function<void()> getStarted,
                   std::function<void()> useAsGuest, QWidget* parent)
    : QWidget(parent) {
  setObjectName("cta_stack");
  getStarted_ = new GradientPrimaryCta({.label = "Get started",
                                        .trailingIcon = CtaIcon{icons::text(kArrowIcon), kArrowPx},
                                        .onPressed = std::move(getStarted),
                                        .height = buttonHeight},
                                       this);
  getStarted_->setObjectName("get_started");
  guest_ = new OutlineCta(
      {.label = "Use as a guest", .onPressed = std::move(useAsGuest), .height = buttonHeight},
      this);
  guest_->setObjectName("use_as_guest");
  // The two layout types are siblings, and the conditional operator finds no common type for them
  // without the casts to their base.
  QBoxLayout* layout = phone ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(this));
  layout->setContentsMargins(0, 0, 0, 0);
  if (phone) {
    layout->addWidget(getStarted_);
    layout->addWidget(guest_);
  } else {
    // The equal stretches absorb the spare width, which keeps the pair centred at the buttons' own
    // widths.
    layout->addStretch(1);
    layout->addWidget(getStarted_);
    layout->addWidget(guest_);
    layout->addStretch(1);
  }
  UiScale::bind(this, {.layoutSpacing = kButtonGap});
}

// ---- Feature cards ----

std::vector<FeatureData> featureCards() {
  // The order here is the order on the page: FeatureCardGrid fills its cells by position and also
  // numbers the object names from it.
  return {
      {0xF5A3, "Live simulation",
       "See voltage and current update in real time across residential and industrial "
       "circuits."},
      {0xF4DD, "Any device",
       "Works the same on your phone, your tablet and your desktop, wherever the job takes you."},
      {0xF1D1, "Day-to-day calculators",
       "20 essential tools \u2014 Ohm's law, wire sizing, voltage drop, lighting design, and "
       "more."},
      {0xF262, "Real components",
       "Wire resistors, switches, contactors, relays, motors and more on a live canvas."},
  };
}

FeatureCard::FeatureCard(FeatureData data, QWidget* parent)
    : QWidget(parent), data_(std::move(data)) {
  // Reads from data_, since the parameter has already been moved from.
  auto* tile = new GlyphTile(data_.icon, kTile, kTileRadius, kTileGlyphPx, this);
  auto* title = makePageLabel(data_.title, kCardTitle, tokens::kInk, this);
  title->setObjectName("feature_title");
  auto* body = makePageLabel(data_.body, kCardBody, tokens::kInkSecondary, this);
  body->setObjectName("feature_body");
  auto* column = new QVBoxLayout(this);
  column->addWidget(tile, 0, Qt::AlignLeft);
  column->addSpacing(6);
  column->addWidget(title);
  column->addWidget(body);
  // Cards in one grid row share a height; the spare room goes below the body, so the shorter card
  // keeps its text at the top.
  column->addStretch(1);
  UiScale::bind(this,
                {.layoutMargins = QMarginsF(kCardPadding, kCardPadding, kCardPadding, kCardPadding),
                 .layoutSpacing = 8});
}

void FeatureCard::paintEvent(QPaintEvent*) {
  // The frosted look without a live blur: a translucent white over the glow.
  const double s = UiScale::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the whole rim
  // inside: in a card 200 wide the path runs from 0.5 to 199.5 and the stroke from 0 to 200.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The rim in the line colour keeps the card visible where the glow fades to white.
  QColor rim = tokens::color(tokens::kLine);
  rim.setAlpha(200);
  p.setPen(QPen(rim, 1));
  p.setBrush(QColor(255, 255, 255, 150));
  // Painting does not go through UiScale::bind, so the corner radius is multiplied by the scale
  // here.
  p.drawRoundedRect(box, kCardRadius * s, kCardRadius * s);
}

FeatureCardGrid::FeatureCardGrid(bool phone, QWidget* parent) : QWidget(parent) {
  setObjectName("feature_grid");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  const int columns = phone ? 1 : 2;
  int index = 0;
  for (FeatureData& data : featureCards()) {
    auto* card = new FeatureCard(std::move(data), this);
    card->setObjectName(QString("feature_card_%1").arg(index));
    // Fills row by row: with two columns, card 3 lands in row 1, column 1; with one column the row
    // is simply the index.
    grid->addWidget(card, index / columns, index % columns);
    cards_.push_back(card);
    ++index;
  }
  // Equal stretch gives the columns equal shares of the width, whatever the length of their texts.
  for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
  UiScale::bind(this, {.layoutSpacing = kCardGap});
}

// ---- Footer ----

QString footerText(int year) {
  return QString("\u00A9 %1 Korvane. All rights reserved.").arg(year);
}

// The year is read once, at construction, and is read again only when HomeScreen builds new
// content.
Footer::Footer(QWidget* parent) : QWidget(parent) {
  setObjectName("footer");
  auto* label = makePageLabel(footerText(QDate::currentDate().year()), kFooterStyle,
                              tokens::kInkSecondary, this);
  label->setObjectName("footer_text");
  label->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
}

// Finds the label by the object name set in the constructor; the two strings have to change
// together, as the result is used without a null check.
QString Footer::text() const { return findChild<QLabel*>("footer_text")->text(); }

// ---- HomeContent ----

HomeContent::HomeContent(bool phone, HomeActions actions, TimerSource& timers, QWidget* parent)
    : QWidget(parent), phone_(phone) {
  setObjectName("home_content");
  auto* icon = new AnimatedHeroIcon(80, timers, kAppIconAsset, this);
  icon->setObjectName("hero_icon");
  // headlinePx() and buttonHeight() read phone_, which the initialiser list has set before this
  // body runs.
  auto* headline = new Headline(headlinePx(), this);
  auto* ctas = new CtaStack(phone, buttonHeight(), std::move(actions.getStarted),
                            std::move(actions.useAsGuest), this);
  auto* grid = new FeatureCardGrid(phone, this);
  auto* footer = new Footer(this);

  auto* column = new QVBoxLayout(this);
  // Room above the icon for the logo and pulse it draws past its box.
  column->setContentsMargins(0, UiScale::px(this, kIconSpill), 0, 0);
  // No general spacing, because the gap after each piece is different and is added by hand.
  column->setSpacing(0);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addSpacing(UiScale::px(this, kIconGap));
  column->addWidget(headline);
  column->addSpacing(UiScale::px(this, kHeadlineGap));
  column->addWidget(ctas);
  column->addSpacing(UiScale::px(this, kGridGap));
  column->addWidget(grid);
  column->addSpacing(UiScale::px(this, kFooterGap));
  column->addWidget(footer);
  UiScale::bind(this, {.minimumSize = QSizeF(0, 0)});
}

// ---- HomeScreen ----

namespace {

// The scrolling column: the content centred, at most the column width, centred vertically
// when shorter than the page.
class HomeColumn : public QWidget {
 public:
  HomeColumn() {
    setObjectName("home_column");
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    row_ = new QHBoxLayout;
    row_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(row_);
    outer->addStretch(1);
    UiScale::bind(this,
                  {.layoutMargins = QMarginsF(kSidePadding, kTopBottom, kSidePadding, kTopBottom)});
  }

  // Deleting the layout items frees the spacers and the widget's wrapper, not the former content
  // widget itself; HomeScreen schedules that deletion before it calls this.
  void setContent(QWidget* content) {
    while (QLayoutItem* item = row_->takeAt(0)) delete item;
    content->setParent(this);
    // The content alone has a stretch factor, so it takes the width up to this maximum; past that,
    // the spacers on both sides centre it.
    content->setMaximumWidth(UiScale::px(this, kMaxColumn));
    row_->addStretch(0);
    row_->addWidget(content, 1);
    row_->addStretch(0);
    // Changing a widget's parent hides it, so content swapped into a page already on screen would
    // stay invisible without this.
    content->show();
  }

 private:
  QHBoxLayout* row_;
};

}  // namespace

HomeScreen::HomeScreen(Router& router, AppPrefsNotifier& prefs, TimerSource& timers,
                       QWidget* parent)
    : QWidget(parent), router_(router), prefs_(prefs), timers_(timers) {
  setObjectName("home_screen");
  column_ = new HomeColumn;
  fillWithHeroScroll(this, column_, "home_scroll");
  // Builds the first content straight away, so content() is not null once the constructor is done.
  rebuildIfLayoutChanged();
}

bool HomeScreen::event(QEvent* e) {
  const bool handled = QWidget::event(e);
  if (e->type() == QEvent::Resize || e->type() == QEvent::Show) rebuildIfLayoutChanged();
  return handled;
}

void HomeScreen::rebuildIfLayoutChanged() {
  const bool phone = isMobile(this);
  // Resizing within one layout stops here and keeps the existing widgets and their state.
  if (content_ && content_->phone() == phone) return;
  // This runs inside event handling, so the old content is deleted later from the event loop, when
  // no handler of its own can still be running.
  if (content_) content_->deleteLater();
  // The callbacks hold a guarded pointer and do nothing once the page is gone.
  QPointer<HomeScreen> self(this);
  content_ = new HomeContent(phone,
                             {.getStarted =
                                  [self] {
                                    if (self) self->router_.push("/signin");
                                  },
                              .useAsGuest =
                                  [self] {
                                    if (self) self->startAsGuest();
                                  }},
                             timers_);
  // The header knows the column only as a QWidget because HomeColumn is local to this file; the
  // constructor stores nothing else there, so the cast holds.
  static_cast<HomeColumn*>(column_)->setContent(content_);
}

void HomeScreen::startAsGuest() {
  QPointer<HomeScreen> self(this);
  // The coroutine lambda captures nothing and takes all it needs as parameters, which are copied
  // into the coroutine frame. Captures would live in the temporary lambda object and be gone after
  // the first suspension. The router and preferences go in as references because they outlive the
  // page.
  fireAndForget(
      [](QPointer<HomeScreen> self, AppPrefsNotifier& prefs, Router& router) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
          auto completing = prefs.completeOnboarding(AccountState::guest);
          co_await std::move(completing);
        } catch (...) {
          failure = std::current_exception();
        }
        // Comes before both outcomes: if the page was destroyed during the wait, there is neither
        // a toast nor a navigation. That is why the failure is stored first and handled only
        // below.
        if (!self) co_return;
        if (failure) {
          QString reason;
          // Rethrown to recover its type: a standard exception supplies its own text, and others
          // get a fixed one.
          try {
            std::rethrow_exception(failure);
          } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
          } catch (...) {
            reason = "unknown error";
          }
          KToast::show(self, "Could not continue as guest: " + reason, KToastType::error);
          co_return;
        }
        router.go("/main");
      }(self, prefs_, router_));
}

}  // namespace korvane
