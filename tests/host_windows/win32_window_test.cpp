/*
 * Exercises the window base class against the real window system: creation, DPI scaling, the
 * minimum size, class registration, the title bar theme, closing, showing, hosted content and DPI
 * changes. The tests drive it through a small subclass and then ask the system, by window handle,
 * what really happened. The theme tests put a fake in place of the registry and DWM calls. The
 * class registration is shared by the process, so a window object left alive by one test would
 * upset the test that expects the class to be absent at its start.
 */
#include "win32_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine_api.h"
#include "windows_test_support.h"

namespace korvane::host {
namespace {

using testing::ChildGeometryOf;
using testing::Geometry;
using testing::WindowGeometryOf;

// Opens the base class to the tests: AttachContent becomes public, and a test chooses what the
// creation step reports.
class TestWindow : public Win32Window {
 public:
  using Win32Window::AttachContent;

  bool create_result = true;

 protected:
  // False makes OpenWindow report failure although the system window already exists by then.
  bool OnWindowCreated() override { return create_result; }
};

bool ClassRegistered() {
  WNDCLASSW window_class;
  // GetClassInfoW fails for a name that is not registered for this module, so its result is the
  // whole answer and the filled structure is ignored.
  return GetClassInfoW(GetModuleHandleW(nullptr), kWindowClassName, &window_class) != FALSE;
}

std::wstring ClassNameOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TitleOf(HWND window) {
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  return title;
}

void ResizeTo(HWND window, int width, int height) {
  // SWP_NOMOVE makes the system ignore the two zeros given as position. The size is a request
  // only: the window procedure can still raise it through its answer to WM_GETMINMAXINFO.
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The start window and its minimum at the DPI of the test's prefix (run at 96, 120 and 144).
struct DpiExpectation {
  unsigned dpi;
  Geometry window;
  Size minimum;
};

const DpiExpectation& ExpectedForTestDpi() {
  // The rows are the 96 DPI row times dpi / 96 with fractions dropped. At 120 the factor is 1.25,
  // so 1280 becomes 1600, 956 becomes 1195 and 10 becomes 12 (from 12.5).
  static const DpiExpectation rows[] = {
      {96, {10, 10, 1280, 720}, {956, 748}},
      {120, {12, 12, 1600, 900}, {1195, 935}},
      {144, {15, 15, 1920, 1080}, {1434, 1122}},
  };
  for (const DpiExpectation& row : rows) {
    if (row.dpi == testing::TestDpi()) return row;
  }
  // ADD_FAILURE records the failure but does not stop the test, so some row still has to be
  // returned.
  ADD_FAILURE() << "no expectation for " << testing::TestDpi() << " DPI";
  return rows[0];
}

TEST(DpiGeometry, OpensAHiddenOverlappedWindowScaledByTheMonitorDpi) {
  const DpiExpectation& expected = ExpectedForTestDpi();
  TestWindow window;

  // Position and size are given for 96 DPI and scaled by OpenWindow, which is why the outcome is
  // compared with the row and not with these numbers.
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

  HWND handle = window.GetHandle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(KorvaneGetDpiForMonitor(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST)),
            expected.dpi)
      << "the prefix does not run at the DPI this test was given";
  EXPECT_EQ(ClassNameOf(handle), kWindowClassName);
  EXPECT_EQ(TitleOf(handle), L"Korvane");
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  // The system adds WS_EX_WINDOWEDGE to framed windows on its own, so that bit is masked out
  // before checking that no other extended style is set.
  EXPECT_EQ(GetWindowLongPtrW(handle, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
  EXPECT_FALSE(IsWindowVisible(handle));
  // GA_PARENT gives the desktop for a top-level window, where GetParent would give the owner or
  // null.
  EXPECT_EQ(GetAncestor(handle, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(WindowGeometryOf(handle), expected.window);
}

TEST(DpiGeometry, AResizeStopsAtTheScaledMinimumSize) {
  const DpiExpectation& expected = ExpectedForTestDpi();
  TestWindow window;
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));
  HWND handle = window.GetHandle();

  // 300 x 200 is below the minimum of every row, so both sides must be raised.
  ResizeTo(handle, 300, 200);
  Geometry after = WindowGeometryOf(handle);
  EXPECT_EQ(after.width, expected.minimum.width);
  EXPECT_EQ(after.height, expected.minimum.height);

  // A size just above the minimum has to be taken as it is, which shows that the limit is a floor
  // and not a fixed size.
  ResizeTo(handle, expected.minimum.width + 40, expected.minimum.height + 30);
  after = WindowGeometryOf(handle);
  EXPECT_EQ(after.width, expected.minimum.width + 40);
  EXPECT_EQ(after.height, expected.minimum.height + 30);
}

TEST(Win32WindowCreation, TheFirstMinMaxQueryPrecedesNcCreateAndGetsTheSystemDefault) {
  // The recorder has to exist before the window is opened, or the messages sent during creation
  // would be missed.
  testing::WindowClassMessages recorder;
  TestWindow window;
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

  const auto& messages = recorder.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().message, static_cast<UINT>(WM_GETMINMAXINFO))
      << "the system asks for the limits before the window exists";
  EXPECT_EQ(messages.front().minimumTrackSize.x, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(messages.front().minimumTrackSize.y, GetSystemMetrics(SM_CYMINTRACK));
  bool saw_nccreate = false;
  for (const auto& entry : messages) saw_nccreate |= entry.message == WM_NCCREATE;
  EXPECT_TRUE(saw_nccreate);

  // Once the window has its object, the query gets our minimum.
  recorder.Clear();
  ResizeTo(window.GetHandle(), 300, 200);
  std::optional<POINT> answered;
  for (const auto& entry : recorder.Messages()) {
    // Later answers overwrite earlier ones, so the last one counts if the resize asks more than
    // once.
    if (entry.message == WM_GETMINMAXINFO) answered = entry.minimumTrackSize;
  }
  ASSERT_TRUE(answered.has_value());
  // This is the minimum of the 96 DPI row, so the test expects to run at that DPI.
  EXPECT_EQ(answered->x, 956);
  EXPECT_EQ(answered->y, 748);
}

TEST(Win32WindowCreation, AFailedCreationStepLeavesTheHiddenWindowUntilTheObjectGoes) {
  auto window = std::make_unique<TestWindow>();
  // Has to be set before OpenWindow, because that is when OnWindowCreated is asked.
  window->create_result = false;

  EXPECT_FALSE(window->OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

  // The handle is copied because the object that holds it is gone by the last check.
  HWND handle = window->GetHandle();
  ASSERT_TRUE(IsWindow(handle));
  EXPECT_FALSE(IsWindowVisible(handle));
  window.reset();
  EXPECT_FALSE(IsWindow(handle));
}

TEST(Win32WindowClass, RegisteredOnceForTwoWindowsAndUnregisteredWithTheLastObject) {
  // The count follows objects and not open windows: it rises by two before either window is
  // opened. The checks use the difference from this starting value.
  const int before = Win32Window::ActiveWindowCount();
  ASSERT_FALSE(ClassRegistered());
  auto first = std::make_unique<TestWindow>();
  auto second = std::make_unique<TestWindow>();
  EXPECT_EQ(Win32Window::ActiveWindowCount(), before + 2);

  ASSERT_TRUE(first->OpenWindow(L"One", {10, 10}, {1280, 720}));
  // The atom identifies the registration, so finding the same atom on the second window shows that
  // both windows share one class.
  const ATOM atom = static_cast<ATOM>(GetClassLongPtrW(first->GetHandle(), GCW_ATOM));
  ASSERT_TRUE(second->OpenWindow(L"Two", {20, 20}, {1280, 720}));
  EXPECT_EQ(static_cast<ATOM>(GetClassLongPtrW(second->GetHandle(), GCW_ATOM)), atom);

  first.reset();
  EXPECT_EQ(Win32Window::ActiveWindowCount(), before + 1);
  EXPECT_TRUE(ClassRegistered()) << "a window object is still alive";
  EXPECT_TRUE(IsWindow(second->GetHandle()));

  second.reset();
  EXPECT_EQ(Win32Window::ActiveWindowCount(), before);
  EXPECT_FALSE(ClassRegistered());

  // Opening a window after the class has gone shows that unregistering also lets the next object
  // register it again.
  TestWindow third;
  ASSERT_TRUE(third.OpenWindow(L"Three", {10, 10}, {1280, 720}));
  EXPECT_TRUE(ClassRegistered());
}

TEST(Win32WindowClass, ASecondOpenReplacesTheWindow) {
  TestWindow window;
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));
  HWND first = window.GetHandle();

  // Opening again destroys the earlier window, so a handle fetched before this call is stale. The
  // class stays registered because the object lives on.
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {30, 30}, {1280, 720}));

  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(window.GetHandle()));
  EXPECT_NE(window.GetHandle(), first);
  EXPECT_TRUE(ClassRegistered());
}

// Records what ApplyTitleBarTheme asks of DWM, and answers the registry read with a set value.
class FakeTitleBarSeam : public TitleBarSeam {
 public:
  struct Call {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
  };

  // An empty optional stands for a value that is missing or is not a DWORD.
  std::optional<DWORD> apps_use_light_theme;
  std::vector<Call> calls;

  std::optional<DWORD> ReadAppsUseLightTheme() override { return apps_use_light_theme; }
  HRESULT SetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) override {
    // The value is copied during the call, since the pointer need not stay valid afterwards. The
    // size is kept beside it so that a test can check it as well.
    calls.push_back({window, attribute, *static_cast<const BOOL*>(value), size});
    return S_OK;
  }
};

class TitleBarTheme : public ::testing::Test {
 protected:
  // Installed before a test opens its window, because creation already applies the theme.
  void SetUp() override { SetTitleBarSeamForTesting(&seam_); }
  // The fake is a member of the fixture, so its pointer has to be withdrawn before the fixture is
  // destroyed.
  void TearDown() override { SetTitleBarSeamForTesting(nullptr); }

  FakeTitleBarSeam seam_;
};

TEST_F(TitleBarTheme, FollowsAppsUseLightThemeAtCreationAndOnEveryColorizationChange) {
  // Zero means dark and other numbers mean light, so 7 counts like 1. With no value, DWM is not
  // called at all and the window keeps the system's default.
  const struct {
    std::optional<DWORD> value;
    std::optional<BOOL> dark;
  } cases[] = {{0, TRUE}, {1, FALSE}, {7, FALSE}, {std::nullopt, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? std::to_string(*c.value) : "missing");
    seam_.apps_use_light_theme = c.value;
    seam_.calls.clear();
    TestWindow window;
    ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));
    // With a value present, creation makes one call and the message below adds the second.
    EXPECT_EQ(seam_.calls.size(), c.dark ? 1u : 0u);
    EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
    ASSERT_EQ(seam_.calls.size(), c.dark ? 2u : 0u);
    // The assertion above has made sure that there are no calls when c.dark is empty, so the
    // dereference in the loop is never reached without a value.
    for (const auto& call : seam_.calls) {
      EXPECT_EQ(call.window, window.GetHandle());
      EXPECT_EQ(call.attribute, 20u);
      EXPECT_EQ(call.value, *c.dark);
      EXPECT_EQ(call.size, 4u);
    }
  }
}

TEST_F(TitleBarTheme, AChangedSettingIsPickedUpAtTheNextColorizationChange) {
  seam_.apps_use_light_theme = 1;
  TestWindow window;
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

  // Changing the value does nothing by itself. The next message makes the window read it again, so
  // the first call stays light and the second is dark.
  seam_.apps_use_light_theme = 0;
  SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

  ASSERT_EQ(seam_.calls.size(), 2u);
  EXPECT_EQ(seam_.calls[0].value, FALSE);
  EXPECT_EQ(seam_.calls[1].value, TRUE);
}

TEST(SystemTitleBarSeam, ReadsTheUsersDwordAndNothingElse) {
  constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  TitleBarSeam& seam = SystemTitleBarSeam();
  // Works on the real HKEY_CURRENT_USER of whoever runs the test. The value is deleted first to
  // produce the missing case, and again at the end.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme");
  EXPECT_EQ(seam.ReadAppsUseLightTheme(), std::nullopt);

  const DWORD dark = 0;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme", REG_DWORD, &dark,
                            sizeof(dark)),
            ERROR_SUCCESS);
  EXPECT_EQ(seam.ReadAppsUseLightTheme(), std::optional<DWORD>(0));

  // The text holds the same digit as the dark setting, so only its type can make the read come
  // back empty. sizeof includes the terminating zero, which belongs to REG_SZ data.
  const wchar_t text[] = L"0";
  RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme", REG_SZ, text, sizeof(text));
  EXPECT_EQ(seam.ReadAppsUseLightTheme(), std::nullopt) << "only a DWORD counts";

  RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme");
}

TEST(Win32WindowClose, PostsTheQuitMessageOnlyWhenAskedTo) {
  for (bool quit_when_closed : {false, true}) {
    SCOPED_TRACE(quit_when_closed);
    TestWindow window;
    window.SetQuitWhenClosed(quit_when_closed);
    ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));
    HWND handle = window.GetHandle();

    // SendMessageW returns after the window procedure has handled the close, so the results can be
    // checked straight away.
    SendMessageW(handle, WM_CLOSE, 0, 0);  // as the user closing it

    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(window.GetHandle(), nullptr);
    // This also removes the message from the thread's queue, so it cannot leak into a later test.
    EXPECT_EQ(testing::TakeQuitMessage(), quit_when_closed);
  }
}

TEST(Win32WindowShow, ShowNormalTellsWhetherTheWindowWasVisible) {
  TestWindow window;
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

  // The result describes the state before the call: false the first time although the window is
  // visible afterwards, true the second time.
  EXPECT_FALSE(window.ShowNormal());
  EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
  EXPECT_TRUE(window.ShowNormal());
}

TEST(Win32WindowContent, FillsTheClientAreaFollowsResizesAndTakesTheFocusOnActivation) {
  // Created before the controller, so that the variable naming the log file is already set at the
  // first engine call.
  testing::EngineCallLog log;
  KorvaneViewControllerRef controller = KorvaneViewControllerCreate(640, 480, nullptr);
  HWND content = KorvaneViewGetHWND(KorvaneViewControllerGetView(controller));
  ASSERT_NE(content, nullptr);
  // Held by pointer so that the window can be destroyed before the controller, in the middle of
  // the test.
  auto window = std::make_unique<TestWindow>();
  ASSERT_TRUE(window->OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

  window->AttachContent(content);

  // Converts the client rectangle to the form ChildGeometryOf returns. It is a lambda because the
  // area has to be read afresh after the resize.
  auto client = [&] {
    const RECT area = window->ClientArea();
    return Geometry{area.left, area.top, area.right - area.left, area.bottom - area.top};
  };
  EXPECT_EQ(GetParent(content), window->GetHandle());
  EXPECT_EQ(ChildGeometryOf(content), client());
  EXPECT_EQ(GetFocus(), content);

  const Geometry before = client();
  // 1100 x 850 is above the 96 DPI minimum of 956 x 748, so it is not raised there. The inequality
  // check below makes sure that the client area really changed, without which the comparison of
  // content and client area would prove little.
  ResizeTo(window->GetHandle(), 1100, 850);
  EXPECT_EQ(ChildGeometryOf(content), client());
  EXPECT_NE(client(), before);

  // The content already has the focus from being attached, so it is taken away first to let the
  // activation show its effect.
  SetFocus(nullptr);
  EXPECT_EQ(SendMessageW(window->GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0), 0);
  EXPECT_EQ(GetFocus(), content);

  window.reset();  // destroys the adopted view with it
  EXPECT_FALSE(IsWindow(content));
  KorvaneViewControllerDestroy(controller);
}

TEST(Win32WindowDpiChange, AppliesTheSuggestedRectangle) {
  TestWindow window;
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));
  // The expected outcome is this rectangle as given, and not the old size scaled from 96 to 120
  // DPI, which would be 1600 x 900.
  RECT suggested{100, 50, 100 + 1100, 50 + 850};

  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                         reinterpret_cast<LPARAM>(&suggested)),
            0);

  EXPECT_EQ(WindowGeometryOf(window.GetHandle()), (Geometry{100, 50, 1100, 850}));
}

}  // namespace
}  // namespace korvane::host
