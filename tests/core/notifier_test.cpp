/*
 * Checks change notification first, then what the log writer does to a line before LogCapture sees
 * it. A listener is called for as long as its Subscription is held, and the Subscription may
 * outlive the notifier. The log tests call the masking functions directly and then go through
 * logLine, so that a caller need not mask anything itself.
 */
#include "core/notifier.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/log.h"

namespace korvane {
namespace {

TEST(ValueNotifierTest, EqualValueNotifiesNobodyAndDroppedSubscriptionGetsNoCall) {
  ValueNotifier<int> n(1);
  int calls = 0;
  auto sub = n.addListener([&] { ++calls; });
  n.setValue(1);
  EXPECT_EQ(calls, 0);
  n.setValue(2);
  EXPECT_EQ(calls, 1);
  sub.reset();
  n.setValue(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(n.hasListeners());
}

TEST(ChangeNotifierTest, ListenersMayUnsubscribeOthersAndOutliveTheNotifier) {
  Subscription second;
  int firstCalls = 0, secondCalls = 0;
  {
    ChangeNotifier n;
    // Registered first, so it runs first and drops the second listener in the middle of
    // notifyListeners(). The notifier has to cope with its list changing during the walk.
    auto first = n.addListener([&] {
      ++firstCalls;
      second.reset();  // dropped before its turn: not called
    });
    second = n.addListener([&] { ++secondCalls; });
    n.notifyListeners();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    // Subscribed again so that an active subscription is left when the notifier goes out of scope
    // at the brace below.
    second = n.addListener([&] { ++secondCalls; });
  }
  second.reset();  // the notifier is gone: nothing to do, no crash
  EXPECT_FALSE(second.active());
}

TEST(LogCaptureTest, CapturesTaggedLines) {
  LogCapture capture;
  logLine("deep-link", "received");
  ASSERT_EQ(capture.lines().size(), 1);
  EXPECT_EQ(capture.lines().front(), "[deep-link] received");
}

TEST(LogCaptureTest, AnAddressShowsOnlyItsFirstCharacterAndDomain) {
  EXPECT_EQ(maskedEmail("ada.lovelace+sim@example.com"), "a…@example.com");
  EXPECT_EQ(maskedEmail("x@y"), "x…@y");
  // Null text, text without an at sign and an empty local part have no address to shorten, so the
  // mask alone comes back and nothing of the input shows.
  for (const QString& notAnAddress : {QString(), QString("ada"), QString("@example.com")}) {
    EXPECT_EQ(maskedEmail(notAnAddress), "…") << notAnAddress.toStdString();
  }
}

TEST(LogCaptureTest, EveryAddressInATextIsMasked) {
  EXPECT_EQ(withMaskedEmails("User ada.l+x@example.com (was bob@mail.example.org): refused."),
            "User a…@example.com (was b…@mail.example.org): refused.");
  // The first at sign has a blank on both sides and so no local part; x@y needs neither a dot nor
  // a second letter to count as an address.
  EXPECT_EQ(withMaskedEmails("no address @ here, x@y"), "no address @ here, x…@y");
  EXPECT_EQ(withMaskedEmails("jörg@bücher.example"), "j…@bücher.example");
}

TEST(LogCaptureTest, TheWriterMasksEveryLineWhateverItsCaller) {
  LogCapture capture;
  logLine("net", "HTTP 422: Email address \"alice.smith@example.org\" is invalid");
  logLine("auth", "email=a…@example.org");  // masked twice stays the same
  EXPECT_EQ(capture.lines(),
            (QStringList{"[net] HTTP 422: Email address \"a…@example.org\" is invalid",
                         "[auth] email=a…@example.org"}));
}

TEST(LogCaptureTest, TheWriterShowsTheHomeFolderAsATilde) {
  // /home/ada2 starts with the same characters as the home folder but goes on with a 2 instead of
  // a separator, so it must stay whole.
  EXPECT_EQ(withoutHome("/home/ada/Documents and /home/ada2/x", "/home/ada"),
            "~/Documents and /home/ada2/x");
  const QString home = QDir::homePath();
  // With an empty home or "/" there is no folder prefix to shorten, and the line expected below
  // would not hold.
  if (home.size() <= 1) GTEST_SKIP() << "no home folder of the user's own";
  LogCapture capture;
  logLine("store", "Cannot delete " + home + "/Documents/korvan/projects/_guest/a.korvan");
  EXPECT_EQ(capture.lines(),
            QStringList{"[store] Cannot delete ~/Documents/korvan/projects/_guest/a.korvan"});
}

}  // namespace
}  // namespace korvane
