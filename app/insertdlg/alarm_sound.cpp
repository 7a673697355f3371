#include "app/insertdlg/alarm_sound.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

#include "cobase/cl.h"
#include "cobase/clock.h"

namespace {

const ClLogger kAlarmSoundLog(QStringLiteral("alarmSound"));

/// Qt Multimedia's player, made at the first play. Playback counts as begun once the player
/// plays and the media is decoded far enough to sound (buffered, or the position past the
/// start): the state alone turns to playing before the backend has opened, let alone decoded,
/// anything.
class MediaPlayer : public AlarmSound::Player {
 public:
  void play(const QString &path) override {
    pending_ = true;
    if (!player_ && !make()) return fail(QStringLiteral("the media backend cannot decode MP3"));
    const QUrl url = QUrl::fromLocalFile(path);
    if (player_->source() != url) {
      player_->setSource(url);
    } else {
      player_->stop();  // the tone of an earlier check may not have ended yet
    }
    player_->play();
  }

 private:
  bool make() {
    // Qt 6.4's GStreamer backend crashes building a player when GStreamer's base plug-ins are
    // missing; the MP3 decoders come with them (the good plug-ins need the base ones), so a
    // backend that can decode MP3 can build one.
    const QList<QMediaFormat::AudioCodec> codecs = QMediaFormat().supportedAudioCodecs(QMediaFormat::Decode);
    if (!codecs.contains(QMediaFormat::AudioCodec::MP3)) return false;
    player_ = std::make_unique<QMediaPlayer>();
    output_ = std::make_unique<QAudioOutput>();
    player_->setAudioOutput(output_.get());
    QMediaPlayer *p = player_.get();
    QObject::connect(p, &QMediaPlayer::playbackStateChanged, p, [this] { check(); });
    QObject::connect(p, &QMediaPlayer::mediaStatusChanged, p, [this] { check(); });
    QObject::connect(p, &QMediaPlayer::positionChanged, p, [this] { check(); });
    QObject::connect(p, &QMediaPlayer::errorOccurred, p,
                     [this](QMediaPlayer::Error, const QString &text) { fail(text); });
    return true;
  }
  void check() {
    if (!pending_) return;
    const QMediaPlayer::MediaStatus status = player_->mediaStatus();
    if (status == QMediaPlayer::InvalidMedia) return fail(QStringLiteral("invalid media"));
    if (player_->playbackState() != QMediaPlayer::PlayingState) return;
    if (status != QMediaPlayer::BufferedMedia && player_->position() <= 0) return;
    pending_ = false;
    if (started) started();
  }
  void fail(const QString &why) {
    if (!pending_) return;
    pending_ = false;
    if (failed) failed(why.isEmpty() ? QStringLiteral("media player error") : why);
  }

  // The output first, so the player that uses it goes before it.
  std::unique_ptr<QAudioOutput> output_;
  std::unique_ptr<QMediaPlayer> player_;
  bool pending_ = false;
};

}  // namespace

AlarmSound::AlarmSound(std::unique_ptr<Player> player, QString path)
    : player_(std::move(player)), path_(std::move(path)), bound_(std::make_unique<CoTimer>()) {
  beep = [] { QApplication::beep(); };
  bound_->setSingleShot(true);
  connect(bound_.get(), &CoTimer::timeout, this,
          [this] { settle(QStringLiteral("playback did not begin within %1 ms").arg(kBoundMs)); });
  player_->started = [this] { settle({}); };
  player_->failed = [this](const QString &why) { settle(why); };
}

AlarmSound::~AlarmSound() = default;

QString AlarmSound::assetPath() {
  // The application's assets sit in data/ beside the program, as the tray icon does.
  return QCoreApplication::applicationDirPath() + QStringLiteral("/data/sound/beebitong.mp3");
}

std::unique_ptr<AlarmSound::Player> AlarmSound::mediaPlayer() {
  return std::make_unique<MediaPlayer>();
}

QCoro::Task<> AlarmSound::play() {
  QPointer<AlarmSound> self(this);
  waiting_ = true;
  bound_->start(kBoundMs);
  if (QFileInfo(path_).isFile()) {
    player_->play(path_);
  } else {
    settle(QStringLiteral("no sound file at ") + path_);
  }
  if (!self || !waiting_) co_return;
  auto done = qCoro(this, &AlarmSound::settled);
  co_await done;
}

void AlarmSound::settle(const QString &failure) {
  if (!waiting_) return;  // a late report of a play already settled
  waiting_ = false;
  bound_->stop();
  if (!failure.isEmpty()) {
    // Once: a desktop without sound would otherwise fill the log with a line every minute.
    if (!warned_) kAlarmSoundLog.w(QStringLiteral("the alarm tone cannot play, beeping instead: ") + failure);
    warned_ = true;
    beep();
  }
  emit settled();
}
