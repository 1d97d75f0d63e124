/*
 * Runs the consent steps as a chain of coroutines: information update, form, tracking permission,
 * then the start of the ads. SDK callbacks are turned into awaitable results, so the steps read in
 * order. A flag in the attached preferences picks between the full flow and a short refresh, so
 * attach() must come before an allowed launch.
 */
#include "services/consent_gate.h"

#include <memory>

#include "core/completion.h"
#include "engine/errors.h"
#include "platform/key_value_store.h"
#include "services/ads_service.h"

namespace korvane {

ConsentGate& ConsentGate::instance() {
  static ConsentGate gate;
  return gate;
}

void ConsentGate::attach(KeyValueStore* prefs, ConsentSdk* sdk) {
  prefs_ = prefs;
  sdk_ = sdk;
}

ConsentSdk& ConsentGate::sdk() {
  static DesktopConsentSdk stub;
  return sdk_ ? *sdk_ : stub;
}

KeyValueStore& ConsentGate::prefs() const {
  if (!prefs_) throw StateError("The consent gate has no preferences store");
  return *prefs_;
}

QCoro::Task<void> ConsentGate::ensureConsentAtLaunch(bool allowed) {
  if (!allowed) co_return;
  if (launchConsentDone()) {
    co_await requestInfoUpdate();
    co_await initAds();
    co_return;
  }
  co_await ensureConsent();
  // Written only after the flow has returned: an exception or an exit midway leaves the flag
  // unset, and the next launch runs the full flow again.
  co_await markLaunchConsentDone();
}

QCoro::Task<void> ConsentGate::ensureConsent() {
  if (consentStarted_) co_return;
  // Set before the first co_await, so a second call made while the form is still open returns at
  // once instead of starting another flow.
  consentStarted_ = true;
  co_await run();
}

QCoro::Task<void> ConsentGate::run() {
  const bool ok = co_await requestInfoUpdate();
  bool formFailed = false;
  if (ok) {
    const FormResult form = co_await presentFormIfRequired();
    formFailed = form == FormResult::error;
  }
  // A failed update skips the form but is no form error; the SDK's status then decides. With the
  // desktop stub the status is unknown and canRequestAds() is false, so this is false, yet the ads
  // are still initialised below.
  const bool personalised = !formFailed && umpAllowsPersonalizedAds();
  const bool tracking = co_await requestAtt();
  personalizedAds_ = personalised && tracking;
  co_await initAds();
}

QCoro::Task<bool> ConsentGate::requestInfoUpdate() {
  // The first of the two callbacks decides.
  auto result = std::make_shared<Completion<bool>>();
  sdk().requestConsentInfoUpdate(
      params(), [result] { result->complete(true); },
      [result](const QString&) { result->complete(false); });
  co_return co_await result->wait();
}

QCoro::Task<FormResult> ConsentGate::presentFormIfRequired() {
  if (sdk().consentStatus() != ConsentStatus::required) co_return FormResult::notNeeded;
  // Shared with the callback, so the result outlives this coroutine if the SDK calls late.
  auto result = std::make_shared<Completion<FormResult>>();
  sdk().loadAndShowConsentFormIfRequired([result](const std::optional<QString>& formError) {
    result->complete(formError ? FormResult::error : FormResult::shown);
  });
  co_return co_await result->wait();
}

bool ConsentGate::umpAllowsPersonalizedAds() {
  const ConsentStatus status = sdk().consentStatus();
  return sdk().canRequestAds() &&
         (status == ConsentStatus::obtained || status == ConsentStatus::notRequired);
}

QCoro::Task<bool> ConsentGate::requestAtt() { co_return true; }

QCoro::Task<void> ConsentGate::initAds() { co_await AdsService::instance().init(); }

bool ConsentGate::launchConsentDone() const {
  return prefs().readBool(QLatin1String(kLaunchDoneKey), false);
}

QCoro::Task<void> ConsentGate::markLaunchConsentDone() {
  co_await prefs().writeBool(QLatin1String(kLaunchDoneKey), true);
}

bool ConsentGate::privacyOptionsRequired() {
  try {
    return sdk().privacyOptionsRequirementStatus() == PrivacyOptionsRequirementStatus::required;
  } catch (...) {
    return false;
  }
}

QCoro::Task<void> ConsentGate::showPrivacyOptions() {
  auto closed = std::make_shared<Completion<void>>();
  sdk().showPrivacyOptionsForm([closed](const std::optional<QString>&) { closed->complete(); });
  co_await closed->wait();
}

// Clears memory only; a launch flag already written stays in its store.
void ConsentGate::resetForTests() {
  prefs_ = nullptr;
  sdk_ = nullptr;
  personalizedAds_ = false;
  consentStarted_ = false;
}

}  // namespace korvane
