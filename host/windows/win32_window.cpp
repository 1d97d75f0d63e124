/*
 * Creates a native window and routes its messages to the C++ object behind it. OpenWindow passes
 * the object to CreateWindowExW, WindowProcedure stores it with the window at WM_NCCREATE, and
 * later messages go to the virtual HandleMessage. An explicit destroy and a close by the user both
 * end in DestroyNativeWindow, which can therefore be entered twice for one window. The object
 * count, the class registration and the title-bar seam are shared by the whole process.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "engine_api.h"

namespace korvane::host {
namespace {

// Counts objects, whether or not they have a native window; at zero the window class may be
// unregistered.
int active_window_count = 0;

// Not owned: a test keeps its seam alive until it sets another or nullptr.
TitleBarSeam* title_bar_seam_for_testing = nullptr;

class SystemSeam final : public TitleBarSeam {
 public:
  std::optional<DWORD> ReadAppsUseLightTheme() override {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD makes the read fail for a value of another type, so such an entry counts as
    // absent.
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
  }

  HRESULT SetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) override {
    return DwmSetWindowAttribute(window, attribute, value, size);
  }
};

TitleBarSeam& CurrentSeam() {
  return title_bar_seam_for_testing != nullptr ? *title_bar_seam_for_testing : SystemTitleBarSeam();
}

// Registered on first use and unregistered when the last window object is gone.
class WindowClassRegistry {
 public:
  static WindowClassRegistry& GetInstance() {
    static WindowClassRegistry* instance = new WindowClassRegistry;  // never freed
    return *instance;
  }

  const wchar_t* GetWindowClass() {
    if (!class_registered_) {
      WNDCLASSW window_class{};
      window_class.style = CS_HREDRAW | CS_VREDRAW;
      window_class.lpfnWndProc = Win32Window::WindowProcedure;
      window_class.cbClsExtra = 0;
      window_class.cbWndExtra = 0;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(kIconResourceId));
      window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      window_class.lpszMenuName = nullptr;
      window_class.lpszClassName = kWindowClassName;
      RegisterClassW(&window_class);  // its result is not examined
      class_registered_ = true;
    }
    return kWindowClassName;
  }

  void UnregisterWindowClass() {
    UnregisterClassW(kWindowClassName, nullptr);
    class_registered_ = false;
  }

 private:
  bool class_registered_ = false;
};

// So that the non-client area scales with the DPI; not every Windows has it.
void EnableFullDpiSupportIfAvailable(HWND window) {
  // Looked up at run time, because a direct import would keep the program from starting where
  // User32 lacks the function.
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (user32 == nullptr) return;
  using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable != nullptr) enable(window);
  FreeLibrary(user32);
}

unsigned MonitorDpi(HMONITOR monitor) { return KorvaneGetDpiForMonitor(monitor); }

}  // namespace

TitleBarSeam& SystemTitleBarSeam() {
  static SystemSeam seam;
  return seam;
}

void SetTitleBarSeamForTesting(TitleBarSeam* seam) { title_bar_seam_for_testing = seam; }

Win32Window::Win32Window() { ++active_window_count; }

Win32Window::~Win32Window() {
  // Lowered first, so that the last object's DestroyNativeWindow sees zero and unregisters the
  // class. Virtual calls from here reach only this class's versions: a derived class has to
  // release its own resources in its own destructor.
  --active_window_count;
  DestroyNativeWindow();
}

int Win32Window::ActiveWindowCount() { return active_window_count; }

bool Win32Window::OpenWindow(const std::wstring& title, Point origin, Size size) {
  DestroyNativeWindow();

  const wchar_t* window_class = WindowClassRegistry::GetInstance().GetWindowClass();

  const POINT target_point{origin.x, origin.y};
  // The nearest monitor is used even when the origin lies off every screen, so there is a DPI to
  // scale by.
  HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
  const WindowGeometry scaled = ScaleForDpi({origin, size}, MonitorDpi(monitor));

  // WM_NCCREATE arrives during this call, so window_handle_ is already set when it returns.
  HWND window = CreateWindowExW(
      0, window_class, title.c_str(), WS_OVERLAPPEDWINDOW, scaled.origin.x, scaled.origin.y,
      scaled.size.width, scaled.size.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window == nullptr) return false;

  const HINSTANCE module = GetModuleHandleW(nullptr);
  const struct {
    int width_metric;
    int height_metric;
    WPARAM kind;
  } icons[] = {{SM_CXICON, SM_CYICON, ICON_BIG}, {SM_CXSMICON, SM_CYSMICON, ICON_SMALL}};
  for (const auto& icon : icons) {
    HANDLE image = LoadImageW(module, MAKEINTRESOURCEW(kIconResourceId), IMAGE_ICON,
                              GetSystemMetrics(icon.width_metric),
                              GetSystemMetrics(icon.height_metric), LR_DEFAULTCOLOR);
    if (image != nullptr)
      SendMessageW(window, WM_SETICON, icon.kind, reinterpret_cast<LPARAM>(image));
  }

  ApplyTitleBarTheme(window);
  // Runs last, when the handle and client area are ready for a derived class. If it returns false,
  // OpenWindow fails but the native window stays until DestroyNativeWindow or the destructor
  // removes it.
  return OnWindowCreated();
}

// DestroyWindow delivers WM_DESTROY before it returns, and that handler clears the handle and
// calls this method again. The inner call skips DestroyWindow because the handle is null, but
// OnWindowDestroyed runs both times. OpenWindow also calls this before the first window exists, so
// an override must cope with repeated calls and with nothing to release.
void Win32Window::DestroyNativeWindow() {
  OnWindowDestroyed();
  if (window_handle_ != nullptr) {
    DestroyWindow(window_handle_);
    window_handle_ = nullptr;
  }
  if (active_window_count == 0) WindowClassRegistry::GetInstance().UnregisterWindowClass();
}

RECT Win32Window::ClientArea() const {
  RECT frame{};
  GetClientRect(window_handle_, &frame);
  return frame;
}

bool Win32Window::ShowNormal() { return ShowWindow(window_handle_, SW_SHOWNORMAL) != FALSE; }

void Win32Window::AttachContent(HWND content) {
  child_content_ = content;
  // Reparented before it is moved, since MoveWindow takes a child's position relative to its
  // parent's client area.
  SetParent(content, window_handle_);
  const RECT frame = ClientArea();
  MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
             TRUE);
  SetFocus(child_content_);
}

void Win32Window::ApplyTitleBarTheme(HWND window) {
  TitleBarSeam& seam = CurrentSeam();
  const std::optional<bool> dark = DarkTitleBarFor(seam.ReadAppsUseLightTheme());
  // Without a readable setting the title bar keeps the look it has.
  if (!dark) return;
  // DWM reads this attribute as a four-byte BOOL, so a C++ bool would have the wrong size.
  const BOOL enable_dark_mode = *dark ? TRUE : FALSE;
  seam.SetWindowAttribute(window, kImmersiveDarkModeAttribute, &enable_dark_mode,
                          sizeof(enable_dark_mode));
}

bool Win32Window::OnWindowCreated() { return true; }

void Win32Window::OnWindowDestroyed() {}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) noexcept {
  // Messages that come before WM_NCCREATE find no stored object and get the default handling.
  // WM_NCCREATE itself goes on to DefWindowProcW, whose nonzero result lets the creation continue.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    EnableFullDpiSupportIfAvailable(window);
    static_cast<Win32Window*>(create->lpCreateParams)->window_handle_ = window;
  } else if (auto* that =
                 reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    return that->HandleMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // Cleared first, so that DestroyNativeWindow does not call DestroyWindow on a window already
      // being destroyed.
      window_handle_ = nullptr;
      DestroyNativeWindow();
      if (quit_when_closed_) PostQuitMessage(0);
      return 0;

    case WM_DPICHANGED: {
      // Windows suggests a rectangle suited to the new DPI; the WM_SIZE that follows a change of
      // size fits the content to it.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_SIZE:
      if (child_content_ != nullptr) {
        const RECT frame = ClientArea();
        MoveWindow(child_content_, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, TRUE);
      }
      return 0;

    case WM_ACTIVATE:
      // Keyboard input goes to the window with the focus, so activation passes it on to the
      // content.
      if (child_content_ != nullptr) SetFocus(child_content_);
      return 0;

    case WM_GETMINMAXINFO: {
      // Worked out for each request, so the limit follows the window to a monitor with another
      // DPI.
      const Size minimum =
          MinimumTrackSize(MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)));
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = minimum.width;
      info->ptMinTrackSize.y = minimum.height;
      return 0;
    }

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplyTitleBarTheme(window);
      return 0;
  }
  // The message's own window: after WM_DESTROY the stored handle is already cleared.
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace korvane::host
