// A window with an overlay host for one account page against a fake account service and real
// preferences; the page's navigations are recorded in `wentTo`.
#pragma once

#include <QLabel>
#include <QPointer>
#include <memory>
#include <ostream>

#include "screens/account/auth_messages.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/widget_testing.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_window.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace korvane::testing {

class AccountPageTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fonts::loadBundledFonts();
    prefs = runSync(AppPrefsNotifier::load(store));
    window = std::make_unique<AppWindow>();
    window->overlays()->setTimerSource(timers);
    window->resize(1100, 860);
    window->show();
  }
  void TearDown() override {
    window.reset();
    flushEvents();
    timers.runOut();  // the closed page's detached steps end
    WidgetTest::TearDown();
  }

  template <typename Page>
  Page* show(Page* page) {
    window->setPage(page);
    flushEvents();
    return page;
  }
  std::function<void(const QString&)> recorder() {
    return [this](const QString& path) { wentTo << path; };
  }
  void tapKey(QWidget* root, const char* key) {
    QWidget* widget = findByKey(root, key);
    ASSERT_NE(widget, nullptr) << key;
    tap(widget);
    flushEvents();
  }
  QString text(QWidget* root, const char* key) const {
    auto* label = findByKey<QLabel>(root, key);
    return label ? label->text() : QString();
  }
  // The no-server note: shown exactly when there is no server, then with its sentence and above
  // the page's first button.
  void expectNoServerNote(QWidget* page, bool server, const char* firstButton) const {
    QWidget* note = findByKey(page, "no_account_server");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->isVisibleTo(page), !server);
    if (server) return;
    EXPECT_EQ(text(page, "no_account_server"), kNoAccountServerMessage);
    EXPECT_LT(note->mapTo(page, QPoint()).y(),
              findByKey(page, firstButton)->mapTo(page, QPoint()).y());
  }
  QString toastText() const {
    auto* label = findByKey<QLabel>(window->overlays()->toast(), "k_toast_message");
    return label ? label->text() : QString();
  }
  bool toastIs(KToastType kind) const {
    auto* icon = findByKey<QLabel>(window->overlays()->toast(), "k_toast_icon");
    return icon && icon->text() == icons::text(toastLook(kind).icon);
  }
  void clearToast() { window->overlays()->hideToast(); }
  template <typename E>
  void failNextWith(E error) {
    auth.emailFailure = std::make_exception_ptr(error);
  }

  FakeAuthService auth;
  FakeKeyValueStore store;
  FakeTimerSource timers;
  std::unique_ptr<AppPrefsNotifier> prefs;
  std::unique_ptr<AppWindow> window;
  QStringList wentTo;
};

}  // namespace korvane::testing
