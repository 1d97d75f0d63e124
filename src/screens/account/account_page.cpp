/*
 * Builds the shared page frame from the inside out: logo and card go into a column, the column
 * into a scroll area, and that through the edge fade and the gradient into the page's own layout.
 * The widgets made here start without a parent and are taken over by the layout or container they
 * are put in. The page must not have a layout yet, because Qt refuses a second one.
 */
#include "screens/account/account_page.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "screens/account/account_gap.h"
#include "screens/account/shadow_card.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/edge_fade_scroll.h"
#include "ui/widgets/hero_gradient_background.h"
#include "ui/widgets/shell_logo.h"

namespace korvane {

namespace {

constexpr double kLogoHeight = 48;
constexpr double kLogoGap = 24;
constexpr double kSideInset = 24;
constexpr double kTopMargin = 16;
constexpr double kBottomMargin = 40;
constexpr double kCardMaxWidth = 500;

class LogoLink : public ShellLogo {
 public:
  LogoLink(std::function<void()> onTap) : ShellLogo(kLogoHeight), onTap_(std::move(onTap)) {
    setObjectName("shell_logo");
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Accepting the press makes this widget the receiver of the release, even when the pointer has
  // left it by then.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // A press dragged off the logo before the release is thereby cancelled.
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

void buildAccountPage(QWidget* page, ShadowCard* card, std::function<void()> onLogo) {
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, Qt::white);
  page->setPalette(palette);

  card->setMaxCardWidth(kCardMaxWidth);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  auto* column = new QWidget;
  column->setObjectName("account_column");
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(0);
  layout->addStretch(1);
  auto* logoRow = new QHBoxLayout;
  logoRow->addStretch(1);
  logoRow->addWidget(new LogoLink(std::move(onLogo)));
  logoRow->addStretch(1);
  layout->addLayout(logoRow);
  layout->addWidget(accountGap(kLogoGap));
  auto* cardRow = new QHBoxLayout;
  cardRow->addStretch(1);
  // The 1000 to 1 stretch gives the card nearly the whole row until its maximum width; the side
  // stretches then share the rest. In a row of 752 a card of 500 leaves 126 on each side.
  cardRow->addWidget(card, 1000);
  cardRow->addStretch(1);
  layout->addLayout(cardRow);
  layout->addStretch(1);
  UiScale::bind(column,
                {.layoutMargins = QMarginsF(kSideInset, kTopMargin, kSideInset, kBottomMargin)});

  auto* scroll = new QScrollArea;
  scroll->setObjectName("account_scroll");
  // Lets the column grow to the viewport's height, which gives its outer stretches the free space
  // that centres the content.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The wheel and the keys scroll; a bar would only crowd the faded edge.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(column);

  auto* root = new QVBoxLayout(page);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(new HeroGradientBackground(new EdgeFadeScroll(scroll)));
}

}  // namespace korvane
