#pragma once
// The message framework: every command, result, item and notice is a plain struct whose keys
// are listed once, in wire order, in a table of fields (`wire()`); reading and writing are
// generic over that table, so a message is one struct and one table.
//
//   struct ResLogin : WireMsg<ResLogin> {
//     static constexpr const char *kName = "ResLogin";
//     QString cookie;
//     static const WireTable<ResLogin> &wire();   // { W::req("cookie", &ResLogin::cookie) }
//   };
//
// Rules of a field (the reader's side; writers always write every field, in table order):
// - `req`: the key must hold a value of the member's kind; missing, null or another kind fails.
// - `def`: a missing key or null gives the default; another kind fails.
// - `opt`: the member is std::optional; missing or null gives no value; written as null.
// Each rule takes an optional second key, read when the first is missing or null.
// The member's C++ type picks how its value travels (`WireCodec`): qint64 integer, bool, QString
// text, Json map, QDateTime epoch seconds, a code class as its code text, std::vector<Item> a
// list of maps, each read by `Item::fromJson`. A field may name another codec (`JsonTextCodec`:
// a Json member sent as the text of its JSON document; `CredentialCodec`, `NameCodec`: a text
// capped at its kind's size).
//
// Readers never look at keys their table does not name. A failure throws WireError naming the
// message and the key, so no half-read message escapes.
#include "cobase/code_value.h"
#include "cobase/json.h"
#include "vxdoc/stored/json_depth.h"
#include "vxproto/field_caps.h"
#include "vxproto/wire_error.h"
#include "vxproto/wire_time.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

// ---- values ----

/// Levels of maps and lists a value in a message may have: room for the deepest document the
/// note reader takes (a line map and its list of children are two levels per line, and a
/// line's own values nest within it) and for the message's levels around it.
inline constexpr int kWireMaxDepth = 2 * kMaxLineDepth + kMaxValueDepth + 8;

/// `text` (a message, or a JSON text inside one) parsed in time linear in its keys and without
/// recursion. Malformed text, a number beyond a real number's range, or nesting deeper than
/// kWireMaxDepth throws WireError (naming the byte where reading stopped); the error never
/// quotes the text.
Json wireParse(std::string_view text);

// ---- errors ----

[[noreturn]] void wireFail(const char *msg, const char *key, const std::string &what);
// Rethrows the error of reading element `index` of list `key` with the list's place in front.
[[noreturn]] void wireFailIn(const char *msg, const char *key, size_t index, const std::exception &e);

// ---- codecs: one per kind of value ----

struct IntCodec {
  static constexpr const char *kKind = "an integer";
  static qint64 read(const Json &v, const char *msg, const char *key);
  static Json write(qint64 v) { return v; }
};

struct BoolCodec {
  static constexpr const char *kKind = "a boolean";
  static bool read(const Json &v, const char *msg, const char *key);
  static Json write(bool v) { return v; }
};

struct TextCodec {
  static constexpr const char *kKind = "a text";
  static QString read(const Json &v, const char *msg, const char *key);
  static Json write(const QString &v) { return v.toStdString(); }
};

// A text of one of the capped kinds (vxproto/field_caps.h), refused when read and when written
// if it is longer than its cap.
template <const FieldCap &Cap>
struct CappedTextCodec {
  static constexpr const char *kKind = "a text";
  static QString read(const Json &v, const char *msg, const char *key) {
    if (v.is_string())
      if (const std::string fault = Cap.fault(v.get_ref<const std::string &>().size()); !fault.empty())
        wireFail(msg, key, fault);
    return TextCodec::read(v, msg, key);
  }
  static Json write(const QString &v) {
    std::string s = v.toStdString();
    if (const std::string fault = Cap.fault(s.size()); !fault.empty())
      throw WireError("a text to send " + fault);
    return s;
  }
};
using CredentialCodec = CappedTextCodec<kCredentialCap>;
using NameCodec = CappedTextCodec<kNameCap>;

// A map of any depth up to kWireMaxDepth, copied and checked without recursion: deeper ones are
// refused both ways, so nothing copies, compares or writes it recursively later.
struct MapCodec {
  static constexpr const char *kKind = "a map";
  static Json read(const Json &v, const char *msg, const char *key);
  static Json write(const Json &v);
};

// A Json member that travels as the text of its JSON document ("d_attr", "d_data").
struct JsonTextCodec {
  static constexpr const char *kKind = "a JSON text";
  static Json read(const Json &v, const char *msg, const char *key);
  static Json write(const Json &v);
};

// Epoch seconds read as a local date-time.
struct TimeCodec {
  static constexpr const char *kKind = "an integer of epoch seconds";
  static QDateTime read(const Json &v, const char *msg, const char *key);
  static Json write(const QDateTime &t) { return timeToEpochSec(t); }
};

// An ISO 8601 text: local time unless it names a zone; written with milliseconds.
struct IsoTimeCodec {
  static constexpr const char *kKind = "an ISO 8601 text";
  static QDateTime read(const Json &v, const char *msg, const char *key);
  static Json write(const QDateTime &t);
};

template <class Code>
struct CodeCodec {
  static constexpr const char *kKind = "a text";
  static Code read(const Json &v, const char *msg, const char *key) {
    return Code::fromStr(TextCodec::read(v, msg, key));
  }
  static Json write(const Code &c) { return c.code().toStdString(); }
};

// A list of maps, each read by `Item::fromJson` and written by `Item::toJson`.
template <class Item>
struct ListCodec {
  static constexpr const char *kKind = "a list";
  static std::vector<Item> read(const Json &v, const char *msg, const char *key) {
    if (!v.is_array()) wireFail(msg, key, std::string("is not ") + kKind);
    std::vector<Item> out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      try {
        if (!v[i].is_object()) throw WireError("element is not a map");
        out.push_back(Item::fromJson(v[i]));
      } catch (const std::exception &e) {
        wireFailIn(msg, key, i, e);
      }
    }
    return out;
  }
  static Json write(const std::vector<Item> &items) {
    Json a = Json::array();
    for (const Item &it : items) a.push_back(it.toJson());
    return a;
  }
};

template <class Self>
struct WireMsg;

// One message inside another as a map ("item" of "clubGet", "post" of "boardPostNoti").
template <class Item>
struct ItemCodec {
  static constexpr const char *kKind = "a map";
  static Item read(const Json &v, const char *msg, const char *key) {
    if (!v.is_object()) wireFail(msg, key, std::string("is not ") + kKind);
    try {
      return Item::fromJson(v);
    } catch (const std::exception &e) {
      throw WireError(std::string(msg) + ": \"" + key + "\": " + e.what());
    }
  }
  static Json write(const Item &item) { return item.toJson(); }
};

template <class M, class = void>
struct WireCodecFor;
template <>
struct WireCodecFor<qint64> {
  using type = IntCodec;
};
template <>
struct WireCodecFor<bool> {
  using type = BoolCodec;
};
template <>
struct WireCodecFor<QString> {
  using type = TextCodec;
};
template <>
struct WireCodecFor<Json> {
  using type = MapCodec;
};
template <>
struct WireCodecFor<QDateTime> {
  using type = TimeCodec;
};
template <class C>
struct WireCodecFor<C, std::enable_if_t<std::is_base_of_v<CodeValue<C>, C>>> {
  using type = CodeCodec<C>;
};
template <class Item>
struct WireCodecFor<std::vector<Item>> {
  using type = ListCodec<Item>;
};
// A value that may be absent in the struct but is required on the wire when read: written as
// null when absent.
template <class C>
struct NullableCodec {
  static constexpr const char *kKind = C::kKind;
  static auto read(const Json &v, const char *msg, const char *key) {
    return std::optional(C::read(v, msg, key));
  }
  template <class M>
  static Json write(const std::optional<M> &m) {
    return m ? C::write(*m) : Json(nullptr);
  }
};
template <class M>
struct WireCodecFor<std::optional<M>> {
  using type = NullableCodec<typename WireCodecFor<M>::type>;
};
template <class Item>
struct WireCodecFor<Item, std::enable_if_t<std::is_base_of_v<WireMsg<Item>, Item>>> {
  using type = ItemCodec<Item>;
};

// ---- fields and tables ----

template <class T>
struct WireField {
  const char *key;
  std::function<void(T &, const Json &obj, const char *msg)> read;
  std::function<void(const T &, Json &out)> write;
};

template <class T>
struct WireTable {
  std::vector<WireField<T>> fields;
};

// The value of `key` in `obj`, or of `alt` when `key` is missing or null; nullptr when neither
// holds a value. `used` becomes the key the value was found under.
const Json *wireFind(const Json &obj, const char *key, const char *alt, const char *&used);

// Builders of the fields of message `T` (members may belong to a base of T).
template <class T>
struct Wire {
  template <class P>
  using Member = std::remove_cvref_t<std::invoke_result_t<P, T &>>;
  struct Auto {};
  template <class Codec, class M>
  using Pick = std::conditional_t<std::is_same_v<Codec, Auto>, typename WireCodecFor<M>::type, Codec>;

  template <class Codec = Auto, class P>
  static WireField<T> req(const char *key, P member, const char *alt = nullptr) {
    using C = Pick<Codec, Member<P>>;
    return {key,
            [key, member, alt](T &t, const Json &obj, const char *msg) {
              const char *used = key;
              const Json *v = wireFind(obj, key, alt, used);
              if (!v) wireFail(msg, key, "is missing");
              std::invoke(member, t) = C::read(*v, msg, used);
            },
            [key, member](const T &t, Json &out) { out[key] = C::write(std::invoke(member, t)); }};
  }

  template <class Codec = Auto, class P, class D>
  static WireField<T> def(const char *key, P member, D dflt, const char *alt = nullptr) {
    using M = Member<P>;
    using C = Pick<Codec, M>;
    return {key,
            [key, member, alt, d = M(std::move(dflt))](T &t, const Json &obj, const char *msg) {
              const char *used = key;
              const Json *v = wireFind(obj, key, alt, used);
              std::invoke(member, t) = v ? C::read(*v, msg, used) : d;
            },
            [key, member](const T &t, Json &out) { out[key] = C::write(std::invoke(member, t)); }};
  }

  // A key read by its own rule (`read(t, obj)`) and written by `write(t, out)` (which may write
  // nothing).
  static WireField<T> custom(const char *key, std::function<void(T &, const Json &)> read,
                             std::function<void(const T &, Json &)> write) {
    return {key, [read](T &t, const Json &obj, const char *) { read(t, obj); }, std::move(write)};
  }

  template <class Codec = Auto, class P>
  static WireField<T> opt(const char *key, P member, const char *alt = nullptr) {
    using M = typename Member<P>::value_type;
    using C = Pick<Codec, M>;
    return {key,
            [key, member, alt](T &t, const Json &obj, const char *msg) {
              const char *used = key;
              const Json *v = wireFind(obj, key, alt, used);
              if (v)
                std::invoke(member, t) = C::read(*v, msg, used);
              else
                std::invoke(member, t).reset();
            },
            [key, member](const T &t, Json &out) {
              const auto &m = std::invoke(member, t);
              out[key] = m ? C::write(*m) : Json(nullptr);
            }};
  }
};

// Fills `t` from `obj` by its table, then lets `T::afterRead` finish (when it has one).
template <class T>
void wireReadInto(T &t, const Json &obj) {
  if (!obj.is_object()) throw WireError(std::string(T::kName) + ": is not a map");
  for (const WireField<T> &f : T::wire().fields) f.read(t, obj, T::kName);
  if constexpr (requires { t.afterRead(obj); }) t.afterRead(obj);
}

template <class T>
T wireRead(const Json &obj) {
  T t{};
  wireReadInto(t, obj);
  return t;
}

// Reads only the fields of `keys` (a reader that decides by some keys what else to read).
template <class T>
void wireReadKeys(T &t, const Json &obj, std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys)
    for (const WireField<T> &f : T::wire().fields)
      if (k == f.key) f.read(t, obj, T::kName);
}

// Writes the fields into `out` in table order; keys `out` already holds keep their place.
template <class T>
void wireWriteInto(const T &t, Json &out) {
  for (const WireField<T> &f : T::wire().fields) f.write(t, out);
}

template <class T>
Json wireWrite(const T &t) {
  Json out = Json::object();
  wireWriteInto(t, out);
  return out;
}

// Base of results, items and notices without a "type" of their own.
template <class Self>
struct WireMsg {
  static Self fromJson(const Json &obj) { return wireRead<Self>(obj); }
  Json toJson() const { return wireWrite(static_cast<const Self &>(*this)); }
};

// Base of commands and notices: the writer appends "type" with the class's type text
// (`Self::kType`).
template <class Self>
struct TypedMsg : WireMsg<Self> {
  Json toJson() const {
    Json j = wireWrite(static_cast<const Self &>(*this));
    j["type"] = Self::kType;
    return j;
  }
};

// Base of commands: `toJson` writes the command's keys then "type"; `genRes` reads the reply
// (one without "err") as the command's result class.
template <class Self, class Res>
struct CmdBase : TypedMsg<Self> {
  using Result = Res;
  static Res genRes(const Json &reply) { return Res::fromJson(reply); }
};

// A result that reads no key and only confirms success.
template <class Self>
struct ResEmpty : WireMsg<Self> {
  static const WireTable<Self> &wire() {
    static const WireTable<Self> t{};
    return t;
  }
};
