// The privacy-consent flow that mobile builds run before showing ads. Ads are never allowed on
// this desktop system, so the shell passes false and the flow never starts; the gate keeps the
// flow as the mobile builds run it, over the ConsentSdk interface.
#pragma once

#include <QCoro/QCoroTask>

#include "services/consent_sdk.h"

namespace korvane {

class KeyValueStore;

// The consent form's outcome.
enum class FormResult { shown, notNeeded, error };

class ConsentGate {
 public:
  // The full flow has run at one launch of this installation (absent: false).
  static constexpr char kLaunchDoneKey[] = "consent_launch_done_v1";

  static ConsentGate& instance();

  // The preferences and the SDK the gate works with; both must outlive their use. Without an
  // SDK the gate uses the desktop stub.
  void attach(KeyValueStore* prefs, ConsentSdk* sdk = nullptr);

  // Whether personalised ads may be requested (the flow's decision; false until it runs).
  bool personalizedAds() const { return personalizedAds_; }
  // Whether the full flow was started in this process.
  bool consentStarted() const { return consentStarted_; }

  // Nothing when not allowed. Else a launch after the first refreshes the consent information
  // and starts the ads; the first runs the full flow and remembers that it did.
  QCoro::Task<void> ensureConsentAtLaunch(bool allowed);
  // The full flow, once per process.
  QCoro::Task<void> ensureConsent();
  QCoro::Task<void> run();

  QCoro::Task<bool> requestInfoUpdate();
  QCoro::Task<FormResult> presentFormIfRequired();
  bool umpAllowsPersonalizedAds();
  // The tracking-permission request: granted on this system.
  QCoro::Task<bool> requestAtt();
  QCoro::Task<void> initAds();

  bool launchConsentDone() const;
  QCoro::Task<void> markLaunchConsentDone();

  // Whether the SDK asks for a privacy-options entry; false on any failure.
  bool privacyOptionsRequired();
  // Shows the SDK's privacy-options form; completes when it is closed.
  QCoro::Task<void> showPrivacyOptions();

  // Test-only: a fresh gate (nothing attached, nothing started).
  void resetForTests();

 private:
  ConsentGate() = default;
  static ConsentRequestParameters params() { return {}; }
  ConsentSdk& sdk();
  KeyValueStore& prefs() const;

  KeyValueStore* prefs_ = nullptr;
  ConsentSdk* sdk_ = nullptr;
  bool personalizedAds_ = false;
  bool consentStarted_ = false;
};

}  // namespace korvane
