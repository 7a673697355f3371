#pragma once
// SingleInstance: one running main window per app id and user.
//
// The main window's process listens on a local server named after the app id; a second start
// of the same installation finds it, asks it to bring its main window forward and ends. Note
// windows never listen, so only main windows are found, whatever the app id.
#include <QLocalServer>
#include <QObject>
#include <functional>

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(int appId, QObject *parent = nullptr);

  /// True when a main window of this app id runs: it has been asked to come forward.
  bool bringRunningForward();
  /// From now on this process is the one others find; `bringForward` runs at each later start.
  bool listen(std::function<void()> bringForward);

 private:
  QString name_;
  QLocalServer server_;
};
