// UTF-16 to UTF-8 with the system's converter, strict for program arguments and lenient for the
// text a later start hands over.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace korvane::host {

// The most UTF-16 units WideToUtf8 converts: the longest command line Windows accepts.
inline constexpr std::size_t kWideToUtf8Limit = 32767;

// `text` in UTF-8 with WideCharToMultiByte's `flags`; none when the converter fails. An empty
// text converts to an empty text.
std::optional<std::string> Utf16ToUtf8(std::wstring_view text, DWORD flags);

// A program argument in UTF-8: at most the first 32767 units up to the first zero, converted
// strictly, so invalid UTF-16 (an unpaired surrogate) gives an empty text, as does none.
std::string WideToUtf8(const wchar_t* text);

}  // namespace korvane::host
