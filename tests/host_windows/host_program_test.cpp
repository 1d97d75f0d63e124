// Korvane.exe from the outside: started as separate processes in the tests' own wine prefix, with
// the stand-in engine beside it and the probe program holding or looking for what a first
// instance holds. Every wait has a time limit; a program still running at the end is ended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "start_up.h"
#include "windows_test_support.h"

namespace korvane::host {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr wchar_t kOpenConsoleChild[] = L"--open-debug-console";

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring KorvaneExe() { return ProgramFolder() + L"Korvane.exe"; }
std::wstring ProbeExe() { return ProgramFolder() + L"probe.exe"; }

// A started program; ended at the latest when the object goes.
class Program {
 public:
  Program(const std::wstring& path, const std::wstring& arguments, DWORD flags = 0)
      : started_(Clock::now()) {
    std::wstring command_line = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started_ok_ = CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, FALSE, flags,
                                 nullptr, nullptr, &startup, &info_) != FALSE;
  }

  ~Program() {
    if (!started_ok_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }

  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return started_ok_; }

  // The exit code, or none when the program still runs after `limit`.
  std::optional<DWORD> WaitForExit(milliseconds limit) {
    if (!started_ok_) return std::nullopt;
    if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    lifetime_ = std::chrono::duration_cast<milliseconds>(Clock::now() - started_);
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

  // From the start to the exit that WaitForExit saw.
  milliseconds Lifetime() const { return lifetime_; }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ok_ = false;
  Clock::time_point started_;
  milliseconds lifetime_{0};
};

bool WaitUntil(const std::function<bool()>& condition, milliseconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > end) return false;
    Sleep(20);
  }
  return true;
}

HWND MainWindow() { return FindWindowW(nullptr, L"Korvane"); }

bool MutexExists() {
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kSingleInstanceMutexName);
  if (mutex == nullptr) return false;
  CloseHandle(mutex);
  return true;
}

std::optional<DWORD> RunProbe(const std::wstring& arguments) {
  Program probe(ProbeExe(), arguments);
  return probe.WaitForExit(milliseconds(15000));
}

// The probe holding the single-instance mutex, with or without a window that never answers.
class HeldMutex {
 public:
  explicit HeldMutex(const std::wstring& arguments)
      : ready_(CreateEventW(nullptr, TRUE, FALSE, L"Korvane-Probe-Ready")),
        stop_(CreateEventW(nullptr, TRUE, FALSE, L"Korvane-Probe-Stop")),
        probe_(ProbeExe(), arguments) {}

  ~HeldMutex() {
    SetEvent(stop_);
    probe_.WaitForExit(milliseconds(10000));
    CloseHandle(ready_);
    CloseHandle(stop_);
  }

  bool Ready() { return WaitForSingleObject(ready_, 15000) == WAIT_OBJECT_0; }

 private:
  HANDLE ready_;
  HANDLE stop_;
  Program probe_;
};

class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MainWindow(), nullptr) << "another Korvane window is open";
    ASSERT_FALSE(MutexExists()) << "another Korvane instance runs";
  }

  void TearDown() override {
    if (HWND window = MainWindow()) PostMessageW(window, WM_CLOSE, 0, 0);
    WaitUntil([] { return !MutexExists(); }, milliseconds(10000));
  }

  // Starts the first instance and waits until its window has shown.
  std::unique_ptr<Program> StartFirstInstance(const std::wstring& arguments) {
    auto first = std::make_unique<Program>(KorvaneExe(), arguments);
    EXPECT_TRUE(first->Started());
    EXPECT_TRUE(WaitUntil(
        [] {
          HWND window = MainWindow();
          return window != nullptr && IsWindowVisible(window);
        },
        milliseconds(30000)))
        << "the first instance did not show its window";
    return first;
  }

  testing::EngineCallLog log_;
};

TEST_F(HostProgram, AFirstStartRunsTheProjectWithItsArgumentsAndLaterStartsHandOverTheirTail) {
  auto first = StartFirstInstance(L"\"a b\" c");
  EXPECT_THAT(
      log_.LinesStartingWith("ViewControllerCreate"),
      ElementsAre(EndsWith(" data=data icu=data\\icudtl.dat aot=data\\app.so args=[a b,c]")));
  EXPECT_EQ(RunProbe(L"find"), std::optional<DWORD>(0));

  HWND elsewhere = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50,
                                   50, 300, 200, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(elsewhere);
  ASSERT_EQ(GetForegroundWindow(), elsewhere);

  const std::wstring link = L"app.korvan.simulator://login-callback?code=abc";
  Program second(KorvaneExe(), link);
  // The hand-off is synchronous: once the later start has exited, the running window has
  // already passed the link on. Its exit is the event to wait for, however busy the machine.
  EXPECT_EQ(second.WaitForExit(milliseconds(10000)), std::optional<DWORD>(0));
  EXPECT_THAT(log_.LinesStartingWith("onUri"),
              ElementsAre("onUri \"app.korvan.simulator://login-callback?code=abc\""));
  EXPECT_TRUE(WaitUntil([] { return GetForegroundWindow() == MainWindow(); }, milliseconds(5000)))
      << "the running window was not brought forward";
  DestroyWindow(elsewhere);

  Program third(KorvaneExe(), L"");
  EXPECT_EQ(third.WaitForExit(milliseconds(10000)), std::optional<DWORD>(0));
  EXPECT_THAT(log_.LinesStartingWith("onUri"),
              ElementsAre(StartsWith("onUri \"app.korvan"), "onUri \"\""));

  EXPECT_THAT(log_.LinesStartingWith("ViewControllerCreate"), ::testing::SizeIs(1))
      << "a later start opened no engine of its own";
  EXPECT_EQ(first->WaitForExit(milliseconds(0)), std::nullopt) << "the first instance runs on";
}

// A launcher that does not escape a link's quote splits it: the engine sees the link alone.
TEST_F(HostProgram, ALaunchLinkReachesTheEngineWithoutTheArgumentsBesideIt) {
  auto first =
      StartFirstInstance(L"\"korvan://open?x=1\" -platformpluginpath \\\\host\\share \"\"");
  EXPECT_THAT(log_.LinesStartingWith("ViewControllerCreate"),
              ElementsAre(EndsWith(" args=[korvan://open?x=1]")));
}

TEST_F(HostProgram, ClosingTheWindowEndsTheFirstInstanceWithZero) {
  auto first = StartFirstInstance(L"");

  EXPECT_EQ(RunProbe(L"close"), std::optional<DWORD>(0));

  EXPECT_EQ(first->WaitForExit(milliseconds(15000)), std::optional<DWORD>(0));
  EXPECT_EQ(MainWindow(), nullptr);
  const std::vector<std::string> lines = log_.Lines();
  auto position = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  EXPECT_LT(position("ViewControllerDestroy"), position("MethodChannelDestroy"))
      << "the window's end shuts the engine down before the window object goes";
  EXPECT_LT(position("MethodChannelDestroy"), static_cast<long long>(lines.size()));
}

TEST_F(HostProgram, ALaterStartWhileTheFirstHasNoWindowSendsNothingAndExitsZero) {
  HeldMutex held(L"hold");
  ASSERT_TRUE(held.Ready());

  Program later(KorvaneExe(), L"korvan://x");

  EXPECT_EQ(later.WaitForExit(milliseconds(10000)), std::optional<DWORD>(0));
  EXPECT_THAT(log_.Lines(), IsEmpty()) << "no engine, no hand-off";
  EXPECT_EQ(MainWindow(), nullptr);
}

TEST_F(HostProgram, ALaterStartGivesUpOnAHungWindowAndExitsZero) {
  HeldMutex held(L"hold hung");
  ASSERT_TRUE(held.Ready());
  ASSERT_NE(MainWindow(), nullptr);

  Program later(KorvaneExe(), L"korvan://x");

  EXPECT_EQ(later.WaitForExit(milliseconds(10000)), std::optional<DWORD>(0));
  std::printf("the later start gave up after %lld ms\n",
              static_cast<long long>(later.Lifetime().count()));
  EXPECT_THAT(log_.Lines(), IsEmpty());
}

// Any program can title a window "Korvane"; the link (and its one-time code) must not go there.
TEST_F(HostProgram, ALaterStartHandsNothingToAWindowThatOnlyCarriesTheTitle) {
  HeldMutex held(L"hold");
  ASSERT_TRUE(held.Ready());
  static bool handed_over = false;
  handed_over = false;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    if (message == WM_COPYDATA) handed_over = true;
    return DefWindowProcW(window, message, w, l);
  };
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"KORVANE_TEST_OTHER_PROGRAM";
  RegisterClassW(&window_class);
  HWND impostor = CreateWindowExW(0, window_class.lpszClassName, L"Korvane", WS_OVERLAPPEDWINDOW, 0,
                                  0, 200, 100, nullptr, nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(impostor, nullptr);

  Program later(KorvaneExe(), L"app.korvan.simulator://login-callback?code=abc");
  // This thread answers the impostor's messages while the later start runs.
  std::optional<DWORD> exit_code;
  WaitUntil(
      [&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        exit_code = later.WaitForExit(milliseconds(20));
        return exit_code.has_value();
      },
      milliseconds(10000));

  EXPECT_EQ(exit_code, std::optional<DWORD>(0));
  EXPECT_FALSE(handed_over) << "the link went to another program's window";
  EXPECT_THAT(log_.Lines(), IsEmpty());
  DestroyWindow(impostor);
  UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
}

TEST_F(HostProgram, WithoutAnEngineTheFirstStartExitsOneAndShowsNoWindow) {
  testing::ScopedEnvironment without(L"KORVANE_STANDIN_MISSING", L"engine");

  Program first(KorvaneExe(), L"");

  EXPECT_EQ(first.WaitForExit(milliseconds(15000)), std::optional<DWORD>(1));
  EXPECT_THAT(log_.Lines(), Contains(StartsWith("ViewControllerCreate")));
  EXPECT_THAT(log_.LinesStartingWith("SetNextFrameCallback"), IsEmpty());
  EXPECT_THAT(log_.LinesStartingWith("Frame"), IsEmpty());
  EXPECT_EQ(MainWindow(), nullptr);
}

TEST(OpenDebugConsole, PointsTheStandardStreamsAtANewConsoleAndResyncsTheEngine) {
  testing::EngineCallLog log;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);

  // Without a console of its own, as a GUI program started from the desktop.
  Program child(self, kOpenConsoleChild, DETACHED_PROCESS);

  EXPECT_EQ(child.WaitForExit(milliseconds(20000)), std::optional<DWORD>(0));
  EXPECT_THAT(log.Lines(), ElementsAre("ResyncOutputStreams"));
}

// The child's side: 0 when it had no console and has one after OpenDebugConsole. Where the
// standard streams write to is not checked: wine's C runtime does not rebind stdout on freopen.
int OpenConsoleChild() {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return 10;
  OpenDebugConsole();
  for (DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (!GetConsoleMode(GetStdHandle(stream), &mode)) return 11;
  }
  return 0;
}

}  // namespace
}  // namespace korvane::host

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == korvane::host::kOpenConsoleChild) {
    return korvane::host::OpenConsoleChild();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
