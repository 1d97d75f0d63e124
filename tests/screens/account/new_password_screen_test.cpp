// The new-password page: the checks on the trimmed texts, what is sent and where it leads, the
// eye toggles and keyboard actions, a build without an account server, and screenshots.
#include "screens/account/new_password_screen.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "screens/account/account_page_fixture.h"
#include "screens/account/auth_messages.h"
#include "screens/account/password_field.h"
#include "ui/theme/icons.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {
namespace {

// Drives the new-password page through its own fields and buttons. Each test opens a page built on
// the fixture's auth object and route recorder, enters texts with fill(), then validates or
// submits. Results are read back from the field messages, auth.calls, the toast and wentTo.
// Settings on auth are made before the action that depends on them.
class NewPasswordScreenTest : public testing::AccountPageTest {
 protected:
  NewPasswordScreen* open() {
    screen = show(new NewPasswordScreen(auth, recorder()));
    return screen;
  }
  // Both field helpers dereference screen unchecked, so open() has to run before them and before
  // fill().
  PasswordField* password() const { return screen->card()->password(); }
  PasswordField* confirmation() const { return screen->card()->confirmation(); }
  void fill(const QString& first, const QString& second) {
    password()->setText(first);
    confirmation()->setText(second);
  }
  QPointer<NewPasswordScreen> screen;
};

TEST_F(NewPasswordScreenTest, TheChecksShowTheirMessagesUnderTheFields) {
  struct Case {
    QString password;
    QString confirmation;
    std::optional<QString> passwordMessage;
    std::optional<QString> confirmationMessage;
  };
  // The first password has seven characters, one short of the minimum, and shows that both fields
  // report at once. An empty password holds back the mismatch message, and texts of spaces alone
  // count as empty. In the last row the trailing space is trimmed before comparing, so the two
  // texts match.
  const Case cases[] = {
      {"abc1234", "x", "Password must be at least 8 characters.", "Passwords do not match."},
      {"", "abcdefgh", "Password is required.", std::nullopt},
      {"", "", "Password is required.", "Please confirm your password."},
      {"   ", " ", "Password is required.", "Please confirm your password."},
      {"abcdefgh ", "abcdefgh", std::nullopt, std::nullopt},
  };
  open();
  // One page serves all rows, so old messages must disappear: the last row expects none after the
  // fourth set both.
  for (const Case& c : cases) {
    SCOPED_TRACE((c.password + "|" + c.confirmation).toStdString());
    fill(c.password, c.confirmation);
    EXPECT_EQ(screen->validate(), !c.passwordMessage && !c.confirmationMessage);
    EXPECT_EQ(password()->message(), c.passwordMessage);
    EXPECT_EQ(confirmation()->message(), c.confirmationMessage);
  }
  fill("abc", "abc");
  testing::tap(screen->card()->submitButton()->button());
  testing::flushEvents();
  EXPECT_TRUE(auth.calls.isEmpty());
}

TEST_F(NewPasswordScreenTest, TheTrimmedPasswordIsSentAndTheAnswerDecidesWhereItGoes) {
  open();
  fill("abcdefgh ", "abcdefgh");
  tapKey(screen, "new_password_submit");
  // The brackets make it visible that the trailing space is gone from what is sent.
  EXPECT_EQ(auth.calls, QStringList{"updatePassword [abcdefgh]"});
  EXPECT_EQ(wentTo, QStringList{"/main"});

  auth.calls.clear();
  wentTo.clear();
  auth.updateAnswer = "Network issue — please check your connection and try again.";
  // Enter in the confirmation submits too.
  QTest::keyClick(confirmation()->input(), Qt::Key_Return);
  testing::flushEvents();
  EXPECT_EQ(auth.calls, QStringList{"updatePassword [abcdefgh]"});
  EXPECT_EQ(toastText(), "Network issue — please check your connection and try again.");
  EXPECT_TRUE(toastIs(KToastType::error));
  EXPECT_TRUE(wentTo.isEmpty());
  EXPECT_FALSE(screen->busy());
  // The field still holds the untrimmed text after the failure, so trimming touches only what is
  // checked and sent.
  EXPECT_EQ(password()->text(), "abcdefgh ");
}

TEST_F(NewPasswordScreenTest, EyesFlipTheirOwnFieldAndEnterMovesOnFromTheFirst) {
  open();
  EXPECT_TRUE(password()->obscured());
  EXPECT_TRUE(confirmation()->obscured());
  EXPECT_EQ(password()->eye()->text(), icons::textNamed("visibility_off"));
  testing::tap(password()->eye());
  EXPECT_FALSE(password()->obscured());
  EXPECT_EQ(password()->input()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(password()->eye()->text(), icons::textNamed("visibility"));
  EXPECT_TRUE(confirmation()->obscured());

  // hasFocus() is true only inside the active window, so the window is activated before focus is
  // tested.
  window->activateWindow();
  password()->input()->setFocus();
  QTest::keyClick(password()->input(), Qt::Key_Return);
  testing::flushEvents();
  EXPECT_TRUE(confirmation()->input()->hasFocus());
  EXPECT_TRUE(auth.calls.isEmpty());
}

TEST_F(NewPasswordScreenTest, WithoutAnAccountServerSubmitOnlyToasts) {
  auth.backendConfigured = false;
  open();
  // These texts pass the checks, so the toast comes from the missing server and not from
  // validation.
  fill("abcdefgh", "abcdefgh");
  tapKey(screen, "new_password_submit");
  EXPECT_EQ(toastText(), kNoAccountServerMessage);
  EXPECT_TRUE(auth.calls.isEmpty());
  EXPECT_TRUE(wentTo.isEmpty());
  EXPECT_FALSE(screen->busy());
}

TEST_F(NewPasswordScreenTest, Screenshots) {
  for (const double zoom : {1.0, 1.25}) {
    const QString suffix = zoom == 1.0 ? "100" : "125";
    window->setZoom(zoom);
    open();
    fill("abc1234", "x");
    screen->validate();
    // Opening one eye puts a masked and a readable field in the same picture, each with its
    // message.
    testing::tap(confirmation()->eye());
    EXPECT_FALSE(testing::grabToPng(window.get(), "new_password_" + suffix).isEmpty());
  }
}

}  // namespace
}  // namespace korvane
