// A deep-link source with a set launch link; later links are fed through offerLink().
#pragma once

#include "platform/deep_link_source.h"

namespace korvane::testing {

class FakeDeepLinkSource final : public DeepLinkSource {
 public:
  explicit FakeDeepLinkSource(std::optional<QUrl> launchLink = std::nullopt)
      : DeepLinkSource(std::move(launchLink)) {}
};

}  // namespace korvane::testing
