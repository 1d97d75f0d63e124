// Links of the application's own schemes ("korvan", "app.korvan.simulator"): the one the
// application was started with, and later ones that another launch hands over.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "platform/event_stream.h"

namespace korvane {

class DeepLinkSource {
 public:
  virtual ~DeepLinkSource() = default;
  DeepLinkSource(const DeepLinkSource&) = delete;
  DeepLinkSource& operator=(const DeepLinkSource&) = delete;

  // The application's own URL schemes, in lower case.
  static const QStringList& appSchemes();
  // A link of one of the application's schemes, or nullopt.
  static std::optional<QUrl> parseAppLink(const QString& text);
  // The first of the texts that is a link of one of the application's schemes.
  static std::optional<QUrl> findAppLink(const QStringList& texts);

  const std::optional<QUrl>& launchLink() const { return launchLink_; }

  // Called with each later link; the same link offered twice is delivered twice.
  [[nodiscard]] Subscription onLink(std::function<void(const QUrl&)> listener) {
    return links_.listen(std::move(listener));
  }

  // Hands a link of another launch to the listeners; false (and logged) when the text is not a
  // link of one of the application's schemes.
  bool offerLink(const QString& text);

 protected:
  explicit DeepLinkSource(std::optional<QUrl> launchLink);

 private:
  std::optional<QUrl> launchLink_;
  EventStream<QUrl> links_;
};

// The launch link from the application's arguments.
class ArgumentDeepLinkSource final : public DeepLinkSource {
 public:
  // Reads QCoreApplication::arguments(), the program itself left out.
  ArgumentDeepLinkSource();
  // The arguments without the program.
  explicit ArgumentDeepLinkSource(const QStringList& arguments);
};

}  // namespace korvane
