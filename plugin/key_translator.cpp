#include "plugin/key_translator.h"

#include <QVariantMap>

namespace {

// "mods" bits.
constexpr int kShift = 0x1, kShiftL = 0x2, kShiftR = 0x4, kCtrl = 0x8, kCtrlL = 0x10, kCtrlR = 0x20,
              kAlt = 0x40, kAltL = 0x80, kAltR = 0x100, kWinL = 0x200, kWinR = 0x400, kCaps = 0x800,
              kNum = 0x1000, kScroll = 0x2000;

// X11 key codes of the right-hand modifiers.
constexpr quint32 kXRightShift = 62, kXRightCtrl = 105, kXRightAlt = 108, kXRightSuper = 134;

struct Entry {
  int qtKey;
  int vk;
  int scan;
};

// Qt keys to Windows virtual keys and set-1 scan codes of a US keyboard; shifted symbols share
// their key's entry.
constexpr Entry kTable[] = {
    {Qt::Key_Escape, 0x1B, 0x01},
    {Qt::Key_1, '1', 0x02},
    {Qt::Key_Exclam, '1', 0x02},
    {Qt::Key_2, '2', 0x03},
    {Qt::Key_At, '2', 0x03},
    {Qt::Key_3, '3', 0x04},
    {Qt::Key_NumberSign, '3', 0x04},
    {Qt::Key_4, '4', 0x05},
    {Qt::Key_Dollar, '4', 0x05},
    {Qt::Key_5, '5', 0x06},
    {Qt::Key_Percent, '5', 0x06},
    {Qt::Key_6, '6', 0x07},
    {Qt::Key_AsciiCircum, '6', 0x07},
    {Qt::Key_7, '7', 0x08},
    {Qt::Key_Ampersand, '7', 0x08},
    {Qt::Key_8, '8', 0x09},
    {Qt::Key_Asterisk, '8', 0x09},
    {Qt::Key_9, '9', 0x0A},
    {Qt::Key_ParenLeft, '9', 0x0A},
    {Qt::Key_0, '0', 0x0B},
    {Qt::Key_ParenRight, '0', 0x0B},
    {Qt::Key_Minus, 0xBD, 0x0C},
    {Qt::Key_Underscore, 0xBD, 0x0C},
    {Qt::Key_Equal, 0xBB, 0x0D},
    {Qt::Key_Plus, 0xBB, 0x0D},
    {Qt::Key_Backspace, 0x08, 0x0E},
    {Qt::Key_Tab, 0x09, 0x0F},
    {Qt::Key_Backtab, 0x09, 0x0F},
    {Qt::Key_Q, 'Q', 0x10},
    {Qt::Key_W, 'W', 0x11},
    {Qt::Key_E, 'E', 0x12},
    {Qt::Key_R, 'R', 0x13},
    {Qt::Key_T, 'T', 0x14},
    {Qt::Key_Y, 'Y', 0x15},
    {Qt::Key_U, 'U', 0x16},
    {Qt::Key_I, 'I', 0x17},
    {Qt::Key_O, 'O', 0x18},
    {Qt::Key_P, 'P', 0x19},
    {Qt::Key_BracketLeft, 0xDB, 0x1A},
    {Qt::Key_BraceLeft, 0xDB, 0x1A},
    {Qt::Key_BracketRight, 0xDD, 0x1B},
    {Qt::Key_BraceRight, 0xDD, 0x1B},
    {Qt::Key_Return, 0x0D, 0x1C},
    {Qt::Key_Enter, 0x0D, 0x1C},
    {Qt::Key_A, 'A', 0x1E},
    {Qt::Key_S, 'S', 0x1F},
    {Qt::Key_D, 'D', 0x20},
    {Qt::Key_F, 'F', 0x21},
    {Qt::Key_G, 'G', 0x22},
    {Qt::Key_H, 'H', 0x23},
    {Qt::Key_J, 'J', 0x24},
    {Qt::Key_K, 'K', 0x25},
    {Qt::Key_L, 'L', 0x26},
    {Qt::Key_Semicolon, 0xBA, 0x27},
    {Qt::Key_Colon, 0xBA, 0x27},
    {Qt::Key_Apostrophe, 0xDE, 0x28},
    {Qt::Key_QuoteDbl, 0xDE, 0x28},
    {Qt::Key_QuoteLeft, 0xC0, 0x29},
    {Qt::Key_AsciiTilde, 0xC0, 0x29},
    {Qt::Key_Backslash, 0xDC, 0x2B},
    {Qt::Key_Bar, 0xDC, 0x2B},
    {Qt::Key_Z, 'Z', 0x2C},
    {Qt::Key_X, 'X', 0x2D},
    {Qt::Key_C, 'C', 0x2E},
    {Qt::Key_V, 'V', 0x2F},
    {Qt::Key_B, 'B', 0x30},
    {Qt::Key_N, 'N', 0x31},
    {Qt::Key_M, 'M', 0x32},
    {Qt::Key_Comma, 0xBC, 0x33},
    {Qt::Key_Less, 0xBC, 0x33},
    {Qt::Key_Period, 0xBE, 0x34},
    {Qt::Key_Greater, 0xBE, 0x34},
    {Qt::Key_Slash, 0xBF, 0x35},
    {Qt::Key_Question, 0xBF, 0x35},
    {Qt::Key_Space, 0x20, 0x39},
    {Qt::Key_CapsLock, 0x14, 0x3A},
    {Qt::Key_F1, 0x70, 0x3B},
    {Qt::Key_F2, 0x71, 0x3C},
    {Qt::Key_F3, 0x72, 0x3D},
    {Qt::Key_F4, 0x73, 0x3E},
    {Qt::Key_F5, 0x74, 0x3F},
    {Qt::Key_F6, 0x75, 0x40},
    {Qt::Key_F7, 0x76, 0x41},
    {Qt::Key_F8, 0x77, 0x42},
    {Qt::Key_F9, 0x78, 0x43},
    {Qt::Key_F10, 0x79, 0x44},
    {Qt::Key_NumLock, 0x90, 0x45},
    {Qt::Key_ScrollLock, 0x91, 0x46},
    {Qt::Key_Home, 0x24, 0x47},
    {Qt::Key_Up, 0x26, 0x48},
    {Qt::Key_PageUp, 0x21, 0x49},
    {Qt::Key_Left, 0x25, 0x4B},
    {Qt::Key_Right, 0x27, 0x4D},
    {Qt::Key_End, 0x23, 0x4F},
    {Qt::Key_Down, 0x28, 0x50},
    {Qt::Key_PageDown, 0x22, 0x51},
    {Qt::Key_Insert, 0x2D, 0x52},
    {Qt::Key_Delete, 0x2E, 0x53},
    {Qt::Key_F11, 0x7A, 0x57},
    {Qt::Key_F12, 0x7B, 0x58},
    {Qt::Key_Pause, 0x13, 0x45},
    {Qt::Key_Print, 0x2C, 0x37},
    {Qt::Key_Menu, 0x5D, 0x5D},
};

bool isHigh(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// The modifier bits a modifier key holds, or 0 for another key.
int modifierOf(int qtKey, quint32 native) {
  switch (qtKey) {
    case Qt::Key_Shift:
      return native == kXRightShift ? kShiftR : kShiftL;
    case Qt::Key_Control:
      return native == kXRightCtrl ? kCtrlR : kCtrlL;
    case Qt::Key_Alt:
      return native == kXRightAlt ? kAltR : kAltL;
    case Qt::Key_AltGr:
      return kAltR;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
      return native == kXRightSuper ? kWinR : kWinL;
    case Qt::Key_Super_R:
      return kWinR;
    case Qt::Key_CapsLock:
      return kCaps;
    case Qt::Key_NumLock:
      return kNum;
    case Qt::Key_ScrollLock:
      return kScroll;
  }
  return 0;
}

}  // namespace

std::optional<WinKey> windowsKey(int qtKey, quint32 native) {
  // The shift, control and alt keys come out as the system maps their scan codes, which carry
  // no extended-key bit: right Ctrl and right Alt read as the left ones, right Shift has a scan
  // code of its own.
  switch (modifierOf(qtKey, native)) {
    case kShiftL:
      return WinKey{0xA0, 0x2A};
    case kShiftR:
      return WinKey{0xA1, 0x36};
    case kCtrlL:
    case kCtrlR:
      return WinKey{0xA2, 0x1D};
    case kAltL:
    case kAltR:
      return WinKey{0xA4, 0x38};
    case kWinL:
      return WinKey{0x5B, 0x5B};
    case kWinR:
      return WinKey{0x5C, 0x5C};
  }
  for (const Entry &e : kTable)
    if (e.qtKey == qtKey) return WinKey{e.vk, e.scan};
  return std::nullopt;
}

int KeyTranslator::modifierBits() const {
  int m = held_;
  if (m & (kShiftL | kShiftR)) m |= kShift;
  if (m & (kCtrlL | kCtrlR)) m |= kCtrl;
  if (m & (kAltL | kAltR)) m |= kAlt;
  return m;
}

std::vector<VxEvent> KeyTranslator::key(const KeyInput &in) {
  std::vector<VxEvent> out;
  const int mod = modifierOf(in.qtKey, in.nativeScanCode);
  if (mod) {
    if (in.down)
      held_ |= mod;
    else
      held_ &= ~mod;
  } else {
    // A release missed while another window had the keyboard: Qt's own state says it is up.
    if (!(in.modifiers & Qt::ShiftModifier)) held_ &= ~(kShiftL | kShiftR);
    if (!(in.modifiers & Qt::ControlModifier)) held_ &= ~(kCtrlL | kCtrlR);
    if (!(in.modifiers & (Qt::AltModifier | Qt::GroupSwitchModifier))) held_ &= ~(kAltL | kAltR);
    if (!(in.modifiers & Qt::MetaModifier)) held_ &= ~(kWinL | kWinR);
  }
  if (const auto k = windowsKey(in.qtKey, in.nativeScanCode)) {
    const QVariantMap m{{"mods", modifierBits()}, {"vk", k->vk}, {"scan", k->scan}, {"codePoint", 0}};
    out.push_back({in.down ? QStringLiteral("kd") : QStringLiteral("ku"), m});
  }
  if (in.down && !in.text.isEmpty()) {
    const int bits = modifierBits();
    const bool ctrl = (bits & kCtrl) || (in.modifiers & Qt::ControlModifier);
    const bool alt = (bits & kAlt) || (in.modifiers & (Qt::AltModifier | Qt::GroupSwitchModifier));
    // A Control chord is a shortcut or nothing: the control character it carries (Ctrl+I is a
    // tab, Ctrl+M a carriage return) is never text. Control with Alt is AltGr on the layouts
    // that report it so, and types its layer's characters.
    if (ctrl && !alt) return out;
    // Alt without Ctrl makes system characters, which type nothing but Enter and Tab.
    chars(in.text, alt && !ctrl, out);
  }
  return out;
}

void KeyTranslator::chars(const QString &text, bool system, std::vector<VxEvent> &out) {
  for (QChar qc : text) {
    const char16_t u = qc.unicode();
    if (isHigh(u)) {
      pendingHigh_ = u;  // a lone high surrogate is replaced by the next one
      continue;
    }
    QString ch;
    if (isLow(u)) {
      if (!pendingHigh_) continue;  // a low surrogate with nothing before it is dropped
      ch = QString(QChar(pendingHigh_)) + QChar(u);
    } else {
      ch = QString(QChar(u));
    }
    pendingHigh_ = 0;
    if (!system && u >= 0x20) {
      if (u != 0x7F) out.push_back({QStringLiteral("ch"), ch});  // 0x7F: Ctrl+Backspace, Delete
    } else if (u == '\r') {
      out.push_back({QStringLiteral("ch"), QStringLiteral("\n")});
    } else if (u == '\t') {
      out.push_back({QStringLiteral("ch"), QStringLiteral("\t")});
    }
  }
}

std::vector<VxEvent> KeyTranslator::inputMethod(const QString &commit, const QString &preedit) {
  std::vector<VxEvent> out;
  if (!commit.isEmpty()) {
    // Two units that are not one surrogate pair are two characters (as some input methods
    // commit a finished syllable with the next one).
    if (commit.size() == 2 && !(commit[0].isHighSurrogate() && commit[1].isLowSurrogate())) {
      out.push_back({QStringLiteral("ch"), commit.left(1)});
      out.push_back({QStringLiteral("ch"), commit.mid(1)});
    } else {
      out.push_back({QStringLiteral("ch"), commit});
    }
    composing_ = false;
    // Qt gives the next composition in the same event; nothing else would bring it.
    if (preedit.isEmpty()) return out;
  } else if (preedit.isEmpty() && !composing_) {
    return out;  // no composition ran: nothing was emptied
  }
  out.push_back({QStringLiteral("c"), preedit});
  composing_ = !preedit.isEmpty();
  return out;
}
