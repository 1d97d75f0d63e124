// A stand-in for the UI engine library, so the host can be tested without it. It logs every call
// as one line to the file that KORVANE_STANDIN_LOG names; KORVANE_STANDIN_MISSING set to "engine"
// or "view" makes the controller come without one.
#include <shellscalingapi.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine_api.h"
#include "native_plugins.h"

// Carries the name it was looked up by, so that a plug-in's registration line shows which
// registrar it was given.
struct KorvanePluginRegistrar_ {
  std::string pluginName;
};

struct KorvaneEngine_ {
  // Owns the registrars, so pointers handed to the host die with the engine.
  std::map<std::string, std::unique_ptr<KorvanePluginRegistrar_>> registrars;
  // One pending callback with its data; RunFrame empties the slot when it uses it.
  KorvaneNextFrameCallback nextFrame = nullptr;
  void* nextFrameData = nullptr;
  int frames = 0;
};

struct KorvaneView_ {
  // Stays hidden itself; it is there because a child window needs a parent from the moment it is
  // created.
  HWND holder = nullptr;  // a hidden top-level window the view lives in until the host adopts it
  HWND window = nullptr;
};

// Owns the engine and the view; the host gets plain pointers to them that are valid until the
// controller is destroyed. Either one is null when KORVANE_STANDIN_MISSING names it.
struct KorvaneViewController_ {
  std::unique_ptr<KorvaneEngine_> engine;
  std::unique_ptr<KorvaneView_> view;
};

struct KorvaneMethodChannel_ {
  std::string name;
};

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// The linker places __ImageBase at the start of the module this code is linked into, so its
// address is that module's handle. GetModuleHandleW(nullptr) would give the running program's
// instead.
HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

constexpr wchar_t kViewClass[] = L"KORVANE_STANDIN_VIEW";
// Posted by a forced redraw: a child of a hidden window gets no WM_PAINT, so frames come from it.
constexpr UINT kFrameMessage = WM_APP + 1;

// Unset, empty and too long all give an empty string. When the buffer is too small the call
// returns the size it needs, which is at least 1024, so the longest value that gets through has
// 1023 characters.
std::wstring EnvironmentValue(const wchar_t* name) {
  wchar_t buffer[1024];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
  if (length == 0 || length >= 1024) return {};
  return std::wstring(buffer, length);
}

std::string Utf8(const wchar_t* text) {
  if (text == nullptr) return "(none)";
  // A length of -1 makes the count include the ending zero: L"data" gives 5, and the string is cut
  // back to 4 after the conversion.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(length) - 1);
  return out;
}

// Opened per line, so a test can read the file at any moment and a crash loses nothing.
void Log(const std::string& line) {
  const std::wstring path = EnvironmentValue(L"KORVANE_STANDIN_LOG");
  if (path.empty()) return;
  // Binary append: earlier lines stay and each line ends in a bare \n.
  FILE* file = _wfopen(path.c_str(), L"ab");
  if (file == nullptr) return;
  std::fputs((line + "\n").c_str(), file);
  std::fclose(file);
}

// Counts and logs the frame first, then runs the pending callback, so anything the callback logs
// comes after its Frame line.
void RunFrame(KorvaneEngine_* engine) {
  ++engine->frames;
  Log("Frame " + std::to_string(engine->frames));
  const KorvaneNextFrameCallback callback = engine->nextFrame;
  void* data = engine->nextFrameData;
  // The slot is emptied before the call, not after it, so a callback that asks for the next frame
  // as well does not have its request wiped.
  engine->nextFrame = nullptr;
  engine->nextFrameData = nullptr;
  if (callback != nullptr) callback(data);
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kFrameMessage) {
    // The message carries the engine's address, put there by KorvaneViewControllerForceRedraw, so
    // it must not be handled once the engine is gone.
    RunFrame(reinterpret_cast<KorvaneEngine_*>(lparam));
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterViewClass() {
  WNDCLASSW viewClass{};
  viewClass.lpfnWndProc = ViewProcedure;
  viewClass.hInstance = ThisModule();
  viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  viewClass.lpszClassName = kViewClass;
  RegisterClassW(&viewClass);  // fails harmlessly once registered
}

// The class has to be registered before either window is created. Neither window has a border, so
// the view's client area is exactly the asked size: 800 by 600 stays 800 by 600.
std::unique_ptr<KorvaneView_> CreateView(int width, int height) {
  RegisterViewClass();
  auto view = std::make_unique<KorvaneView_>();
  view->holder = CreateWindowExW(0, kViewClass, L"", WS_POPUP, 0, 0, width, height, nullptr,
                                 nullptr, ThisModule(), nullptr);
  // Marked visible from the start, but it shows nothing while its parent is hidden.
  view->window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                 view->holder, nullptr, ThisModule(), nullptr);
  return view;
}

// Puts the project on one line for the log. Arguments are joined by commas without quoting, so "a
// b" and "c" become args=[a b,c].
std::string ProjectText(const KorvaneEngineProject* project) {
  if (project == nullptr) return "(none)";
  std::string text = "data=" + Utf8(project->data_path) + " icu=" + Utf8(project->icu_data_path) +
                     " aot=" + Utf8(project->aot_library_path) + " args=[";
  for (std::size_t i = 0; i < project->entrypoint_argc; ++i) {
    text += (i == 0 ? "" : ",") + std::string(project->entrypoint_argv[i]);
  }
  return text + "]";
}

void LogRegistration(KorvanePluginRegistrarRef registrar, const char* plugin) {
  Log(std::string("RegisterPlugin ") + plugin +
      " registrar=" + (registrar != nullptr ? registrar->pluginName : "(none)"));
}

}  // namespace

extern "C" {

// The project is turned into text for the log and not kept, so its strings need to live only for
// this call. The variable is read on each call, so a test can change it between two controllers.
KorvaneViewControllerRef KorvaneViewControllerCreate(int width, int height,
                                                     const KorvaneEngineProject* project) {
  Log("ViewControllerCreate " + std::to_string(width) + "x" + std::to_string(height) + " " +
      ProjectText(project));
  const std::wstring missing = EnvironmentValue(L"KORVANE_STANDIN_MISSING");
  auto controller = new KorvaneViewController_;
  if (missing != L"engine") controller->engine = std::make_unique<KorvaneEngine_>();
  if (missing != L"view") controller->view = CreateView(width, height);
  return controller;
}

void KorvaneViewControllerDestroy(KorvaneViewControllerRef controller) {
  Log("ViewControllerDestroy");
  if (controller == nullptr) return;
  if (controller->view) {
    // The host's window may have destroyed the adopted view already.
    if (IsWindow(controller->view->window)) DestroyWindow(controller->view->window);
    // The holder needs its own call: once the view has been given another parent, destroying one
    // no longer destroys the other.
    if (IsWindow(controller->view->holder)) DestroyWindow(controller->view->holder);
  }
  // Deleted after the windows, since a frame message still in the queue holds the engine's address
  // and cannot be delivered once its window is gone. Channels are not freed here; they belong to
  // whoever created them.
  delete controller;
}

// The pointer is lent, not handed over. Null means a null controller or one made without an
// engine.
KorvaneEngineRef KorvaneViewControllerGetEngine(KorvaneViewControllerRef controller) {
  Log("GetEngine");
  return controller != nullptr ? controller->engine.get() : nullptr;
}

KorvaneViewRef KorvaneViewControllerGetView(KorvaneViewControllerRef controller) {
  Log("GetView");
  return controller != nullptr ? controller->view.get() : nullptr;
}

HWND KorvaneViewGetHWND(KorvaneViewRef view) {
  Log("GetViewWindow");
  return view != nullptr ? view->window : nullptr;
}

BOOL KorvaneViewControllerHandleTopLevelWindowProc(KorvaneViewControllerRef controller, HWND window,
                                                   UINT message, WPARAM wparam, LPARAM lparam,
                                                   LRESULT* result) {
  char text[64];
  // Four hex digits with leading zeros, so WM_FONTCHANGE is logged as 0x001d.
  std::snprintf(text, sizeof text, "HandleTopLevelWindowProc 0x%04x", message);
  Log(text);
  return FALSE;
}

void KorvaneViewControllerForceRedraw(KorvaneViewControllerRef controller) {
  Log("ForceRedraw");
  if (controller == nullptr || !controller->engine || !controller->view) return;
  // Posted, not sent, so this call returns before the frame runs and the frame comes when the
  // thread next handles its messages. Two calls give two frames.
  PostMessageW(controller->view->window, kFrameMessage, 0,
               reinterpret_cast<LPARAM>(controller->engine.get()));
}

KorvanePluginRegistrarRef KorvaneEngineGetRegistrarForPlugin(KorvaneEngineRef engine,
                                                             const char* plugin_name) {
  Log(std::string("GetRegistrarForPlugin ") + (plugin_name != nullptr ? plugin_name : "(none)"));
  if (engine == nullptr || plugin_name == nullptr) return nullptr;
  // Looking up a new name inserts an empty pointer, which the next line fills. A known name gives
  // back the same registrar.
  auto& registrar = engine->registrars[plugin_name];
  if (!registrar) registrar = std::make_unique<KorvanePluginRegistrar_>(plugin_name);
  return registrar.get();
}

void KorvaneEngineReloadSystemFonts(KorvaneEngineRef engine) { Log("ReloadSystemFonts"); }

// A second call before the next frame replaces the first callback, and a null callback cancels it.
// The user data must stay valid until that frame has run.
void KorvaneEngineSetNextFrameCallback(KorvaneEngineRef engine, KorvaneNextFrameCallback callback,
                                       void* user_data) {
  Log("SetNextFrameCallback");
  if (engine == nullptr) return;
  engine->nextFrame = callback;
  engine->nextFrameData = user_data;
}

// The caller owns the channel and has to free it with KorvaneMethodChannelDestroy.
KorvaneMethodChannelRef KorvaneMethodChannelCreate(KorvaneEngineRef engine, const char* name) {
  Log(std::string("MethodChannelCreate ") + (name != nullptr ? name : "(none)"));
  if (engine == nullptr || name == nullptr) return nullptr;
  return new KorvaneMethodChannel_{name};
}

void KorvaneMethodChannelDestroy(KorvaneMethodChannelRef channel) {
  Log("MethodChannelDestroy");
  delete channel;
}

// The text need not end in a zero, so the length decides where it stops. Null text is logged as
// (none), while a length of 0 logs nothing after the method's name.
void KorvaneMethodChannelInvokeWithText(KorvaneMethodChannelRef channel, const char* method,
                                        const char* text, size_t length) {
  Log("Invoke " + (channel != nullptr ? channel->name : std::string("(none)")) + " " +
      (method != nullptr ? method : "(none)") + " " +
      (text != nullptr ? std::string(text, length) : std::string("(none)")));
}

void KorvaneEngineResyncOutputStreams(void) { Log("ResyncOutputStreams"); }

UINT KorvaneGetDpiForMonitor(HMONITOR monitor) {
  UINT x = USER_DEFAULT_SCREEN_DPI;
  UINT y = USER_DEFAULT_SCREEN_DPI;
  // Both values are set to the default beforehand, and x is set again on failure in case the call
  // changed it, so the result is then 96.
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y))) x = USER_DEFAULT_SCREEN_DPI;
  Log("GetDpiForMonitor " + std::to_string(x));
  return x;
}

// Like the three after it, this writes its own fixed name beside the registrar's, so a registrar
// handed to the wrong plug-in can be seen in the log.
void DeepLinkReceiverRegisterWithRegistrar(KorvanePluginRegistrarRef registrar) {
  LogRegistration(registrar, "DeepLinkReceiver");
}

void ConnectivityMonitorRegisterWithRegistrar(KorvanePluginRegistrarRef registrar) {
  LogRegistration(registrar, "ConnectivityMonitor");
}

void AppServicesCoreRegisterWithRegistrar(KorvanePluginRegistrarRef registrar) {
  LogRegistration(registrar, "AppServicesCore");
}

void UrlLauncherRegisterWithRegistrar(KorvanePluginRegistrarRef registrar) {
  LogRegistration(registrar, "UrlLauncher");
}

}  // extern "C"
