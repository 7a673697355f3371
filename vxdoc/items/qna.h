#pragma once
// The study state of a question-and-answer line.
#include <QHash>
#include <QStringList>
#include <optional>
#include <string>

#include "cobase/json.h"

/// A study result. Unknown keys are kept as values that are not `known`.
class QnaStatus {
 public:
  std::string key;
  bool known = false;

  static const QnaStatus notAnswered, knownIt, notKnown, notStudied;  // "", "o", "x", "e"
  static QnaStatus fromStr(const std::string &key);

  bool operator==(const QnaStatus &o) const { return key == o.key; }
};

/// What the user did with one question card. Stored under "qna" (or per club under "clubQna").
class VxeQnaSt {
 public:
  bool showQ = true;
  bool showA = false;
  QnaStatus status = QnaStatus::notAnswered;
  /// The answers typed for the card, oldest first; none until read from JSON or set.
  std::optional<QStringList> inputList;
  /// Time of the last change, milliseconds since the epoch.
  qint64 mtsMs = 0;
  /// Keys of the read state this version does not know, kept in order (null: none).
  Json extraKeys;

  /// Writes the kept keys, then "showQ", "showA", "status", "inputList" (when present), "mts"
  /// (whole seconds).
  Json toJson() const;
  /// Reads a state; missing keys take the defaults and "inputList" an empty list. Throws
  /// std::runtime_error when `j` is not an object or a key holds a value of the wrong kind.
  static VxeQnaSt fromJson(const Json &j);
  /// Stamps the state with the current time.
  void updateMts();

  bool operator==(const VxeQnaSt &o) const = default;
};

size_t qHash(const VxeQnaSt &s, size_t seed = 0);
