// A method channel that tests feed directly, as a transport would.
#pragma once

#include "services/method_channel.h"

namespace korvane::testing {

class FakeMethodChannel final : public MethodChannel {
 public:
  explicit FakeMethodChannel(QString name = QStringLiteral("test/channel"))
      : MethodChannel(std::move(name)) {}

  // Delivers a call and gives the channel's reply.
  nlohmann::ordered_json receive(const QString& method, nlohmann::ordered_json arguments) {
    return dispatch(MethodCall{method, std::move(arguments)});
  }
};

}  // namespace korvane::testing
