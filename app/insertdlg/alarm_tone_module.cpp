// The alarm tone's player, Qt Multimedia's, in a module of its own (data/alarm_tone.so beside
// the program): the application loads it at the first alarm, so that a start does not map
// Qt Multimedia and the twenty libraries it brings.
#include <QAudioOutput>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QUrl>
#include <memory>

#include "app/insertdlg/alarm_sound.h"

namespace {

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

extern "C" Q_DECL_EXPORT AlarmSound::Player *vxAlarmTonePlayer() {
  return new MediaPlayer;
}
