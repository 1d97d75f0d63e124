// The host program's generic top-level window: a DPI-aware overlapped window with a minimum size,
// a title bar that follows the user's app theme and one child window as its content. A derived
// class extends the message handling and the creation and destruction steps.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "host_core.h"

namespace korvane::host {

// The program's own class name: a later start finds the running window by it, and a title is
// something any window can carry.
inline constexpr wchar_t kWindowClassName[] =
    L"Korvane.MainWindow.3F9D6B2E-51A7-4C08-B6E3-9A0D27C4E815";
inline constexpr int kIconResourceId = 101;
inline constexpr DWORD kImmersiveDarkModeAttribute = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

// Where the title-bar theme is read from and written to. Tests put their own in place: wine's
// DWM call is a stub whose effect nobody can observe.
class TitleBarSeam {
 public:
  virtual ~TitleBarSeam() = default;
  // The current user's "AppsUseLightTheme" DWORD, none when it cannot be read as one.
  virtual std::optional<DWORD> ReadAppsUseLightTheme() = 0;
  virtual HRESULT SetWindowAttribute(HWND window, DWORD attribute, const void* value,
                                     DWORD size) = 0;
};

// The registry and DWM; the seam in force unless a test set another.
TitleBarSeam& SystemTitleBarSeam();
// nullptr puts the system's seam back.
void SetTitleBarSeamForTesting(TitleBarSeam* seam);

class Win32Window {
 public:
  Win32Window();
  virtual ~Win32Window();

  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Origin and size in logical pixels, scaled by the DPI of the monitor nearest the origin. The
  // window is created hidden. A second call replaces the window.
  bool OpenWindow(const std::wstring& title, Point origin, Size size);
  void DestroyNativeWindow();
  HWND GetHandle() const { return window_handle_; }
  RECT ClientArea() const;
  void SetQuitWhenClosed(bool quit_when_closed) { quit_when_closed_ = quit_when_closed; }
  // True when the window was visible before.
  bool ShowNormal();

  // How many Win32Window objects exist in the process.
  static int ActiveWindowCount();

  // The window class's procedure: hands each message to the window's object once it has one.
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) noexcept;

 protected:
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool OnWindowCreated();
  virtual void OnWindowDestroyed();

  void AttachContent(HWND content);
  static void ApplyTitleBarTheme(HWND window);

 private:
  bool quit_when_closed_ = false;
  HWND window_handle_ = nullptr;
  HWND child_content_ = nullptr;
};

}  // namespace korvane::host
