// VxPlugin: one per engine on the channel "vx": keys and input-method text of the engine's
// top-level window as events, window events, the move bar, window services and picture pop-ups.
//
// The instances of all engines share the process-wide state: the instance list, the active
// window name (whose instance handles the keyboard of every window), the key events switch, the
// key translator and the last move-bar press.
#include "plugin/vx_plugin.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "engine/method_args.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "plugin/bmp_writer.h"
#include "plugin/hot_key.h"
#include "plugin/key_translator.h"
#include "plugin/move_bar.h"
#include "plugin/popup_window.h"

namespace {

void trace(const char *format, const QByteArray &text = {}) {
  std::printf(format, text.constData());
  std::fflush(stdout);
}

// Set on a widget (the editor view) that takes its keys from the channel while they are on:
// its key and input-method events are consumed so no text arrives twice.
constexpr const char *kNativeKeysProperty = "vxNativeKeys";

bool takesNativeKeys(QObject *o) {
  for (auto *w = qobject_cast<QWidget *>(o); w; w = w->parentWidget())
    if (w->property(kNativeKeysProperty).toBool()) return true;
  return false;
}

// Moves and resizes arrive as a stream; this long without one ends it.
constexpr int kSizeMoveSettleMs = 250;

}  // namespace

class VxPlugin;

struct VxShared {
  std::vector<VxPlugin *> instances;
  QByteArray activeName;
  int keySwitch = 0;
  KeyTranslator translator;
  MoveBarPresses presses;
  QElapsedTimer clock;
  QObject *imeFilter = nullptr;
  /// The instance that handles the keyboard: the first whose window name is the active one.
  VxPlugin *handler() const;
};

VxShared &shared() {
  static VxShared s;
  return s;
}

class VxPlugin : public QObject, public EnginePlugin {
 public:
  explicit VxPlugin(const VxRegistrarHandle &handle);
  ~VxPlugin() override;

  const QByteArray &windowName() const { return name_; }
  QWindow *topWindow() const { return window_; }
  /// Keys, characters and compositions of any engine window while this instance handles them.
  bool onWindowMessage(QWindow *window, QEvent *e);
  bool onInputMethod(QObject *receiver, QInputMethodEvent *e);

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  bool onTopLevel(QEvent *e);
  void handleMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result);
  bool popupMethod(const MethodCall &call, MethodResult &result);
  void send(const VxEvent &e) { channel_.invokeMethod(e.method, e.argument); }
  void doEvent(const char *name);
  bool moveBarPress(QWindow *window, QMouseEvent *e);
  void bringToFront();
  void detach();
  PopupWindow *findPopup(const QString &name);
  PopupWindow *createPopup(const QString &name, const QString &title, QRect physical, QImage picture,
                           bool tool);
  static QImage decodePng(const QByteArray &bytes);

  PluginRegistrar registrar_;
  int delegateId_ = -1;
  MethodChannel channel_;
  QPointer<QWidget> top_;
  QPointer<QWindow> window_;
  std::vector<QPointer<PopupWindow>> popups_;
  QPointer<PopupWindow> cover_;
  QByteArray name_;
  MoveBar bar_;
  QTimer sizeMove_;
  std::unique_ptr<HotKey> hotKey_;
};

VxPlugin *VxShared::handler() const {
  for (VxPlugin *p : instances)
    if (p->windowName() == activeName) return p;
  return nullptr;
}

namespace {
// Input-method events go straight to the focused widget, past the window: one filter on the
// application sees them and hands those of engine windows to the handling instance.
class ImeFilter : public QObject {
 protected:
  bool eventFilter(QObject *receiver, QEvent *e) override {
    if (e->type() != QEvent::InputMethod) return false;
    auto *w = qobject_cast<QWidget *>(receiver);
    QWindow *win = w && w->window() ? w->window()->windowHandle() : nullptr;
    VxShared &s = shared();
    const bool engineWindow = win && std::any_of(s.instances.begin(), s.instances.end(),
                                                 [win](VxPlugin *p) { return p->topWindow() == win; });
    if (!engineWindow) return false;
    VxPlugin *h = s.handler();
    return h && h->onInputMethod(receiver, static_cast<QInputMethodEvent *>(e));
  }
};
}  // namespace

VxPlugin::VxPlugin(const VxRegistrarHandle &handle)
    : registrar_(handle), channel_(registrar_.messenger(), "vx") {
  VxShared &s = shared();
  if (!s.clock.isValid()) s.clock.start();
  delegateId_ = registrar_.addTopLevelDelegate([this](QWindow *, QEvent *e) { return onTopLevel(e); });
  s.instances.push_back(this);
  channel_.setMethodCallHandler([this](const MethodCall &call, std::unique_ptr<MethodResult> result) {
    handleMethodCall(call, std::move(result));
  });
  QWidget *view = registrar_.view();
  top_ = view ? view->window() : nullptr;
  window_ = top_ ? top_->windowHandle() : nullptr;
  if (window_) {
    window_->installEventFilter(this);
    connect(window_, &QObject::destroyed, this, [this] { detach(); });
  }
  if (!s.imeFilter) {
    s.imeFilter = new ImeFilter;
    qApp->installEventFilter(s.imeFilter);
  }
  sizeMove_.setSingleShot(true);
  sizeMove_.setInterval(kSizeMoveSettleMs);
  connect(&sizeMove_, &QTimer::timeout, this, [this] { doEvent("mainSizeMove"); });
}

VxPlugin::~VxPlugin() {
  registrar_.removeTopLevelDelegate(delegateId_);
  detach();
  for (const auto &p : popups_) delete p.data();
  popups_.clear();
  cover_ = nullptr;
  channel_.setMethodCallHandler(nullptr);
}

void VxPlugin::detach() {
  if (window_) window_->removeEventFilter(this);
  std::erase(shared().instances, this);
}

void VxPlugin::doEvent(const char *name) {
  trace("doEvent %s\n", name);
  channel_.invokeMethod(QString::fromLatin1(name), QString());
}

bool VxPlugin::eventFilter(QObject *watched, QEvent *e) {
  if (watched != window_) return false;
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
      break;
    default:
      return false;
  }
  VxPlugin *h = shared().handler();
  if (!h) {
    trace("wndProc - plugin null - %s\n", shared().activeName);
    return false;
  }
  return h->onWindowMessage(window_, e);
}

bool VxPlugin::onWindowMessage(QWindow *window, QEvent *e) {
  VxShared &s = shared();
  if (e->type() == QEvent::MouseButtonPress) {
    auto *m = static_cast<QMouseEvent *>(e);
    return m->button() == Qt::LeftButton && moveBarPress(window, m);
  }
  auto *k = static_cast<QKeyEvent *>(e);
  if (!s.keySwitch) return false;
  const bool down = e->type() == QEvent::KeyPress;
  if (!down && k->isAutoRepeat()) return false;  // a held key repeats its press only
  for (const VxEvent &v :
       s.translator.key({down, k->key(), k->nativeScanCode(), k->modifiers(), k->text()})) {
    // Only typed characters are traced, as a length: Enter and Tab are keys, and what the user
    // types (a password too) never reaches the console.
    const QString ch = v.argument.toString();
    if (v.method == "ch" && ch != QLatin1String("\n") && ch != QLatin1String("\t"))
      trace("wmChar -> [%s]\n", "len:" + QByteArray::number(ch.toUtf8().size()));
    send(v);
  }
  return takesNativeKeys(QGuiApplication::focusObject());
}

bool VxPlugin::onInputMethod(QObject *receiver, QInputMethodEvent *e) {
  if (!shared().keySwitch) return false;
  // The trace gives lengths only: what the user types never reaches the console.
  if (!e->commitString().isEmpty())
    std::printf("wm_ime result\nfinish len:%d\n", int(e->commitString().toUtf8().size()));
  for (const VxEvent &v : shared().translator.inputMethod(e->commitString(), e->preeditString())) {
    if (v.method == "c")
      std::printf("wm_ime comp\ncomposing : %d\n", int(v.argument.toString().toUtf8().size()));
    send(v);
  }
  std::fflush(stdout);
  return takesNativeKeys(receiver);
}

bool VxPlugin::moveBarPress(QWindow *window, QMouseEvent *e) {
  if (bar_.height <= 0) return false;
  const double scale = window->devicePixelRatio();
  const QPointF p = e->position() * scale;
  const int width = int(window->frameGeometry().width() * scale);
  if (!bar_.hit(int(p.x()), int(p.y()), width, scale)) return false;
  QWidget *w = top_ && top_->windowHandle() == window ? top_.data() : nullptr;
  if (shared().presses.press(quint64(shared().clock.elapsed())) == MoveBarPresses::Action::toggleMaximise) {
    const bool maximised = window->windowStates() & Qt::WindowMaximized;
    if (w)
      maximised ? w->showNormal() : w->showMaximized();
    else
      window->setWindowStates(maximised ? Qt::WindowNoState : Qt::WindowMaximized);
  } else {
    window->startSystemMove();
  }
  return true;
}

bool VxPlugin::onTopLevel(QEvent *e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      shared().activeName = name_;
      doEvent("activeWin");
      break;
    case QEvent::WindowDeactivate:
      doEvent("deactiveWin");
      break;
    case QEvent::Move:
    case QEvent::Resize:
      if (top_ && top_->isVisible()) sizeMove_.start();
      break;
    case QEvent::Close:
      // The instance keeps its window: a close may end in hiding the window (to the tray), which
      // must keep its keyboard. It lets go when the window is destroyed.
      doEvent("mainClose");
      break;
    default:
      break;
  }
  return false;
}

void VxPlugin::bringToFront() {
  if (!top_ || (top_->isActiveWindow() && !top_->isMinimized())) return;
  top_->showNormal();
  top_->raise();
  top_->activateWindow();
}

void VxPlugin::handleMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result) {
  const QString &m = call.method;
  auto args = [&](const char *types) {
    std::optional<QVariantList> l = argumentList(call.arguments, types);
    if (!l) result->error("Bad arguments", badArgumentsMessage(int(std::strlen(types))));
    return l;
  };
  VxShared &s = shared();
  if (m == "winInit") {
    const auto a = args("s");
    if (!a) return;
    name_ = (*a)[0].toString().toUtf8();
    trace("vx winInit - %s\n", name_);
    return result->success();
  }
  if (m == "winActiveInit") {
    s.activeName = name_;
    return result->success();
  }
  if (m == "keyEnable") {
    const auto a = args("i");
    if (!a) return;
    s.keySwitch = (*a)[0].toInt();
    return result->success();
  }
  if (m == "getPath") {
    const auto a = args("s");
    if (!a) return;
    const QString key = (*a)[0].toString();
    if (key == "appDataLocal")
      return result->success(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (key == "download")
      return result->success(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    return result->error("Bad arguments", "Unknown paramter");
  }
  if (m == "winForeground") {
    bringToFront();
    return result->success();
  }
  if (m == "setMoveBar") {
    const auto a = args("iii");
    if (!a) return;
    bar_ = MoveBar{(*a)[0].toInt(), (*a)[1].toInt(), (*a)[2].toInt()};
    return result->success();
  }
  if (m == "appExit") {
    result->success();
    trace("appExit...");
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return;
  }
  if (m == "regHotKey") {
    if (!hotKey_) hotKey_ = HotKey::altZ([this] { bringToFront(); });
    return result->success(hotKey_ ? QStringLiteral("1") : QStringLiteral("0"));
  }
  if (m == "regKey") {
    const auto a = args("i");
    if (!a) return;
    std::printf("key - %d\n", (*a)[0].toInt());
    std::fflush(stdout);
    return result->success();
  }
  if (m == "winMin") {
    if (top_) top_->showMinimized();
    return result->success();
  }
  if (m == "mainSize") {
    const auto a = args("ii");
    if (!a) return;
    if (top_) {
      const double dpr = top_->devicePixelRatioF();
      top_->resize(int((*a)[0].toInt() / dpr), int((*a)[1].toInt() / dpr));
      top_->raise();
      top_->activateWindow();
    }
    return result->success();
  }
  if (popupMethod(call, *result)) return;
  result->notImplemented();
}

QImage VxPlugin::decodePng(const QByteArray &bytes) {
  QImage img;
  if (bytes.isEmpty() || !img.loadFromData(bytes, "PNG")) return {};
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

PopupWindow *VxPlugin::findPopup(const QString &name) {
  for (auto it = popups_.begin(); it != popups_.end();) {
    if (!*it) {
      trace("found close dlg - %s\n", name.toUtf8());
      it = popups_.erase(it);
      continue;
    }
    if ((*it)->name() == name) return *it;
    ++it;
  }
  return nullptr;
}

PopupWindow *VxPlugin::createPopup(const QString &name, const QString &title, QRect physical, QImage picture,
                                   bool tool) {
  auto *p = new PopupWindow(name, std::move(picture));
  p->setWindowFlag(Qt::Tool, tool);
  p->setWindowTitle(title);
  const double dpr = top_ ? top_->devicePixelRatioF() : 1.0;
  // The rectangle is the window's outer one, frame included.
  p->winId();
  const QMargins frame = p->windowHandle() ? p->windowHandle()->frameMargins() : QMargins();
  p->setGeometry(QRect(physical.topLeft() / dpr, physical.size() / dpr).marginsRemoved(frame));
  const QList<QVariant> nameArg{name};
  p->onMouse = [this, nameArg] { channel_.invokeMethod("popupMouse", nameArg); };
  p->onSizeMove = [this, nameArg] { channel_.invokeMethod("popupSizeMove", nameArg); };
  popups_.push_back(p);
  return p;
}

bool VxPlugin::popupMethod(const MethodCall &call, MethodResult &result) {
  const QString &m = call.method;
  auto named = [&]() -> std::optional<QString> {
    const auto a = argumentList(call.arguments, "s");
    if (!a) {
      result.error("Bad arguments", badArgumentsMessage(1));
      return std::nullopt;
    }
    return (*a)[0].toString();
  };
  const double dpr = top_ ? top_->devicePixelRatioF() : 1.0;
  auto physicalRect = [dpr](const QWidget *w) {
    const QRect g = w->frameGeometry();
    return QRect(int(g.x() * dpr), int(g.y() * dpr), int(g.width() * dpr), int(g.height() * dpr));
  };
  if (m == "winNew") {
    const auto a = argumentList(call.arguments, "ssiiiiy");
    if (!a) return result.error("Bad arguments", badArgumentsMessage(7)), true;
    const QByteArray png = (*a)[6].toByteArray();
    std::printf("png - %d\n", int(png.size()));
    const QString name = (*a)[0].toString();
    if (findPopup(name)) return result.error("Duplicated", "There is the win with same name"), true;
    PopupWindow *p = createPopup(name, (*a)[1].toString(),
                                 QRect((*a)[2].toInt(), (*a)[3].toInt(), (*a)[4].toInt(), (*a)[5].toInt()),
                                 decodePng(png), false);
    p->show();
    return result.success(), true;
  }
  if (m == "winTop" || m == "winClose" || m == "winRect" || m == "winStyle" || m == "mainMoveTo") {
    const auto name = named();
    if (!name) return true;
    PopupWindow *p = findPopup(*name);
    if (!p) return result.success(), true;
    if (m == "winTop") {
      p->setWindowFlag(Qt::WindowStaysOnTopHint, true);
      p->show();
    } else if (m == "winClose") {
      p->close();
    } else if (m == "winRect") {
      const QRect r = physicalRect(p);
      return result.success(QVariantList{r.x(), r.y(), r.width(), r.height()}), true;
    } else if (m == "winStyle") {
      p->setWindowFlag(Qt::Tool, false);
      p->show();
      p->activateWindow();
      if (top_) top_->activateWindow();
    } else if (top_) {
      top_->setGeometry(p->frameGeometry());
    }
    return result.success(), true;
  }
  if (m == "coverDup") {
    const auto a = argumentList(call.arguments, "ys");
    if (!a) return result.error("Bad arguments", badArgumentsMessage(2)), true;
    const QByteArray png = (*a)[0].toByteArray();
    std::printf("png - %d\n", int(png.size()));
    const QString name = (*a)[1].toString();
    if (findPopup(name)) {
      trace("there is item - %s\n", name.toUtf8());
      return result.error("Duplicated", "There is the win with same name"), true;
    }
    // Without a cover the copy stands over the window itself.
    const QRect at = cover_ ? physicalRect(cover_) : top_ ? physicalRect(top_) : QRect();
    PopupWindow *p =
        createPopup(name, top_ ? top_->windowTitle().left(2048) : QString(), at, decodePng(png), true);
    p->show();
    return result.success(), true;
  }
  if (m == "mainCover") {
    const auto a = argumentList(call.arguments, "y");
    if (!a) return result.error("Bad arguments", badArgumentsMessage(1)), true;
    const QByteArray png = (*a)[0].toByteArray();
    std::printf("png - %d\n", int(png.size()));
    // The cover is made at its first use, over the window.
    if (!cover_ && top_)
      cover_ = createPopup(QStringLiteral("cover"), top_->windowTitle(), physicalRect(top_), {}, true);
    if (cover_) {
      cover_->setPicture(decodePng(png));
      cover_->hide();
      if (top_) cover_->setGeometry(top_->frameGeometry());
      cover_->show();
    }
    return result.success(), true;
  }
  if (m == "mainCoverHide") {
    if (cover_) {
      cover_->hide();
      cover_->setGeometry(QRect(QPoint(2000, 4000) / dpr, QSize(2000, 2000) / dpr));
      cover_->show();
    }
    return result.success(), true;
  }
  if (m == "clipGetImage") {
    const QImage img = QGuiApplication::clipboard()->image();
    if (img.isNull()) return result.success(), true;
    const QByteArray bmp = bmpFromImage(img, 32);
    if (bmp.isEmpty()) return result.error("Error", "Failed to get clipboard image resource"), true;
    return result.success(QVariantList{int(bmp.size()), bmp}), true;
  }
  return false;
}

extern "C" void VxPluginRegisterWithRegistrar(const VxRegistrarHandle *registrar) {
  PluginRegistrar::addPlugin(*registrar, std::make_unique<VxPlugin>(*registrar));
}
