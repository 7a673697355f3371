#include "engine/standard_codec.h"

#include <QList>
#include <QStringList>
#include <QVariantHash>
#include <QVariantMap>
#include <cstring>
#include <limits>

namespace {

enum Tag : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
};

// Nesting deeper than this is refused on decoding, so a hostile message cannot exhaust the stack.
constexpr int kMaxDepth = 256;

class Writer {
 public:
  explicit Writer(QByteArray &out) : out_(out) {}

  void byte(uint8_t b) { out_.append(char(b)); }
  template <typename T>
  void raw(T v) {
    out_.append(reinterpret_cast<const char *>(&v), sizeof v);  // little-endian hosts only
  }
  void size(qsizetype n) {
    if (n < 254) {
      byte(uint8_t(n));
    } else if (n <= 0xFFFF) {
      byte(254);
      raw(uint16_t(n));
    } else {
      byte(255);
      raw(uint32_t(n));
    }
  }
  void align(int to) {
    while (out_.size() % to) byte(0);
  }
  void bytes(const char *data, qsizetype n) { out_.append(data, n); }

  void value(const QVariant &v) {
    switch (v.typeId()) {
      case QMetaType::UnknownType:
      case QMetaType::Nullptr:
        byte(kNull);
        return;
      case QMetaType::Bool:
        byte(v.toBool() ? kTrue : kFalse);
        return;
      case QMetaType::Int:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::SChar:
      case QMetaType::UChar:
        byte(kInt32);
        raw(int32_t(v.toInt()));
        return;
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::Long:
        int64(v.toLongLong());
        return;
      case QMetaType::ULongLong:
      case QMetaType::ULong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
          throw CodecError("codec: unsigned value too large");
        int64(v.toLongLong());
        return;
      case QMetaType::Double:
      case QMetaType::Float:
        byte(kFloat64);
        align(8);
        raw(v.toDouble());
        return;
      case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        byte(kString);
        size(utf8.size());
        bytes(utf8.constData(), utf8.size());
        return;
      }
      case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        byte(kUint8List);
        size(b.size());
        bytes(b.constData(), b.size());
        return;
      }
      case QMetaType::QStringList: {
        const QStringList l = v.toStringList();
        byte(kList);
        size(l.size());
        for (const QString &s : l) value(s);
        return;
      }
      case QMetaType::QVariantList: {
        const QVariantList l = v.toList();
        byte(kList);
        size(l.size());
        for (const QVariant &e : l) value(e);
        return;
      }
      case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        byte(kMap);
        size(m.size());
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
          value(it.key());
          value(it.value());
        }
        return;
      }
      case QMetaType::QVariantHash: {
        const QVariantHash m = v.toHash();
        byte(kMap);
        size(m.size());
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
          value(it.key());
          value(it.value());
        }
        return;
      }
    }
    if (v.metaType() == QMetaType::fromType<CodecMap>()) {
      const CodecMap m = v.value<CodecMap>();
      byte(kMap);
      size(m.size());
      for (const auto &[key, entry] : m) {
        value(key);
        value(entry);
      }
      return;
    }
    if (v.metaType() == QMetaType::fromType<QList<qint32>>())
      return typedList(kInt32List, 4, v.value<QList<qint32>>());
    if (v.metaType() == QMetaType::fromType<QList<qint64>>())
      return typedList(kInt64List, 8, v.value<QList<qint64>>());
    if (v.metaType() == QMetaType::fromType<QList<double>>())
      return typedList(kFloat64List, 8, v.value<QList<double>>());
    throw CodecError(std::string("codec: cannot carry a value of type ") + v.typeName());
  }

 private:
  void int64(qint64 n) {
    byte(kInt64);
    raw(int64_t(n));
  }
  template <typename T>
  void typedList(Tag tag, int alignment, const QList<T> &l) {
    byte(tag);
    size(l.size());
    align(alignment);
    bytes(reinterpret_cast<const char *>(l.constData()), l.size() * qsizetype(sizeof(T)));
  }

  QByteArray &out_;
};

class Reader {
 public:
  explicit Reader(const QByteArray &in) : in_(in) {}

  bool atEnd() const { return pos_ == in_.size(); }
  qsizetype pos() const { return pos_; }

  uint8_t byte() {
    need(1);
    return uint8_t(in_[pos_++]);
  }
  template <typename T>
  T raw() {
    need(sizeof(T));
    T v;
    std::memcpy(&v, in_.constData() + pos_, sizeof v);
    pos_ += sizeof v;
    return v;
  }
  qsizetype size() {
    const uint8_t b = byte();
    if (b < 254) return b;
    if (b == 254) return raw<uint16_t>();
    const uint32_t n = raw<uint32_t>();
    // A count can never exceed what is left: each element takes at least one byte.
    if (qsizetype(n) > in_.size() - pos_) throw CodecError("codec: size beyond the message");
    return qsizetype(n);
  }
  void align(int to) {
    const qsizetype pad = (to - pos_ % to) % to;
    need(pad);
    pos_ += pad;
  }

  QVariant value(int depth = 0) {
    if (depth > kMaxDepth) throw CodecError("codec: nesting too deep");
    const uint8_t tag = byte();
    switch (tag) {
      case kNull:
        return {};
      case kTrue:
        return true;
      case kFalse:
        return false;
      case kInt32:
        return int(raw<int32_t>());
      case kInt64:
        return qlonglong(raw<int64_t>());
      case kFloat64:
        align(8);
        return raw<double>();
      case kString: {
        const qsizetype n = size();
        need(n);
        const QString s = QString::fromUtf8(in_.constData() + pos_, n);
        pos_ += n;
        return s;
      }
      case kUint8List: {
        const qsizetype n = size();
        need(n);
        QByteArray b(in_.constData() + pos_, n);
        pos_ += n;
        return b;
      }
      case kInt32List:
        return QVariant::fromValue(typedList<qint32>(4));
      case kInt64List:
        return QVariant::fromValue(typedList<qint64>(8));
      case kFloat64List:
        return QVariant::fromValue(typedList<double>(8));
      case kList: {
        const qsizetype n = size();
        QVariantList l;
        l.reserve(n);
        for (qsizetype i = 0; i < n; ++i) l.append(value(depth + 1));
        return l;
      }
      case kMap: {
        const qsizetype n = size();
        CodecMap entries;
        bool textKeys = true;
        for (qsizetype i = 0; i < n; ++i) {
          QVariant key = value(depth + 1);
          textKeys = textKeys && key.typeId() == QMetaType::QString;
          QVariant entry = value(depth + 1);
          entries.append({std::move(key), std::move(entry)});
        }
        if (!textKeys) return QVariant::fromValue(entries);
        QVariantMap m;
        for (const auto &[key, entry] : entries) m.insert(key.toString(), entry);
        return m;
      }
    }
    throw CodecError("codec: unknown type " + std::to_string(tag));
  }

 private:
  void need(qsizetype n) const {
    if (n < 0 || n > in_.size() - pos_) throw CodecError("codec: message ends early");
  }
  template <typename T>
  QList<T> typedList(int alignment) {
    const qsizetype n = size();
    align(alignment);
    if (n > (in_.size() - pos_) / qsizetype(sizeof(T))) throw CodecError("codec: message ends early");
    QList<T> l(n);
    std::memcpy(l.data(), in_.constData() + pos_, n * sizeof(T));
    pos_ += n * qsizetype(sizeof(T));
    return l;
  }

  const QByteArray &in_;
  qsizetype pos_ = 0;
};

void expectEnd(const Reader &r) {
  if (!r.atEnd()) throw CodecError("codec: bytes left after the value");
}

}  // namespace

namespace StandardMessageCodec {

QByteArray encode(const QVariant &value) {
  QByteArray out;
  Writer(out).value(value);
  return out;
}

QVariant decode(const QByteArray &message) {
  Reader r(message);
  QVariant v = r.value();
  expectEnd(r);
  return v;
}

}  // namespace StandardMessageCodec

namespace StandardMethodCodec {

QByteArray encodeMethodCall(const MethodCall &call) {
  QByteArray out;
  Writer w(out);
  w.value(call.method);
  w.value(call.arguments);
  return out;
}

MethodCall decodeMethodCall(const QByteArray &message) {
  Reader r(message);
  const QVariant method = r.value();
  if (method.typeId() != QMetaType::QString) throw CodecError("codec: method name is not a text");
  MethodCall call{method.toString(), r.value()};
  expectEnd(r);
  return call;
}

QByteArray encodeReply(const MethodReply &reply) {
  QByteArray out;
  Writer w(out);
  switch (reply.kind) {
    case MethodReply::Kind::success:
      w.byte(0);
      w.value(reply.value);
      break;
    case MethodReply::Kind::error:
      w.byte(1);
      w.value(reply.code);
      w.value(reply.message.isEmpty() ? QVariant() : QVariant(reply.message));
      w.value(reply.details);
      break;
    case MethodReply::Kind::notImplemented:
      break;
  }
  return out;
}

MethodReply decodeReply(const QByteArray &message) {
  if (message.isEmpty()) return MethodReply::notImplemented();
  Reader r(message);
  const uint8_t envelope = r.byte();
  MethodReply reply;
  if (envelope == 0) {
    reply = MethodReply::success(r.value());
  } else if (envelope == 1) {
    const QVariant code = r.value();
    const QVariant text = r.value();
    if (code.typeId() != QMetaType::QString) throw CodecError("codec: error code is not a text");
    if (text.isValid() && text.typeId() != QMetaType::QString)
      throw CodecError("codec: error message is not a text");
    reply = MethodReply::error(code.toString(), text.toString(), r.value());
  } else {
    throw CodecError("codec: unknown reply envelope");
  }
  expectEnd(r);
  return reply;
}

}  // namespace StandardMethodCodec
