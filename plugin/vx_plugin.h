#pragma once
// vx_plugin: the native window plug-in. One VxPlugin per engine, on the channel "vx".
#include "engine/vx_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Called by the host once for each engine, after the engine and its view exist.
VX_EXPORT void VxPluginRegisterWithRegistrar(const VxRegistrarHandle *registrar);

#ifdef __cplusplus
}
#endif
