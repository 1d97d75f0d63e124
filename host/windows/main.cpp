// Korvane.exe: one running instance per session. A later start hands its command line to the
// running window and ends; the first instance opens the engine window and runs the message loop.
#include <objbase.h>
#include <windows.h>

#include <memory>

#include "host_core.h"
#include "host_window.h"
#include "start_up.h"

namespace {

constexpr korvane::host::Point kWindowOrigin{10, 10};
constexpr korvane::host::Size kWindowSize{1280, 720};

}  // namespace

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE previous, wchar_t* command_line,
                      int show_command) {
  using namespace korvane::host;
  if (HandOffToRunningInstance(command_line)) return 0;

  // A console to log into when started from one, or under a debugger.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineProject project = EngineProject::FromFolder(L"data");
  // A launch link comes alone, so no option can ride in beside it.
  project.entrypoint_arguments = LaunchArguments(CommandLineArgumentsUtf8());

  auto window = std::make_unique<HostWindow>(project);
  if (!window->OpenWindow(kMainWindowTitle, kWindowOrigin, kWindowSize)) return 1;
  window->SetQuitWhenClosed(true);

  // GetMessageW's -1 (an error) ends the loop too, rather than spinning on it.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return 0;
}
