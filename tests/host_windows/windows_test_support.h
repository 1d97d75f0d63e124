// Helpers of the Windows tests: the DPI the prefix runs at, message pumping, the stand-in
// engine's call log and a record of the messages our window class receives.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace korvane::host::testing {

// The DPI the test's wine prefix was booted with (KORVANE_TEST_DPI, 96 when unset).
unsigned TestDpi();

// Dispatches every message waiting for this thread, except a quit message, which stays queued.
void PumpMessages();
// Takes a posted quit message off the queue; true when there was one.
bool TakeQuitMessage();

// Points the stand-in engine's call log at a fresh file for the object's lifetime.
class EngineCallLog {
 public:
  EngineCallLog();
  ~EngineCallLog();
  EngineCallLog(const EngineCallLog&) = delete;
  EngineCallLog& operator=(const EngineCallLog&) = delete;

  std::vector<std::string> Lines() const;
  // The lines that start with `prefix`.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const;

 private:
  std::wstring path_;
};

// Sets an environment variable that the stand-in engine reads, for the object's lifetime.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const wchar_t* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::wstring name_;
};

// Every message sent to a window of our window class on this thread, as the window procedure
// returned from it; WM_GETMINMAXINFO keeps the minimum tracking size it answered with.
struct RecordedMessage {
  UINT message = 0;
  POINT minimumTrackSize{};
};

class WindowClassMessages {
 public:
  WindowClassMessages();
  ~WindowClassMessages();
  WindowClassMessages(const WindowClassMessages&) = delete;
  WindowClassMessages& operator=(const WindowClassMessages&) = delete;

  const std::vector<RecordedMessage>& Messages() const;
  void Clear();

 private:
  HHOOK hook_ = nullptr;
};

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Geometry&, const Geometry&) = default;
  friend void PrintTo(const Geometry& g, std::ostream* out) {
    *out << "(" << g.x << ", " << g.y << ", " << g.width << " x " << g.height << ")";
  }
};
Geometry WindowGeometryOf(HWND window);
// A child's rectangle in its parent's client coordinates.
Geometry ChildGeometryOf(HWND child);

}  // namespace korvane::host::testing
