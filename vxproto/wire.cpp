#include "vxproto/wire.h"

#include <limits>

#include "cobase/json_parse.h"
#include "vxdoc/stored/json_deep.h"
#include "vxproto/json_simd.h"

Json wireParse(std::string_view text) {
  // simdjson reads the usual text (a page of pulled notes, megabytes) at a fraction of
  // nlohmann's cost, building nothing but its own tape first; what it reads nests at most its
  // own limit, far within ours, so neither count of the depth is needed for it. What it refuses
  // nlohmann reads or refuses as before.
  static_assert(simdjson::DEFAULT_MAX_DEPTH < size_t(kWireMaxDepth));
  if (std::optional<Json> fast = jsonParseSimd(text)) return std::move(*fast);
  // Counted on the text first: nothing of a text too deep is built, copied or walked.
  if (jsonTextDepth(text) > kWireMaxDepth)
    throw WireError("the text nests deeper than " + std::to_string(kWireMaxDepth) + " levels");
  Json doc;
  try {
    doc = jsonParseLinear(text);
  } catch (const Json::parse_error &e) {
    // The parser's own text quotes what it read last, which may be a locked note's content.
    throw WireError("the text is not JSON (reading stopped at byte " + std::to_string(e.byte) + ")");
  } catch (const Json::exception &) {
    throw WireError("the text is not JSON (a number is out of range)");  // "1e999"
  }
  if (jsonNestedDeeper(doc, kWireMaxDepth))
    throw WireError("the text nests deeper than " + std::to_string(kWireMaxDepth) + " levels");
  return doc;
}

void wireFail(const char *msg, const char *key, const std::string &what) {
  throw WireError(std::string(msg) + ": \"" + key + "\" " + what);
}

void wireFailIn(const char *msg, const char *key, size_t index, const std::exception &e) {
  const std::string text = std::string(msg) + ": \"" + key + "\"[" + std::to_string(index) + "]: " + e.what();
  if (dynamic_cast<const WireRangeError *>(&e)) throw WireRangeError(text);
  throw WireError(text);
}

const Json *wireFind(const Json &obj, const char *key, const char *alt, const char *&used) {
  auto it = obj.find(key);
  if (it != obj.end() && !it->is_null()) return &*it;
  if (alt) {
    it = obj.find(alt);
    used = alt;
    if (it != obj.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

qint64 IntCodec::read(const Json &v, const char *msg, const char *key) {
  if (v.is_number_unsigned()) {
    if (v.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) wireFail(msg, key, "is out of range");
    return qint64(v.get<quint64>());
  }
  if (!v.is_number_integer()) wireFail(msg, key, std::string("is not ") + kKind);
  return v.get<qint64>();
}

bool BoolCodec::read(const Json &v, const char *msg, const char *key) {
  if (!v.is_boolean()) wireFail(msg, key, std::string("is not ") + kKind);
  return v.get<bool>();
}

QString TextCodec::read(const Json &v, const char *msg, const char *key) {
  if (!v.is_string()) wireFail(msg, key, std::string("is not ") + kKind);
  const std::string &s = v.get_ref<const std::string &>();
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

Json MapCodec::read(const Json &v, const char *msg, const char *key) {
  if (!v.is_object()) wireFail(msg, key, std::string("is not ") + kKind);
  if (jsonNestedDeeper(v, kWireMaxDepth))
    wireFail(msg, key, "nests deeper than " + std::to_string(kWireMaxDepth) + " levels");
  return jsonCopy(v);
}

Json MapCodec::write(const Json &v) {
  if (jsonNestedDeeper(v, kWireMaxDepth))
    throw WireError("a map to send nests deeper than " + std::to_string(kWireMaxDepth) + " levels");
  return jsonCopy(v);
}

Json JsonTextCodec::read(const Json &v, const char *msg, const char *key) {
  if (!v.is_string()) wireFail(msg, key, std::string("is not ") + kKind);
  try {
    return wireParse(v.get_ref<const std::string &>());
  } catch (const WireError &) {
    wireFail(msg, key, "does not hold a JSON document");
  }
}

Json JsonTextCodec::write(const Json &v) {
  if (jsonNestedDeeper(v, kWireMaxDepth))
    throw WireError("a JSON text to send nests deeper than " + std::to_string(kWireMaxDepth) + " levels");
  return v.dump();
}

QDateTime TimeCodec::read(const Json &v, const char *msg, const char *key) {
  const qint64 sec = IntCodec::read(v, msg, key);
  try {
    return timeFromEpochSec(sec);
  } catch (const WireRangeError &e) {
    throw WireRangeError(std::string(msg) + ": \"" + key + "\" " + e.what());
  }
}

QDateTime IsoTimeCodec::read(const Json &v, const char *msg, const char *key) {
  const QDateTime t = QDateTime::fromString(TextCodec::read(v, msg, key), Qt::ISODateWithMs);
  if (!t.isValid()) wireFail(msg, key, std::string("is not ") + kKind);
  return t;
}

Json IsoTimeCodec::write(const QDateTime &t) {
  if (!t.isValid()) throw std::invalid_argument("a date-time to send is not set");
  return t.toString(Qt::ISODateWithMs).toStdString();
}
