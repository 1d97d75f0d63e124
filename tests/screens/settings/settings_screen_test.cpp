/*
 * Drives the settings page with taps, key presses and focus moves, over an ini file in a temporary
 * folder, a fake account service, a fake version reader and a clock that the tests move by hand. A
 * test first sets the account and the stored values, then calls open(), which loads the
 * preferences and builds the page and its overlay host. Results are read from the preferences, the
 * file, the toast, the open dialog, the paths the page asked for and the calls the account service
 * received. Taps start asynchronous work, so the event loop is flushed before its outcome is
 * checked. The deletion and password fixtures add the steps that open their dialogs, and the
 * system back test runs the page inside a router.
 */
#include "screens/settings/settings_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>

#include "../screen_harness.h"
#include "core/completion.h"
#include "core/error_hooks.h"
#include "platform/backend/backend_errors.h"
#include "platform/ini_key_value_store.h"
#include "screens/account/auth_messages.h"
#include "screens/settings/account_creation_section.h"
#include "screens/settings/settings_account.h"
#include "support/qt/fake_app_version_reader.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/tab_walk.h"
#include "support/ui/widget_testing.h"
#include "support/ui/window_sizes.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/modal.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/widgets/app_select.h"
#include "ui/widgets/app_switch.h"
#include "ui/widgets/app_toggle_group.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {
namespace {

using testing::FakeAppVersionReader;
using testing::FakeAuthService;
using testing::FakeTimerSource;
using testing::findByKey;
using testing::flushEvents;
using testing::runSync;
using testing::tap;

// dynamic_cast needs no Q_OBJECT in the class, unlike qobject_cast. The result is null both when
// no widget has the key and when the widget found is of another type.
template <typename T>
T* findAs(QWidget* root, const QString& key) {
  return dynamic_cast<T*>(findByKey(root, key));
}

// The page in a window with its overlay host, over a settings file in a temporary folder.
class SettingsScreenTest : public testing::WidgetTest {
 protected:
  // No page is built here: each test first arranges the account, the stored values or the update
  // check, and then calls open().
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    store = std::make_unique<IniKeyValueStore>(dir.filePath("settings.ini"));
    version.version = {"1.4.0", "12"};
  }

  // The window goes first because the page holds pointers to the preferences, the account service,
  // the version reader and the clock.
  void TearDown() override {
    window.reset();
    flushEvents();
    timers.runOut();  // the closed page's detached steps end
    WidgetTest::TearDown();
  }

  // This writes to the store and not to loaded preferences, so it has to come before open(), which
  // reads them.
  void givenStored(const QString& key, double value) { runSync(store->writeDouble(key, value)); }

  // Each call loads the preferences afresh and drops the earlier notifier. The old page still
  // points to that one, so a test that opens the page twice resets the window before the second
  // call.
  SettingsScreen& open(double scale = 1.0, QSize size = {1000, 2400}) {
    prefs = runSync(AppPrefsNotifier::load(*store));
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    SettingsScreenDeps deps{.prefs = prefs.get(),
                            .auth = &auth,
                            .go = [this](const QString& to) { went << to; },
                            .version = &version,
                            .timers = &timers};
    // Without a check set by the test, the member of the deps keeps its own default and is not
    // overwritten with an empty function.
    if (check) deps.checkForUpdates = check;
    screen = new SettingsScreen(std::move(deps));
    layout->addWidget(screen);
    overlays = new OverlayHost(window.get());
    overlays->setTimerSource(timers);
    UiScale::setFactor(window.get(), scale);
    window->resize(size);
    window->show();
    flushEvents();
    flushEvents();  // the version reader's answer lands a turn of the loop later
    return *screen;
  }

  // Gives null when nothing in the window has the name. The search starts at the window, so it
  // also reaches what lies on its overlay host.
  QWidget* key(const QString& name) const { return findByKey(window.get(), name); }

  QString toast() const {
    QWidget* shown = overlays->toast();
    auto* label = shown ? findByKey<QLabel>(shown, "k_toast_message") : nullptr;
    return label ? label->text() : QString();
  }

  // The toast is still up just before `ms` and gone at it.
  void expectToastLasts(int ms) {
    // For 3000 ms the clock moves 2999 ms and the same text must still show, then 1 ms more and it
    // must be gone. This holds only if the clock has not moved since the toast came up.
    const QString shown = toast();
    timers.advance(ms - 1);
    flushEvents();
    EXPECT_EQ(toast(), shown);
    timers.advance(1);
    flushEvents();
    EXPECT_EQ(toast(), QString());
  }

  // A route that is closing can still be in the host's list while its transition runs, so it is
  // passed over. Null therefore means that no dialog is open to the user, even if one is still
  // fading.
  ModalRoute* dialog() const {
    const auto all = overlays->modals();
    for (ModalRoute* route : all) {
      if (!route->isClosing()) return route;
    }
    return nullptr;
  }

  // A second store object on the same file shows what has reached the disk and not what the
  // notifier holds in memory. The fallback text tells a removed key from a name stored as empty.
  QString storedUserName() const {
    IniKeyValueStore reread(dir.filePath("settings.ini"));
    return reread.readText(prefkeys::kUserName, "<absent>");
  }

  // The focus comes first because the page refills an unfocused name field when the account
  // changes. setText replaces the whole content, so earlier text need not be cleared.
  void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->setText(text);
  }

  // Members are destroyed in reverse order, so the store and the preferences go before the folder
  // that holds their file.
  QTemporaryDir dir;
  std::unique_ptr<IniKeyValueStore> store;
  std::unique_ptr<AppPrefsNotifier> prefs;
  FakeAuthService auth;
  FakeAppVersionReader version;
  FakeTimerSource timers;
  // Empty by default. A test that needs its own update check must set it before open(), which
  // copies it into the page's deps.
  UpdateCheck check;
  // There is no router in this fixture: the paths the page asks to go to are collected here in
  // order.
  QStringList went;
  std::unique_ptr<QWidget> window;
  SettingsScreen* screen = nullptr;
  OverlayHost* overlays = nullptr;
};

// The nearest step wins: 0.79 is 0.04 from 0.75 and 0.06 from 0.85, while 0.84 is 0.01 from 0.85.
// Values beyond the ends, 0.5 and 3.0, take the first and the last step.
TEST(SnapZoomTest, NearestStep) {
  const std::pair<double, double> cases[] = {{0.5, 0.75}, {0.79, 0.75}, {0.84, 0.85}, {0.9, 0.85},
                                             {1.0, 1.0},  {1.1, 1.15},  {1.21, 1.25}, {3.0, 1.25}};
  for (auto [value, step] : cases) EXPECT_EQ(snapZoom(value), step) << value;
}

TEST_F(SettingsScreenTest, SectionsInOrderWithTitlesAndSubtitles) {
  auth.givenConfirmedAccount();
  open();
  std::vector<QWidget*> titles;
  // Sections that are hidden for this account stay in the widget tree with their titles, so only
  // titles visible in the window are gathered.
  for (auto* label : window->findChildren<QLabel*>("section_title")) {
    if (label->isVisibleTo(window.get())) titles.push_back(label);
  }
  // findChildren follows the widget tree and not the screen. Sorting by the height in the window
  // makes the list below a check of the order the user sees.
  std::sort(titles.begin(), titles.end(), [this](QWidget* a, QWidget* b) {
    return a->mapTo(window.get(), QPoint()).y() < b->mapTo(window.get(), QPoint()).y();
  });
  QStringList shown;
  for (QWidget* title : titles) {
    auto* subtitle = title->parentWidget()->findChild<QLabel*>("section_subtitle");
    shown << static_cast<QLabel*>(title)->text() + " / " + subtitle->text();
  }
  EXPECT_EQ(shown,
            QStringList({"About Korvane / App version & updates", "Profile / Your personal info",
                         "Simulator / Customize the simulation workspace",
                         "Appearance / Theme & editor preferences",
                         "Notifications / Decide what we ping you about",
                         "Security / Keep your account safe"}));
  // The column keeps to its width, centred.
  QWidget* column = key("settings_column");
  EXPECT_LE(column->width(), 768);
  // A column 768 px wide in the 1000 px window should start at 116. The 2 px of tolerance leaves
  // room for rounding.
  EXPECT_NEAR(column->mapTo(window.get(), QPoint()).x(), (1000 - column->width()) / 2, 2);
  // The account actions close the page, under the last section.
  EXPECT_GT(key("sign_out_button")->y(), key("security_section")->y());
  EXPECT_GT(key("delete_account_button")->y(), key("sign_out_button")->y());
  EXPECT_FALSE(key("privacy_section")->isVisible());
}

// A stored 1.1 shows as 115% from the start, while the preference stays 1.1 until a zero-length
// step of the clock has run. Only then do the notifier and the file both hold 1.15.
TEST_F(SettingsScreenTest, ZoomBetweenStepsShowsTheNearestAndStoresItAfterTheFrame) {
  struct Case {
    double stored;
    QString shown;
    double written;
  };
  for (const Case& c : {Case{1.1, "115%", 1.15}, Case{3.0, "125%", 1.25}}) {
    givenStored(prefkeys::kZoomLevel, c.stored);
    open();
    auto* zoom = findAs<AppSelect<double>>(window.get(), "zoom_level");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->shownText(), c.shown);
    EXPECT_EQ(prefs->zoomLevel(), c.stored) << "written only after the frame";
    timers.advance(0);
    flushEvents();
    EXPECT_EQ(prefs->zoomLevel(), c.written);
    IniKeyValueStore reread(dir.filePath("settings.ini"));
    EXPECT_EQ(reread.readDouble(prefkeys::kZoomLevel, 0), c.written);
    // The page has to be gone before the next round, where open() replaces the notifier it points
    // to.
    window.reset();
  }
}

TEST_F(SettingsScreenTest, ChoosingAZoomStoresIt) {
  open();
  auto* zoom = findAs<AppSelect<double>>(window.get(), "zoom_level");
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->labels(), QStringList({"75%", "85%", "100%", "115%", "125%"}));
  EXPECT_EQ(zoom->shownText(), "100%");
  tap(zoom);
  flushEvents();
  ASSERT_NE(zoom->menu(), nullptr);
  auto items = zoom->menu()->findChildren<QWidget*>("app_select_item");
  ASSERT_EQ(items.size(), 5);
  // The menu's items follow the order of the labels, so index 3 is 115%.
  tap(items[3]);
  flushEvents();
  EXPECT_EQ(prefs->zoomLevel(), 1.15);
  EXPECT_EQ(zoom->shownText(), "115%");
}

// A zoom chosen in the page lays it out again at the new scale; the zoom row stays in view, as
// the program's shell applies each stored zoom to the window. The row starts low in the view,
// where a larger zoom would push it out, or at the top, where a smaller one would.
TEST_F(SettingsScreenTest, TheZoomRowStaysInViewAfterEachZoomChange) {
  const QSize sizes[] = {{956, 748}, {1280, 748}, {1920, 1080}};
  enum class Start { low, high };
  for (const QSize size : sizes) {
    for (const Start start : {Start::low, Start::high}) {
      SCOPED_TRACE(QString("%1x%2 %3")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(start == Start::low ? "low" : "high")
                       .toStdString());
      window.reset();
      open(1.0, size);
      // This listener stands in for the shell. It is released at the end of each round, before the
      // next one drops the window and the preferences that it uses.
      const Subscription applied =
          prefs->addListener([this] { UiScale::setFactor(window.get(), prefs->zoomLevel()); });
      auto* zoom = findAs<AppSelect<double>>(window.get(), "zoom_level");
      ASSERT_NE(zoom, nullptr);
      QWidget* row = zoom->parentWidget();
      auto* scroll = findAs<QScrollArea>(window.get(), "settings_scroll");
      ASSERT_NE(scroll, nullptr);
      QWidget* view = scroll->viewport();
      // Measured in the scrolled content and not in the view, so the figure does not depend on
      // where the bar stands.
      const int rowTop = row->mapTo(scroll->widget(), QPoint(0, 0)).y();
      // The low start leaves 8 px under the row. With a view of 700 px and a row of 60 px, lowTop
      // is 632; a row at 900 in the content then needs the bar at 268, and shows from 632 to 692.
      const int lowTop = view->height() - row->height() - 8;
      scroll->verticalScrollBar()->setValue(start == Start::low ? rowTop - lowTop : rowTop);
      flushEvents();
      // The page starts at 100 %, so every step is a real change. The order mixes large and small
      // jumps in both directions, and each one starts from the scroll position the last one left.
      for (const int step : {4, 2, 0, 3, 1, 2}) {  // 125, 100, 75, 115, 85, 100 %
        SCOPED_TRACE(step);
        tap(zoom);
        flushEvents();
        ASSERT_NE(zoom->menu(), nullptr);
        auto items = zoom->menu()->findChildren<QWidget*>("app_select_item");
        ASSERT_EQ(items.size(), 5);
        tap(items[step]);
        flushEvents();
        // Without this the next check could pass because the zoom was never applied to the window.
        ASSERT_EQ(UiScale::of(zoom), prefs->zoomLevel());
        const QRect shown(row->mapTo(view, QPoint(0, 0)), row->size());
        EXPECT_TRUE(view->rect().contains(shown))
            << shown.top() << ".." << shown.bottom() << " in 0.." << view->height();
      }
    }
  }
}

// With nothing stored both switches start on, so one tap each must turn them off, in the
// preference as well as in the control.
TEST_F(SettingsScreenTest, SwitchesCallTheirSettersAndComingSoonControlsIgnoreTaps) {
  open();
  auto* labels = findAs<AppSwitch>(window.get(), "show_component_labels");
  auto* updates = findAs<AppSwitch>(window.get(), "product_updates");
  ASSERT_TRUE(labels && updates);
  tap(labels);
  flushEvents();
  EXPECT_FALSE(prefs->showComponentLabels());
  EXPECT_FALSE(labels->value());
  tap(updates);
  flushEvents();
  EXPECT_FALSE(prefs->productUpdatesNotifications());
  EXPECT_FALSE(updates->value());

  // The count starts after the two working switches have been used. Any preference written by the
  // controls tapped below would raise it above 0.
  int changes = 0;
  auto sub = prefs->addListener([&changes] { ++changes; });
  auto* twoFactor = findAs<AppSwitch>(window.get(), "two_factor");
  auto* wiring = findAs<AppToggleGroup>(window.get(), "wiring_style");
  auto* theme = findAs<AppToggleGroup>(window.get(), "theme");
  ASSERT_TRUE(twoFactor && wiring && theme);
  tap(twoFactor);
  // segmentRect is in the group's own coordinates, so the point is mapped to the window before the
  // tap.
  testing::tapAt(window.get(), wiring->mapTo(window.get(), wiring->segmentRect(1).center()));
  testing::tapAt(window.get(), theme->mapTo(window.get(), theme->segmentRect(1).center()));
  tap(key("language"));
  flushEvents();
  EXPECT_FALSE(twoFactor->value());
  EXPECT_EQ(wiring->selected(), "Bezier");
  EXPECT_EQ(theme->selected(), "Light");
  EXPECT_EQ(findAs<AppSelectBase>(window.get(), "language")->menu(), nullptr);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(overlays->popup(), nullptr);
}

TEST_F(SettingsScreenTest, TabReachesEveryRowInUseWithARingAndKeysWorkThem) {
  auth.givenConfirmedAccount();
  open();
  // Key presses and the focus widget depend on an active window, so it is activated before the
  // walk.
  QApplication::setActiveWindow(window.get());
  // Once round the page: what Tab reaches, in order, each tap target with its ring.
  QStringList reached;
  screen->setFocus(Qt::OtherFocusReason);
  for (const testing::TabStop& stop : testing::walkTabs(40)) {
    ASSERT_NE(stop.widget, nullptr);
    reached << stop.widget->objectName();
    if (stop.hasTap) {
      EXPECT_TRUE(stop.ringShown) << stop.widget->objectName().toStdString();
    }
  }
  QStringList rows;
  // Only stops with a KeyboardTap are kept for the exact order. Stops without one, such as a text
  // field, drop out of this list but remain in `reached` for the check after it.
  for (const QString& name : reached) {
    if (KeyboardTap::of(key(name))) rows << name;
  }
  EXPECT_EQ(rows, (QStringList{"check_for_updates", "save_profile", "show_component_labels",
                               "zoom_level", "product_updates", "change_password",
                               "sign_out_button", "delete_account_open"}));
  for (const char* shownOnly :
       {"two_factor", "wiring_style", "theme", "language", "profile_email"}) {
    EXPECT_FALSE(reached.contains(shownOnly)) << shownOnly;
  }

  key("show_component_labels")->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Space);
  flushEvents();
  EXPECT_FALSE(prefs->showComponentLabels());
  key("zoom_level")->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Return);
  ASSERT_NE(overlays->popup(), nullptr);
  // The menu opens on the current 100%, so one Down moves to 115% and Return takes it.
  testing::pressKey(Qt::Key_Down);
  testing::pressKey(Qt::Key_Return);
  flushEvents();
  EXPECT_EQ(prefs->zoomLevel(), 1.15);
  key("sign_out_button")->setFocus(Qt::TabFocusReason);
  // The keypad's Enter is a key of its own in Qt, apart from Return, and has to work the button
  // too.
  testing::pressKey(Qt::Key_Enter, Qt::KeypadModifier);
  flushEvents();
  EXPECT_EQ(went, QStringList{"/"});
}

// A control that Tab reaches comes whole into view with the least scroll that shows it, also
// when the focus comes from outside the page (the shell's sidebar) and wraps round to its top.
TEST_F(SettingsScreenTest, TabScrollsTheControlItReachesIntoViewAndNoFurther) {
  auth.givenGuest();
  open(1.25, {956, 748});
  QApplication::setActiveWindow(window.get());
  // The button lives on the stack but is a child of the window. It is destroyed when the test body
  // ends, before TearDown deletes the window, and so takes itself out of the parent in time.
  QPushButton sidebar("Sign out", window.get());  // the last stop before the page's first
  KeyboardTap::attach(&sidebar);
  sidebar.show();
  auto* scroll = findAs<QScrollArea>(window.get(), "settings_scroll");
  QScrollBar* bar = scroll->verticalScrollBar();
  // If the whole page fitted the view, nothing could scroll and the checks below would prove
  // nothing.
  ASSERT_GT(bar->maximum(), 0);
  auto placeInView = [scroll] {
    QWidget* focused = QApplication::focusWidget();
    return QRect(focused->mapTo(scroll->viewport(), QPoint(0, 0)), focused->size());
  };

  // With the page scrolled to its end, Tab wraps round to a control above the view. The least
  // scroll that shows it whole puts its top edge exactly on the view's top, at 0.
  bar->setValue(bar->maximum());
  sidebar.setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), key("create_account_button"));
  EXPECT_EQ(placeInView().top(), 0);

  // The mirror case: the control now lies below the view, so the least scroll brings its bottom
  // edge level with the view's bottom. Both values come from QRect::bottom(), so they count the
  // last pixel in the same way.
  bar->setValue(0);
  key("change_password")->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), key("sign_out_button"));
  EXPECT_EQ(placeInView().bottom(), scroll->viewport()->rect().bottom());
}

TEST_F(SettingsScreenTest, AboutShowsTheVersionOrADash) {
  open();
  flushEvents();
  EXPECT_EQ(findAs<QLabel>(window.get(), "version_text")->text(), "1.4.0 (build 12)");
  window.reset();
  // The reader is set to fail before the second page opens, since the page asks for the version as
  // it opens. The row then shows a dash and no error text.
  version.fail = true;
  open();
  flushEvents();
  EXPECT_EQ(findAs<QLabel>(window.get(), "version_text")->text(), "\u2014");
}

// Each row's label stands level with the middle of its control proper (the version text, a
// switch's drawn track, a select, a shown-only control above its note), at every window size and
// at 125 %.
TEST_F(SettingsScreenTest, RowLabelsStandLevelWithTheirControls) {
  for (const testing::WindowSize& size : testing::kCheckedWindowSizes) {
    SCOPED_TRACE(size.trace());
    window.reset();
    open(size.zoom, size.window);
    std::vector<SRow*> rows;  // SRow has no meta-object of its own: findChildren cannot tell it
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (auto* row = dynamic_cast<SRow*>(w)) rows.push_back(row);
    }
    // A search that found no rows would let the loop below pass without checking anything.
    ASSERT_GE(rows.size(), 7u);
    for (SRow* row : rows) {
      auto* label = findAs<QLabel>(row, "row_label");
      ASSERT_NE(label, nullptr);
      SCOPED_TRACE(label->text().toStdString());
      QWidget* proper = row->control();
      // A shown-only control is wrapped together with its note. The middle of the wrapper would
      // lie too low, so the control inside is measured.
      if (auto* soon = dynamic_cast<ComingSoonControl*>(proper)) proper = soon->control();
      // The middle of the first text line is used and not that of the label's box, which the
      // layout may stretch. A label at 10 with a font height of 16 gives 18, level with a switch
      // at 8 that is 20 high.
      const double labelMiddle =
          label->mapTo(row, QPoint(0, 0)).y() + label->fontMetrics().height() / 2.0;
      double controlMiddle = proper->mapTo(row, QPoint(0, 0)).y() + proper->height() / 2.0;
      if (auto* text = qobject_cast<QLabel*>(proper)) {
        controlMiddle = text->mapTo(row, QPoint(0, 0)).y() + text->fontMetrics().height() / 2.0;
      }
      EXPECT_NEAR(labelMiddle, controlMiddle, 1.0);
    }
  }
}

// The stored 1.15 is already one of the steps, so exactly one item must carry the mark, and it
// must be the one shown in the closed control.
TEST_F(SettingsScreenTest, TheZoomMenuMarksTheCurrentZoom) {
  givenStored(prefkeys::kZoomLevel, 1.15);
  open();
  auto* zoom = findAs<AppSelect<double>>(window.get(), "zoom_level");
  zoom->openMenu();
  flushEvents();
  QStringList chosen;
  for (QWidget* item : zoom->menu()->findChildren<QWidget*>("app_select_item")) {
    if (item->property("chosen").toBool()) chosen << item->property("label").toString();
  }
  EXPECT_EQ(chosen, QStringList{"115%"});
}

TEST_F(SettingsScreenTest, TwoQuickUpdateChecksRunOne) {
  int runs = 0;
  // The gate keeps the first check running while the second tap arrives. The shared pointer is
  // copied into the check, so the gate lives as long as the page's copy does.
  auto gate = std::make_shared<Completion<void>>();
  check = [&runs, gate](QWidget*) -> QCoro::Task<void> {
    ++runs;
    auto waiting = gate->wait();
    co_await std::move(waiting);
  };
  open();
  auto* button = findAs<OutlineCta>(window.get(), "check_for_updates");
  tap(button);
  tap(button);
  flushEvents();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(button->label(), "Checking\u2026");
  gate->complete();
  flushEvents();
  EXPECT_EQ(button->label(), "Check for updates");
  // A third tap after the first check has ended must run again, which shows that the button is
  // held back only while a check is in progress.
  tap(button);
  flushEvents();
  EXPECT_EQ(runs, 2);
}

TEST_F(SettingsScreenTest, AFailingUpdateCheckClearsCheckingAndReachesTheErrorHooks) {
  QStringList reported;
  // The handler writes to a local list, so it has to be taken out again before the test returns.
  ErrorHooks::setHandler([&reported](std::exception_ptr e) { reported << describeException(e); });
  check = [](QWidget*) -> QCoro::Task<void> {
    throw std::runtime_error("manifest unreadable");
    // Never reached, but it makes the lambda a coroutine. The exception is then stored in the task
    // and comes out where the page awaits it, not at the call itself.
    co_return;
  };
  open();
  auto* button = findAs<OutlineCta>(window.get(), "check_for_updates");
  tap(button);
  flushEvents();
  EXPECT_EQ(button->label(), "Check for updates");
  EXPECT_EQ(reported, QStringList{"manifest unreadable"});
  ErrorHooks::resetForTests();
}

TEST_F(SettingsScreenTest, AGuestSeesTheInvitationAndNoDeleteCardAnEmailUserTheReverse) {
  auth.givenGuest();
  open();
  EXPECT_TRUE(key("account_creation_section")->isVisible());
  EXPECT_TRUE(key("account_section_gap")->isVisible());
  EXPECT_EQ(key("account_section_gap")->height(), 24);
  EXPECT_FALSE(key("delete_account_button")->isVisible());
  EXPECT_TRUE(key("sign_out_button")->isVisible());
  tap(key("create_account_button"));
  EXPECT_EQ(went, QStringList{"/signup"});

  // The account's upgrade reaches the page without a change of the preferences.
  auth.givenConfirmedAccount();
  // The page stays open across the change of account. Only this notification tells it, so the
  // sections must swap places without a new open().
  auth.notify();
  flushEvents();
  EXPECT_FALSE(key("account_creation_section")->isVisible());
  EXPECT_FALSE(key("account_section_gap")->isVisible());
  EXPECT_TRUE(key("delete_account_button")->isVisible());
  EXPECT_LT(key("about_section")->y() - key("settings_intro")->y(), 80)
      << "no invitation or gap above the first section";
}

TEST_F(SettingsScreenTest, SignOutReturnsToAGuestAndTheLandingPage) {
  auth.givenConfirmedAccount();
  runSync(store->writeBool(prefkeys::kHasCompletedOnboarding, true));
  open();
  // The finished onboarding and the name give the sign-out something to clear. Without them the
  // checks for a guest with no name would hold from the start.
  runSync(prefs->completeOnboarding(AccountState::authFree, QString("Ann")));
  tap(key("sign_out_button"));
  flushEvents();
  EXPECT_TRUE(auth.calls.contains("signOutToGuest"));
  EXPECT_FALSE(prefs->hasCompletedOnboarding());
  EXPECT_EQ(prefs->accountState(), AccountState::guest);
  EXPECT_EQ(prefs->userName(), std::nullopt);
  EXPECT_EQ(went, QStringList{"/"});
}

// The toast joins the fixed prefix and the error's own message. The empty list of paths shows that
// the page did not leave for the landing page.
TEST_F(SettingsScreenTest, AFailingSignOutToastsAndStays) {
  auth.givenConfirmedAccount();
  auth.signOutFailure = std::make_exception_ptr(AuthRetryableFetchError("connection refused"));
  open();
  tap(key("sign_out_button"));
  flushEvents();
  EXPECT_EQ(toast(), QString(kSignOutFailedPrefix) + "connection refused");
  EXPECT_TRUE(went.isEmpty());
}

// ---- Deletion

class DeletionTest : public SettingsScreenTest {
 protected:
  // The name "Ann" is stored first, so a test can tell from the file whether the steps after a
  // deletion ran: they remove it. Null comes back when no dialog opened or it holds no such modal.
  DeleteAccountModal* openDeletion() {
    auth.givenConfirmedAccount();
    open();
    runSync(prefs->setUserName(QString("Ann")));
    tap(key("delete_account_open"));
    flushEvents();
    return dialog() ? findAs<DeleteAccountModal>(dialog(), "delete_account_modal") : nullptr;
  }

  // The word has to be typed before the tap, since it is what enables the button. The run has
  // begun on return; without a gate it may already be over.
  void confirm(DeleteAccountModal* modal) {
    typeInto(modal->confirmField(), "DELETE");
    tap(findByKey(modal, "delete_account_confirm"));
    flushEvents();
  }

  QWidget* confirmButton(DeleteAccountModal* modal) const {
    return findByKey(modal, "delete_account_confirm");
  }

  // Given to the account service as its gate, it holds a deletion in progress until complete() is
  // called, which leaves room to act in the middle of the run.
  Completion<void> gate;
};

// Spaces around the word are forgiven, but case, a missing letter and an extra character are not.
// The modal's own answer and the button's state are compared for each text, so the two cannot
// drift apart.
TEST_F(DeletionTest, OnlyTheExactWordArmsTheButton) {
  auto* modal = openDeletion();
  ASSERT_NE(modal, nullptr);
  const std::pair<QString, bool> cases[] = {{"", false},        {"delete", false},
                                            {"DELET", false},   {"DELETE!", false},
                                            {" DELETE ", true}, {"DELETE", true}};
  for (auto [text, armed] : cases) {
    modal->confirmField()->setText(text);
    EXPECT_EQ(modal->armed(), armed) << text.toStdString();
    EXPECT_EQ(confirmButton(modal)->isEnabled(), armed) << text.toStdString();
  }
}

TEST_F(DeletionTest, SuccessLogsOutGoesHomeAndSaysSo_EvenPastABarrierTapAndEsc) {
  auto* modal = openDeletion();
  ASSERT_NE(modal, nullptr);
  auth.gate = &gate;
  confirm(modal);
  // If the run were over already, the attempts to close the dialog below would prove nothing.
  ASSERT_TRUE(modal->running());
  EXPECT_FALSE(findByKey(modal, "delete_cancel")->isEnabled());
  // Mid-run neither the barrier nor Esc nor Cancel closes the dialog.
  testing::tapAt(window.get(), QPoint(5, 5));
  testing::pressKey(Qt::Key_Escape, Qt::NoModifier, modal);
  tap(findByKey(modal, "delete_cancel"));
  flushEvents();
  ASSERT_NE(dialog(), nullptr);

  // The deletion ends only now. What follows it is the reset to a guest, the removal of the stored
  // name, the way home, the closing of the dialog and the toast.
  gate.complete();
  flushEvents();
  EXPECT_TRUE(auth.calls.contains("deleteAccount"));
  EXPECT_EQ(prefs->accountState(), AccountState::guest);
  EXPECT_EQ(storedUserName(), "<absent>");
  EXPECT_EQ(went, QStringList{"/"});
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(toast(), "Account deleted.");
  expectToastLasts(3000);
}

TEST_F(DeletionTest, AFailureToastsAndKeepsTheDialogForAnotherTry) {
  auto* modal = openDeletion();
  ASSERT_NE(modal, nullptr);
  // A text as the answer stands for a refusal, and the page shows that text unchanged.
  auth.deleteAnswer = QString("Could not delete your account. Please try again.");
  confirm(modal);
  EXPECT_EQ(toast(), "Could not delete your account. Please try again.");
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(modal->running());
  // The typed word is still in the field, so the button is ready for another try without typing it
  // again.
  EXPECT_TRUE(confirmButton(modal)->isEnabled());
  EXPECT_TRUE(went.isEmpty());
  EXPECT_EQ(storedUserName(), "Ann");
  // Idle again, a barrier tap closes it.
  testing::tapAt(window.get(), QPoint(5, 5));
  flushEvents();
  EXPECT_EQ(dialog(), nullptr);
}

// The request has already gone out when the dialog disappears, so the call is recorded. The steps
// after it belong to the dialog and are skipped: no path is asked for, the name stays and no toast
// comes.
TEST_F(DeletionTest, ADialogClosedMidRunDeletesButRunsNoFollowUp) {
  auto* modal = openDeletion();
  ASSERT_NE(modal, nullptr);
  auth.gate = &gate;
  confirm(modal);
  dialog()->pop();  // the page went away under it
  flushEvents();
  gate.complete();
  flushEvents();
  EXPECT_TRUE(auth.calls.contains("deleteAccount"));
  EXPECT_TRUE(went.isEmpty());
  EXPECT_EQ(storedUserName(), "Ann");
  EXPECT_EQ(toast(), QString());
}

TEST_F(DeletionTest, WithoutAnAccountServerNothingIsSent) {
  auto* modal = openDeletion();
  ASSERT_NE(modal, nullptr);
  // The server is taken away after the dialog has opened, so the check has to happen when the
  // deletion is confirmed. The dialog stays open and idle, and only the toast explains why.
  auth.backendConfigured = false;
  confirm(modal);
  EXPECT_EQ(toast(), kNoAccountServerMessage);
  EXPECT_FALSE(auth.calls.contains("deleteAccount"));
  EXPECT_NE(dialog(), nullptr);
  EXPECT_FALSE(modal->running());
}

// System back reaches the deletion dialog, not the page beneath it.
class DeletionBackTest : public testing::ScreenHarness {};

TEST_F(DeletionBackTest, SystemBackClosesTheIdleDialogAndIsIgnoredWhileDeleting) {
  auth.givenConfirmedAccount();
  FakeAppVersionReader reader;
  start(
      "/", [](Router&) { return new QWidget; },
      [this, &reader](Router&) {
        return new SettingsScreen({.prefs = prefs.get(),
                                   .auth = &auth,
                                   .go = [](const QString&) {},
                                   .version = &reader,
                                   .timers = &timers});
      },
      {1000, 2400});
  // The page is pushed on top of "/" so that a back step reaching the router would have somewhere
  // to go. A location that stays "/contact" then shows that the dialog took the key.
  router->push("/contact");
  flushEvents();
  auto openDialog = [this] {
    tap(findByKey(router->currentPage(), "delete_account_open"));
    flushEvents();
    return overlays->modalOpen();
  };
  auto back = [this] {
    testing::pressKey(Qt::Key_Left, Qt::AltModifier, window.get());
    flushEvents();
  };

  ASSERT_TRUE(openDialog());
  back();
  EXPECT_FALSE(overlays->modalOpen());
  EXPECT_EQ(router->location(), "/contact");

  ASSERT_TRUE(openDialog());
  auto* modal = findAs<DeleteAccountModal>(overlays->modals().back(), "delete_account_modal");
  // Declared after the first dialog has closed and completed before the test ends, so the deletion
  // waiting on it does not outlive it.
  Completion<void> gate;
  auth.gate = &gate;
  modal->confirmField()->setText("DELETE");
  tap(findByKey(modal, "delete_account_confirm"));
  flushEvents();
  // The same key that closed the idle dialog must now change nothing: neither the dialog nor the
  // page beneath it goes away while the deletion runs.
  back();
  EXPECT_TRUE(overlays->modalOpen());
  EXPECT_EQ(router->location(), "/contact");
  gate.complete();
  flushEvents();
  EXPECT_FALSE(overlays->modalOpen());
}

// ---- Profile

TEST_F(SettingsScreenTest, ProfileSaveStoresTheNameOrToastsTheRefusal) {
  auth.givenConfirmedAccount();
  auth.name = QString("Ann");
  open();
  auto* name = findAs<QLineEdit>(window.get(), "profile_name");
  EXPECT_EQ(name->text(), "Ann");
  EXPECT_EQ(findAs<QLineEdit>(window.get(), "profile_email")->text(), "ann@example.com");
  EXPECT_TRUE(findAs<QLineEdit>(window.get(), "profile_email")->isReadOnly());

  // The account service is asked first, and a refusal leaves the stored name alone, so the file
  // and the account do not come to differ.
  auth.displayNameAnswer = QString("Failed to save. Try again.");
  name->setText("  Ann Lee ");
  tap(key("save_profile"));
  flushEvents();
  EXPECT_EQ(toast(), "Failed to save. Try again.");
  EXPECT_EQ(storedUserName(), "<absent>");

  auth.displayNameAnswer.reset();
  // The field still holds the typed text after the refusal. This second try sends it with the
  // outer spaces removed, "Ann Lee", and then stores the same form.
  tap(key("save_profile"));
  flushEvents();
  EXPECT_TRUE(auth.calls.contains("updateDisplayName Ann Lee"));
  EXPECT_EQ(storedUserName(), "Ann Lee");
  EXPECT_EQ(toast(), "Profile saved");
  expectToastLasts(2000);

  // A name of spaces alone is trimmed to an empty one. It is still sent to the account, but the
  // key is removed from the file and not stored as empty text.
  name->setText("   ");
  tap(key("save_profile"));
  flushEvents();
  EXPECT_TRUE(auth.calls.contains("updateDisplayName "));
  EXPECT_EQ(storedUserName(), "<absent>");
}

TEST_F(SettingsScreenTest, ProfileNameFollowsTheAccountOnlyWhileNotFocused) {
  auth.givenConfirmedAccount();
  open();
  auto* name = findAs<QLineEdit>(window.get(), "profile_name");
  EXPECT_EQ(name->text(), "");
  // typeInto leaves the focus in the field, which is what protects the typed text from the first
  // notification.
  typeInto(name, "Typed");
  auth.name = QString("From elsewhere");
  auth.notify();
  EXPECT_EQ(name->text(), "Typed");
  name->clearFocus();
  // The field takes the account's name when a notification arrives, so a second one is sent once
  // the focus has left.
  auth.notify();
  EXPECT_EQ(name->text(), "From elsewhere");
}

TEST_F(SettingsScreenTest, ProfileWithoutAnAccountServerStoresTheName) {
  auth.givenGuest();
  auth.backendConfigured = false;
  runSync(store->writeText(prefkeys::kUserName, "Stored"));
  open();
  auto* name = findAs<QLineEdit>(window.get(), "profile_name");
  EXPECT_EQ(name->text(), "Stored");
  name->setText("Local");
  tap(key("save_profile"));
  flushEvents();
  // The recorded calls carry their arguments, and contains() on the list matches whole entries
  // only. Joining them into one string finds the call whatever name was sent with it.
  EXPECT_FALSE(auth.calls.join(",").contains("updateDisplayName"));
  EXPECT_EQ(storedUserName(), "Local");
  EXPECT_EQ(toast(), "Profile saved");
}

// ---- Change password

class ChangePasswordTest : public SettingsScreenTest {
 protected:
  // Opens a new page each time, so the account must be set before the call and an earlier window
  // reset. Null means that no dialog came up or that it was another one.
  QWidget* openDialog() {
    open();
    tap(key("change_password"));
    flushEvents();
    return dialog() ? findByKey(dialog(), "change_password_modal") : nullptr;
  }
};

// A guest has no address to send a link to. The dialog says so, and its button then closes it and
// repeats the same text as a toast without any request.
TEST_F(ChangePasswordTest, WithoutAnAddressItAsksToSignIn) {
  auth.givenGuest();
  QWidget* modal = openDialog();
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(findAs<QLabel>(modal, "change_password_text")->text(), kSignInToReset);
  tap(findByKey(modal, "send_reset_link"));
  flushEvents();
  EXPECT_EQ(toast(), kSignInToReset);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_FALSE(auth.calls.join(",").contains("sendPasswordReset"));
  expectToastLasts(3000);
}

TEST_F(ChangePasswordTest, TheOutcomeShowsAfterTheDialogClosed) {
  auth.user = FakeAuthService::makeUser("user-1", "x@y.z", false, true);
  struct Case {
    std::exception_ptr failure;
    QString toast;
  };
  // No failure gives the success text. Errors about the connection, whether known by their type or
  // by words in their message, give the network text, and so does an error from outside the
  // account service. Only the refusal with status 400 shows the server's own message.
  const Case cases[] = {
      {nullptr, "Reset link sent to x@y.z"},
      {std::make_exception_ptr(AuthRetryableFetchError("timed out")), kResetNetworkMessage},
      {std::make_exception_ptr(AuthError("ClientException: Failed host lookup")),
       kResetNetworkMessage},
      {std::make_exception_ptr(AuthError("SocketException: reset")), kResetNetworkMessage},
      {std::make_exception_ptr(AuthError("Email address is invalid", 400)),
       "Reset failed: Email address is invalid"},
      {std::make_exception_ptr(std::runtime_error("boom")), kResetNetworkMessage},
  };
  for (const Case& c : cases) {
    QWidget* modal = openDialog();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(findAs<QLabel>(modal, "change_password_text")->text(),
              "We'll send a reset link to x@y.z. Click the link to set a new password.");
    // Set after the dialog has opened, since the failure matters only once the link is asked for.
    auth.emailFailure = c.failure;
    tap(findByKey(modal, "send_reset_link"));
    flushEvents();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(toast(), c.toast);
    window.reset();
  }
}

// The missing server outweighs the account: the text is the same with and without an address, so a
// guest is not asked to sign in where that would not help.
TEST_F(ChangePasswordTest, WithoutAnAccountServerItSaysThereIsNoPasswordAndSendsNothing) {
  for (const bool signedIn : {true, false}) {
    SCOPED_TRACE(signedIn ? "with an address" : "guest");
    if (signedIn) {
      auth.user = FakeAuthService::makeUser("user-1", "x@y.z", false, true);
    } else {
      auth.givenGuest();
    }
    auth.backendConfigured = false;
    QWidget* modal = openDialog();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(findAs<QLabel>(modal, "change_password_text")->text(), kNoPasswordToChange);
    EXPECT_FALSE(findByKey(modal, "send_reset_link")->isEnabled());
    // The tap on the disabled button must leave no trace: no toast, no request and a dialog that
    // is still open.
    tap(findByKey(modal, "send_reset_link"));
    flushEvents();
    EXPECT_EQ(toast(), QString());
    EXPECT_NE(dialog(), nullptr);
    tap(findByKey(modal, "change_password_cancel"));
    flushEvents();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(auth.calls.join(",").contains("sendPasswordReset"));
    window.reset();
  }
}

// With no account server, Cancel is the dialog's only stop: Tab and Shift+Tab stay on it and
// show its ring, and however the dialog closes the focus goes back to "Change password".
TEST_F(ChangePasswordTest, ItsOnlyStopShowsTheRingAfterAKeyAndTheFocusGoesBackOnClose) {
  auth.user = FakeAuthService::makeUser("user-1", "x@y.z", false, true);
  auth.backendConfigured = false;
  open(1.25, {956, 748});
  QApplication::setActiveWindow(window.get());
  for (const Qt::Key closeBy : {Qt::Key_Escape, Qt::Key_Space}) {
    SCOPED_TRACE(closeBy == Qt::Key_Escape ? "Esc" : "Space");
    // At this zoom the small window shows only part of the page, so the row is scrolled into view
    // before a tap at its position can reach it.
    findAs<QScrollArea>(window.get(), "settings_scroll")
        ->ensureWidgetVisible(key("change_password"));
    tap(key("change_password"));
    flushEvents();
    // The clock is moved past the transition, after opening and again after closing, so that the
    // focus is read once the dialog has settled.
    timers.advance(ModalRoute::kTransitionMs);
    flushEvents();
    ASSERT_NE(dialog(), nullptr);
    QWidget* cancel = findByKey(dialog(), "change_password_cancel");
    ASSERT_EQ(QApplication::focusWidget(), cancel);
    EXPECT_FALSE(KeyboardTap::of(cancel)->ringShown()) << "opened by the pointer";
    // With a single stop, going forward and going back both end on the same button. The first key
    // press is what turns its ring on.
    for (const Qt::Key move : {Qt::Key_Tab, Qt::Key_Backtab}) {
      testing::pressKey(move);
      EXPECT_EQ(QApplication::focusWidget(), cancel);
      EXPECT_TRUE(KeyboardTap::of(cancel)->ringShown());
    }
    testing::pressKey(closeBy);
    flushEvents();
    timers.advance(ModalRoute::kTransitionMs);
    flushEvents();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), key("change_password"));
    EXPECT_TRUE(KeyboardTap::of(key("change_password"))->ringShown()) << "a key closed it";
  }
}

// Only the wording depends on the server: the section stays visible, so its promise of synced
// projects must give way to a text that is true without one.
TEST_F(SettingsScreenTest, TheGuestInvitationPromisesSyncOnlyWithAnAccountServer) {
  auth.givenGuest();
  for (const bool server : {true, false}) {
    SCOPED_TRACE(server ? "server" : "no server");
    auth.backendConfigured = server;
    open();
    EXPECT_TRUE(key("account_creation_section")->isVisible()) << "it keeps its place";
    EXPECT_EQ(findAs<QLabel>(window.get(), "account_creation_text")->text(),
              server ? "An account keeps your projects in sync across all your devices. "
                       "Optional, and available any time."
                     : "Your projects are saved on this computer: this copy of Korvane has no "
                       "account server.");
    window.reset();
  }
}

// ---- Screenshots

TEST_F(SettingsScreenTest, Screenshots) {
  for (double scale : {1.0, 1.25}) {
    const QString suffix = scale == 1.0 ? "100" : "125";
    auth.givenGuest();
    // The height grows with the scale so that the whole page fits in the picture: 2250 px at 100 %
    // and 2812 px at 125 %, the half pixel cut off.
    open(scale, QSize(1000, int(2250 * scale)));
    EXPECT_FALSE(testing::grabToPng(window.get(), "settings_guest_" + suffix).isEmpty());
    window.reset();
    auth.backendConfigured = false;
    open(scale, QSize(1000, int(2250 * scale)));
    EXPECT_FALSE(testing::grabToPng(window.get(), "settings_guest_no_server_" + suffix).isEmpty());
    window.reset();
    auth.backendConfigured = true;
    auth.givenConfirmedAccount();
    auth.name = QString("Ann Lee");
    open(scale, QSize(1000, int(2250 * scale)));
    EXPECT_FALSE(testing::grabToPng(window.get(), "settings_email_user_" + suffix).isEmpty());
    tap(key("change_password"));
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(window.get(), "settings_change_password_" + suffix).isEmpty());
    // The password dialog has to close first, since it would cover the button that opens the
    // deletion dialog.
    dialog()->pop();
    flushEvents();
    tap(key("delete_account_open"));
    flushEvents();
    ASSERT_NE(dialog(), nullptr);
    auto* modal = findAs<DeleteAccountModal>(dialog(), "delete_account_modal");
    typeInto(modal->confirmField(), "DELETE");
    EXPECT_FALSE(testing::grabToPng(window.get(), "settings_delete_" + suffix).isEmpty());
    Completion<void> held;
    auth.gate = &held;
    tap(findByKey(modal, "delete_account_confirm"));
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(window.get(), "settings_deleting_" + suffix).isEmpty());
    // The dialog is popped before the gate opens, so the deletion ends without the steps that
    // would sign out and leave the page.
    dialog()->pop();
    held.complete();
    flushEvents();
    // The gate is a local of this round, so the account service must let go of it before the next
    // one.
    auth.gate = nullptr;
    window.reset();
  }
}

}  // namespace
}  // namespace korvane
