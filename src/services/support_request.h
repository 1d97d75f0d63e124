// The contact form's message: one row inserted into the backend table "support_requests",
// never read back, retried, stored or queued.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace korvane {

class BackendClient;

struct SupportRequest {
  QString topic;
  QString name;
  QString email;
  QString message;
  QString platform;
  QString appVersion;             // the version text, without the build number
  std::optional<QString> userId;  // the session user, or none (sent as null)

  // "topic", "name", "email", "message", "platform", "app_version", "user_id", in this order.
  nlohmann::ordered_json toJson() const;
};

// Completes once the backend has accepted the row; fails with the backend client's failure.
QCoro::Task<void> submitSupportRequest(BackendClient& client, SupportRequest request);

}  // namespace korvane
