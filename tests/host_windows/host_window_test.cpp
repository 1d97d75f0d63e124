#include "host_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "windows_test_support.h"

namespace korvane::host {
namespace {

using testing::ChildGeometryOf;
using ::testing::ElementsAre;
using testing::Geometry;
using ::testing::IsEmpty;

// Makes HandleMessage callable from the tests, so that a message can still be delivered after the
// window's handle is gone.
class TestHostWindow : public HostWindow {
 public:
  using HostWindow::HandleMessage;
  using HostWindow::HostWindow;
};

// The space inside the first argument shows that arguments stay separate: the log must read [a
// b,c], not three entries.
EngineProject TwoArgumentProject() {
  EngineProject project = EngineProject::FromFolder(L"data");
  project.entrypoint_arguments = {"a b", "c"};
  return project;
}

// The stand-in's lines without the messages offered to the engine and the DPI queries, which
// come with every window operation.
std::vector<std::string> EngineCalls(const testing::EngineCallLog& log) {
  std::vector<std::string> calls;
  for (const std::string& line : log.Lines()) {
    // rfind with start position 0 can match only at the beginning of the line, so this is a prefix
    // test.
    if (line.rfind("HandleTopLevelWindowProc", 0) != 0 && line.rfind("GetDpiForMonitor", 0) != 0)
      calls.push_back(line);
  }
  return calls;
}

// Null when the window has no child, which is the case until a view has been adopted.
HWND ViewOf(HWND window) { return GetWindow(window, GW_CHILD); }

// A client area starts at 0,0, the same origin a child's position is measured from, so the result
// can be compared directly with the view's geometry.
Geometry ClientGeometryOf(HWND window) {
  RECT area{};
  GetClientRect(window, &area);
  return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

// SendMessageW returns only after the window has handled the message, so a record on the stack
// lives long enough. Text and byte count are independent, which lets a test send a count that does
// not fit its text.
LRESULT SendHandOff(HWND window, ULONG_PTR tag, const wchar_t* text, DWORD byte_count) {
  COPYDATASTRUCT record{tag, byte_count, const_cast<wchar_t*>(text)};
  return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
}

DWORD FullByteCount(const std::wstring& text) {
  return static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
}

TEST(HostWindowCreation, StartsTheEngineRegistersThePluginsAndAdoptsTheViewInOrder) {
  testing::EngineCallLog log;
  TestHostWindow window(TwoArgumentProject());

  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

  // The client size is read back because the frame and the monitor's DPI decide how much of the
  // requested window is left for the view.
  const Geometry client = ClientGeometryOf(window.GetHandle());
  // ElementsAre allows no extra, missing or swapped line. The frame callback must be set before
  // the redraw is forced, or the first frame could pass unnoticed and the window would stay
  // hidden.
  EXPECT_THAT(EngineCalls(log),
              ElementsAre("ViewControllerCreate " + std::to_string(client.width) + "x" +
                              std::to_string(client.height) +
                              " data=data icu=data\\icudtl.dat aot=data\\app.so args=[a b,c]",
                          "GetEngine", "GetView", "GetRegistrarForPlugin DeepLinkReceiverPlugin",
                          "RegisterPlugin DeepLinkReceiver registrar=DeepLinkReceiverPlugin",
                          "GetRegistrarForPlugin ConnectivityMonitorPlugin",
                          "RegisterPlugin ConnectivityMonitor registrar=ConnectivityMonitorPlugin",
                          "GetRegistrarForPlugin AppServicesCorePlugin",
                          "RegisterPlugin AppServicesCore registrar=AppServicesCorePlugin",
                          "GetRegistrarForPlugin CrashReportClientPlugin",
                          "GetRegistrarForPlugin UrlLauncherPlugin",
                          "RegisterPlugin UrlLauncher registrar=UrlLauncherPlugin", "GetViewWindow",
                          "MethodChannelCreate korvan/single_instance", "SetNextFrameCallback",
                          "ForceRedraw"));
  HWND view = ViewOf(window.GetHandle());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ChildGeometryOf(view), client);
  // Keyboard input goes to the window with the focus, so the view must have it and not its parent.
  EXPECT_EQ(GetFocus(), view);
}

TEST(HostWindowCreation, StaysHiddenUntilTheEnginesFirstFrameThenShows) {
  testing::EngineCallLog log;
  TestHostWindow window(TwoArgumentProject());
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

  EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
  EXPECT_THAT(log.LinesStartingWith("Frame"), IsEmpty());

  // Until messages are pumped the frame has not come, which is why the checks above still find the
  // window hidden.
  testing::PumpMessages();  // the forced redraw's frame

  EXPECT_THAT(log.LinesStartingWith("Frame"), ElementsAre("Frame 1"));
  EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
}

TEST(HostWindowCreation, FailsWithoutAnEngineOrAViewAndSetsNothingUp) {
  const struct {
    const wchar_t* missing;
    const char* name;
  } cases[] = {{L"engine", "no engine"}, {L"view", "no view"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::EngineCallLog log;
    testing::ScopedEnvironment without(L"KORVANE_STANDIN_MISSING", c.missing);
    TestHostWindow window(TwoArgumentProject());

    EXPECT_FALSE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

    // A show that was merely queued would take effect here, so the visibility check below is
    // meaningful.
    testing::PumpMessages();
    EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
    // Both cases stop at the same place: the engine and the view are asked for, and no plugin,
    // channel or callback follows.
    EXPECT_THAT(EngineCalls(log),
                ElementsAre(::testing::StartsWith("ViewControllerCreate"), "GetEngine", "GetView"));
  }
}

class HostWindowHandOff : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so the tests do not run with a null handle.
    ASSERT_TRUE(window_.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));
    handle_ = window_.GetHandle();
  }

  // Members are destroyed in reverse order, so the log has to stand before the window to outlive
  // it.
  testing::EngineCallLog log_;
  TestHostWindow window_{EngineProject::FromFolder(L"data")};
  HWND handle_ = nullptr;
};

TEST_F(HostWindowHandOff, ForwardsOurRecordsAsOnUriInUtf8AndIgnoresTheRest) {
  const std::wstring link = L"korvan://x";
  const std::wstring quoted = L"\"korvan://open?name=a b\" --flag";
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape.
  const std::wstring unpaired =
      L"a\xD800"
      L"b";
  const std::wstring accented = L"korvan://caf\x00E9";
  const std::wstring empty;
  const struct {
    const char* name;
    ULONG_PTR tag;
    const wchar_t* text;
    DWORD byte_count;
  } cases[] = {
      {"a link", kHandOffTag, link.c_str(), FullByteCount(link)},
      {"wrong tag", 0x4B52564F, link.c_str(), FullByteCount(link)},
      {"no text", kHandOffTag, nullptr, FullByteCount(link)},
      {"byte count shorter than the text", kHandOffTag, link.c_str(), 8},
      {"byte count ends before the zero", kHandOffTag, link.c_str(), FullByteCount(link) - 2},
      {"quotes and spaces", kHandOffTag, quoted.c_str(), FullByteCount(quoted)},
      {"unpaired surrogate", kHandOffTag, unpaired.c_str(), FullByteCount(unpaired)},
      {"beyond ASCII", kHandOffTag, accented.c_str(), FullByteCount(accented)},
      {"no arguments", kHandOffTag, empty.c_str(), 2},
  };
  for (const auto& c : cases) {
    // The answer is 1 for refused records too, so it says nothing about acceptance; only the log
    // lines below do.
    EXPECT_EQ(SendHandOff(handle_, c.tag, c.text, c.byte_count), 1) << c.name;
  }

  // Nine records give five lines, in the order sent; the four malformed ones leave none. The
  // unpaired surrogate arrives as the replacement character, EF BF BD in UTF-8, and é as C3 A9.
  EXPECT_THAT(log_.LinesStartingWith("onUri"),
              ElementsAre("onUri \"korvan://x\"", "onUri \"\"korvan://open?name=a b\" --flag\"",
                          "onUri \"a\xEF\xBF\xBD"
                          "b\"",
                          "onUri \"korvan://caf\xC3\xA9\"", "onUri \"\""));
}

TEST_F(HostWindowHandOff, TheEngineSeesEveryMessageFirst) {
  testing::ScopedEnvironment claims(L"KORVANE_STANDIN_HANDLES", L"0x004a");  // WM_COPYDATA
  const std::wstring link = L"korvan://x";

  EXPECT_EQ(SendHandOff(handle_, kHandOffTag, link.c_str(), FullByteCount(link)), 42);

  EXPECT_THAT(log_.LinesStartingWith("Invoke"), IsEmpty());
}

TEST(HostWindowHandOffBeforeTheChannel, IsIgnoredAndStillAnswered) {
  testing::EngineCallLog log;
  testing::ScopedEnvironment without(L"KORVANE_STANDIN_MISSING", L"view");
  TestHostWindow window(EngineProject::FromFolder(L"data"));
  // The failed opening leaves a window that can receive messages but has no channel to forward
  // them through.
  ASSERT_FALSE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));
  const std::wstring link = L"korvan://x";

  EXPECT_EQ(SendHandOff(window.GetHandle(), kHandOffTag, link.c_str(), FullByteCount(link)), 1);

  EXPECT_THAT(log.LinesStartingWith("Invoke"), IsEmpty());
  EXPECT_THAT(log.LinesStartingWith("HandleTopLevelWindowProc 0x004a"), ::testing::SizeIs(1))
      << "the engine was still offered the message";
}

TEST(HostWindowFonts, AFontChangeReloadsOnceThenGetsTheDefaultProcessing) {
  testing::EngineCallLog log;
  TestHostWindow window(EngineProject::FromFolder(L"data"));
  ASSERT_TRUE(window.OpenWindow(L"Korvane", {10, 10}, {1280, 720}));

  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0), 0);

  EXPECT_THAT(log.LinesStartingWith("ReloadSystemFonts"), ::testing::SizeIs(1));

  // 0x001d is WM_FONTCHANGE. Now that the engine claims it, the count must stay at the one reload
  // from the first message.
  testing::ScopedEnvironment claims(L"KORVANE_STANDIN_HANDLES", L"0x001d");
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0), 42);
  EXPECT_THAT(log.LinesStartingWith("ReloadSystemFonts"), ::testing::SizeIs(1))
      << "a message the engine handled goes no further";
}

TEST(HostWindowTeardown, ClosingDestroysTheControllerBeforeTheObjectAndReloadsNothingAfter) {
  testing::EngineCallLog log;
  auto window = std::make_unique<TestHostWindow>(EngineProject::FromFolder(L"data"));
  window->SetQuitWhenClosed(true);
  ASSERT_TRUE(window->OpenWindow(L"Korvane", {10, 10}, {1280, 720}));
  HWND view = ViewOf(window->GetHandle());

  // Sent, not posted: the whole close has run by the time the call returns, and no pumping is
  // needed.
  SendMessageW(window->GetHandle(), WM_CLOSE, 0, 0);

  EXPECT_FALSE(IsWindow(view));
  EXPECT_TRUE(testing::TakeQuitMessage());
  EXPECT_THAT(log.LinesStartingWith("ViewControllerDestroy"), ::testing::SizeIs(1));
  EXPECT_THAT(log.LinesStartingWith("MethodChannelDestroy"), IsEmpty())
      << "the channel lives as long as the object";

  // Marks where the log stands, so that the lines added later can be looked at alone.
  const std::size_t lines_before = log.Lines().size();
  // Called directly because Windows can no longer deliver anything to the destroyed window. The
  // object must cope with having no controller.
  window->HandleMessage(nullptr, WM_FONTCHANGE, 0, 0);
  EXPECT_EQ(log.Lines().size(), lines_before) << "no engine to offer it to or to reload";

  window.reset();
  const std::vector<std::string> lines = log.Lines();
  // The controller already went with the window, so it must not be destroyed a second time here.
  EXPECT_THAT(std::vector<std::string>(lines.begin() + lines_before, lines.end()),
              ElementsAre("MethodChannelDestroy"));
}

TEST(HostWindowTeardown, TheObjectDestroysTheChannelThenTheController) {
  testing::EngineCallLog log;
  auto window = std::make_unique<TestHostWindow>(EngineProject::FromFolder(L"data"));
  ASSERT_TRUE(window->OpenWindow(L"Korvane", {10, 10}, {1280, 720}));
  // Copied before the reset, since the object cannot be asked for its handle afterwards.
  HWND handle = window->GetHandle();
  const std::size_t lines_before = log.Lines().size();

  window.reset();

  EXPECT_FALSE(IsWindow(handle));
  const std::vector<std::string> lines = log.Lines();
  // Without a close beforehand the destructor has to do both steps, in the reverse of the order in
  // which the two were created.
  EXPECT_THAT(std::vector<std::string>(lines.begin() + lines_before, lines.end()),
              ElementsAre("MethodChannelDestroy", "ViewControllerDestroy"));
}

}  // namespace
}  // namespace korvane::host
