/*
 * Hands a decoded call to the installed handler and turns a missing or throwing handler into a
 * null reply, logging only the throw.
 */
#include "services/method_channel.h"

#include <exception>

#include "core/log.h"

namespace korvane {

nlohmann::ordered_json MethodChannel::dispatch(const MethodCall& call) const {
  if (!handler_) return nullptr;
  try {
    return handler_(call);
  } catch (const std::exception& e) {
    logLine(
        QStringLiteral("channel"),
        QStringLiteral("%1: %2 failed: %3").arg(name_, call.method, QString::fromUtf8(e.what())));
    return nullptr;
  }
}

}  // namespace korvane
