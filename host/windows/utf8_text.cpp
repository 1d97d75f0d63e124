/*
 * Measures with one converter call and fills a string of exactly that size with a second, so a
 * result is either complete or absent.
 */
#include "utf8_text.h"

namespace korvane::host {

std::optional<std::string> Utf16ToUtf8(std::wstring_view text, DWORD flags) {
  // The converter fails on a length of zero, which would turn empty text into a failure.
  if (text.empty()) return std::string();
  const int units = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, flags, text.data(), units, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, flags, text.data(), units, out.data(), length, nullptr,
                          nullptr) != length) {
    return std::nullopt;
  }
  return out;
}

std::string WideToUtf8(const wchar_t* text) {
  if (text == nullptr) return {};
  const std::size_t units = wcsnlen(text, kWideToUtf8Limit);
  return Utf16ToUtf8({text, units}, WC_ERR_INVALID_CHARS).value_or(std::string());
}

}  // namespace korvane::host
