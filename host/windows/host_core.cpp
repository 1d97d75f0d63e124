#include "host_core.h"

namespace korvane::host {

int ScaleForDpi(int value, unsigned dpi) {
  // Integer arithmetic: a scale such as 100/96 has no exact double, which could cut one short.
  return static_cast<int>(static_cast<std::int64_t>(value) * dpi /
                          static_cast<std::int64_t>(kDefaultDpi));
}

WindowGeometry ScaleForDpi(WindowGeometry logical, unsigned dpi) {
  return {{ScaleForDpi(logical.origin.x, dpi), ScaleForDpi(logical.origin.y, dpi)},
          {ScaleForDpi(logical.size.width, dpi), ScaleForDpi(logical.size.height, dpi)}};
}

Size MinimumTrackSize(unsigned dpi) {
  return {ScaleForDpi(kMinimumWindowSize.width, dpi), ScaleForDpi(kMinimumWindowSize.height, dpi)};
}

std::optional<bool> DarkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
  if (!appsUseLightTheme) return std::nullopt;
  return *appsUseLightTheme == 0;
}

std::optional<std::u16string_view> AcceptedHandOffText(const HandOffRecord* record) {
  if (record == nullptr || record->tag != kHandOffTag || record->text == nullptr) {
    return std::nullopt;
  }
  const std::size_t units = record->byteCount / sizeof(char16_t);
  for (std::size_t i = 0; i < units; ++i) {
    if (record->text[i] == u'\0') return std::u16string_view(record->text, i);
  }
  return std::nullopt;
}

}  // namespace korvane::host
