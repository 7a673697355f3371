#include "vxedit/input/vx_channel.h"

#include <QApplication>
#include <QVariantMap>
#include <stdexcept>

#include "render/focus_node.h"
#include "render/render_host.h"
#include "vxedit/input/editing_value.h"

namespace {
Vx *g_vx = nullptr;

// Windows virtual-key codes the mirror reacts to.
constexpr int kVkBack = 8, kVkEnd = 35, kVkHome = 36, kVkLeft = 37, kVkRight = 39, kVkDelete = 46;

FocusNode *qtPrimaryFocus() {
  auto *host = qobject_cast<RenderHost *>(QApplication::focusWidget());
  return host ? host->focusNode() : nullptr;
}

int intArg(const QVariantMap &m, const char *key) {
  const QVariant v = m.value(key);
  const int t = v.typeId();
  if (t != QMetaType::Int && t != QMetaType::LongLong && t != QMetaType::UInt && t != QMetaType::ULongLong)
    throw std::invalid_argument(std::string("vx: key event without integer \"") + key + "\"");
  return v.toInt();
}

QString textArg(const QString &method, const QVariant &v) {
  if (v.typeId() != QMetaType::QString)
    throw std::invalid_argument(("vx: \"" + method + "\" needs a text").toStdString());
  return v.toString();
}

}  // namespace

VxeKeyEvent vxeKeyEventFromVx(const VxRawKeyEvent &e) {
  using namespace VxeKeys;
  VxeKeyEvent k;
  k.isDown = e.down;
  k.windowsVk = e.vk;
  k.shift = e.mods & VxMods::shift;
  k.ctrl = e.mods & VxMods::control;
  k.alt = e.mods & VxMods::alt;
  k.meta = e.mods & (VxMods::metaLeft | VxMods::metaRight);
  const int vk = e.vk;
  if (vk >= 'A' && vk <= 'Z')
    k.key = letter(char('a' + (vk - 'A')));
  else if (vk >= '0' && vk <= '9')
    k.key = digit(vk - '0');
  else if (vk >= 0x70 && vk <= 0x7B)
    k.key = function(vk - 0x70 + 1);
  else if (vk >= 0x60 && vk <= 0x69)
    k.key = {(Qt::Key_0 + quint64(vk - 0x60)) | kKeypadBit};
  else {
    switch (vk) {
      case 8:
        k.key = backspace;
        break;
      case 9:
        k.key = tab;
        break;
      case 13:
        k.key = enter;
        break;
      case 16:
        k.key = shift;
        break;
      case 17:
        k.key = control;
        break;
      case 18:
        k.key = alt;
        break;
      case 19:
        k.key = VxeKeys::pause;
        break;
      case 20:
        k.key = capsLock;
        break;
      case 27:
        k.key = escape;
        break;
      case 32:
        k.key = space;
        break;
      case 33:
        k.key = pageUp;
        break;
      case 34:
        k.key = pageDown;
        break;
      case 35:
        k.key = end;
        break;
      case 36:
        k.key = home;
        break;
      case 37:
        k.key = arrowLeft;
        break;
      case 38:
        k.key = arrowUp;
        break;
      case 39:
        k.key = arrowRight;
        break;
      case 40:
        k.key = arrowDown;
        break;
      case 44:
        k.key = printScreen;
        break;
      case 45:
        k.key = insert;
        break;
      case 46:
        k.key = del;
        break;
      case 91:
        k.key = metaLeft;
        break;
      case 92:
        k.key = metaRight;
        break;
      case 145:
        k.key = scrollLock;
        break;
      case 160:
        k.key = shiftLeft;
        break;
      case 161:
        k.key = shiftRight;
        break;
      case 162:
        k.key = controlLeft;
        break;
      case 163:
        k.key = controlRight;
        break;
      case 164:
        k.key = altLeft;
        break;
      case 165:
        k.key = altRight;
        break;
      case 0xBA:
        k.key = semicolon;
        break;
      case 0xBB:
        k.key = equal;
        break;
      case 0xBC:
        k.key = comma;
        break;
      case 0xBD:
        k.key = minus;
        break;
      case 0xBE:
        k.key = period;
        break;
      case 0xBF:
        k.key = slash;
        break;
      case 0xC0:
        k.key = backquote;
        break;
      case 0xDB:
        k.key = bracketLeft;
        break;
      case 0xDC:
        k.key = backslash;
        break;
      case 0xDD:
        k.key = bracketRight;
        break;
      case 0xDE:
        k.key = quote;
        break;
      default:
        k.key = {quint64(e.codePoint)};
    }
  }
  return k;
}

Vx::Vx(VxTransport *transport) : primaryFocus(qtPrimaryFocus), transport_(transport) {
  g_vx = this;
}

Vx::~Vx() {
  if (g_vx == this) g_vx = nullptr;
}

Vx *Vx::g() {
  return g_vx;
}

void Vx::init() {
  transport_->setMethodCallHandler(
      [this](const QString &method, const QVariant &arguments) { onMethodCall(method, arguments); });
}

QCoro::Task<> Vx::send(QString method, QVariant arguments) {
  co_await transport_->invokeMethod(std::move(method), std::move(arguments));
}

QCoro::Task<> Vx::winInit(QString name) {
  return send("winInit", QVariantList{name});
}
QCoro::Task<> Vx::winActiveInit() {
  return send("winActiveInit");
}
QCoro::Task<> Vx::keyEnable(bool on) {
  return send("keyEnable", QVariantList{on ? 1 : 0});
}
QCoro::Task<> Vx::winForeground() {
  return send("winForeground");
}
QCoro::Task<> Vx::setMoveBar(int height, int rightMargin, int leftMargin) {
  return send("setMoveBar", QVariantList{height, rightMargin, leftMargin});
}
QCoro::Task<> Vx::appExit() {
  return send("appExit");
}

QCoro::Task<QString> Vx::getPath() {
  QString method = QStringLiteral("getPath");
  QVariantList args{QStringLiteral("appDataLocal")};
  const QVariant answer = co_await transport_->invokeMethod(std::move(method), std::move(args));
  co_return answer.toString();
}

namespace {
// Capture switches run detached: the caller goes on at once, and a failure is logged.
QCoro::Task<> detachedSend(QCoro::Task<> call, ClLogger logger) {
  try {
    co_await call;
  } catch (const std::exception &e) {
    logger.ex("keyEnable", e);
  }
}
}  // namespace

void Vx::addEditingNoti(EditingCallback callback, const void *owner) {
  if (callback) {
    editingCb_ = std::move(callback);
    editingOwner_ = owner;
    detachedSend(keyEnable(true), logger_);
    return;
  }
  if (owner != editingOwner_) return;
  editingCb_ = nullptr;
  editingOwner_ = nullptr;
  detachedSend(keyEnable(false), logger_);
}

void Vx::setEditingState(const EditingValue &value) {
  text_ = value.text;
  composing_.clear();
  extent_ = value.selection.extent;
  base_ = value.selection.base;
}

std::shared_ptr<KeyNoti> Vx::keyNotiAdd(FocusNode *node, std::function<void(const VxRawKeyEvent &)> cb) {
  auto n = std::make_shared<KeyNoti>(KeyNoti{node, std::move(cb)});
  listeners_.push_back(n);
  return n;
}

void Vx::keyNotiRemove(const std::shared_ptr<KeyNoti> &noti) {
  std::erase(listeners_, noti);
}

void Vx::onMethodCall(const QString &method, const QVariant &arguments) {
  if (method == "kd" || method == "ku") {
    keyCall(method == "kd", arguments);
  } else if (method == "c") {
    composing_ = textArg(method, arguments);
    // Lengths only: the mirror may hold a masked field's password.
    logger_.d([&] { return QString("vx.comp - %1[%2]").arg(text_.size()).arg(composing_.size()); });
    report();
  } else if (method == "ch") {
    const QString typed = textArg(method, arguments);
    const int at = std::clamp(extent_, 0, int(text_.size()));
    text_.insert(at, typed);
    extent_ = base_ = at + int(typed.size());
    composing_.clear();
    logger_.d([&] { return QString("vx.char - %1").arg(text_.size()); });
    report();
  } else if (method == "activeWin" || method == "deactiveWin" || method == "mainSizeMove" ||
             method == "mainClose") {
    if (winEventCb) winEventCb(WinEvent{method});
  }
}

void Vx::keyCall(bool down, const QVariant &arguments) {
  if (arguments.typeId() != QMetaType::QVariantMap) throw std::invalid_argument("vx: key event needs a map");
  const QVariantMap m = arguments.toMap();
  VxRawKeyEvent e{down, intArg(m, "vk"), intArg(m, "scan"), intArg(m, "mods"), intArg(m, "codePoint")};
  last_ = e;
  deliver(e);
  if (down && mirrorKey(e)) report();
}

void Vx::deliver(const VxRawKeyEvent &e) {
  FocusNode *primary = primaryFocus ? primaryFocus() : nullptr;
  if (!primary) return;
  // A copy: a listener may add or remove registrations, which takes effect from the next event.
  const std::vector<std::shared_ptr<KeyNoti>> listeners = listeners_;
  for (const std::shared_ptr<KeyNoti> &l : listeners) {
    bool onPath = false;
    for (FocusNode *n = primary; n && !onPath; n = n->parentNode()) onPath = n == l->node;
    if (onPath && l->callback) l->callback(e);
  }
}

bool Vx::mirrorKey(const VxRawKeyEvent &e) {
  const bool shift = e.mods & VxMods::shift;
  const int len = int(text_.size());
  extent_ = std::clamp(extent_, 0, len);
  base_ = std::clamp(base_, 0, len);
  switch (e.vk) {
    case kVkLeft:
      if (extent_ <= 0) return false;
      --extent_;
      if (!shift) base_ = extent_;
      upstream_ = false;
      return true;
    case kVkRight:
      if (extent_ >= len) return false;
      ++extent_;
      if (!shift) base_ = extent_;
      upstream_ = true;
      return true;
    case kVkHome:
      if (extent_ == 0) return false;
      extent_ = 0;
      if (!shift) base_ = 0;
      upstream_ = false;
      return true;
    case kVkEnd:
      if (extent_ == len) return false;
      extent_ = len;
      if (!shift) base_ = extent_;
      upstream_ = true;
      return true;
    case kVkBack: {
      if (extent_ <= 0) return false;
      const int n = unitsBefore(text_, extent_);
      text_.remove(extent_ - n, n);
      extent_ -= n;
      base_ = extent_;
      return true;
    }
    case kVkDelete: {
      if (extent_ >= len) return false;
      const int n = unitsAfter(text_, extent_);
      text_.remove(extent_, n);
      base_ = extent_;
      return true;
    }
  }
  return false;
}

void Vx::report() {
  if (!editingCb_) return;
  const TextAffinity aff = upstream_ ? TextAffinity::upstream : TextAffinity::downstream;
  EditingValue v;
  if (composing_.isEmpty()) {
    v.text = text_;
    v.selection = TextSelection{base_, extent_, aff, false};
  } else {
    const int e = std::clamp(extent_, 0, int(text_.size()));
    const int b = std::clamp(base_, 0, int(text_.size()));
    v.text = text_.left(e) + composing_ + text_.mid(b);
    const int caret = e + int(composing_.size());
    v.selection = TextSelection{caret, caret, aff, false};
    v.composing = TextRange{e, caret};
  }
  logger_.d([&] {
    return QString("noti = %1, comp = %2, ss = %3")
        .arg(text_.size())
        .arg(composing_.size())
        .arg(v.text.size());
  });
  // A copy: the callback may replace or clear itself.
  const EditingCallback cb = editingCb_;
  cb(v);
}
