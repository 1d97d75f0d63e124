/*
 * Checks the redirect rules alone, with no router or widget: every case hands redirectFor a path,
 * an account view and a preference view, and compares the answer with the expected path. The
 * helper where turns an empty answer into the word "stay", so both outcomes compare as strings.
 * Together the tests fix the order of precedence: a recovery outranks a confirmed account, and a
 * pending address outranks finished onboarding.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/router_config.h"

namespace korvane {
namespace {

struct Account {
  const char* name;
  AuthView auth;
  PrefsView prefs;
};

const AuthView kNobody{};
const AuthView kGuest{.hasUser = true, .guest = true};
const AuthView kUnconfirmed{.hasUser = true};
const AuthView kConfirmed{.hasUser = true, .emailConfirmed = true};
const AuthView kRecovering{.passwordRecovery = true, .hasUser = true, .emailConfirmed = true};
const AuthView kPendingGuest{.hasUser = true, .guest = true, .pendingVerificationEmail = true};
const PrefsView kFresh{};
const PrefsView kOnboarded{.hasCompletedOnboarding = true};

// The loops that claim "every path" cover just this list, so a new page is tested there once it is
// added here.
const std::vector<const char*> kEveryPath = {
    "/",        "/signin",  "/signup",   "/verify",    "/recover",     "/new-password",
    "/main",    "/contact", "/projects", "/simulator", "/calculators", "/calculators/ohms_law",
    "/settings"};

QString where(const char* path, const AuthView& auth, const PrefsView& prefs) {
  return redirectFor(path, auth, prefs).value_or("stay");
}

TEST(RedirectRules, RecoveryHoldsEveryPathOnNewPasswordEvenForAConfirmedUser) {
  for (const char* path : kEveryPath) {
    // The target itself must answer "stay", otherwise a redirect to it would be redirected again.
    const QString expected = QString(path) == "/new-password" ? "stay" : "/new-password";
    EXPECT_EQ(where(path, kRecovering, kOnboarded), expected) << path;
  }
}

TEST(RedirectRules, ConfirmedUserLeavesTheEntryPagesForMainAndStaysElsewhere) {
  // The preferences are fresh here, so a confirmed user reaches /main without the onboarding flag.
  for (const char* path : {"/", "/signin", "/signup", "/verify", "/recover"}) {
    EXPECT_EQ(where(path, kConfirmed, kFresh), "/main") << path;
  }
  for (const char* path : {"/contact", "/projects", "/settings", "/main", "/simulator",
                           "/calculators/ohms_law", "/new-password"}) {
    EXPECT_EQ(where(path, kConfirmed, kFresh), "stay") << path;
  }
}

TEST(RedirectRules, UnconfirmedAccountIsHeldOnVerifyFromEveryPathTabsIncluded) {
  for (const char* path : kEveryPath) {
    const QString expected = QString(path) == "/verify" ? "stay" : "/verify";
    EXPECT_EQ(where(path, kUnconfirmed, kOnboarded), expected) << path;
  }
  // The query must not keep the path from being recognised, and fresh preferences change nothing.
  EXPECT_EQ(where("/settings?tab=account", kUnconfirmed, kFresh), "/verify");
}

TEST(RedirectRules, LandingPageLeadsOnByPendingAddressThenByOnboarding) {
  struct Case {
    AuthView auth;
    PrefsView prefs;
    const char* path;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {kPendingGuest, kFresh, "/", "/verify"},
      {kPendingGuest, kOnboarded, "/", "/verify"},  // the pending address comes first
      {kPendingGuest, kFresh, "/signup", "stay"},
      {kNobody, kOnboarded, "/", "/main"},
      {kGuest, kOnboarded, "/", "/main"},
      {kGuest, kOnboarded, "/?from=link", "/main"},  // the query is not part of the path
      {kGuest, kOnboarded, "/signin", "stay"},
      {kGuest, kFresh, "/", "stay"},
      {kNobody, kFresh, "/", "stay"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(where(c.path, c.auth, c.prefs), c.expected) << c.path;
  }
}

TEST(RedirectRules, GuestsAndVisitorsMayOpenEveryPageButTheLanding) {
  for (const AuthView& auth : {kGuest, kNobody}) {
    for (const char* path : kEveryPath) {
      // An onboarded guest or visitor is sent from here to /main, as the landing page cases show.
      if (QString(path) == "/") continue;
      EXPECT_EQ(where(path, auth, kOnboarded), "stay") << path;
    }
  }
}

}  // namespace
}  // namespace korvane
