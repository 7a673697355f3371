#include "vxedit/editor/tts.h"

#include <QLocale>
#include <QPointer>
#include <QTextToSpeech>
#include <stdexcept>

#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu.h"

namespace {

std::unique_ptr<Tts> instance;

class QtTtsEngine : public TtsEngine {
 public:
  QtTtsEngine() : speech_(new QTextToSpeech) {
    QObject::connect(speech_, &QTextToSpeech::stateChanged, speech_, [this](QTextToSpeech::State s) {
      if (!report) return;
      switch (s) {
        case QTextToSpeech::Speaking:
          report("Playing");
          break;
        case QTextToSpeech::Paused:
          report("Paused");
          break;
        case QTextToSpeech::Ready:
          report(wasPaused_ ? "Continued" : "Complete");
          break;
        case QTextToSpeech::Error:
          report("error: " + speech_->errorString());
          break;
      }
      wasPaused_ = s == QTextToSpeech::Paused;
    });
  }
  ~QtTtsEngine() override { delete speech_; }

  bool available() const override {
    return speech_->state() != QTextToSpeech::Error && !speech_->availableVoices().isEmpty();
  }
  void setLanguage(const QString &bcp47) override { speech_->setLocale(QLocale(bcp47)); }
  void setVolume(double volume) override { speech_->setVolume(volume); }
  // Qt's scales run from -1 to 1 around 0; ours have the ordinary voice at rate 0.5, pitch 1.
  void setRate(double rate) override { speech_->setRate(qBound(-1.0, rate * 2 - 1, 1.0)); }
  void setPitch(double pitch) override { speech_->setPitch(qBound(-1.0, pitch - 1, 1.0)); }
  QCoro::Task<> speak(QString text) override {
    QPointer<QTextToSpeech> s = speech_;
    s->say(text);
    while (s && (s->state() == QTextToSpeech::Speaking || s->state() == QTextToSpeech::Paused))
      co_await whileAlive(s.data(), &QTextToSpeech::stateChanged);
  }

 private:
  QTextToSpeech *speech_;
  bool wasPaused_ = false;
};

}  // namespace

std::unique_ptr<TtsEngine> qtTtsEngine() {
  return std::make_unique<QtTtsEngine>();
}

Tts &Tts::g() {
  if (!instance) throw std::logic_error("Tts used before the application made it");
  return *instance;
}

bool Tts::exists() {
  return instance != nullptr;
}

Tts &Tts::create(std::function<std::unique_ptr<TtsEngine>()> engineFactory) {
  if (!engineFactory) engineFactory = qtTtsEngine;
  instance.reset(new Tts(std::move(engineFactory)));
  return *instance;
}

void Tts::drop() {
  instance.reset();
}

void Tts::initTts() {
  if (initialised_) return;
  initialised_ = true;
  engine_ = factory_();
  engine_->report = [this](const QString &line) { logger_.d(line); };
}

QCoro::Task<> Tts::speak(QString text) {
  initTts();
  TtsEngine *engine = engine_.get();
  if (!engine->available()) {
    if (!noVoiceTold_) logger_.w("no text-to-speech voice is installed; nothing is read aloud");
    noVoiceTold_ = true;
    // Asked to read aloud, the user learns why nothing is heard, every time.
    cuToast(ml("No text-to-speech voice is installed, so nothing can be read aloud."), 4000);
    co_return;
  }
  engine->setLanguage(kLanguage);
  engine->setVolume(kVolume);
  engine->setRate(kRate);
  engine->setPitch(kPitch);
  co_await engine->speak(std::move(text));
}
