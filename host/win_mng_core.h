#pragma once
// WinMngCore: the window managers of every engine the host runs, the process-wide slots of the
// note-window handshake, and the answers of the channel "winMngPlugin".
//
// No windows and no sockets here: each manager reaches its window through WinOps and its engine
// through EngineLink, so the main window's engine, a note window in a child process and a test
// fixture look alike. The first manager is the main window's; searches by window name look only
// at the managers after it (the note windows).
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "engine/method_channel.h"

/// The operations the window manager needs of one host window.
class WinOps {
 public:
  /// Where a forced refresh places the window in the z-order.
  enum class Placement { keep, top, topmost, notTopmost };
  virtual ~WinOps() = default;
  /// Colours are 0x00BBGGRR, red in the lowest byte.
  virtual void enableStrip(quint32 colour) = 0;
  virtual void setStripColour(quint32 colour) = 0;
  /// Same left, top and width, the height plus `heightStep`, placed as asked.
  virtual void forcedRefresh(int heightStep, Placement placement) = 0;
  /// 255: opaque; any other value: that alpha (0 to 255).
  virtual void setAlpha(int alpha) = 0;
  virtual void postClose() = 0;
  virtual void bringToFront() = 0;
  /// The cursor in client coordinates, or (-1, -1) outside (see mousePosInWindow).
  virtual QPoint mousePos() = 0;
};

/// Calls on the application side of one engine's "winMngPlugin" channel.
class EngineLink {
 public:
  virtual ~EngineLink() = default;
  /// `onReply` may be empty when the answer is not used.
  virtual void invoke(const QString &method, const QVariant &arguments,
                      std::function<void(const MethodReply &)> onReply) = 0;
};

/// The cursor position reported by "getMousePos": client coordinates when the cursor lies within
/// the window's rectangle shrunk by 15 on every side (bounds included), else (-1, -1).
QPoint mousePosInWindow(QPoint cursor, QRect windowRect, QPoint clientOrigin);

class WinMngCore {
 public:
  using OpenWindow =
      std::function<std::shared_ptr<WinOps>(const QString &title, int x, int y, int width, int height)>;
  /// Receives each trace line, line end included.
  using Trace = std::function<void(const QByteArray &line)>;

  struct Manager {
    int id = 0;
    QString windowName;
    QString noteText;
    std::weak_ptr<WinOps> window;
    int refreshStep = 1;
    EngineLink *engine = nullptr;
  };

  /// `open` opens a note window with its engine (whose manager it adds), or gives none.
  WinMngCore(OpenWindow open, Trace trace);

  /// Appends a manager for a new engine; `engine` must outlive it (removeManager).
  int addManager(EngineLink *engine);
  void removeManager(int id);
  /// The window the next "winInit" claims (the start-up stores the main window here).
  void setLastCreated(std::weak_ptr<WinOps> window) { lastCreated_ = std::move(window); }
  /// Answers one call of manager `id`'s engine.
  void methodCall(int id, const MethodCall &call, std::unique_ptr<MethodResult> result);

  const std::vector<Manager> &managers() const { return managers_; }
  const QString &pendingName() const { return pendingName_; }

 private:
  Manager *find(int id);
  /// The first note window's manager of that name, or none.
  Manager *firstNote(const QString &name);
  void relayKnowUpdate(int callerId, const QString &callerName, const QString &text);
  void refresh(Manager &m, WinOps::Placement placement);

  OpenWindow open_;
  Trace trace_;
  std::vector<Manager> managers_;
  int nextId_ = 1;
  QString pendingName_ = QStringLiteral("main");
  QString pendingText_;
  std::weak_ptr<WinOps> lastCreated_;
  QString noteConfig_;
};
