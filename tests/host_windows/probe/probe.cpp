// A tiny helper program of the host program's end-to-end tests. It spells the program's names
// out itself, so a changed name in the host shows up as a failure.
//   probe find        exit 0 when a top-level window titled "Korvane" exists, 1 otherwise
//   probe close       posts WM_CLOSE to that window; exit 0 when there was one, 1 otherwise
//   probe hold        holds the single-instance mutex without a window
//   probe hold hung   holds it with a "Korvane" window of the program's class whose thread never
//                     answers
// "hold" exits 2 when the mutex exists already; otherwise it signals the event
// "Korvane-Probe-Ready" and keeps everything until "Korvane-Probe-Stop" is signalled (60 s at
// most), then exits 0.
#include <windows.h>

#include <string>

namespace {

constexpr wchar_t kTitle[] = L"Korvane";
constexpr wchar_t kMutexName[] = L"Korvane-SingleInstance-3F9D6B2E-51A7-4C08-B6E3-9A0D27C4E815";
constexpr DWORD kLongestHoldMs = 60000;

int Find() { return FindWindowW(nullptr, kTitle) != nullptr ? 0 : 1; }

int Close() {
  HWND window = FindWindowW(nullptr, kTitle);
  if (window == nullptr) return 1;
  return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

// A window on this thread, which from now on only waits on an event and so never takes a message.
HWND CreateHungWindow() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"Korvane.MainWindow.3F9D6B2E-51A7-4C08-B6E3-9A0D27C4E815";
  RegisterClassW(&window_class);
  return CreateWindowExW(0, window_class.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                         nullptr, nullptr, window_class.hInstance, nullptr);
}

int Hold(bool hung) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 2;
  if (hung && CreateHungWindow() == nullptr) return 3;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"Korvane-Probe-Ready");
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, L"Korvane-Probe-Stop");
  SetEvent(ready);
  WaitForSingleObject(stop, kLongestHoldMs);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"find") return Find();
  if (command == L"close") return Close();
  if (command == L"hold") return Hold(argc > 2 && std::wstring(argv[2]) == L"hung");
  return 64;
}
