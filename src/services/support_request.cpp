/*
 * Turns a request into one JSON row and returns the backend's insert task for it.
 */
#include "services/support_request.h"

#include "platform/backend/backend_client.h"

namespace korvane {

nlohmann::ordered_json SupportRequest::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["topic"] = topic.toStdString();
  json["name"] = name.toStdString();
  json["email"] = email.toStdString();
  json["message"] = message.toStdString();
  json["platform"] = platform.toStdString();
  json["app_version"] = appVersion.toStdString();
  // Both branches are spelled as JSON, since a conditional needs one common type; the key is sent
  // even without a user.
  json["user_id"] =
      userId ? nlohmann::ordered_json(userId->toStdString()) : nlohmann::ordered_json(nullptr);
  return json;
}

QCoro::Task<void> submitSupportRequest(BackendClient& client, SupportRequest request) {
  return client.from(QStringLiteral("support_requests")).insert(request.toJson());
}

}  // namespace korvane
