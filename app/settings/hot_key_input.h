#pragma once
// The field of the preferences page that shows and records the global hot key. While it records,
// every hot key is unregistered, so pressing the current one reaches the recorder instead of
// bringing the window forward.
#include <qcoro/qcorotask.h>

#include <QWidget>
#include <functional>

#include "vxstore/hotkey.h"

class QLabel;

class HotKeyInput : public QWidget {
  Q_OBJECT
 public:
  /// `onStored` runs after "Update" stored a key (the page shows the new key).
  explicit HotKeyInput(std::function<void()> onStored, QWidget *parent = nullptr);

  bool recording() const { return recording_; }
  const HotKey &hotKey() const { return hotKey_; }
  /// "Set": records from now on.
  void startRecording();
  /// "Update": stores the recorded key (registering it again), then leaves recording.
  QCoro::Task<> update();
  /// "Cancel": leaves recording and registers the stored hot key again; stores nothing.
  void rerun();

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void rebuild();

  std::function<void()> onStored_;
  bool recording_ = false;
  HotKey hotKey_;
};
