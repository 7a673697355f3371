/* The engine's C interface: the only thing that crosses between the host program, the
 * application library and the native plug-in. Each side owns its own copy of every message;
 * byte buffers are valid only for the duration of the call that hands them over.
 *
 * Everything here runs on the one UI thread of the process.
 */
#ifndef VX_ENGINE_H
#define VX_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VX_EXPORT __attribute__((visibility("default")))
#else
#define VX_EXPORT
#endif

/* One side of an engine's messenger: the host's plug-ins talk on one side, the application on
 * the other. A message sent on a channel reaches the other side's handler of that channel. */
typedef struct VxMessenger VxMessenger;
/* The pending answer to one received message; it must be answered exactly once. */
typedef struct VxResponder VxResponder;

/* `hasReply` 1: `data` is the answer; 0: nobody answered (no handler on the channel, or it
 * declined to answer); -1: the engine shut down before an answer came: release `user`, do nothing
 * else. Each reply function is called exactly once. */
typedef void (*VxReplyFn)(void *user, const uint8_t *data, size_t size, int hasReply);
typedef void (*VxMessageFn)(void *user, const uint8_t *data, size_t size, VxResponder *responder);

typedef struct VxMessengerApi {
  /* Sends a copy of `data`; `reply` (may be null) is called once, later, from the event loop. */
  void (*send)(VxMessenger *messenger, const char *channel, const uint8_t *data, size_t size, VxReplyFn reply,
               void *user);
  /* Installs (or with a null `handler` removes) this side's handler of `channel`. */
  void (*setHandler)(VxMessenger *messenger, const char *channel, VxMessageFn handler, void *user);
  /* Answers a received message and frees the responder. */
  void (*respond)(VxResponder *responder, const uint8_t *data, size_t size, int hasReply);
} VxMessengerApi;

typedef struct VxMessengerHandle {
  VxMessenger *messenger;
  const VxMessengerApi *api;
} VxMessengerHandle;

/* Services of an engine, one bit each. The first engine of a process gets all of them; a note
 * window's engine only the window plug-in, the window size and the window manager. */
enum {
  VX_CAP_AUDIO_PLAYER = 1 << 0,
  VX_CAP_WINDOW_FRAME = 1 << 1,
  VX_CAP_FILE_DROP = 1 << 2,
  VX_CAP_FILE_DIALOGS = 1 << 3,
  VX_CAP_PUSH_CORE = 1 << 4,
  VX_CAP_TEXT_TO_SPEECH = 1 << 5,
  VX_CAP_HOT_KEYS = 1 << 6,
  VX_CAP_NATIVE_CONTEXT = 1 << 7,
  VX_CAP_PRINTING = 1 << 8,
  VX_CAP_VX_PLUGIN = 1 << 9,
  VX_CAP_RICH_CLIPBOARD = 1 << 10,
  VX_CAP_TRAY_ICON = 1 << 11,
  VX_CAP_URL_LAUNCHER = 1 << 12,
  VX_CAP_WINDOW_SIZE = 1 << 13,
  VX_CAP_WINDOW_MANAGER = 1 << 14,
  VX_CAP_ALL = (1 << 15) - 1,
  VX_CAP_NOTE_WINDOW = VX_CAP_VX_PLUGIN | VX_CAP_WINDOW_SIZE | VX_CAP_WINDOW_MANAGER
};

/* A top-level window delegate: sees each event of the engine's top-level window before the
 * host does. `window` is the QWindow, `event` the QEvent. Non-zero: handled, nobody else sees it. */
typedef int (*VxTopLevelDelegateFn)(void *user, void *window, void *event);
typedef void (*VxPluginDestroyFn)(void *plugin);

typedef struct VxRegistrar VxRegistrar;
typedef struct VxRegistrarApi {
  VxMessengerHandle (*messenger)(VxRegistrar *registrar);
  /* The engine view, a QWidget owned by the engine. */
  void *(*view)(VxRegistrar *registrar);
  /* Returns the delegate's id (0 and up). */
  int (*addTopLevelDelegate)(VxRegistrar *registrar, VxTopLevelDelegateFn fn, void *user);
  void (*removeTopLevelDelegate)(VxRegistrar *registrar, int id);
  /* The engine owns `plugin` from now on and calls `destroy` on it when it shuts down. */
  void (*addPlugin)(VxRegistrar *registrar, void *plugin, VxPluginDestroyFn destroy);
} VxRegistrarApi;

typedef struct VxRegistrarHandle {
  VxRegistrar *registrar;
  const VxRegistrarApi *api;
} VxRegistrarHandle;

/* What the application's entry receives, once per engine. */
typedef struct VxAppEngine {
  VxMessengerHandle messenger; /* the application's side */
  void *view;                  /* the engine view (QWidget) to build the screens into */
  uint32_t capabilities;       /* VX_CAP_* bits */
} VxAppEngine;

/* The application library's entry, looked up by this name. */
#define VX_APP_ENTRY "VxAppMain"
typedef void (*VxAppMainFn)(const VxAppEngine *engine);

/* The plug-in library's registration, looked up by this name. */
#define VX_PLUGIN_ENTRY "VxPluginRegisterWithRegistrar"
typedef void (*VxPluginRegisterFn)(const VxRegistrarHandle *registrar);

#ifdef __cplusplus
}
#endif

#endif
