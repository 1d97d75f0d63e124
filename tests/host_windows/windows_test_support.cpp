/*
 * Lets the window tests see what the system and the engine did: a hook records messages after the
 * window procedure has answered them, a temporary file named by an environment variable receives
 * the engine's call log, and small functions read rectangles and the message queue. The classes
 * set things up in the constructor and undo them in the destructor, so they must be created before
 * the calls they observe. The recorded messages form one list shared by the process, so two
 * recorders alive at once would clear each other's entries.
 */
#include "windows_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "win32_window.h"

namespace korvane::host::testing {
namespace {

// A hook procedure is handed no pointer of its own, so the list has to be reachable at namespace
// scope.
std::vector<RecordedMessage> recorded_messages;

bool IsOurWindowClass(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return std::wstring(name) == kWindowClassName;
}

LRESULT CALLBACK RecordReturnedMessage(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION) {
    const auto* returned = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
    if (IsOurWindowClass(returned->hwnd)) {
      RecordedMessage entry{returned->message, {}};
      if (returned->message == WM_GETMINMAXINFO) {
        // The hook runs after the window procedure has returned, so the structure already holds
        // the answer. It is copied now because lParam is valid only during the message.
        entry.minimumTrackSize =
            reinterpret_cast<const MINMAXINFO*>(returned->lParam)->ptMinTrackSize;
      }
      recorded_messages.push_back(entry);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

unsigned TestDpi() {
  const char* value = std::getenv("KORVANE_TEST_DPI");
  // Text that does not start with a number gives 0, not 96.
  return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : 96u;
}

void PumpMessages() {
  MSG message;
  // Looks before removing, so that a quit message can be left for TakeQuitMessage.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (message.message == WM_QUIT) return;
    PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool TakeQuitMessage() {
  MSG message;
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

EngineCallLog::EngineCallLog() {
  wchar_t folder[MAX_PATH];
  wchar_t file[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // With 0 as the number, the system picks an unused name and creates the empty file.
  GetTempFileNameW(folder, L"kst", 0, file);
  path_ = file;
  SetEnvironmentVariableW(L"KORVANE_STANDIN_LOG", path_.c_str());
}

EngineCallLog::~EngineCallLog() {
  SetEnvironmentVariableW(L"KORVANE_STANDIN_LOG", nullptr);
  DeleteFileW(path_.c_str());
}

std::vector<std::string> EngineCallLog::Lines() const {
  std::vector<std::string> lines;
  std::ifstream file{std::filesystem::path(path_)};
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> EngineCallLog::LinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : Lines()) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, const wchar_t* value) : name_(name) {
  SetEnvironmentVariableW(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), nullptr); }

WindowClassMessages::WindowClassMessages() {
  recorded_messages.clear();
  // Bound to the current thread, so windows of other threads are not recorded.
  hook_ =
      SetWindowsHookExW(WH_CALLWNDPROCRET, RecordReturnedMessage, nullptr, GetCurrentThreadId());
}

WindowClassMessages::~WindowClassMessages() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  recorded_messages.clear();
}

const std::vector<RecordedMessage>& WindowClassMessages::Messages() const {
  return recorded_messages;
}

void WindowClassMessages::Clear() { recorded_messages.clear(); }

Geometry WindowGeometryOf(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

Geometry ChildGeometryOf(HWND child) {
  RECT frame{};
  GetWindowRect(child, &frame);
  // A RECT is laid out as two points, hence the 2.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&frame), 2);
  return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace korvane::host::testing
