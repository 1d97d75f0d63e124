// The verification page's diagnostic lines show e-mail addresses masked, as the service does.
#include <gtest/gtest.h>

#include <QMutex>

#include "core/log.h"
#include "screens/account/account_page_fixture.h"
#include "screens/account/verify_screen.h"

namespace korvane {
namespace {

// Checks that resending from the verification page never writes the full address to the
// application log or to Qt's own messages. Qt takes a plain function as message handler, so the
// captured texts live in a static list that keepMessage() fills.
QStringList& toolkitMessages() {
  static QStringList messages;
  return messages;
}

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
  toolkitMessages().append(text);
}

class VerifyScreenLogTest : public testing::AccountPageTest {};

TEST_F(VerifyScreenLogTest, AResendLogsTheAddressMaskedAndNowhereInTheClear) {
  auth.givenUnconfirmedAccount();  // ann@example.com
  auto* screen = show(new VerifyScreen(auth, *prefs, recorder()));
  LogCapture log;
  // The static list outlives a test, so it is emptied before the handler goes in.
  toolkitMessages().clear();
  const QtMessageHandler previous = qInstallMessageHandler(keepMessage);

  screen->resend();
  // The second resend runs with no account and no pending address, covering the log lines of that
  // path too.
  auth.givenGuest();
  auth.pendingEmail = std::nullopt;
  auth.notify();
  screen->resend();

  // The previous handler returns before the checks, so their own output is not captured.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(log.contains("[verify_screen.resend] tapped: email=a…@example.com"))
      << log.lines().join('\n').toStdString();
  for (const QString& line : log.lines() + toolkitMessages()) {
    EXPECT_FALSE(line.contains("ann@example.com")) << line.toStdString();
  }
}

}  // namespace
}  // namespace korvane
