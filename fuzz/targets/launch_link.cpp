// A launch link as the single-instance channel receives it: the message body of a later launch.
// A malformed message is ignored; an "onUri" call yields at most one link, always of one of the
// application's schemes, which the sign-in flow then reads or refuses with an AuthError.
#include <QUrl>
#include <cstdint>
#include <string>

#include "core/log.h"
#include "fuzz_support.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/deep_link_source.h"
#include "services/local_method_channel.h"
#include "services/windows_single_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  LogCapture quiet;
  const auto call = LocalMethodChannel::decodeCall(fuzz::bytes(data, size));
  if (!call) return 0;
  // What the sender encodes decodes to the same call.
  const QByteArray message = LocalMethodChannel::encodeMessage(
      {{"method", call->method.toStdString()}, {"arguments", call->arguments}});
  const auto again = LocalMethodChannel::decodeCall(message.mid(4));
  FUZZ_CHECK(again && again->method == call->method && again->arguments == call->arguments);

  if (call->method != QLatin1String("onUri") || !call->arguments.is_string()) return 0;
  const auto link =
      WindowsSingleInstance::extractUri(QString::fromStdString(call->arguments.get<std::string>()));
  if (!link) return 0;
  FUZZ_CHECK(DeepLinkSource::appSchemes().contains(link->scheme()));
  FUZZ_CHECK(DeepLinkSource::parseAppLink(link->toString()).has_value());
  try {
    FUZZ_CHECK(!signInLinkCode(*link).isEmpty());
  } catch (const AuthError& error) {
    FUZZ_CHECK(error.status() == 0);
  }
  return 0;
}
