#pragma once
// patchwell: the updater the host calls once at start. This stand-in never updates; the
// environment variable PATCHWELL_RESULT sets what it answers, so the host's exit path can be run.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Above 0: the host must end now. `instance` is the program's handle; the texts are the product
/// code and the platform, zero-terminated UTF-16.
__attribute__((visibility("default"))) int32_t doServerUpdate(void *instance, const char16_t *product,
                                                              const char16_t *platform);

#ifdef __cplusplus
}
#endif
