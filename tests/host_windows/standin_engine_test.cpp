// The stand-in engine is the other half of every host test: these check that it logs what the
// host asks of it and plays the engine's frame and plug-in roles faithfully.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_api.h"
#include "native_plugins.h"
#include "windows_test_support.h"

namespace korvane::host {
namespace {

using ::testing::ElementsAre;

// The project borrows the vector's storage, so the vector must be a variable that outlives it; a
// temporary would leave the pointers dangling. The values follow the order of the struct's fields.
KorvaneEngineProject DataProject(const std::vector<const char*>& arguments) {
  return {L"data", L"data\\icudtl.dat", L"data\\app.so", arguments.data(), arguments.size()};
}

TEST(TestEngine, LogsTheProjectAndHandsOutAChildViewOfTheAskedSize) {
  testing::EngineCallLog log;
  const std::vector<const char*> arguments = {"a b", "c"};
  const KorvaneEngineProject project = DataProject(arguments);

  KorvaneViewControllerRef controller = KorvaneViewControllerCreate(800, 600, &project);
  // The inner call runs first, so the log has GetView before GetViewWindow. GetEngine comes third
  // because it is asked for on the next statement.
  HWND view = KorvaneViewGetHWND(KorvaneViewControllerGetView(controller));

  ASSERT_NE(KorvaneViewControllerGetEngine(controller), nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(GetWindowLongPtrW(view, GWL_STYLE) & WS_CHILD);
  RECT area{};
  GetClientRect(view, &area);
  // A client rectangle starts at 0, 0, so right and bottom are the width and height themselves.
  EXPECT_EQ(area.right, 800);
  EXPECT_EQ(area.bottom, 600);
  KorvaneViewControllerDestroy(controller);
  // The view was not given another parent here, so the controller has to remove it itself.
  EXPECT_FALSE(IsWindow(view));
  // Read after the controller is gone, so that the line of its destruction is included. The exact
  // list means an extra call logged in between would fail the test.
  EXPECT_THAT(log.Lines(),
              ElementsAre("ViewControllerCreate 800x600 data=data icu=data\\icudtl.dat "
                          "aot=data\\app.so args=[a b,c]",
                          "GetView", "GetViewWindow", "GetEngine", "ViewControllerDestroy"));
}

// Covers the two failed starts a host has to cope with: in both the controller itself exists and
// just one of its parts is null.
TEST(TestEngine, CanStartWithoutAnEngineOrWithoutAView) {
  {
    testing::ScopedEnvironment missing(L"KORVANE_STANDIN_MISSING", L"engine");
    KorvaneViewControllerRef controller = KorvaneViewControllerCreate(640, 480, nullptr);
    EXPECT_EQ(KorvaneViewControllerGetEngine(controller), nullptr);
    EXPECT_NE(KorvaneViewControllerGetView(controller), nullptr);
    // Destroying has to cope with the part that is absent, so both cases go through it as well.
    KorvaneViewControllerDestroy(controller);
  }
  {
    testing::ScopedEnvironment missing(L"KORVANE_STANDIN_MISSING", L"view");
    KorvaneViewControllerRef controller = KorvaneViewControllerCreate(640, 480, nullptr);
    EXPECT_NE(KorvaneViewControllerGetEngine(controller), nullptr);
    EXPECT_EQ(KorvaneViewControllerGetView(controller), nullptr);
    KorvaneViewControllerDestroy(controller);
  }
}

// Follows one callback through two frames. Messages are pumped by hand, which lets the test look
// at the count before and after a frame is delivered.
TEST(TestEngine, TheNextFrameCallbackRunsOnceOnTheFrameAfterAForcedRedraw) {
  testing::EngineCallLog log;
  KorvaneViewControllerRef controller = KorvaneViewControllerCreate(640, 480, nullptr);
  KorvaneEngineRef engine = KorvaneViewControllerGetEngine(controller);
  int calls = 0;
  // A lambda without captures converts to the plain function pointer the call takes, so the
  // counter travels as user data. It is a local that outlives both frames.
  KorvaneEngineSetNextFrameCallback(
      engine, [](void* count) { ++*static_cast<int*>(count); }, &calls);

  testing::PumpMessages();
  EXPECT_EQ(calls, 0) << "a hidden view draws no frame by itself";

  KorvaneViewControllerForceRedraw(controller);
  EXPECT_EQ(calls, 0) << "the frame comes from the message loop, not from the call";
  testing::PumpMessages();
  EXPECT_EQ(calls, 1);

  // The second redraw still draws, as the Frame 2 line shows, but the first frame emptied the
  // slot, so the count stays at 1.
  KorvaneViewControllerForceRedraw(controller);
  testing::PumpMessages();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.LinesStartingWith("Frame"), (std::vector<std::string>{"Frame 1", "Frame 2"}));
  KorvaneViewControllerDestroy(controller);
}

// Walks the plug-in table by looking up a registrar for each entry and passing it to that entry's
// function. The logged pair joins the function's fixed name with the name from the table, so an
// entry that pairs the wrong two shows up.
TEST(TestEngine, PluginsRegisterWithTheRegistrarOfTheirName) {
  testing::EngineCallLog log;
  KorvaneViewControllerRef controller = KorvaneViewControllerCreate(640, 480, nullptr);
  KorvaneEngineRef engine = KorvaneViewControllerGetEngine(controller);

  for (const KorvanePluginEntry& plugin : kNativePlugins) {
    KorvanePluginRegistrarRef registrar =
        KorvaneEngineGetRegistrarForPlugin(engine, plugin.plugin_name);
    // An entry may come without a function; it still gets its registrar but logs no registration.
    if (plugin.register_with_registrar != nullptr) plugin.register_with_registrar(registrar);
  }

  // The matcher checks the order too, so this also pins the order of the entries in the table.
  EXPECT_THAT(log.LinesStartingWith("RegisterPlugin"),
              ElementsAre("RegisterPlugin DeepLinkReceiver registrar=DeepLinkReceiverPlugin",
                          "RegisterPlugin ConnectivityMonitor registrar=ConnectivityMonitorPlugin",
                          "RegisterPlugin AppServicesCore registrar=AppServicesCorePlugin",
                          "RegisterPlugin UrlLauncher registrar=UrlLauncherPlugin"));
  // Five lookups against four registrations: one entry of the table has a name but no function.
  EXPECT_EQ(log.LinesStartingWith("GetRegistrarForPlugin").size(), 5u);
  KorvaneViewControllerDestroy(controller);
}

TEST(TestEngine, LogsChannelCallsFontReloadsAndStreamResyncs) {
  testing::EngineCallLog log;
  KorvaneViewControllerRef controller = KorvaneViewControllerCreate(640, 480, nullptr);
  KorvaneEngineRef engine = KorvaneViewControllerGetEngine(controller);

  KorvaneMethodChannelRef channel = KorvaneMethodChannelCreate(engine, "korvan/single_instance");
  const std::string link = "korvan://x";
  // The length goes along with the pointer because the call does not look for an ending zero.
  KorvaneMethodChannelInvokeWithText(channel, "onUri", link.data(), link.size());
  KorvaneMethodChannelDestroy(channel);
  KorvaneEngineReloadSystemFonts(engine);
  KorvaneEngineResyncOutputStreams();
  LRESULT result = 0;
  EXPECT_FALSE(KorvaneViewControllerHandleTopLevelWindowProc(controller, nullptr, WM_FONTCHANGE, 0,
                                                             0, &result));

  // The first line is matched by its start alone, since the size and project text are checked in
  // the first test. The log is read before the controller is destroyed, so no line for that is
  // listed.
  EXPECT_THAT(log.Lines(),
              ElementsAre(::testing::StartsWith("ViewControllerCreate"), "GetEngine",
                          "MethodChannelCreate korvan/single_instance",
                          "Invoke korvan/single_instance onUri korvan://x", "onUri \"korvan://x\"",
                          "MethodChannelDestroy", "ReloadSystemFonts", "ResyncOutputStreams",
                          "HandleTopLevelWindowProc 0x001d"));
  KorvaneViewControllerDestroy(controller);
}

TEST(TestEngine, TheApplicationReceivesOnlyOnUriOnItsChannelWhileTheEngineRuns) {
  testing::EngineCallLog log;
  KorvaneViewControllerRef controller = KorvaneViewControllerCreate(640, 480, nullptr);
  KorvaneEngineRef engine = KorvaneViewControllerGetEngine(controller);
  KorvaneMethodChannelRef single = KorvaneMethodChannelCreate(engine, "korvan/single_instance");
  KorvaneMethodChannelRef other = KorvaneMethodChannelCreate(engine, "korvan/other");
  const std::string text = "a";

  KorvaneMethodChannelInvokeWithText(single, "onOther", text.data(), text.size());
  KorvaneMethodChannelInvokeWithText(other, "onUri", text.data(), text.size());
  // The pointer is valid but the length is 0, so the text sent is empty, not missing.
  KorvaneMethodChannelInvokeWithText(single, "onUri", text.data(), 0);
  KorvaneViewControllerDestroy(controller);
  // The channel was allocated apart from the controller, so its handle is still valid after the
  // controller has been destroyed.
  KorvaneMethodChannelInvokeWithText(single, "onUri", text.data(), text.size());

  EXPECT_THAT(log.LinesStartingWith("onUri"), ElementsAre("onUri \"\""));
  // Destroying the controller does not free the channels, so the test frees both, and does so
  // after the last call that uses one.
  KorvaneMethodChannelDestroy(single);
  KorvaneMethodChannelDestroy(other);
}

TEST(TestEngine, ClaimsTheMessageItIsToldToHandle) {
  testing::ScopedEnvironment handles(L"KORVANE_STANDIN_HANDLES", L"0x001d");
  KorvaneViewControllerRef controller = KorvaneViewControllerCreate(640, 480, nullptr);
  LRESULT result = 0;

  EXPECT_TRUE(KorvaneViewControllerHandleTopLevelWindowProc(controller, nullptr, WM_FONTCHANGE, 0,
                                                            0, &result));
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(
      KorvaneViewControllerHandleTopLevelWindowProc(controller, nullptr, WM_SIZE, 0, 0, &result));
  KorvaneViewControllerDestroy(controller);
}

}  // namespace
}  // namespace korvane::host
