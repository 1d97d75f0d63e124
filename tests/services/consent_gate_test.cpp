// The consent flow over a scripted consent SDK.
#include "services/consent_gate.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "services/ads_service.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::FakeKeyValueStore;
using testing::runSync;

// Answers at once, as scripted; counts what the gate asked.
class ScriptedConsentSdk final : public ConsentSdk {
 public:
  // The defaults script the smooth case: the update succeeds, consent is already obtained and ads
  // may be requested. A test changes just the answers it is about.
  bool infoUpdateSucceeds = true;
  bool infoUpdateAnswersTwice = false;  // then the other callback comes as well
  ConsentStatus status = ConsentStatus::obtained;
  std::optional<QString> formError;
  bool adsRequestable = true;
  bool privacyThrows = false;

  int infoUpdates = 0;
  int formsShown = 0;
  // Counts calls to all the SDK methods, the plain getters included, so zero proves that the gate
  // did not even ask for a status.
  int calls = 0;

  // The callbacks run before this method returns, so the gate has to cope with an answer that
  // arrives while its own request call is still on the stack.
  void requestConsentInfoUpdate(const ConsentRequestParameters&, Done onSuccess,
                                Failed onFailure) override {
    ++calls;
    ++infoUpdates;
    if (infoUpdateSucceeds) {
      onSuccess();
      if (infoUpdateAnswersTwice) onFailure("late failure");
    } else {
      onFailure("offline");
      if (infoUpdateAnswersTwice) onSuccess();
    }
  }
  ConsentStatus consentStatus() override {
    ++calls;
    return status;
  }
  void loadAndShowConsentFormIfRequired(FormDone done) override {
    ++calls;
    ++formsShown;
    done(formError);
    done(std::nullopt);  // only the first callback counts
  }
  bool canRequestAds() override {
    ++calls;
    return adsRequestable;
  }
  PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() override {
    ++calls;
    // Thrown after counting, so a failed query still shows up in the call count.
    if (privacyThrows) throw std::runtime_error("not initialised");
    return PrivacyOptionsRequirementStatus::required;
  }
  void showPrivacyOptionsForm(FormDone done) override {
    ++calls;
    done(std::nullopt);
    // The late answer carries an error after a success, the reverse of the consent form above when
    // formError is set.
    done(QString("again"));
  }
};

class ConsentGateTest : public ::testing::Test {
 protected:
  // The gate is one instance for the whole process, so a consent state left by one test would
  // decide the next. It is reset on both sides because other tests in the same program may use it
  // too.
  void SetUp() override { gate().resetForTests(); }
  void TearDown() override { gate().resetForTests(); }

  static ConsentGate& gate() { return ConsentGate::instance(); }
  void givenAttached() { gate().attach(&prefs, &sdk); }

  FakeKeyValueStore prefs;
  ScriptedConsentSdk sdk;
};

TEST_F(ConsentGateTest, NotAllowedTouchesNeitherPreferencesNorSdk) {
  // Without a preferences store any read or write would fail.
  gate().attach(nullptr, &sdk);
  runSync(gate().ensureConsentAtLaunch(false));
  EXPECT_EQ(sdk.calls, 0);
  EXPECT_FALSE(gate().consentStarted());
  EXPECT_FALSE(gate().personalizedAds());
}

TEST_F(ConsentGateTest, TheFirstLaunchRunsTheFlowOnceAndRemembersIt) {
  givenAttached();
  runSync(gate().ensureConsentAtLaunch(true));
  EXPECT_TRUE(gate().consentStarted());
  EXPECT_TRUE(gate().personalizedAds());
  EXPECT_TRUE(prefs.readBool(ConsentGate::kLaunchDoneKey, false));
  // The single update belongs to the full flow. With the status obtained, no form is needed to
  // reach personalised ads.
  EXPECT_EQ(sdk.infoUpdates, 1);

  runSync(gate().ensureConsent());
  EXPECT_EQ(sdk.infoUpdates, 1);  // a second request in the process does nothing

  // The next launch only refreshes the consent information.
  gate().resetForTests();
  // The reset drops what the gate holds in memory while prefs keeps kLaunchDoneKey, which together
  // imitate a restart of the program.
  givenAttached();
  // With this status the full flow would show a form, so the zero forms below prove that the
  // launch stopped after the refresh.
  sdk.status = ConsentStatus::required;
  runSync(gate().ensureConsentAtLaunch(true));
  EXPECT_EQ(sdk.infoUpdates, 2);
  EXPECT_EQ(sdk.formsShown, 0);
  EXPECT_FALSE(gate().consentStarted());
}

TEST_F(ConsentGateTest, TheFlowDecidesOnPersonalisedAds) {
  struct Case {
    const char* name;
    bool infoUpdateSucceeds;
    ConsentStatus status;
    std::optional<QString> formError;
    bool adsRequestable;
    bool personalised;
    int formsShown;
  };
  const Case cases[] = {
      {"form failed although ads could be requested", true, ConsentStatus::required, "no fill",
       true, false, 1},
      {"form shown", true, ConsentStatus::required, std::nullopt, true, false, 1},
      {"consent obtained", true, ConsentStatus::obtained, std::nullopt, true, true, 0},
      {"not required", true, ConsentStatus::notRequired, std::nullopt, true, true, 0},
      {"ads not requestable", true, ConsentStatus::obtained, std::nullopt, false, false, 0},
      {"update failed: no form", false, ConsentStatus::required, "no fill", true, false, 0},
      {"update failed, consent obtained", false, ConsentStatus::obtained, std::nullopt, true, true,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A second ensureConsent in one process does nothing, so without this reset the later rows
    // would see the result of the first.
    gate().resetForTests();
    ScriptedConsentSdk scripted;
    scripted.infoUpdateSucceeds = c.infoUpdateSucceeds;
    scripted.status = c.status;
    scripted.formError = c.formError;
    scripted.adsRequestable = c.adsRequestable;
    gate().attach(&prefs, &scripted);

    runSync(gate().ensureConsent());
    // Two conditions must hold: ads are requestable and the final status is obtained or
    // notRequired. The "form shown" row stays at required after its form, so it ends without
    // personalised ads.
    EXPECT_EQ(gate().personalizedAds(), c.personalised);
    EXPECT_EQ(scripted.formsShown, c.formsShown);
  }
}

TEST_F(ConsentGateTest, OnlyTheFirstCallbackCounts) {
  givenAttached();
  sdk.infoUpdateAnswersTwice = true;
  // Success comes first and "late failure" second, so the result stays true; the next request
  // swaps the order and must stay false.
  EXPECT_TRUE(runSync(gate().requestInfoUpdate()));
  sdk.infoUpdateSucceeds = false;
  EXPECT_FALSE(runSync(gate().requestInfoUpdate()));

  sdk.status = ConsentStatus::required;
  sdk.formError = "failed to load";
  // The SDK reports "failed to load" and then a callback without error. Taking the last answer
  // would turn this into a success.
  EXPECT_EQ(runSync(gate().presentFormIfRequired()), FormResult::error);
  // There is no result to compare: the step passes when the call completes although a second
  // callback arrives with an error.
  runSync(gate().showPrivacyOptions());
}

TEST_F(ConsentGateTest, PrivacyOptionsAreRequiredOnlyWhenTheSdkSaysSo) {
  givenAttached();
  EXPECT_TRUE(gate().privacyOptionsRequired());
  sdk.privacyThrows = true;
  // An exception from the SDK counts as "not required" and does not reach the caller.
  EXPECT_FALSE(gate().privacyOptionsRequired());

  // The desktop stub asks for nothing.
  gate().attach(&prefs);
  EXPECT_FALSE(gate().privacyOptionsRequired());
}

TEST(AdsServiceTest, InitCompletesAtOnce) {
  // Readiness is checked directly, without runSync, so init must be complete when it returns.
  auto init = AdsService::instance().init();
  EXPECT_TRUE(init.isReady());
}

}  // namespace
}  // namespace korvane
