// Answers the single-instance channel: a later launch hands its command line over with
// "onUri", and the first link of one of the application's schemes in it goes to the callback.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "services/method_channel.h"

namespace korvane {

class WindowsSingleInstance {
 public:
  using LinkCallback = std::function<void(const QUrl&)>;

  static constexpr const char* kChannelName = "korvan/single_instance";

  // The one process-wide object.
  static WindowsSingleInstance& instance();

  // Remembers the callback, then answers the channel's calls; a call that arrives before finds
  // no handler and is dropped by the channel.
  void start(MethodChannel& channel, LinkCallback callback);

  // Passes the command line's first link of an application scheme to the callback, if any.
  void handleIncomingUri(const QString& commandLine);

  // The first piece of the command line (split at white space, quotes removed) that is a link of
  // one of the application's schemes.
  static std::optional<QUrl> extractUri(const QString& commandLine);

  // Forgets the callback so tests start from a fresh object.
  void resetForTesting() { callback_ = nullptr; }

 private:
  WindowsSingleInstance() = default;

  // Acts only on "onUri" with a text argument; every call is answered with null.
  nlohmann::ordered_json handle(const MethodCall& call);

  LinkCallback callback_;
};

}  // namespace korvane
