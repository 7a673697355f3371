#include "plugin/hot_key.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#if __has_include(<xcb/xcb.h>) && __has_include(<X11/Xlib.h>)
#define VX_HAVE_X11 1
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef VX_HAVE_X11
class X11HotKey : public HotKey, public QAbstractNativeEventFilter {
 public:
  X11HotKey(xcb_connection_t *c, xcb_window_t root, xcb_keycode_t key, std::function<void()> pressed)
      : c_(c), root_(root), key_(key), pressed_(std::move(pressed)) {
    qApp->installNativeEventFilter(this);
  }
  ~X11HotKey() override {
    qApp->removeNativeEventFilter(this);
    for (uint16_t m : kLockVariants) xcb_ungrab_key(c_, key_, root_, XCB_MOD_MASK_1 | m);
    xcb_flush(c_);
  }

  // The grab holds with Num Lock and Caps Lock on too.
  static constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                               XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

  bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
    if (type != "xcb_generic_event_t") return false;
    auto *e = static_cast<xcb_generic_event_t *>(message);
    if ((e->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    auto *k = reinterpret_cast<xcb_key_press_event_t *>(e);
    if (k->detail != key_ || !(k->state & XCB_MOD_MASK_1) || k->event != root_) return false;
    pressed_();
    return true;
  }

 private:
  xcb_connection_t *c_;
  xcb_window_t root_;
  xcb_keycode_t key_;
  std::function<void()> pressed_;
};
#endif

}  // namespace

std::unique_ptr<HotKey> HotKey::altZ(std::function<void()> pressed) {
#ifdef VX_HAVE_X11
  auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection() || !x11->display()) return nullptr;
  xcb_connection_t *c = x11->connection();
  const xcb_keycode_t key = xcb_keycode_t(XKeysymToKeycode(x11->display(), XK_z));
  xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!key || !screen) return nullptr;
  for (uint16_t m : X11HotKey::kLockVariants) {
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, screen->root, XCB_MOD_MASK_1 | m, key,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t *err = xcb_request_check(c, cookie)) {
      free(err);  // another program holds the key
      for (uint16_t u : X11HotKey::kLockVariants) xcb_ungrab_key(c, key, screen->root, XCB_MOD_MASK_1 | u);
      xcb_flush(c);
      return nullptr;
    }
  }
  return std::make_unique<X11HotKey>(c, screen->root, key, std::move(pressed));
#else
  (void)pressed;
  return nullptr;
#endif
}
