// The alarm's sound: the packaged tone is a real MP3 where the program looks for it, a play
// completes when playback begins, and whatever keeps the tone from sounding gives way to one
// beep within the bound, with one warning however often it happens.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include "app/insertdlg/alarm_sound.h"
#include "cobase/clock.h"
#include "fake_alarm_player.h"
#include "testing/test_log.h"
#include "testing/test_paths.h"

namespace {

/// The frames of an MPEG audio layer III stream after an optional ID3v2 tag: their count, and
/// their samples per second; no frames when any byte does not belong to a valid frame.
struct Mp3Frames {
  int count = 0;
  int sampleRate = 0;
  int samplesPerFrame = 0;
};

Mp3Frames readMp3Frames(const QByteArray &bytes) {
  const auto at = [&](qsizetype i) { return quint8(bytes[i]); };
  qsizetype pos = 0;
  if (bytes.startsWith("ID3") && bytes.size() >= 10)  // tag size: four 7-bit bytes
    pos = 10 + ((at(6) << 21) | (at(7) << 14) | (at(8) << 7) | at(9));
  static const int kBitratesV1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kBitratesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int kRatesV1[] = {44100, 48000, 32000};
  Mp3Frames frames;
  while (pos + 4 <= bytes.size()) {
    const bool sync = at(pos) == 0xFF && (at(pos + 1) & 0xE0) == 0xE0;
    const int version = (at(pos + 1) >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (at(pos + 1) >> 1) & 3;    // 1: layer III
    const int bitrateIndex = at(pos + 2) >> 4, rateIndex = (at(pos + 2) >> 2) & 3;
    if (!sync || version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
      return {};
    const bool v1 = version == 3;
    const int bitrate = (v1 ? kBitratesV1 : kBitratesV2)[bitrateIndex] * 1000;
    const int rate = kRatesV1[rateIndex] / (v1 ? 1 : version == 2 ? 2 : 4);
    const int perFrame = v1 ? 1152 : 576;
    if (frames.count && rate != frames.sampleRate) return {};
    frames.sampleRate = rate;
    frames.samplesPerFrame = perFrame;
    ++frames.count;
    pos += perFrame / 8 * bitrate / rate + ((at(pos + 2) >> 1) & 1);
  }
  if (pos != bytes.size()) return {};  // a truncated last frame
  return frames;
}

TEST(AlarmTone, IsAValidMp3OfAboutOneSecondWhereTheProgramLooksForIt) {
  EXPECT_EQ(QDir(QCoreApplication::applicationDirPath()).relativeFilePath(AlarmSound::assetPath()),
            "data/sound/beebitong.mp3");
  QFile file(kAlarmTone);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kAlarmTone.toStdString();
  const QByteArray bytes = file.readAll();
  EXPECT_LT(bytes.size(), 64 * 1024);  // a short tone, not a recording
  const Mp3Frames frames = readMp3Frames(bytes);
  ASSERT_GT(frames.count, 0) << "not a stream of MP3 frames";
  const double seconds = double(frames.count) * frames.samplesPerFrame / frames.sampleRate;
  EXPECT_GT(seconds, 0.5);
  EXPECT_LT(seconds, 2.0);
}

TEST(AlarmTone, TheFrameReaderRefusesWhatIsNoMp3) {
  QFile file(kAlarmTone);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray tone = file.readAll();
  EXPECT_EQ(readMp3Frames(tone.left(tone.size() - 1)).count, 0);  // the last frame cut
  EXPECT_EQ(readMp3Frames("RIFF....WAVEfmt ").count, 0);
  QByteArray tagged = QByteArray("ID3\x04\x00\x00\x00\x00\x00\x02", 10) + "xx" + tone;
  EXPECT_EQ(readMp3Frames(tagged).count, readMp3Frames(tone).count);
}

class AlarmSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override { CoClock::setReal(); }

  /// A sound over a fake player, counting its beeps.
  AlarmSound &make(QString path = kAlarmTone) {
    auto fake = std::make_unique<FakeAlarmPlayer>();
    player = fake.get();
    sound = std::make_unique<AlarmSound>(std::move(fake), std::move(path));
    sound->beep = [this] { ++beeps; };
    return *sound;
  }
  /// Starts a play; `done` turns true when it completes.
  void start() {
    done = false;
    playing = [](AlarmSound &s, bool &flag) -> QCoro::Task<> {
      co_await s.play();
      flag = true;
    }(*sound, done);
    QCoreApplication::processEvents();
  }
  int warnings() const { return int(log.lines.filter("alarmSound").size()); }

  CaptureCl log;
  std::unique_ptr<AlarmSound> sound;
  FakeAlarmPlayer *player = nullptr;
  int beeps = 0;
  bool done = false;
  QCoro::Task<> playing;
};

TEST_F(AlarmSoundTest, APlayCompletesWhenPlaybackBeginsNotBefore) {
  make();
  start();
  ASSERT_EQ(player->plays, QStringList{kAlarmTone});
  EXPECT_FALSE(done);
  player->started();
  QCoreApplication::processEvents();
  EXPECT_TRUE(done);
  CoClock::advance(AlarmSound::kBoundMs);  // the bound is over: nothing more happens
  player->failed("late error");
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(warnings(), 0);

  player->onPlay = [](FakeAlarmPlayer &p) { p.started(); };  // begun at once
  start();
  EXPECT_TRUE(done);
  EXPECT_EQ(player->plays.size(), 2);
  EXPECT_EQ(beeps, 0);
}

TEST_F(AlarmSoundTest, WhatKeepsTheToneSilentGivesWayToOneBeepWithinTheBound) {
  struct Case {
    const char *name;
    bool fileThere;
    std::function<void(FakeAlarmPlayer &)> onPlay;  // what the player does when asked
    bool failsLater;                                // the player reports an error after the play
    int waitMs;                                     // how long until the beep
  } cases[] = {
      {"no file", false, {}, false, 0},
      {"no audio output", true, [](FakeAlarmPlayer &p) { p.failed("no audio output"); }, false, 0},
      {"decoder error", true, {}, true, 0},
      {"never begins", true, {}, false, AlarmSound::kBoundMs},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    beeps = 0;
    AlarmSound &s = make(c.fileThere ? kAlarmTone : QStringLiteral("/nonexistent/beebitong.mp3"));
    player->onPlay = c.onPlay;
    log.lines.clear();
    for (int round = 0; round < 2; ++round) {  // a second check: a second beep, no second warning
      start();
      EXPECT_EQ(player->plays.size(), c.fileThere ? round + 1 : 0);
      if (c.failsLater) {
        EXPECT_FALSE(done);
        player->failed("could not decode");
      }
      if (c.waitMs) {
        CoClock::advance(c.waitMs - 1);
        EXPECT_FALSE(done);
        EXPECT_EQ(beeps, round);
        CoClock::advance(1);
      }
      QCoreApplication::processEvents();
      EXPECT_TRUE(done);
      EXPECT_EQ(beeps, round + 1);
      EXPECT_EQ(warnings(), 1);
    }
    if (c.fileThere) player->started();  // a report after the beep changes nothing
    CoClock::advance(AlarmSound::kBoundMs);
    EXPECT_EQ(beeps, 2);
    (void)s;
  }
}

// Whether Qt Multimedia is mapped into this process.
bool multimediaMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

QString toneModule() {
  return QString::fromUtf8(vxTestPath("VX_ALARM_TONE_MODULE"));
}

TEST(AlarmToneMediaPlayer, APlayOfTheRealToneSettlesWithoutAnAudioDevice) {
  // The platform's player in a run without sound: it either begins or gives way to the beep,
  // and the play completes either way. Qt Multimedia comes with the first play, not before.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.*=false"));
  CaptureCl log;
  // Once loaded the module stays: a play of an earlier case in this process leaves nothing to see.
  const bool loadedEarlier = multimediaMapped();
  AlarmSound sound(AlarmSound::mediaPlayer(toneModule()), kAlarmTone);
  if (!loadedEarlier) {
    EXPECT_FALSE(multimediaMapped());
  }
  int beeps = 0;
  sound.beep = [&] { ++beeps; };
  bool done = false;
  QCoro::Task<> playing = [](AlarmSound &s, bool &flag) -> QCoro::Task<> {
    co_await s.play();
    flag = true;
  }(sound, done);
  QElapsedTimer waited;
  waited.start();
  while (!done && waited.elapsed() < 10 * AlarmSound::kBoundMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(done);
  EXPECT_LE(beeps, 1);
  EXPECT_EQ(log.lines.filter("alarmSound").size(), beeps);  // a beep is the warned fallback
  EXPECT_TRUE(multimediaMapped());
}

TEST(AlarmToneMediaPlayer, AToneModuleThatCannotBeLoadedGivesWayToTheBeep) {
  CaptureCl log;
  AlarmSound sound(AlarmSound::mediaPlayer(toneModule() + ".missing"), kAlarmTone);
  int beeps = 0;
  sound.beep = [&] { ++beeps; };
  for (int round = 1; round <= 2; ++round) {
    bool done = false;
    QCoro::Task<> playing = [](AlarmSound &s, bool &flag) -> QCoro::Task<> {
      co_await s.play();
      flag = true;
    }(sound, done);
    EXPECT_TRUE(done);  // settled at once: nothing waits for the bound
    EXPECT_EQ(beeps, round);
  }
  const QStringList warned = log.lines.filter("alarmSound");
  ASSERT_EQ(warned.size(), 1);
  EXPECT_TRUE(warned[0].contains("the tone module cannot be loaded")) << warned[0].toStdString();
}

}  // namespace
