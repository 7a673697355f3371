#pragma once
// Engine: what the host runs for one window: the messenger between the host's plug-ins and the
// application, the engine view the application builds its screens into, the registrars of the
// plug-ins (which own them) with the top-level window delegates, and the set of services.
//
// The messenger has two sides, the platform side (plug-ins) and the application side. A message
// sent on one side reaches the other side's handler of the same channel, later, from the event
// loop, as a copy; its answer travels back the same way. Shutting the engine down destroys its
// plug-ins and drops every message and answer still on the way.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "engine/vx_engine.h"

class QWindow;
class QEvent;

/// The services of an engine: the first engine of a process gets every one; any later engine
/// (a note window's) the window plug-in, the window size and the window manager.
uint32_t engineCapabilities(bool firstEngine);

/// The widget the application builds into. It reports its first painted frame once.
class EngineView : public QWidget {
  Q_OBJECT
 public:
  explicit EngineView(QWidget *parent = nullptr);
  bool framed() const { return framed_; }

 signals:
  void firstFrame();

 protected:
  void paintEvent(QPaintEvent *e) override;

 private:
  bool framed_ = false;
};

class Engine : public QObject {
  Q_OBJECT
 public:
  enum class Side { platform = 0, app = 1 };

  explicit Engine(uint32_t capabilities);
  ~Engine() override;

  uint32_t capabilities() const { return capabilities_; }
  EngineView *view() const { return view_; }
  VxMessengerHandle messenger(Side side);
  /// The registrar for the plug-in of that name; the same one for the same name.
  VxRegistrarHandle registrar(const QString &pluginName);
  /// Registers a plug-in through its registration entry.
  void registerPlugin(const QString &name, VxPluginRegisterFn registerFn);

  /// Loads the application library and calls its entry with the application's side. False
  /// when the library or its entry cannot be found (the reason is in `error`).
  bool runApp(const QString &libraryPath, QString *error = nullptr);
  /// Offers an event of the top-level window to the delegates, in the order they were added;
  /// true when one handled it.
  bool offerTopLevelEvent(QWindow *window, QEvent *event);
  int delegateCount() const { return int(delegates_.size()); }
  int pluginCount() const { return int(plugins_.size()); }

  struct Handler {
    VxMessageFn fn = nullptr;
    void *user = nullptr;
  };
  // Used by the C functions of the messenger and the registrar.
  void post(Side from, const QString &channel, QByteArray message, VxReplyFn reply, void *user);
  void setHandler(Side side, const QString &channel, Handler handler);
  int addDelegate(VxTopLevelDelegateFn fn, void *user);
  void removeDelegate(int id);
  void addPlugin(void *plugin, VxPluginDestroyFn destroy);

 private:
  void deliver(Side to, const QString &channel, const QByteArray &message,
               const std::shared_ptr<struct ReplyTicket> &ticket);

  uint32_t capabilities_;
  QPointer<EngineView> view_;
  struct SideState;
  std::unique_ptr<SideState> sides_[2];
  std::map<QString, std::unique_ptr<struct EngineRegistrar>> registrars_;
  struct Delegate {
    int id;
    VxTopLevelDelegateFn fn;
    void *user;
  };
  std::vector<Delegate> delegates_;
  int nextDelegateId_ = 0;
  std::vector<std::pair<void *, VxPluginDestroyFn>> plugins_;
};
