#include "app/insertdlg/alarm_sound.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>

#include "cobase/cl.h"
#include "cobase/clock.h"

namespace {

const ClLogger kAlarmSoundLog(QStringLiteral("alarmSound"));

/// The player of the tone module at `modulePath`, loaded at the first play; a module that
/// cannot be loaded fails that play and every later one with the reason.
class ModulePlayer : public AlarmSound::Player {
 public:
  explicit ModulePlayer(QString modulePath) : module_(modulePath) {}
  void play(const QString &path) override {
    if (!player_ && !load()) {
      if (failed) failed(why_);
      return;
    }
    player_->play(path);
  }

 private:
  bool load() {
    if (!why_.isEmpty()) return false;
    using Make = AlarmSound::Player *(*)();
    // Never unloaded: the module's Qt objects and their connections live until the end.
    const auto make = reinterpret_cast<Make>(module_.resolve("vxAlarmTonePlayer"));
    if (!make) {
      why_ = QStringLiteral("the tone module cannot be loaded: ") + module_.errorString();
      return false;
    }
    player_.reset(make());
    player_->started = [this] {
      if (started) started();
    };
    player_->failed = [this](const QString &why) {
      if (failed) failed(why);
    };
    return true;
  }

  QLibrary module_;
  std::unique_ptr<AlarmSound::Player> player_;
  QString why_;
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

QString AlarmSound::toneModulePath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/data/alarm_tone.so");
}

std::unique_ptr<AlarmSound::Player> AlarmSound::mediaPlayer(QString modulePath) {
  return std::make_unique<ModulePlayer>(std::move(modulePath));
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
