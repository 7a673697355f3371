#pragma once
// Translation of a text between Korean and English through the Papago or the Google Cloud
// Translation service. The services' base addresses are configurable (tests point them at a
// server on the loopback address); the keys come only from the user's settings.
#include <qcoro/qcorotask.h>
#include <QString>

struct TransEndpoints {
  QString papagoBase = QStringLiteral("https://openapi.naver.com");
  QString googleBase = QStringLiteral("https://translation.googleapis.com");
  /// The addresses translation uses in this process.
  static TransEndpoints &g();
};

struct TransSettings {
  QString engine;  // "papago" or "google"
  QString papagoId;
  QString papagoSecret;
  QString googleKey;
  /// The settings object's values ("trans.*").
  static TransSettings fromSetting();
  /// Whether the chosen engine has its key.
  bool hasKey() const;
};

/// A Hangul compatibility jamo or a Hangul syllable is in the text.
bool transIsKorean(const QString &text);

/// Korean text to English, anything else to Korean. Fails with ErrorMsg "Key for translation is
/// not set." before any request without a key, with HttpError on an answer outside 200-299, and
/// with "unknown transalator[engine]" for another engine. A success logs lengths, never text.
QCoro::Task<QString> transDo(QString text, TransSettings settings,
                             TransEndpoints endpoints = TransEndpoints::g());
