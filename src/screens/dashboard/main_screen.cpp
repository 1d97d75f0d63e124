/*
 * Assembles the dashboard as one scrolling column over the hero background, with the ad banner
 * below the scroll area so it stays in view. The account state and name reach the widgets through
 * rebuild(), once from the constructor and again from the preferences listener, which then asks
 * for an announcement refresh. The lifecycle listener and the first-frame callback ask for one
 * too, and all three pass through refreshAnnouncements(), where the notification preference is
 * checked. The app version arrives later from a coroutine, which may finish after the page is
 * gone.
 */
#include "screens/dashboard/main_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/owner_guard.h"
#include "core/task_helpers.h"
#include "platform/app_version_reader.h"
#include "screens/dashboard/announcement_admission.h"
#include "screens/dashboard/announcements_bell.h"
#include "screens/dashboard/dashboard_widgets.h"
#include "ui/kit/app_lifecycle.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/ad_banner.h"
#include "ui/widgets/gradient_text.h"
#include "ui/widgets/hero_gradient_background.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

// Sizes before scaling. The side padding lies inside the column, so its cap is 560 + 2 * 20 = 600
// and the content keeps 560.
constexpr double kColumnWidth = 560;
constexpr double kSidePadding = 20;
constexpr double kSectionGap = 20;

// A guest is greeted as "there" even if a name is stored. "User" replaces only a missing name; a
// name stored as an empty string is returned as it is.
QString nameFor(const AppPrefsNotifier& prefs) {
  if (prefs.accountState() == AccountState::guest) return "there";
  return prefs.userName().value_or("User");
}

}  // namespace

// ---- WelcomeBlock ----

WelcomeBlock::WelcomeBlock(AppPrefsNotifier& prefs, const Clock* clock, QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      name_(new GradientText({}, tokens::kHeadlineMedium, 1, brandGradient(), this)),
      bell_(new AnnouncementsBell(prefs, {}, clock, this)) {
  setObjectName("welcome_block");
  label_->setObjectName("welcome_label");
  label_->setTextFormat(Qt::PlainText);
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, tokens::color(tokens::kInkSecondary));
  label_->setPalette(pal);
  UiScale::bind(label_, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 12, 700, 1.4}});

  auto* hello = new QLabel("Hello, ", this);
  hello->setObjectName("welcome_hello");
  // The same palette copy serves both labels; only the text colour differs.
  pal.setColor(QPalette::WindowText, tokens::color(tokens::kInk));
  hello->setPalette(pal);
  UiScale::bind(hello, {.textStyle = tokens::kHeadlineMedium});
  name_->setObjectName("welcome_name");
  // The name's own width hint is ignored, so a long name cannot widen the row; it gets what
  // "Hello, " and the bell leave over.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* greeting = new QHBoxLayout;
  greeting->setContentsMargins(0, 0, 0, 0);
  greeting->setSpacing(0);
  greeting->addWidget(hello, 0, Qt::AlignBottom);
  greeting->addWidget(name_, 1, Qt::AlignBottom);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(4);
  texts->addWidget(label_);
  texts->addLayout(greeting);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addLayout(texts, 1);
  row->addWidget(bell_, 0, Qt::AlignTop);
  // The label and the name have no text until this first update.
  update(prefs);
}

// Hides the update() overloads of QWidget, so a repaint request on this type has to be written
// QWidget::update().
void WelcomeBlock::update(const AppPrefsNotifier& prefs) {
  label_->setText(prefs.accountState() == AccountState::guest ? "WELCOME" : "WELCOME BACK");
  name_->setText(nameFor(prefs));
}

QString WelcomeBlock::label() const { return label_->text(); }
QString WelcomeBlock::name() const { return name_->text(); }

// ---- MainScreen ----

MainScreen::MainScreen(AppPrefsNotifier& prefs, MainScreenOptions options, QWidget* parent)
    : QWidget(parent), prefs_(&prefs), options_(std::move(options)) {
  setObjectName("/main");
  // Filled in here so that refreshAnnouncements() can call it without a null check.
  if (!options_.refresh) {
    options_.refresh = [](AnnouncementsService::Transform transform, bool force) {
      fireAndForget(AnnouncementsService::instance().maybeRefresh(std::move(transform), force));
    };
  }
  // Makes the click handlers. The member pointer picks push or replace, and options_ is read at
  // click time: go(&MainScreenOptions::push, "/settings") gives a handler that calls
  // options_.push("/settings"), or does nothing when push is not set.
  auto go = [this](std::function<void(const QString&)> MainScreenOptions::*how, QString to) {
    return [this, how, to] {
      if (options_.*how) (options_.*how)(to);
    };
  };

  auto* column = new QWidget;
  column->setObjectName("main_column");
  auto* col = new QVBoxLayout(column);
  welcome_ = new WelcomeBlock(prefs, options_.clock, column);
  auto* strip = new StatusStrip(go(&MainScreenOptions::replace, "/signup"), column);
  strip->setAccountServer(options_.accountServer);
  strip_ = strip;
  col->addWidget(welcome_);
  col->addWidget(strip_);
  col->addWidget(new FeaturedSimulatorCard(
      go(&MainScreenOptions::push, "/projects"),
      options_.timers ? *options_.timers : TimerSource::system(), column));
  col->addWidget(new QuickActionsGrid(
      {
          {0xF1D1, "Calculators", "Ohm's law, wire sizing", "quick_action_calculators",
           go(&MainScreenOptions::push, "/calculators")},
          {0xF4B9, "Settings", "Preferences", "quick_action_settings",
           go(&MainScreenOptions::push, "/settings")},
          {0xF3B4, "Contact", "Help & feedback", "quick_action_contact",
           go(&MainScreenOptions::push, "/contact")},
      },
      column));
  col->addWidget(new BottomCaption(column));
  UiScale::bind(column, {.layoutMargins = QMarginsF(kSidePadding, 28, kSidePadding, 28),
                         .layoutSpacing = kSectionGap});
  column_ = column;

  // The column keeps its width, centred; on desktop it is centred vertically too.
  column_->setMaximumWidth(UiScale::px(this, kColumnWidth + 2 * kSidePadding));
  auto* content = new QWidget;
  content->setObjectName("main_content");
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  const bool phone = isMobile(this);
  // With a stretch above and below, the desktop column sits in the middle; a phone gets only the
  // lower one, so its content starts at the top.
  if (!phone) outer->addStretch(1);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  // At 100 to 1 the column takes nearly all the width until it meets its maximum: of 510 pixels it
  // gets about 500. Beyond the maximum the two side stretches share the rest and centre it.
  centred->addWidget(column, 100);
  centred->addStretch(1);
  outer->addLayout(centred);
  outer->addStretch(1);

  auto* scroll = new QScrollArea;
  // No Tab stop of its own: Tab goes to the controls, and the page scrolls to each.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setObjectName("main_scroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  scroll->setWidget(content);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(new HeroGradientBackground(scroll, HeroGradientBackground::kDefaultOpacity, this),
                  1);
  page->addWidget(new AdBanner(AdPlacement::main, {}, this));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, tokens::color(tokens::kScaffold));
  setPalette(pal);

  rebuild();
  prefsSub_ = prefs.addListener([this] {
    rebuild();
    refreshAnnouncements();
  });
  AppLifecycle& lifecycle = options_.lifecycle ? *options_.lifecycle : AppLifecycle::instance();
  lifecycleSub_ = lifecycle.onChanged([this](AppLifecycleState state) {
    // Other lifecycle states are ignored; only the return to the foreground asks for a refresh.
    if (state == AppLifecycleState::resumed) refreshAnnouncements();
  });

  AppVersionReader* reader = options_.versionReader;
  if (!reader) {
    // Held in a member because readVersion() still uses the raw pointer after the constructor has
    // returned.
    ownReader_ = std::make_unique<BuildAppVersionReader>();
    reader = ownReader_.get();
  }
  fireAndForget(readVersion(reader));
  afterNextFrame(
      this, [this] { refreshAnnouncements(); },
      options_.timers ? *options_.timers : TimerSource::system());
}

MainScreen::~MainScreen() = default;

// The maximum width is a computed pixel value, so it is worked out again when the scale changes
// and when the widget is polished, before it is first shown. The event still goes on to the base
// class.
bool MainScreen::event(QEvent* event) {
  if (isScaleEvent(event) || event->type() == QEvent::Polish) {
    column_->setMaximumWidth(UiScale::px(this, kColumnWidth + 2 * kSidePadding));
  }
  return QWidget::event(event);
}

void MainScreen::rebuild() {
  welcome_->update(*prefs_);
  strip_->setVisible(prefs_->accountState() == AccountState::guest);
}

// The single gate for refreshes: with product updates turned off the service is not called. The
// transform is built anew from the preferences on each call, and a pending bootstrap is passed as
// the force flag.
void MainScreen::refreshAnnouncements() {
  if (!prefs_->productUpdatesNotifications()) return;
  options_.refresh(admissionTransform(*prefs_), prefs_->pendingAnnouncementsBootstrap());
}

QCoro::Task<void> MainScreen::readVersion(AppVersionReader* reader) {
  OwnerGuard guard(this);
  QString version;
  try {
    version = (co_await reader->read()).version;
  } catch (...) {
    co_return;  // the version stays empty and compares as 0.0.0
  }
  // The page may have been destroyed during the wait, so the result stays in a local until the
  // guard has been checked; members are touched only after that.
  if (!guard) co_return;
  appVersion_ = version;
  welcome_->bell()->setAppVersion(version);
}

}  // namespace korvane
