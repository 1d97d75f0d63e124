#include "host_window.h"

#include "native_plugins.h"
#include "utf8_text.h"

namespace korvane::host {

EngineProject EngineProject::FromFolder(const std::wstring& folder) {
  return {folder, folder + L"\\icudtl.dat", folder + L"\\app.so", {}};
}

void HostWindow::ControllerDeleter::operator()(KorvaneViewControllerRef controller) const {
  KorvaneViewControllerDestroy(controller);
}

void HostWindow::ChannelDeleter::operator()(KorvaneMethodChannelRef channel) const {
  KorvaneMethodChannelDestroy(channel);
}

HostWindow::HostWindow(const EngineProject& project) : project_(project) {}

HostWindow::~HostWindow() {
  // reset() clears a pointer before destroying what it held: a message that the teardown sends
  // back to this window finds neither half-destroyed.
  channel_.reset();
  controller_.reset();
}

bool HostWindow::OnWindowCreated() {
  if (!Win32Window::OnWindowCreated()) return false;

  const RECT frame = ClientArea();
  std::vector<const char*> arguments;
  for (const std::string& argument : project_.entrypoint_arguments) {
    arguments.push_back(argument.c_str());
  }
  const KorvaneEngineProject project{project_.data_path.c_str(), project_.icu_data_path.c_str(),
                                     project_.aot_library_path.c_str(), arguments.data(),
                                     arguments.size()};
  controller_.reset(
      KorvaneViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, &project));
  if (!controller_) return false;
  KorvaneEngineRef engine = KorvaneViewControllerGetEngine(controller_.get());
  KorvaneViewRef view = KorvaneViewControllerGetView(controller_.get());
  if (engine == nullptr || view == nullptr) return false;

  RegisterPlugins(engine);
  AttachContent(KorvaneViewGetHWND(view));
  channel_.reset(KorvaneMethodChannelCreate(engine, kSingleInstanceChannel));

  // Hidden until the engine has drawn, so the user never sees an empty frame.
  KorvaneEngineSetNextFrameCallback(
      engine, [](void* window) { static_cast<HostWindow*>(window)->ShowNormal(); }, this);
  // The first frame may have come before the callback was set: ask for another.
  KorvaneViewControllerForceRedraw(controller_.get());
  return true;
}

void HostWindow::RegisterPlugins(KorvaneEngineRef engine) {
  for (const KorvanePluginEntry& plugin : kNativePlugins) {
    KorvanePluginRegistrarRef registrar =
        KorvaneEngineGetRegistrarForPlugin(engine, plugin.plugin_name);
    if (plugin.register_with_registrar != nullptr) plugin.register_with_registrar(registrar);
  }
}

void HostWindow::OnWindowDestroyed() { controller_.reset(); }

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
  if (controller_) {
    LRESULT result = 0;
    if (KorvaneViewControllerHandleTopLevelWindowProc(controller_.get(), window, message, wparam,
                                                      lparam, &result)) {
      return result;
    }
  }

  switch (message) {
    case WM_FONTCHANGE:
      if (controller_) {
        KorvaneEngineReloadSystemFonts(KorvaneViewControllerGetEngine(controller_.get()));
      }
      break;
    case WM_COPYDATA:
      ForwardHandOff(reinterpret_cast<const COPYDATASTRUCT*>(lparam));
      // The sender learns nothing about whether the record was ours.
      return TRUE;
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void HostWindow::ForwardHandOff(const COPYDATASTRUCT* record) {
  if (record == nullptr || !channel_) return;
  const HandOffRecord hand_off{record->dwData, record->cbData,
                               static_cast<const char16_t*>(record->lpData)};
  const std::optional<std::u16string_view> text = AcceptedHandOffText(&hand_off);
  if (!text) return;
  // Lenient: a broken surrogate in a link is replaced, not a reason to drop the link.
  const std::optional<std::string> utf8 =
      Utf16ToUtf8({reinterpret_cast<const wchar_t*>(text->data()), text->size()}, 0);
  if (!utf8) return;
  KorvaneMethodChannelInvokeWithText(channel_.get(), kOnUriMethod, utf8->data(), utf8->size());
}

}  // namespace korvane::host
