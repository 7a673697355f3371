#pragma once
// The alarm's sound: the packaged tone data/sound/beebitong.mp3 beside the program, played once
// from its start through the platform's media player. A play completes as soon as playback has
// begun, never waiting for its end. When the tone cannot sound (the file is missing, no audio
// output, a decoder error, or nothing has begun within `kBoundMs`) the desktop's beep stands in,
// a warning is logged the first time only, and the play completes all the same: an alarm check
// never hangs on the audio.
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class CoTimer;

class AlarmSound : public QObject {
  Q_OBJECT
 public:
  /// What turns the file into sound: Qt Multimedia's player, or a stand-in in tests. After
  /// `play` it calls `started` once playback has begun, or `failed` with the reason.
  class Player {
   public:
    virtual ~Player() = default;
    /// Plays `path` from its start.
    virtual void play(const QString &path) = 0;
    std::function<void()> started;
    std::function<void(const QString &why)> failed;
  };

  /// How long a play waits for playback to begin before the beep stands in (on `CoClock`).
  static constexpr int kBoundMs = 2000;

  explicit AlarmSound(std::unique_ptr<Player> player = mediaPlayer(toneModulePath()),
                      QString path = assetPath());
  ~AlarmSound() override;

  /// The tone in the application's assets: data/sound/beebitong.mp3 in the program's folder.
  static QString assetPath();
  /// The module holding Qt Multimedia's player: data/alarm_tone.so in the program's folder.
  static QString toneModulePath();
  /// Qt Multimedia's player with an audio output of its own, from the module at `modulePath`,
  /// loaded at the first play (a module that cannot be loaded fails the play: the beep).
  static std::unique_ptr<Player> mediaPlayer(QString modulePath);

  /// Plays the tone once; completes when playback has begun or the beep has stood in for it.
  QCoro::Task<> play();

  /// The stand-in sound, the desktop's beep.
  std::function<void()> beep;

 signals:
  /// The play in progress has begun or given way to the beep.
  void settled();

 private:
  void settle(const QString &failure);

  std::unique_ptr<Player> player_;
  const QString path_;
  std::unique_ptr<CoTimer> bound_;
  bool waiting_ = false;
  bool warned_ = false;
};
