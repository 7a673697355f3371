#pragma once
// Tts: reads a text aloud with the desktop's speech engine (Qt TextToSpeech). One process-wide
// object that the application creates among its singletons; the engine is made on the first
// speak and kept until the process ends. A machine without a voice is no error: speak says so
// on the console, tells the user in a toast and completes at once.
#include <QString>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "cobase/cl.h"

/// What Tts asks of a speech engine. Rates and pitches are in the editor's own scale: rate 0.5
/// is the ordinary speed, pitch 1.0 the ordinary voice.
class TtsEngine {
 public:
  virtual ~TtsEngine() = default;
  /// False when the machine has no engine or no voice; nothing is spoken then.
  virtual bool available() const = 0;
  virtual void setLanguage(const QString &bcp47) = 0;
  virtual void setVolume(double volume) = 0;
  virtual void setRate(double rate) = 0;
  virtual void setPitch(double pitch) = 0;
  /// Speaks `text`; completes when the engine has stopped speaking it (finished, cancelled or
  /// failed). Engine reports go through `report` ("Playing", "Complete", "error: ...").
  virtual QCoro::Task<> speak(QString text) = 0;
  std::function<void(const QString &)> report;
};

class Tts {
 public:
  static constexpr const char *kLanguage = "en-US";
  static constexpr double kVolume = 0.8;
  static constexpr double kRate = 0.35;
  static constexpr double kPitch = 1.0;

  /// The process-wide instance; asking before `create` is a programming error (throws).
  static Tts &g();
  static bool exists();
  /// Makes the instance (a restart drops the old one first). `engineFactory` makes the engine
  /// on first use; none: the desktop's.
  static Tts &create(std::function<std::unique_ptr<TtsEngine>()> engineFactory = {});
  static void drop();

  /// Prepares the engine when needed, sets language, volume, rate and pitch, and speaks `text`;
  /// completes when speaking has ended.
  QCoro::Task<> speak(QString text);
  /// Makes the engine once.
  void initTts();
  bool initialised() const { return initialised_; }
  TtsEngine *engine() const { return engine_.get(); }

 private:
  explicit Tts(std::function<std::unique_ptr<TtsEngine>()> factory) : factory_(std::move(factory)) {}
  std::function<std::unique_ptr<TtsEngine>()> factory_;
  std::unique_ptr<TtsEngine> engine_;
  bool initialised_ = false;
  bool noVoiceTold_ = false;
  ClLogger logger_{"tts"};
};

/// The desktop's engine: Qt TextToSpeech's default engine.
std::unique_ptr<TtsEngine> qtTtsEngine();
