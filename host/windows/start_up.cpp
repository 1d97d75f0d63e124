#include "start_up.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

#include "engine_api.h"
#include "host_core.h"
#include "utf8_text.h"
#include "win32_window.h"

namespace korvane::host {
namespace {

MutexState CreateSingleInstanceMutex() {
  // Never closed: the system releases it when the process ends, so a start during the first
  // instance's shutdown still counts as a later one.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
  if (mutex == nullptr) return MutexState::kFailed;
  return GetLastError() == ERROR_ALREADY_EXISTS ? MutexState::kAlreadyExisted
                                                : MutexState::kCreated;
}

void SendHandOff(HWND window, const wchar_t* command_line) {
  const HandOffRecord record =
      HandOffRecordFor(reinterpret_cast<const char16_t*>(command_line), wcslen(command_line));
  COPYDATASTRUCT data{};
  data.dwData = static_cast<ULONG_PTR>(record.tag);
  data.cbData = record.byteCount;
  data.lpData = const_cast<wchar_t*>(command_line);
  // A time-out or failure is no reason to start a second instance: the result is not read.
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      kHandOffTimeoutMs, &result);
}

// Reopens `stream` on the console; when that fails, duplicates the standard output's descriptor
// onto `descriptor` instead.
void ReopenOnConsole(FILE* stream, int descriptor) {
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0) {
    _dup2(_fileno(stdout), descriptor);
  }
}

}  // namespace

bool HandOffToRunningInstance(const wchar_t* command_line) {
  const MutexState mutex = CreateSingleInstanceMutex();
  if (mutex != MutexState::kAlreadyExisted) return false;
  HWND running = FindWindowW(kWindowClassName, nullptr);
  if (StartRoleFor(mutex, running != nullptr, command_line != nullptr) ==
      StartRole::kLaterWithHandOff) {
    SendHandOff(running, command_line);
    SetForegroundWindow(running);
  }
  return true;
}

void OpenDebugConsole() {
  if (!AllocConsole()) return;
  ReopenOnConsole(stdout, 1);
  ReopenOnConsole(stderr, 2);
  std::ios::sync_with_stdio();
  KorvaneEngineResyncOutputStreams();
}

std::vector<std::string> CommandLineArgumentsUtf8() {
  return CommandLineArgumentsUtf8(GetCommandLineW());
}

std::vector<std::string> CommandLineArgumentsUtf8(const wchar_t* command_line) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(command_line, &count);
  if (arguments == nullptr) return {};
  std::vector<std::string> utf8;
  for (int i = 1; i < count; ++i) utf8.push_back(WideToUtf8(arguments[i]));
  LocalFree(arguments);
  return utf8;
}

}  // namespace korvane::host
