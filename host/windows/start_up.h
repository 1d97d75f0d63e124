// The pieces of the host program's start: the single-instance check with its launch hand-off,
// the debug console and the program's arguments in UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvane::host {

inline constexpr wchar_t kSingleInstanceMutexName[] =
    L"Korvane-SingleInstance-3F9D6B2E-51A7-4C08-B6E3-9A0D27C4E815";
inline constexpr wchar_t kMainWindowTitle[] = L"Korvane";
// How long a later start waits for the running window to take its command line. A hung first
// instance must not hang every later start with it.
inline constexpr UINT kHandOffTimeoutMs = 5000;

// Creates the single-instance mutex. When another process created it first, hands `command_line`
// (none when the program got none) to the running window, found by its class name, and returns
// true: this process is a
// later start and exits. The handle of a mutex this process created is kept until it ends.
bool HandOffToRunningInstance(const wchar_t* command_line);

// Opens a console for the process and points the standard streams at it.
void OpenDebugConsole();

// The process's arguments after the program name, split by the system's rules, in UTF-8. An
// argument that is not valid UTF-16 stays in its place as an empty text.
std::vector<std::string> CommandLineArgumentsUtf8();
std::vector<std::string> CommandLineArgumentsUtf8(const wchar_t* command_line);

}  // namespace korvane::host
