// The C interface through which the host program drives the UI engine library: one function per
// role the host relies on, plus the entry type of the native plug-ins it registers. Everything
// here is called on the thread that runs the message loop.
#pragma once

#include <stddef.h>
#include <windows.h>

#ifdef KORVANE_ENGINE_IMPLEMENTATION
#define KORVANE_ENGINE_EXPORT __declspec(dllexport)
#else
#define KORVANE_ENGINE_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KorvaneEngine_* KorvaneEngineRef;
typedef struct KorvaneViewController_* KorvaneViewControllerRef;
typedef struct KorvaneView_* KorvaneViewRef;
typedef struct KorvanePluginRegistrar_* KorvanePluginRegistrarRef;
typedef struct KorvaneMethodChannel_* KorvaneMethodChannelRef;

// What the engine runs: paths relative to the program's folder, and the arguments handed to the
// application's entry point (UTF-8). The engine copies whatever it keeps.
typedef struct KorvaneEngineProject {
  const wchar_t* data_path;  // the folder the engine takes its assets from
  const wchar_t* icu_data_path;
  const wchar_t* aot_library_path;
  const char* const* entrypoint_argv;
  size_t entrypoint_argc;
} KorvaneEngineProject;

// Starts an engine for the project with a view of the given client size. The controller owns
// both; either may be missing when the engine could not start (null when nothing started).
KORVANE_ENGINE_EXPORT KorvaneViewControllerRef
KorvaneViewControllerCreate(int width, int height, const KorvaneEngineProject* project);
// Shuts the engine and its view down.
KORVANE_ENGINE_EXPORT void KorvaneViewControllerDestroy(KorvaneViewControllerRef controller);
KORVANE_ENGINE_EXPORT KorvaneEngineRef
KorvaneViewControllerGetEngine(KorvaneViewControllerRef controller);
KORVANE_ENGINE_EXPORT KorvaneViewRef
KorvaneViewControllerGetView(KorvaneViewControllerRef controller);
KORVANE_ENGINE_EXPORT HWND KorvaneViewGetHWND(KorvaneViewRef view);

// Offers a message of the top-level window to the engine first; true when the engine handled
// it, with its answer in *result.
KORVANE_ENGINE_EXPORT BOOL KorvaneViewControllerHandleTopLevelWindowProc(
    KorvaneViewControllerRef controller, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
    LRESULT* result);
// Makes the view draw a new frame even when nothing changed.
KORVANE_ENGINE_EXPORT void KorvaneViewControllerForceRedraw(KorvaneViewControllerRef controller);

KORVANE_ENGINE_EXPORT KorvanePluginRegistrarRef
KorvaneEngineGetRegistrarForPlugin(KorvaneEngineRef engine, const char* plugin_name);
KORVANE_ENGINE_EXPORT void KorvaneEngineReloadSystemFonts(KorvaneEngineRef engine);

// Runs `callback` once, after the engine's next frame.
typedef void (*KorvaneNextFrameCallback)(void* user_data);
KORVANE_ENGINE_EXPORT void KorvaneEngineSetNextFrameCallback(KorvaneEngineRef engine,
                                                             KorvaneNextFrameCallback callback,
                                                             void* user_data);

// A method channel on the engine's messenger that encodes with the engine's standard method
// codec. Invoking sends one UTF-8 text as the only argument and expects no reply.
KORVANE_ENGINE_EXPORT KorvaneMethodChannelRef KorvaneMethodChannelCreate(KorvaneEngineRef engine,
                                                                         const char* name);
KORVANE_ENGINE_EXPORT void KorvaneMethodChannelDestroy(KorvaneMethodChannelRef channel);
KORVANE_ENGINE_EXPORT void KorvaneMethodChannelInvokeWithText(KorvaneMethodChannelRef channel,
                                                              const char* method, const char* text,
                                                              size_t length);

// Points the engine library's own output streams at the process's current standard streams
// (after a console was opened).
KORVANE_ENGINE_EXPORT void KorvaneEngineResyncOutputStreams(void);

// The effective DPI of a monitor.
KORVANE_ENGINE_EXPORT UINT KorvaneGetDpiForMonitor(HMONITOR monitor);

// A native plug-in as the host registers it: the name it asks the registrar for and the plug-in's
// registration function (none for a plug-in whose registrar alone is requested).
typedef void (*KorvanePluginRegisterFunction)(KorvanePluginRegistrarRef registrar);
typedef struct KorvanePluginEntry {
  const char* plugin_name;
  KorvanePluginRegisterFunction register_with_registrar;
} KorvanePluginEntry;

#ifdef __cplusplus
}
#endif
