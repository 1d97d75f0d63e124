// The host program's main window: starts the engine with the application library, shows the
// engine's view as its content, registers the native plug-ins, lets the engine see every message
// first and forwards a later start's command line to the application as "onUri".
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_api.h"
#include "win32_window.h"

namespace korvane::host {

inline constexpr char kSingleInstanceChannel[] = "korvan/single_instance";
inline constexpr char kOnUriMethod[] = "onUri";

// What the engine runs: the folders relative to the program and the application's arguments.
struct EngineProject {
  std::wstring data_path;
  std::wstring icu_data_path;
  std::wstring aot_library_path;
  std::vector<std::string> entrypoint_arguments;  // UTF-8

  // The assets, the ICU data file and the application library inside `folder`.
  static EngineProject FromFolder(const std::wstring& folder);
};

class HostWindow : public Win32Window {
 public:
  explicit HostWindow(const EngineProject& project);
  // The channel goes first, then the controller, then the project copy.
  ~HostWindow() override;

 protected:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool OnWindowCreated() override;
  void OnWindowDestroyed() override;

 private:
  struct ControllerDeleter {
    void operator()(KorvaneViewControllerRef controller) const;
  };
  struct ChannelDeleter {
    void operator()(KorvaneMethodChannelRef channel) const;
  };

  void RegisterPlugins(KorvaneEngineRef engine);
  void ForwardHandOff(const COPYDATASTRUCT* record);

  // Declared in this order so that the members go in the destructor's order.
  EngineProject project_;
  std::unique_ptr<KorvaneViewController_, ControllerDeleter> controller_;
  std::unique_ptr<KorvaneMethodChannel_, ChannelDeleter> channel_;
};

}  // namespace korvane::host
