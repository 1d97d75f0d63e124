// The advertising network's consent SDK as the consent gate uses it. Mobile systems have one; this
// desktop system gets DesktopConsentSdk, which the gate never reaches because ads are never
// allowed here. Callbacks may come more than once or from either side: the gate counts the first.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace korvane {

enum class ConsentStatus { unknown, required, notRequired, obtained };
enum class PrivacyOptionsRequirementStatus { unknown, required, notRequired };

// The consent request's parameters; the gate sends the defaults.
struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
};

class ConsentSdk {
 public:
  using Done = std::function<void()>;
  using Failed = std::function<void(const QString& error)>;
  // No error: the form was shown (or not needed) and closed.
  using FormDone = std::function<void(const std::optional<QString>& formError)>;

  virtual ~ConsentSdk() = default;

  virtual void requestConsentInfoUpdate(const ConsentRequestParameters& params, Done onSuccess,
                                        Failed onFailure) = 0;
  virtual ConsentStatus consentStatus() = 0;
  virtual void loadAndShowConsentFormIfRequired(FormDone done) = 0;
  virtual bool canRequestAds() = 0;
  // May throw.
  virtual PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() = 0;
  virtual void showPrivacyOptionsForm(FormDone done) = 0;
};

// No consent SDK exists on this system: should it ever be reached, it asks for nothing and
// allows nothing, and every callback comes at once.
class DesktopConsentSdk final : public ConsentSdk {
 public:
  void requestConsentInfoUpdate(const ConsentRequestParameters&, Done, Failed onFailure) override {
    onFailure(QStringLiteral("No consent SDK on this system"));
  }
  ConsentStatus consentStatus() override { return ConsentStatus::unknown; }
  void loadAndShowConsentFormIfRequired(FormDone done) override { done(std::nullopt); }
  bool canRequestAds() override { return false; }
  PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() override {
    return PrivacyOptionsRequirementStatus::notRequired;
  }
  void showPrivacyOptionsForm(FormDone done) override { done(std::nullopt); }
};

}  // namespace korvane
