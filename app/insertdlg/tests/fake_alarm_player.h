#pragma once
// A stand-in for the alarm's media player: records what it was asked to play and reports
// begun or failed only when the test says so (or at once, through `onPlay`).
#include <QStringList>
#include <functional>

#include "app/insertdlg/alarm_sound.h"
#include "testing/test_paths.h"

/// The packaged tone, an existing file for the players to be handed.
inline const QString kAlarmTone = QString::fromUtf8(vxTestPath("VX_APP_DATA_DIR")) + "/sound/beebitong.mp3";

class FakeAlarmPlayer : public AlarmSound::Player {
 public:
  void play(const QString &path) override {
    plays << path;
    if (onPlay) onPlay(*this);
  }
  QStringList plays;
  std::function<void(FakeAlarmPlayer &)> onPlay;
};
