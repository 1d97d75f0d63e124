/*
 * Converts user records between JSON and AuthUser, and turns auth events into readable text.
 * Reading is lenient: a member that is missing or of another type leaves its field at the default,
 * and only a missing or empty id rejects the record. Writing uses the same member names, so
 * fromJson() can read back what toJson() gives.
 */
#include "platform/backend/auth_types.h"

namespace korvane {

namespace {

// Missing, null and non-string members all give an empty string, so callers cannot tell them from
// a text that is really empty.
QString text(const AuthJson& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace

std::optional<AuthUser> AuthUser::fromJson(const AuthJson& json) {
  if (!json.is_object()) return std::nullopt;
  AuthUser user;
  user.id = text(json, "id");
  if (user.id.isEmpty()) return std::nullopt;
  user.email = text(json, "email");
  user.newEmail = text(json, "new_email");
  const QString confirmed = text(json, "email_confirmed_at");
  if (!confirmed.isEmpty()) user.emailConfirmedAt = UtcTime::parse(confirmed);
  auto anonymous = json.find("is_anonymous");
  // The type is tested before the read because get<bool>() throws on anything else; a text "true"
  // therefore counts as not anonymous.
  user.isAnonymous = anonymous != json.end() && anonymous->is_boolean() && anonymous->get<bool>();
  auto identities = json.find("identities");
  if (identities != json.end() && identities->is_array()) {
    for (const AuthJson& identity : *identities) {
      // Without this check a stray null or number in the array would become an identity with empty
      // id and provider.
      if (!identity.is_object()) continue;
      user.identities.append({text(identity, "id"), text(identity, "provider")});
    }
  }
  auto metadata = json.find("user_metadata");
  if (metadata != json.end() && metadata->is_object()) user.userMetadata = *metadata;
  return user;
}

AuthJson AuthUser::toJson() const {
  AuthJson json = AuthJson::object();
  json["id"] = id.toStdString();
  json["email"] = email.toStdString();
  if (!newEmail.isEmpty()) json["new_email"] = newEmail.toStdString();
  // An unconfirmed address is written as null, which text() reads back as empty, so the time stays
  // unset.
  json["email_confirmed_at"] =
      emailConfirmedAt ? AuthJson(emailConfirmedAt->toIsoString().toStdString()) : AuthJson();
  json["is_anonymous"] = isAnonymous;
  AuthJson list = AuthJson::array();
  for (const AuthIdentity& identity : identities) {
    list.push_back(
        {{"id", identity.id.toStdString()}, {"provider", identity.provider.toStdString()}});
  }
  json["identities"] = std::move(list);
  json["user_metadata"] = userMetadata;
  return json;
}

QString authEventName(AuthEvent event) {
  switch (event) {
    case AuthEvent::InitialSession:
      return QStringLiteral("initial session");
    case AuthEvent::SignedIn:
      return QStringLiteral("signed in");
    case AuthEvent::SignedOut:
      return QStringLiteral("signed out");
    case AuthEvent::TokenRefreshed:
      return QStringLiteral("token refreshed");
    case AuthEvent::UserUpdated:
      return QStringLiteral("user updated");
    case AuthEvent::PasswordRecovery:
      return QStringLiteral("password recovery");
  }
  // Reached only by a value outside the enumerators handled above.
  return {};
}

}  // namespace korvane
