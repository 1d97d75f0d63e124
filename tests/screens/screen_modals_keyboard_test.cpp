// The dialogs the pages outside the simulator ask (a project's delete and rename, the password
// reset, the account's password change and deletion) answer the keyboard alone, as the
// simulator's do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <memory>

#include "data/storage/local_save_storage.h"
#include "screens/account/forgot_password_modal.h"
#include "screens/projects/project_actions.h"
#include "screens/settings/settings_account.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/modal_keys.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// The choice becomes a word, so dialogs with different answer types can share one table of
// expected results. The "?" after the switch covers a value that matches no case.
QCoro::Task<QString> askDeleteOf(QWidget* at, bool pending) {
  auto asking = askDelete(at, "Staircase light 2-way (2)", pending, false);
  switch (co_await std::move(asking)) {
    case DeleteChoice::remove:
      co_return "remove";
    case DeleteChoice::review:
      co_return "review";
    case DeleteChoice::cancel:
      co_return "cancel";
  }
  co_return "?";
}

// "kept" stands for a false answer from the dialog, so leaving it without a rename gives that
// word.
QCoro::Task<QString> renameOf(QWidget* at, std::shared_ptr<SaveStorage> store) {
  auto asking = showRenameDialog(at, store, ProjectRef("Staircase"));
  co_return (co_await std::move(asking)) ? "renamed" : "kept";
}

// This dialog hands back no answer. "closed" therefore tells only that the awaited task ended,
// whichever way the dialog was left.
QCoro::Task<QString> resetPassword(QWidget* at, AuthService* auth) {
  auto shown = showForgotPasswordModal(at, *auth, "ann@example.com");
  co_await std::move(shown);
  co_return "closed";
}

QCoro::Task<QString> changePassword(QWidget* at, AuthService* auth) {
  auto shown = showChangePasswordModal(at, *auth);
  co_await std::move(shown);
  co_return "closed";
}

// The dialog gets a deletion step that ends at once, so no account service is needed here. An
// empty optional means that it closed without an answer, which becomes "none"; true and false both
// become "answered".
QCoro::Task<QString> deleteAccount(QWidget* at) {
  auto shown = showKModal<bool>(at, [](ModalContext<bool> ctx) {
    return static_cast<QWidget*>(
        new DeleteAccountModal([]() -> QCoro::Task<void> { co_return; }, ctx));
  });
  const std::optional<bool> answer = co_await std::move(shown);
  co_return answer ? "answered" : "none";
}

// The host is a child of the window and is deleted with it, so resetting the window ends both. The
// window is made active because key presses go to the widget that has the focus, and that needs an
// active window.
class ScreenModalsKeyboardTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(1280, 748);
    new OverlayHost(window.get());
    window->show();
    QApplication::setActiveWindow(window.get());
  }
  void TearDown() override {
    window.reset();
    WidgetTest::TearDown();
  }

  std::unique_ptr<QWidget> window;
};

TEST_F(ScreenModalsKeyboardTest, EveryDialogAnswersTheKeyboard) {
  QTemporaryDir dir;
  auto store = std::make_shared<LocalSaveStorage>(std::nullopt,
                                                  LocalStoreOptions{.root = dir.path() + "/docs"});
  FakeAuthService auth;
  auth.user = FakeAuthService::makeUser("user-1", "ann@example.com", false, true);
  AuthService* account = &auth;
  // The result words in each row are those the helper tasks above return. Only the two delete rows
  // name more than one: "remove" or "review" for the key on the action button, and "cancel"
  // otherwise. In the other rows the key lands on a Cancel, so one word serves throughout.
  const ModalByKeyboard modals[] = {
      {"delete project", [](QWidget* at) { return askDeleteOf(at, false); }, "m_btn_cancel",
       "m_btn_delete", Qt::Key_Return, "remove", "cancel", "m_btn_cancel", "cancel"},
      {"delete project with offline changes", [](QWidget* at) { return askDeleteOf(at, true); },
       "m_btn_cancel", "m_btn_review", Qt::Key_Space, "review", "cancel", "m_btn_cancel", "cancel"},
      {"rename project", [store](QWidget* at) { return renameOf(at, store); }, "rename_field",
       "m_btn_cancel", Qt::Key_Return, "kept", "kept", "m_btn_cancel", "kept"},
      {"reset password", [account](QWidget* at) { return resetPassword(at, account); },
       "form_field_input", "reset_cancel", Qt::Key_Space, "closed", "closed", "reset_cancel",
       "closed"},
      {"change password", [account](QWidget* at) { return changePassword(at, account); },
       "change_password_cancel", "change_password_cancel", Qt::Key_Return, "closed", "closed",
       "change_password_cancel", "closed"},
      {"delete account", deleteAccount, "delete_confirm_field", "delete_cancel", Qt::Key_Space,
       "none", "none", "delete_cancel", "none"},
  };
  for (const ModalByKeyboard& modal : modals) checkModalByKeyboard(window.get(), modal);
}

// The ring round the reset dialog's Cancel runs outside its letters: the Cancel keeps room for
// the ring's strokes on both sides of its text, at either zoom. The ring is the rounded frame of
// the button beside it: as high, its corners rounded off.
TEST_F(ScreenModalsKeyboardTest, TheRingOnTheResetDialogsCancelIsRoundedAndLeavesItsTextWhole) {
  // The window outlives this local clock, so the host must be given the system's clock again
  // before the test returns.
  FakeTimerSource timers;
  OverlayHost::of(window.get())->setTimerSource(timers);
  FakeAuthService auth;
  auth.user = FakeAuthService::makeUser("user-1", "ann@example.com", false, true);
  for (double zoom : {1.0, 1.25}) {
    SCOPED_TRACE(zoom);
    UiScale::setFactor(window.get(), zoom);
    // The task starts at once and stays suspended while the dialog is up. It is kept in a variable
    // so that it can be run to its end after Esc closes the dialog.
    auto shown = resetPassword(window.get(), &auth);
    flushEvents();
    auto* cancel = findByKey<QLabel>(window.get(), "reset_cancel");
    ASSERT_NE(cancel, nullptr);
    // The focus is given as Tab would give it, because the ring belongs to keyboard use.
    cancel->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(KeyboardTap::of(cancel)->ringShown());
    // The strokes grow with the zoom, so the room needed beside the text grows too: 4 px of
    // strokes at zoom 1 would be 5 px at 1.25.
    const double ring = (KeyboardTap::kRingStroke + KeyboardTap::kRingInnerStroke) * zoom;
    const double text = QFontMetricsF(cancel->font()).horizontalAdvance(cancel->text());
    const QRect box = cancel->rect();
    // The text is taken to be centred: a box 70 px wide with 44 px of text leaves 13 px on each
    // side.
    const double left = (box.width() - text) / 2;  // the room either side of the text
    EXPECT_GE(left, ring) << "the ring's strokes stay clear of \"C\" and \"l\"";
    EXPECT_EQ(cancel->text(), "Cancel");
    auto* send = findByKey(window.get(), "reset_send");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(cancel->height(), send->height());
    const QImage shot = cancel->grab().toImage();
    // A pixel counts when it is more than half opaque and its blue exceeds its red by more than
    // 60. A colour of red 40 and blue 200 passes with 160, while any grey gives 0 and fails.
    const auto bluish = [&](int x, int y) {
      const QColor c = shot.pixelColor(x, y);
      return c.alpha() > 128 && c.blue() - c.red() > 60;
    };
    // Row 1 at mid-width lies on a straight stretch of the ring. The points one pixel in from two
    // opposite corners would be blue as well if the frame were square.
    EXPECT_TRUE(bluish(shot.width() / 2, 1)) << "the ring runs along the top";
    EXPECT_FALSE(bluish(1, 1)) << "and rounds its corners off";
    EXPECT_FALSE(bluish(shot.width() - 2, shot.height() - 2));
    testing::pressKey(Qt::Key_Escape);
    runSync(std::move(shown));
    flushEvents();
  }
  UiScale::setFactor(window.get(), 1.0);
  // The fake clock moves on ten seconds first, so steps still waiting on it can run before the
  // host changes clocks.
  timers.advance(10'000);
  OverlayHost::of(window.get())->setTimerSource(TimerSource::system());
}

}  // namespace
}  // namespace korvane
