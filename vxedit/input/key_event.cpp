#include "vxedit/input/key_event.h"

#include <QKeyEvent>

namespace VxeKeys {
namespace {
constexpr VxeLogicalKey qk(Qt::Key k) {
  return {quint64(k)};
}
constexpr VxeLogicalKey own(int n) {
  return {kOwnBase + quint64(n)};
}
}  // namespace

VxeLogicalKey letter(char lowerCase) {
  return {quint64(Qt::Key_A + (lowerCase - 'a'))};
}
VxeLogicalKey digit(int d) {
  return {quint64(Qt::Key_0 + d)};
}
VxeLogicalKey function(int n) {
  return {quint64(Qt::Key_F1 + (n - 1))};
}

const VxeLogicalKey arrowUp = qk(Qt::Key_Up), arrowDown = qk(Qt::Key_Down), arrowLeft = qk(Qt::Key_Left),
                    arrowRight = qk(Qt::Key_Right), home = qk(Qt::Key_Home), end = qk(Qt::Key_End),
                    pageUp = qk(Qt::Key_PageUp), pageDown = qk(Qt::Key_PageDown), tab = qk(Qt::Key_Tab),
                    escape = qk(Qt::Key_Escape), enter = qk(Qt::Key_Return), insert = qk(Qt::Key_Insert),
                    del = qk(Qt::Key_Delete), backspace = qk(Qt::Key_Backspace), minus = qk(Qt::Key_Minus),
                    underscore = qk(Qt::Key_Underscore), slash = qk(Qt::Key_Slash),
                    backslash = qk(Qt::Key_Backslash), bracketLeft = qk(Qt::Key_BracketLeft),
                    bracketRight = qk(Qt::Key_BracketRight), capsLock = qk(Qt::Key_CapsLock),
                    comma = qk(Qt::Key_Comma), semicolon = qk(Qt::Key_Semicolon),
                    quote = qk(Qt::Key_Apostrophe), backquote = qk(Qt::Key_QuoteLeft),
                    period = qk(Qt::Key_Period), equal = qk(Qt::Key_Equal), printScreen = qk(Qt::Key_Print),
                    scrollLock = qk(Qt::Key_ScrollLock), pause = qk(Qt::Key_Pause), fn = own(1),
                    space = qk(Qt::Key_Space);
const VxeLogicalKey shift = qk(Qt::Key_Shift), control = qk(Qt::Key_Control), alt = qk(Qt::Key_Alt),
                    meta = qk(Qt::Key_Meta), shiftLeft = own(2), shiftRight = own(3), controlLeft = own(4),
                    controlRight = own(5), altLeft = own(6), altRight = own(7), metaLeft = own(8),
                    metaRight = own(9);

bool isArrow(VxeLogicalKey k) {
  return k == arrowUp || k == arrowDown || k == arrowLeft || k == arrowRight;
}
bool isShiftKey(VxeLogicalKey k) {
  return k == shift || k == shiftLeft || k == shiftRight;
}
bool isControlKey(VxeLogicalKey k) {
  return k == control || k == controlLeft || k == controlRight;
}
bool isAltKey(VxeLogicalKey k) {
  return k == alt || k == altLeft || k == altRight;
}
}  // namespace VxeKeys

namespace {
// X11 keysyms of the right-hand modifier keys; any other code is taken as the left key, as a
// physical modifier key is always one of the two.
constexpr quint32 kXkShiftR = 0xffe2, kXkControlR = 0xffe4, kXkAltR = 0xffea, kXkMetaR = 0xffe8,
                  kXkSuperR = 0xffec;

VxeLogicalKey modifierSide(int qtKey, quint32 nativeVk) {
  using namespace VxeKeys;
  switch (qtKey) {
    case Qt::Key_Shift:
      return nativeVk == kXkShiftR ? shiftRight : shiftLeft;
    case Qt::Key_Control:
      return nativeVk == kXkControlR ? controlRight : controlLeft;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return nativeVk == kXkAltR || qtKey == Qt::Key_AltGr ? altRight : altLeft;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return nativeVk == kXkMetaR || nativeVk == kXkSuperR || qtKey == Qt::Key_Super_R ? metaRight : metaLeft;
  }
  return {0};
}

// With Num Lock off the keypad sends the navigation keys; they act as the main ones.
bool isNavigation(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
      return true;
  }
  return false;
}
}  // namespace

VxeKeyEvent vxeKeyEventFromQt(const QKeyEvent &e) {
  VxeKeyEvent k;
  const Qt::KeyboardModifiers mods = e.modifiers();
  k.alt = mods & Qt::AltModifier;
  k.ctrl = mods & Qt::ControlModifier;
  k.shift = mods & Qt::ShiftModifier;
  k.meta = mods & Qt::MetaModifier;
  k.isDown = e.type() != QEvent::KeyRelease;
  k.repeat = e.isAutoRepeat();
  int qtKey = e.key();
  if (qtKey == Qt::Key_Backtab) qtKey = Qt::Key_Tab;
  if (VxeLogicalKey side = modifierSide(qtKey, e.nativeVirtualKey()); side.id != 0) {
    k.key = side;
  } else if (((mods & Qt::KeypadModifier) && !isNavigation(qtKey)) || qtKey == Qt::Key_Enter) {
    k.key = {quint64(qtKey) | VxeKeys::kKeypadBit};
  } else {
    k.key = {quint64(qtKey)};
  }
  return k;
}
