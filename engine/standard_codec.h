#pragma once
// The standard message and method codecs: the binary form every channel message travels in.
//
// Values are QVariants of these kinds: null (an invalid QVariant or nullptr), bool, int (32-bit),
// qlonglong (64-bit), double, QString (UTF-8 on the wire), QByteArray (byte list), QList<qint32>,
// QList<qint64>, QList<double>, QVariantList (and QStringList), QVariantMap (and QVariantHash),
// and `CodecMap` for a map whose keys are not all texts. A decoded map is a QVariantMap when
// every key is a text, else a `CodecMap` in wire order.
// Each value is one type byte and its payload, little-endian. Sizes are one byte below 254, 254 and
// two bytes up to 0xFFFF, else 255 and four bytes. A double and the typed 64-bit lists start on a
// multiple of 8 from the start of the message, the 32-bit lists on a multiple of 4 (zero padding).
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <stdexcept>
#include <utility>

/// A map with keys of any kind, in wire order (a QVariantMap can only have text keys).
using CodecMap = QList<std::pair<QVariant, QVariant>>;

/// A message that is not a well-formed standard-codec value, or a value the codec cannot carry.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace StandardMessageCodec {
/// Throws CodecError for a value of a kind the codec cannot carry.
QByteArray encode(const QVariant &value);
/// Throws CodecError for a malformed message or bytes left over.
QVariant decode(const QByteArray &message);
}  // namespace StandardMessageCodec

struct MethodCall {
  QString method;
  QVariant arguments;
};

/// The answer to one call: a success with a value, an error, or not implemented.
struct MethodReply {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  QVariant value;  // success
  QString code;    // error
  QString message;
  QVariant details;

  static MethodReply success(QVariant v = {}) { return {Kind::success, std::move(v), {}, {}, {}}; }
  static MethodReply error(QString code, QString message, QVariant details = {}) {
    return {Kind::error, {}, std::move(code), std::move(message), std::move(details)};
  }
  static MethodReply notImplemented() { return {}; }
};

namespace StandardMethodCodec {
/// The method name as a text value followed by the arguments.
QByteArray encodeMethodCall(const MethodCall &call);
MethodCall decodeMethodCall(const QByteArray &message);
/// Success: byte 0 and the value. Error: byte 1, the code, the message (null when empty) and the
/// details. Not implemented has no envelope: the reply is missing or empty.
QByteArray encodeReply(const MethodReply &reply);
/// An empty message decodes as not implemented.
MethodReply decodeReply(const QByteArray &message);
}  // namespace StandardMethodCodec
