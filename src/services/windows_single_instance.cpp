#include "services/windows_single_instance.h"

#include <QRegularExpression>

#include "platform/deep_link_source.h"

namespace korvane {

WindowsSingleInstance& WindowsSingleInstance::instance() {
  static WindowsSingleInstance single;
  return single;
}

void WindowsSingleInstance::start(MethodChannel& channel, LinkCallback callback) {
  // The callback is in place before the handler, so every handled call has somewhere to go.
  callback_ = std::move(callback);
  channel.setMethodCallHandler([this](const MethodCall& call) { return handle(call); });
}

nlohmann::ordered_json WindowsSingleInstance::handle(const MethodCall& call) {
  if (call.method == QLatin1String("onUri") && call.arguments.is_string()) {
    handleIncomingUri(QString::fromStdString(call.arguments.get<std::string>()));
  }
  return nullptr;
}

void WindowsSingleInstance::handleIncomingUri(const QString& commandLine) {
  const auto link = extractUri(commandLine);
  if (link && callback_) callback_(*link);
}

std::optional<QUrl> WindowsSingleInstance::extractUri(const QString& commandLine) {
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  for (QString piece : commandLine.split(whiteSpace, Qt::SkipEmptyParts)) {
    piece.remove(QLatin1Char('"'));
    // parseAppLink trims, parses strictly and compares the (lower-cased) scheme.
    if (auto link = DeepLinkSource::parseAppLink(piece)) return link;
  }
  return std::nullopt;
}

}  // namespace korvane
