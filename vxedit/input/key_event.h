#pragma once
// Keys as the editor sees them: a logical key (the key after the keyboard layout), the
// modifiers held, whether it went down or up, and whether it is an auto-repeat.
//
// A logical key's id is the Qt key code where Qt has one (letters, digits and punctuation are
// their character codes, so a Mac Option character such as U+00AE arrives as its code).
// Keys Qt does not tell apart get ids of their own above Qt's range: the left and right
// modifier keys, Fn, and the keys of the numeric keypad (which have no key name) apart from
// its navigation keys, which act as the main ones.
#include <QtGlobal>

class QKeyEvent;

struct VxeLogicalKey {
  quint64 id = 0;
  bool operator==(const VxeLogicalKey &o) const = default;
};

namespace VxeKeys {
inline constexpr quint64 kOwnBase = 0x0200'0000;    // beyond every Qt::Key
inline constexpr quint64 kKeypadBit = 0x1000'0000;  // set on a keypad key's Qt code

VxeLogicalKey letter(char lowerCase);  // 'a' .. 'z'
VxeLogicalKey digit(int d);            // 0 .. 9
VxeLogicalKey function(int n);         // 1 .. 12

extern const VxeLogicalKey arrowUp, arrowDown, arrowLeft, arrowRight, home, end, pageUp, pageDown, tab,
    escape, enter, insert, del, backspace, minus, underscore, slash, backslash, bracketLeft, bracketRight,
    capsLock, comma, semicolon, quote, backquote, period, equal, printScreen, scrollLock, pause, fn, space;
// The side-independent modifier keys and their left and right keys.
extern const VxeLogicalKey shift, control, alt, meta, shiftLeft, shiftRight, controlLeft, controlRight,
    altLeft, altRight, metaLeft, metaRight;

bool isArrow(VxeLogicalKey k);
bool isShiftKey(VxeLogicalKey k);    // Shift, left or right
bool isControlKey(VxeLogicalKey k);  // Control, left or right
bool isAltKey(VxeLogicalKey k);      // Alt, left or right
}  // namespace VxeKeys

/// One key event. `windowsVk` is the Windows virtual-key code when the event came from the
/// native channel (0 otherwise); some keys arrive only by that code.
struct VxeKeyEvent {
  VxeLogicalKey key;
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool meta = false;
  bool isDown = true;
  bool repeat = false;
  int windowsVk = 0;
};

/// The editor's form of a Qt key event (press or release). Shift+Tab, which Qt reports as
/// Backtab, is Tab with Shift; the keypad keys are told apart from the main keys.
VxeKeyEvent vxeKeyEventFromQt(const QKeyEvent &e);
