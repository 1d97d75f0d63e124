// The native plug-ins that the host registers with the engine when its window is created, in the
// order it registers them. Their libraries export the registration functions.
#pragma once

#include "engine_api.h"

#ifdef KORVANE_PLUGINS_IMPLEMENTATION
#define KORVANE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define KORVANE_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

KORVANE_PLUGIN_EXPORT void DeepLinkReceiverRegisterWithRegistrar(
    KorvanePluginRegistrarRef registrar);
KORVANE_PLUGIN_EXPORT void ConnectivityMonitorRegisterWithRegistrar(
    KorvanePluginRegistrarRef registrar);
KORVANE_PLUGIN_EXPORT void AppServicesCoreRegisterWithRegistrar(
    KorvanePluginRegistrarRef registrar);
KORVANE_PLUGIN_EXPORT void UrlLauncherRegisterWithRegistrar(KorvanePluginRegistrarRef registrar);

#ifdef __cplusplus
}

namespace korvane::host {

// The crash-report client has a registrar only: its native side needs no registration.
inline const KorvanePluginEntry kNativePlugins[] = {
    {"DeepLinkReceiverPlugin", DeepLinkReceiverRegisterWithRegistrar},
    {"ConnectivityMonitorPlugin", ConnectivityMonitorRegisterWithRegistrar},
    {"AppServicesCorePlugin", AppServicesCoreRegisterWithRegistrar},
    {"CrashReportClientPlugin", nullptr},
    {"UrlLauncherPlugin", UrlLauncherRegisterWithRegistrar},
};

}  // namespace korvane::host
#endif
