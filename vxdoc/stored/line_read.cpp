// The line-map reader. One walk, without recursion, fills a line and every line below it from a
// parsed map, over either parsed form: an nlohmann tree (the line maps of records, undo
// snapshots, the clipboard) or simdjson's document of a stored note, which is read straight
// into lines, content runs and character ids; only attribute maps, content maps, study states
// and unknown keys become nlohmann values.
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cobase/json_parse.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/json_depth.h"
#include "vxdoc/stored/line_map.h"
#include "vxdoc/stored/long_id_lists.h"
#include "vxdoc/stored/parse_buffers.h"
#include "vxdoc/stored/read_error.h"
#include "vxdoc/stored/utf8_text.h"

namespace {

// The keys the reader takes; the rest of a map is kept as it stands.
enum class Key {
  u,
  uid,
  a,
  attr,
  c,
  content,
  enc,
  ids,
  ml,
  qna,
  clubQna,
  qnaListA,
  cmts,
  widgets,
  l,
  desc,
  none
};
constexpr std::array<std::string_view, 16> kKeyNames{"u",    "uid",     "a",  "attr", "c",       "content",
                                                     "enc",  "ids",     "ml", "qna",  "clubQna", "qnaListA",
                                                     "cmts", "widgets", "l",  "desc"};

// The names of each length, as indexes into kKeyNames (kNoName after the last).
constexpr size_t kLongestName = 8;
constexpr uint8_t kNoName = 0xFF;
constexpr auto kNamesByLength = [] {
  std::array<std::array<uint8_t, 4>, kLongestName + 1> t{};
  for (auto &names : t) names.fill(kNoName);
  for (size_t i = 0; i < kKeyNames.size(); ++i) {
    auto &names = t[kKeyNames[i].size()];
    size_t at = 0;
    while (names[at] != kNoName) ++at;
    names[at] = uint8_t(i);
  }
  return t;
}();

Key keyOf(std::string_view k) {
  // A line's every key is classed, several a line: only the few names of its length are looked
  // at, a first byte ruling out nearly every one of them without a call to compare.
  if (k.empty() || k.size() > kLongestName) return Key::none;
  for (uint8_t i : kNamesByLength[k.size()]) {
    if (i == kNoName) break;
    const std::string_view name = kKeyNames[i];
    if (name[0] == k[0] && (k.size() == 1 || std::memcmp(name.data(), k.data(), k.size()) == 0))
      return Key(i);
  }
  return Key::none;
}

// Whether two keys are the same, byte by byte: the keys of an inline item's map are a few
// letters each, several of one length, and a call to compare costs more than their bytes.
bool sameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// ---- the nlohmann tree
class TreeIn {
 public:
  /// Refers to nothing: a slot to be set before it is read.
  TreeIn() = default;
  explicit TreeIn(const Json &v) : v_(&v) {}
  const Json &json() const { return *v_; }
  bool isNull() const { return v_->is_null(); }
  bool isObject() const { return v_->is_object(); }
  bool isArray() const { return v_->is_array(); }
  bool isString() const { return v_->is_string(); }
  bool isInteger() const { return v_->is_number_integer(); }
  std::string_view asStr() const { return v_->get_ref<const std::string &>(); }
  /// The value when it is an integer within the id range.
  std::optional<qint64> idValue() const {
    if (!v_->is_number_integer()) return std::nullopt;
    if (v_->is_number_unsigned())
      return v_->get<quint64>() <= quint64(kMaxId) ? std::optional<qint64>(v_->get<qint64>()) : std::nullopt;
    qint64 v = v_->get<qint64>();
    return v >= -kMaxId ? std::optional<qint64>(v) : std::nullopt;
  }
  size_t size() const { return v_->size(); }
  template <class Fn>
  void eachField(Fn &&fn) const {
    for (auto it = v_->begin(); it != v_->end(); ++it) fn(std::string_view(it.key()), TreeIn(*it));
  }
  template <class Fn>
  void eachElement(Fn &&fn) const {
    for (const Json &e : *v_) fn(TreeIn(e));
  }
  /// A map held as nlohmann's already is never laid out flat.
  bool toFlat(FlatMapBuilder &) const { return false; }
  /// The value as nlohmann's; nullopt when it nests deeper than `limit` levels.
  std::optional<Json> toJson(int limit) const {
    if (jsonNestedDeeper(*v_, limit)) return std::nullopt;
    return *v_;
  }
  /// As `toJson`, into `out`; false when it nests deeper.
  bool into(Json &out, int limit) const {
    if (jsonNestedDeeper(*v_, limit)) return false;
    out = *v_;
    return true;
  }

  class Cursor {
   public:
    explicit Cursor(const TreeIn &list) : it_(list.v_->begin()), end_(list.v_->end()) {}
    bool next(std::optional<TreeIn> &out) {
      if (it_ == end_) return false;
      out.emplace(*it_++);
      return true;
    }

   private:
    Json::const_iterator it_, end_;
  };

 private:
  const Json *v_;
};

// ---- simdjson's parse, read from its tape: a word of 64 bits per value (a second one holds a
// number), the type in its top byte. A map or list word holds the index just after its end and,
// above that, its count of entries (saturated at 2^24 - 1); a string word holds the place of its
// length and bytes in the string buffer. Read straight, as the document's own element walk costs
// a call and a type switch per step, and a note holds one number per character.
class TapeIn {
 public:
  /// Refers to nothing: a slot to be set before it is read.
  TapeIn() = default;
  /// The value at `at` on the tape of `doc`.
  TapeIn(const simdjson::dom::document &doc, size_t at) : doc_(&doc), at_(at) {}
  /// The root of a parsed document.
  static TapeIn root(const simdjson::dom::document &doc) { return TapeIn(doc, 1); }

  bool isNull() const { return type() == 'n'; }
  bool isObject() const { return type() == '{'; }
  bool isArray() const { return type() == '['; }
  bool isString() const { return type() == '"'; }
  bool isInteger() const { return type() == 'l' || type() == 'u'; }
  std::string_view asStr() const {
    const uint8_t *s = doc_->string_buf.get() + payload();
    uint32_t len;
    std::memcpy(&len, s, sizeof len);
    return std::string_view(reinterpret_cast<const char *>(s + sizeof len), len);
  }
  /// The value when it is an integer within the id range (one above the signed range is never).
  std::optional<qint64> idValue() const {
    if (type() != 'l') return std::nullopt;
    qint64 v = int64At(at_ + 1);
    return v >= -kMaxId && v <= kMaxId ? std::optional<qint64>(v) : std::nullopt;
  }
  size_t size() const { return isArray() || isObject() ? size_t((word() >> 32) & 0xFFFFFF) : 0; }
  template <class Fn>
  void eachField(Fn &&fn) const {
    for (size_t i = at_ + 1, end = closing(); i < end;) {
      TapeIn value(*this, i + 1);
      fn(TapeIn(*this, i).asStr(), value);
      i = value.after();
    }
  }
  template <class Fn>
  void eachElement(Fn &&fn) const {
    for (size_t i = at_ + 1, end = closing(); i < end;) {
      TapeIn e(*this, i);
      fn(e);
      i = e.after();
    }
  }
  /// The entries of a list, read straight off the tape, each handed to `fn` while they are
  /// integers within the id range; false at the first that is not (the ones before it were
  /// handed over). A note holds one id per character.
  template <class Fn>
  bool eachId(Fn &&fn) const {
    for (const uint64_t *t = &doc_->tape[at_ + 1], *end = &doc_->tape[closing()]; t < end; t += 2) {
      if (char(t[0] >> 56) != 'l') return false;
      qint64 v;
      std::memcpy(&v, t + 1, sizeof v);
      if (v < -kMaxId || v > kMaxId) return false;
      fn(v);
    }
    return true;
  }
  std::optional<Json> toJson(int limit) const {
    Json out;
    if (!into(out, limit)) return std::nullopt;
    return out;
  }
  /// The value as nlohmann's in `out`, where it can be moved on without an optional's copy;
  /// false when it nests deeper than `limit` levels.
  bool into(Json &out, int limit) const { return convert(out, 1, limit); }
  /// Lays a map out in `b` (cleared first) when every value is a scalar, no key comes twice and
  /// it has a text "ty" other than "at": a map the reader's repairs leave as it is.
  bool toFlat(FlatMapBuilder &b) const {
    if (size() > kSearchedKeys) return false;
    b.clear();
    bool ok = true, typed = false;
    // The keys so far, looked through for a repeat where they stand on the tape.
    std::array<std::string_view, kSearchedKeys> keys;
    size_t seen = 0;
    eachField([&](std::string_view key, const TapeIn &value) {
      if (!ok) return;
      if (std::any_of(keys.begin(), keys.begin() + seen,
                      [&](std::string_view k) { return sameBytes(k, key); }))
        return void(ok = false);
      keys[seen++] = key;
      switch (value.type()) {
        case 'n':
          return b.addNull(key);
        case 't':
        case 'f':
          return b.addBool(key, value.type() == 't');
        case 'l':
          return b.addInt(key, value.int64At(value.at_ + 1));
        case 'u': {
          quint64 v;
          std::memcpy(&v, &doc_->tape[value.at_ + 1], sizeof v);
          return b.addUnsigned(key, v);
        }
        case 'd': {
          double v;
          std::memcpy(&v, &doc_->tape[value.at_ + 1], sizeof v);
          return b.addReal(key, v);
        }
        case '"':
          if (key == "ty") {
            if (value.asStr() == "at") return void(ok = false);
            typed = true;
          }
          return b.addText(key, value.asStr());
        default:
          ok = false;
      }
    });
    return ok && typed;
  }

  class Cursor {
   public:
    explicit Cursor(const TapeIn &list) : doc_(list.doc_), at_(list.at_ + 1), end_(list.closing()) {}
    bool next(std::optional<TapeIn> &out) {
      if (at_ >= end_) return false;
      out.emplace(*doc_, at_);
      at_ = out->after();
      return true;
    }

   private:
    const simdjson::dom::document *doc_;
    size_t at_, end_;
  };

 private:
  TapeIn(const TapeIn &in, size_t at) : doc_(in.doc_), at_(at) {}
  uint64_t word() const { return doc_->tape[at_]; }
  char type() const { return char(word() >> 56); }
  uint64_t payload() const { return word() & 0x00FFFFFFFFFFFFFF; }
  qint64 int64At(size_t i) const {
    qint64 v;
    std::memcpy(&v, &doc_->tape[i], sizeof v);
    return v;
  }
  // The index of a map's or list's closing word.
  size_t closing() const { return size_t(uint32_t(word())) - 1; }
  // The index of the value after this one.
  size_t after() const {
    switch (type()) {
      case '[':
      case '{':
        return size_t(uint32_t(word()));
      case 'l':
      case 'u':
      case 'd':
        return at_ + 2;
      default:
        return at_ + 1;
    }
  }

  static constexpr size_t kSearchedKeys = 16;

  // Recursion stops at `limit`, so it is as deep as the values a line may hold.
  bool convert(Json &out, int depth, int limit) const {
    switch (type()) {
      case 'n':
        out = nullptr;
        return true;
      case 't':
      case 'f':
        out = type() == 't';
        return true;
      case 'l': {
        qint64 v = int64At(at_ + 1);
        out = v >= 0 ? Json(quint64(v)) : Json(v);
        return true;
      }
      case 'u': {
        quint64 v;
        std::memcpy(&v, &doc_->tape[at_ + 1], sizeof v);
        out = v;
        return true;
      }
      case 'd': {
        double v;
        std::memcpy(&v, &doc_->tape[at_ + 1], sizeof v);
        out = v;
        return true;
      }
      case '"':
        out = std::string(asStr());
        return true;
      case '[': {
        if (depth > limit) return false;
        out = Json::array();
        auto &items = out.get_ref<Json::array_t &>();
        items.reserve(size());
        bool ok = true;
        eachElement([&](const TapeIn &e) {
          if (!ok) return;
          items.emplace_back();
          ok = e.convert(items.back(), depth + 1, limit);
        });
        return ok;
      }
      case '{': {
        if (depth > limit) return false;
        // A small map (content maps, attribute values) is filled in place, a repeated key found
        // by a search of the few before it; a larger one through the builder, which hashes.
        if (size() <= kSearchedKeys) {
          out = Json::object();
          auto &map = out.get_ref<Json::object_t &>();
          map.reserve(size());
          bool ok = true;
          eachField([&](std::string_view key, const TapeIn &value) {
            if (!ok) return;
            Json v;
            ok = value.convert(v, depth + 1, limit);
            // The last of repeated keys holds, in the first one's place, as nlohmann reads them.
            auto it = std::find_if(map.begin(), map.end(), [&](const auto &kv) { return kv.first == key; });
            if (it != map.end())
              it->second = std::move(v);
            else
              map.emplace_back(std::string(key), std::move(v));
          });
          return ok;
        }
        JsonObjectBuilder b;
        b.reserve(std::min<size_t>(size(), 64));  // the count saturates: no more on a guess
        bool ok = true;
        eachField([&](std::string_view key, const TapeIn &value) {
          if (!ok) return;
          Json v;
          ok = value.convert(v, depth + 1, limit);
          b.add(key, std::move(v));
        });
        out = b.take();
        return ok;
      }
    }
    return false;
  }

  const simdjson::dom::document *doc_;
  size_t at_;
};

template <class In>
qint64 readId(const In &v, const char *what) {
  if (std::optional<qint64> id = v.idValue()) return *id;
  throw DocReadError(std::string(what) + (v.isInteger() ? " is out of range" : " is not an integer"));
}

template <class In>
Json valueOf(const In &v, const std::string &what) {
  std::optional<Json> j = v.toJson(kMaxValueDepth);
  if (!j) throw DocReadError(what + " nested too deeply");
  return std::move(*j);
}

QString textOf(std::string_view s) {
  return utf8Text(s);
}

// A key of an older form the reader's repairs look at ("t", "box", "b", "list"), told by its
// length first: every attribute of every line is looked at.
bool repairedKey(std::string_view key) {
  switch (key.size()) {
    case 1:
      return key[0] == 't' || key[0] == 'b';
    case 3:
      return key == "box";
    case 4:
      return key == "list";
    default:
      return false;
  }
}

// What the reader learnt of a line's attribute keys while it set them; both true for a large map.
struct AttrKeys {
  bool repaired = false;  // a key the repairs of older forms look at
  // A key of more than one letter: every attribute the reader looks up by name after the read
  // ("enc", "toc", "lc", ...) has one, and most lines carry one-letter keys alone.
  bool longKey = false;
};

// A map small enough to be held inside the line is set entry by entry, with no nlohmann map
// made for it; a larger one is built as one (in linear time) and handed over.
template <class In>
AttrKeys readAttributes(AttrMap &attr, const In &map) {
  static constexpr const char *kWhat = "attributes (\"a\") are";
  if (map.size() > size_t(AttrMap::kInline)) {
    attr.assign(valueOf(map, kWhat));
    return {true, true};
  }
  AttrKeys keys;
  map.eachField([&](std::string_view key, const In &value) {
    // The values sit one level below the map.
    Json v;
    if (!value.into(v, kMaxValueDepth - 1)) throw DocReadError(std::string(kWhat) + " nested too deeply");
    attr.set(key, std::move(v));
    keys.repaired = keys.repaired || repairedKey(key);
    keys.longKey = keys.longKey || key.size() > 1;
  });
  return keys;
}

// Small content maps of text values (style markers such as {"ty": "fb", "v": "b"}) recur on
// line after line: one read makes each of them once and shares it, as the copies of a content
// list share their maps anyway.
class MapCache {
 public:
  /// Whether `map` is one of at most four text fields, each key and value shorter than 256
  /// bytes; its key then is `key()` until the next call. The key is built in a kept buffer and
  /// looked up as a view: no allocation for a map met before.
  template <class In>
  bool keyOf(const In &map) {
    len_ = 0;
    if (map.size() == 0 || map.size() > 4) return false;
    bool ok = true;
    map.eachField([&](std::string_view k, const In &v) {
      if (!ok || !v.isString() || k.size() > 255) return void(ok = false);
      std::string_view s = v.asStr();
      if (s.size() > 255) return void(ok = false);
      char *o = key_.data() + len_;
      o = put(o, k);
      len_ = size_t(put(o, s) - key_.data());
    });
    return ok;
  }
  /// The map of the last `keyOf` when read before.
  const CNode *find() {
    hash_ = Hash{}(key());
    if (slots_.empty()) return nullptr;
    for (size_t i = hash_ & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot &s = slots_[i];
      if (!s.node) return nullptr;
      if (s.hash == hash_ && s.key == key()) return &*s.node;
    }
  }
  /// Keeps `node` under the last `keyOf`, after a `find` of it that found none.
  void add(const CNode &node) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    put(Slot{hash_, std::string(key()), node});
    ++used_;
  }

 private:
  std::string_view key() const { return std::string_view(key_.data(), len_); }
  // `s` after its length, at `o`; the place after it. Byte by byte: the keys and values of
  // style maps are a few letters, where a call to copy them costs more than the copy.
  static char *put(char *o, std::string_view s) {
    *o++ = char(s.size());
    for (char c : s) *o++ = c;
    return o;
  }
  // Eight bytes a step, each multiplied in: a few instructions for the short keys of style
  // maps, where the library's hash costs more than the rest of sharing the map.
  struct Hash {
    size_t operator()(std::string_view s) const {
      constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
      uint64_t h = uint64_t(s.size()) * kMul;
      size_t at = 0;
      for (; at + 8 <= s.size(); at += 8) h = mix(h, word(s.data() + at, 8));
      if (at < s.size()) h = mix(h, word(s.data() + at, s.size() - at));
      return size_t(h);
    }
    static uint64_t word(const char *p, size_t n) {
      uint64_t w = 0;
      std::memcpy(&w, p, n);
      return w;
    }
    static uint64_t mix(uint64_t h, uint64_t w) {
      h = (h ^ w) * 0xC2B2AE3D27D4EB4Full;
      return h ^ (h >> 31);
    }
  };
  // A table of its own, open and at most half full: a note holds a few dozen distinct style
  // maps, looked up several times a line, and a lookup costs a masked index and a compare of the
  // kept hash, where a node-based map divides by its bucket count and follows a pointer.
  struct Slot {
    uint64_t hash = 0;
    std::string key;
    std::optional<CNode> node;  // none: a free slot
  };
  void put(Slot slot) {
    size_t i = slot.hash & (slots_.size() - 1);
    while (slots_[i].node) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = std::move(slot);
  }
  void grow() {
    std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    for (Slot &s : old)
      if (s.node) put(std::move(s));
  }

  std::array<char, 4 * (2 + 2 * 255)> key_;
  size_t len_ = 0;
  uint64_t hash_ = 0;        // of the key of the last `find`
  std::vector<Slot> slots_;  // a power of two long; made at the first map kept
  size_t used_ = 0;
};

// Null entries dropped, maps repaired (`contentMapRepair`); with `cache`, small maps read before
// are shared; with `flat`, maps of scalars (inline items) are held flat, without an nlohmann
// object of several heap blocks made for each.
template <class In>
Content readContent(const In &list, MapCache *cache = nullptr, FlatMapBuilder *flat = nullptr) {
  if (!list.isArray()) throw std::runtime_error("content is not an array");
  Content c;
  c.reserve(list.size());
  list.eachElement([&](const In &e) {
    if (e.isString()) {
      c.emplace_back(textOf(e.asStr()));
    } else if (e.isObject()) {
      bool shared = cache && cache->keyOf(e);
      if (shared)
        if (const CNode *n = cache->find()) return c.push_back(*n);
      if (!shared && flat && e.toFlat(*flat)) return void(c.emplace_back(*flat));
      std::optional<Json> m = e.toJson(kMaxValueDepth);
      if (!m) throw std::runtime_error("content map is nested too deeply");
      c.emplace_back(contentMapRepair(std::move(*m)));
      if (shared) cache->add(c.back());
    } else if (!e.isNull()) {
      throw std::runtime_error("content entry is neither text nor a map");
    }
  });
  return c;
}

}  // namespace

Content contentFromJson(const Json &j) {
  return readContent(TreeIn(j));
}

template <class In>
class LineReader {
 public:
  /// `lists`: the long lists of ids taken out of the text (whose markers stand in its place).
  explicit LineReader(VxeDoc &doc, LongIdLists *lists = nullptr) : doc_(doc), lists_(lists) {}

  /// Fills `top` and everything below it from `map`; the children only with `initChild`.
  void read(VxeLine *top, const In &map, bool initChild) {
    initChild_ = initChild;
    run([&] {
      if (!map.isObject()) throw DocReadError("line map is not an object");
      frames_.emplace_back(top, Role::top, nullptr, -1);
      start(frames_.back(), map);
    });
  }

  /// What the reads so far learnt of the lines they made.
  const TreeReadFacts &facts() const { return facts_; }

  /// Appends to `line`, whose own keys are read already, a line for each entry of the map's "l".
  void readChildren(VxeLine *line, const Json &map) {
    run([&] {
      frames_.emplace_back(line, Role::top, nullptr, -1, true, Phase::children);
      childrenOf(frames_.back(), map);
    });
  }

 private:
  enum class Role { top, comment, floating, child, desc };
  enum class Phase { cmts, widgets, children, desc, finish };
  struct Field {
    std::string_view key;
    In value;
  };
  // The values of the keys the reader takes, each slot read only once its bit is set: a line's
  // frame is made for every line read, and an array of optionals is cleared whole, a store over
  // its every byte.
  class Known {
   public:
    const In *get(Key k) const { return present_ >> size_t(k) & 1 ? &values_[size_t(k)] : nullptr; }
    void set(Key k, const In &v) {
      values_[size_t(k)] = v;
      present_ |= uint32_t(1) << size_t(k);
    }

   private:
    static_assert(kKeyNames.size() <= 32);
    uint32_t present_ = 0;
    std::array<In, kKeyNames.size()> values_;
  };
  // Made in place, its lists and optionals set by their own constructors: a frame is about half
  // a kilobyte, made for every line read, and clearing and moving it whole cost more than the rest
  // of opening the line.
  struct Frame {
    Frame(VxeLine *line, Role role, const char *placeKey, int placeIndex, bool reused = false,
          Phase phase = Phase::cmts)
        : line(line), role(role), placeKey(placeKey), placeIndex(placeIndex), reused(reused), phase(phase) {}
    VxeLine *line = nullptr;
    Role role = Role::top;
    // Its key in the map above ("l", "cmts", "desc"; none for the top) and its index in that
    // list (-1 for "desc"), made into a place only for an error.
    const char *placeKey = nullptr;
    int placeIndex = -1;
    // A line a record took out, its own keys read again: the lines hanging on it are left, its
    // description before its children (the order of the line's own reader).
    bool reused = false;
    AttrKeys attrKeys;  // of its attributes as read
    Known known;
    std::vector<Field> others;  // in the map's order, "ml" and a plain line's "enc" among them
    Phase phase = Phase::cmts;
    std::optional<typename In::Cursor> cursor;
    size_t index = 0;
    std::vector<VxeLine *> attached;  // comment or floating-object lines read so far
  };

  // The value of `key`, or of `alias` when `key` is absent or null.
  static const In *pick(const Frame &f, Key key, Key alias = Key::none) {
    const In *v = f.known.get(key);
    if (v && !v->isNull()) return v;
    if (alias == Key::none) return nullptr;
    const In *w = f.known.get(alias);
    return w && !w->isNull() ? w : nullptr;
  }

  void placed(DocReadError &e) const {
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      if (!it->placeKey) continue;
      std::string place(it->placeKey);
      if (it->placeIndex >= 0) place += "[" + std::to_string(it->placeIndex) + "]";
      e.prependPlace(place);
    }
  }

  // `begin` and then the frames until none is left. On a failure, the lines a record took out
  // that were being read again below the top go back to be kept, without what they took in
  // (the top's caller does that for it); a failure is a DocReadError with its place.
  template <class Begin>
  void run(Begin &&begin) {
    try {
      begin();
      while (!frames_.empty()) step();
      idsFill();
    } catch (DocReadError &e) {
      failed(e);
      throw;
    } catch (const std::exception &e) {
      DocReadError err(e.what());
      failed(err);
      throw err;
    }
  }

  void failed(DocReadError &e) {
    placed(e);
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
      if (it->reused && it->role != Role::top) {
        it->line->childrenSet({});
        it->line->subDoc->lineKeep(it->line);
      }
  }

  // The map's "l", for a frame whose line is filled already.
  static void childrenOf(Frame &f, const Json &map) {
    if (auto l = map.find("l"); l != map.end()) f.known.set(Key::l, TreeIn(*l));
  }

  // A nested line map: a new frame whose line is filled from its own keys.
  // `map` is a copy: the frames it may point into move as the stack grows.
  void open(Role role, const char *placeKey, int placeIndex, In map) {
    frames_.emplace_back(nullptr, role, placeKey, placeIndex);
    Frame &f = frames_.back();
    // The map holding the top line sits at the depth its document is reading.
    if (doc_.readDepth_ + int(frames_.size()) - 1 > kMaxLineDepth)
      throw DocReadError("line maps are nested too deeply");
    if (!map.isObject()) throw DocReadError("line map is not an object");
    VxeLine *parent = frames_[frames_.size() - 2].line;
    if constexpr (std::is_same_v<In, TreeIn>) {
      // A line a record took out comes back as the same object (records are trees).
      const Json &m = map.json();
      auto u = m.find("u");
      if (u != m.end() && u->is_number_integer())
        if (VxeLine *kept = parent->subDoc->lineKept(u->template get<qint64>())) {
          // Its own keys now; the lines hanging on it in this walk, as those of any other line
          // (a chain of them, description in description, would read a level per reader).
          f.line = doc_.lineReuse(kept, lineMapBare(m), false);
          f.reused = true;
          for (auto it = m.begin(); it != m.end(); ++it)
            if (Key k = keyOf(it.key()); k == Key::cmts || k == Key::widgets || k == Key::l || k == Key::desc)
              f.known.set(k, TreeIn(*it));
          return;
        }
    }
    f.line = doc_.lineAlloc(parent->subDoc);
    start(f, map);
  }

  // The line's own keys: uid, attributes, content, character ids and study states.
  void start(Frame &f, const In &map) {
    map.eachField([&](std::string_view key, const In &value) {
      Key k = keyOf(key);
      if (k == Key::none || k == Key::ml || k == Key::enc) f.others.push_back({key, value});
      if (k != Key::none) f.known.set(k, value);  // a repeated key: its last value
    });
    VxeLine *line = f.line;

    const In *u = pick(f, Key::u, Key::uid);
    if (!u) throw DocReadError("line map has no uid (\"u\")");
    line->uid = readId(*u, "uid");
    facts_.lines.push_back(line);
    facts_.highestUid = std::max(facts_.highestUid, line->uid);

    if (const In *a = pick(f, Key::a, Key::attr)) {
      if (!a->isObject()) throw DocReadError("attributes (\"a\") are not a map");
      f.attrKeys = readAttributes(line->attr_, *a);
    }
    line->isPara_ = isParaValue(line->attr_);

    if (f.attrKeys.longKey && line->enciphered()) {
      if (const In *e = pick(f, Key::enc)) {
        if (!e->isString()) throw DocReadError("enciphered content (\"enc\") is not text");
        line->sideEdit().enc = textOf(e->asStr());
      }
      std::erase_if(f.others, [](const Field &x) { return x.key == "enc"; });
    } else {
      const In *c = pick(f, Key::c, Key::content);
      if (!c) throw DocReadError("line map has no content (\"c\")");
      line->content_ = readContent(*c, &maps_, &flat_);
      // Looked at here, while the runs are in the cache, not in a walk of the note after it.
      if (!facts_.formulaMarkers) {
        // Told by the kind code every map keeps, against one made once: asked by its name, the
        // code of "formula" would be made again for each map of each line.
        static const CNode formula(Json{{"ty", "formula"}});
        facts_.formulaMarkers = std::any_of(line->content_.begin(), line->content_.end(),
                                            [](const CNode &n) { return n.sameTy(formula); });
      }
    }

    line->ownLenRefresh();
    int len = line->length();
    if (const In *idList = pick(f, Key::ids)) {
      if (!idList->isArray()) throw DocReadError("character ids (\"ids\") are not a list");
      readIds(line, *idList, len);
    }
    if (int(line->ids_.size()) < len) unfilled_.push_back(line);

    if (const In *ml = pick(f, Key::ml); ml && !ml->isObject()) throw DocReadError("\"ml\" is not a map");

    if (const In *q = pick(f, Key::qna)) line->sideEdit().qna = VxeQnaSt::fromJson(valueOf(*q, "\"qna\" is"));
    if (const In *cq = pick(f, Key::clubQna)) {
      if (!cq->isObject()) throw DocReadError("\"clubQna\" is not a map");
      Json states = valueOf(*cq, "\"clubQna\" is");
      auto &clubQna = line->sideEdit().clubQna.emplace();
      for (auto it = states.begin(); it != states.end(); ++it)
        clubQna.emplace_back(it.key(), VxeQnaSt::fromJson(*it));
    }
    if (const In *la = pick(f, Key::qnaListA)) {
      if (!la->isArray()) throw DocReadError("\"qnaListA\" is not a list");
      auto &qna = line->sideEdit().qna;
      if (!qna) qna.emplace();
      qna->inputList = QStringList();
      la->eachElement([&](const In &e) {
        if (!e.isString()) throw DocReadError("\"qnaListA\" holds an entry that is not text");
        qna->inputList->append(textOf(e.asStr()));
      });
    }
  }

  // The line's character ids, up to `len` of them, taken in runs of consecutive ids (a line
  // typed in order is one run).
  void readIds(VxeLine *line, const In &list, int len) {
    CharIds &ids = line->ids_;
    qint64 highest = 0, first = 0, run = 0;
    int taken = int(ids.size());
    auto take = [&](qint64 id) {
      highest = std::max(highest, id);
      if (taken == len) return;
      ++taken;
      if (run > 0 && first + run == id) return void(++run);
      if (run > 0) ids.insertRun(int(ids.size()), first, int(run));
      first = id;
      run = 1;
    };
    if constexpr (std::is_same_v<In, TapeIn>) {
      if (std::optional<std::span<const CharIds::Run>> runs = takenOut(list)) {
        for (const CharIds::Run &r : *runs) {
          highest = std::max(highest, r.first + r.count - 1);
          const qint64 n = std::min<qint64>(r.count, len - taken);
          if (n <= 0) continue;
          taken += int(n);
          if (run > 0 && first + run == r.first) {
            run += n;
            continue;
          }
          if (run > 0) ids.insertRun(int(ids.size()), first, int(run));
          first = r.first;
          run = n;
        }
      } else if (!list.eachId(take)) {
        // The walk stops at the first entry that is not an id (the test `readId` makes), and
        // the read fails there: the element walk names the failure.
        list.eachElement([](const In &e) { readId(e, "character id"); });
      }
    } else {
      list.eachElement([&](const In &e) { take(readId(e, "character id")); });
    }
    if (run > 0) ids.insertRun(int(ids.size()), first, int(run));
    // A fresh id must never repeat one the document already holds.
    doc_.charIdCnt = std::max(doc_.charIdCnt, highest);
    // Ids that only ever rise from one line to the next hold no repeat (the fresh ones for
    // positions without an id lie above them all).
    for (int i = 0, n = ids.runCount(); i < n && facts_.idsAscend; ++i) {
      CharIds::Run r = ids.run(i);
      facts_.idsAscend = !anyId_ || r.first > lastId_;
      lastId_ = r.first + r.count - 1, anyId_ = true;
    }
  }

  // The runs of a list taken out of the text, when `list` is its marker; a marker that is not
  // one of ours (an index out of range, or taken twice) fails the read.
  std::optional<std::span<const CharIds::Run>> takenOut(const TapeIn &list) {
    if (!lists_ || list.size() != 1) return std::nullopt;
    std::optional<std::string_view> index;
    list.eachElement([&](const TapeIn &e) {
      if (e.isString()) index = e.asStr();
    });
    if (!index) return std::nullopt;
    std::optional<std::span<const CharIds::Run>> runs = lists_->take(*index);
    if (!runs) throw DocReadError("character ids (\"ids\") hold a text");
    return runs;
  }

  // The positions without a stored id get fresh ones once every id is read: drawn before, they
  // could repeat an id a later line holds (a note saved with ids keeps none for its comment
  // lines).
  void idsFill() {
    for (VxeLine *line : unfilled_) line->charIdListAutoFill(line->length());
    unfilled_.clear();
  }

  // Reads on in the frame on top: its next nested line map, or its end.
  void step() {
    Frame &f = frames_.back();
    switch (f.phase) {
      case Phase::cmts:
        if (nextAttached(f, Key::cmts, "cmts", Role::comment)) return;
        if (pick(f, Key::cmts)) {
          f.line->sideEdit().cmts = std::move(f.attached);
          f.line->subDoc->commentLineAdd(f.line);
        }
        f.attached.clear();
        f.phase = Phase::widgets;
        return;
      case Phase::widgets:
        if (nextAttached(f, Key::widgets, "widgets", Role::floating)) return;
        if (pick(f, Key::widgets)) f.line->sideEdit().widgets = std::move(f.attached);
        f.attached.clear();
        f.phase = f.reused ? Phase::desc : Phase::children;
        return;
      case Phase::children:
        if (initChild_ || frames_.size() > 1) {
          if (nextAttached(f, Key::l, "l", Role::child)) return;
        }
        f.phase = f.reused ? Phase::finish : Phase::desc;
        return;
      case Phase::desc:
        f.phase = f.reused ? Phase::children : Phase::finish;
        if (const In *d = pick(f, Key::desc)) open(Role::desc, "desc", -1, *d);
        return;
      case Phase::finish:
        finish(f);
        return;
    }
  }

  // Opens the next entry of the list under `key`; false when none is left.
  bool nextAttached(Frame &f, Key key, const char *name, Role role) {
    const In *list = pick(f, key);
    if (!list) return false;
    if (!f.cursor) {
      if (!list->isArray()) throw DocReadError("\"" + std::string(name) + "\" is not a list");
      f.cursor.emplace(*list);
      f.index = 0;
      if (role == Role::child) f.line->kids_.reserve(list->size());
    }
    std::optional<In> entry;
    if (!f.cursor->next(entry)) {
      f.cursor.reset();
      return false;
    }
    open(role, name, int(f.index++), *entry);
    return true;
  }

  // The line goes to its place above, with the repairs of older forms and its kept keys (a
  // reused line has them already).
  void finish(Frame &f) {
    VxeLine *line = f.line;
    if (!f.reused) complete(f);
    Role role = f.role;
    frames_.pop_back();
    if (!frames_.empty()) attach(role, line);
  }

  void complete(Frame &f) {
    VxeLine *line = f.line;
    if (f.attrKeys.repaired) repair(line);
    // The heading list reads the alarms of an alarm-marked line: one that does not read fails
    // here, where the load can still keep the note it had.
    // The repairs only ever add keys none of which puts a line there.
    if (f.attrKeys.longKey && VxeSubDoc::mayBeInToc(line->attr_) && line->attrGetBool(LineAttr::alarmMark))
      line->alarmList();
    if (!f.others.empty()) {
      JsonObjectBuilder kept;
      for (const Field &x : f.others) kept.add(x.key, valueOf(x.value, "\"" + std::string(x.key) + "\" is"));
      line->sideEdit().extraKeys = kept.take();
    }
    line->readDone();
  }

  // Attributes of older forms in today's.
  static void repair(VxeLine *line) {
    if (line->attrGetStr(LineAttr::t) == "para") {
      line->attrSetStr(LineAttr::doc, "num");
      line->attrErase(std::string(LineAttr::t.key));
    }
    if (line->attr_.contains("box") || line->attr_.contains("b")) {
      line->attrSetStr(LineAttr::blk, "box");
      line->attrErase("box");
      line->attrErase("b");
    }
    if (std::optional<std::string> listType = line->attrGetListType()) {
      if (*listType == "doc")
        line->attrSetValue(LineAttr::doc, "num");
      else
        line->attrSetStr(LineAttr::t, QString::fromStdString(*listType));
      line->attrErase("list");
    }
  }

  // A line read whole goes to its place in the line on top.
  void attach(Role role, VxeLine *line) {
    Frame &up = frames_.back();
    VxeLine *host = up.line;
    switch (role) {
      case Role::comment:
      case Role::floating:
        line->setTextCounted(false);
        line->parent_ = role == Role::floating ? host : nullptr;
        line->setIsPara(true);
        line->isFloating = role == Role::floating;
        line->subDoc = host->subDoc;
        up.attached.push_back(line);
        break;
      case Role::child:
        host->childrenAdd(line);
        break;
      case Role::desc:
        host->descSet(line);
        break;
      case Role::top:
        break;
    }
  }

  VxeDoc &doc_;
  LongIdLists *lists_;
  MapCache maps_;
  FlatMapBuilder flat_;  // the content map being read, kept for its buffer
  bool initChild_ = true;
  std::vector<Frame> frames_;
  std::vector<VxeLine *> unfilled_;  // lines holding fewer ids than positions
  TreeReadFacts facts_;
  qint64 lastId_ = 0;  // the last stored id read, once `anyId_`
  bool anyId_ = false;
};

void VxeLine::initJson(const Json *map, std::optional<qint64> lineId, bool initChild) {
  if (!map) {
    uid = lineId ? *lineId : subDoc->genUid();
    setIsPara(true);
    readDone();
    return;
  }
  LineReader<TreeIn>(*doc()).read(this, TreeIn(*map), initChild);
}

void VxeLine::initChildren(const Json &map) {
  LineReader<TreeIn>(*doc()).readChildren(this, map);
}

// A parser's buffers take about fifteen times the text it was made for. One per thread, made
// for this much text, serves the small notes (most of them) from note to note without fresh
// buffers; a larger note gets a parser of its own size, given back after reading, so that a
// load leaves at most that small parser (about a megabyte) behind.
constexpr size_t kKeptParserBytes = size_t(64) << 10;

// What loadStoredMember asks of a read: the key of the line tree, where the other keys go, and
// whether the key held a map.
struct VxeDoc::StoredMember {
  std::string_view key;
  Json &others;
  bool found = false;
};

void VxeDoc::loadStored(std::string_view text, bool useEndLine) {
  loadStoredText(text, useEndLine, nullptr);
}

bool VxeDoc::loadStoredMember(std::string_view text, std::string_view key, Json &others, bool useEndLine) {
  StoredMember member{key, others};
  loadStoredText(text, useEndLine, &member);
  return member.found;
}

bool VxeDoc::loadStoredText(std::string_view text, bool useEndLine, StoredMember *member) {
  // nlohmann, which read stored notes before, takes a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // The ids of a long line are read from the text itself, not from a parse (see LongIdLists).
  // In a note too large for the kept parser so are those of every line but the shortest: the
  // parse's memory, about 24 bytes per id, is written fresh at each load of such a note (its
  // parser is not kept), and those fresh pages cost more than the scan. In a note the kept
  // parser reads the scan costs more than it saves. When that way fails for any reason (a key
  // "ids" that is not a line's among them), the note is read as it stands, with the error that
  // gives.
  constexpr size_t kLongIdListBytes = size_t(1) << 20, kShortIdListBytes = 64;
  const size_t idListBytes = text.size() > kKeptParserBytes ? kShortIdListBytes : kLongIdListBytes;
  if (std::optional<LongIdLists> lists = longIdListsTakeOut(text, idListBytes)) {
    try {
      if (loadParsed(lists->text, &*lists, useEndLine, member)) return true;
    } catch (const std::exception &) {
    }
  }
  if (loadParsed(text, nullptr, useEndLine, member)) return true;
  // What simdjson refuses nlohmann may still read (an integer beyond 64 bits is a real number
  // to it); otherwise its error names the place.
  Json tree;
  try {
    tree = jsonParseLinear(text);
  } catch (const Json::exception &e) {
    throw DocReadError(std::string("the note is not JSON: ") + e.what());
  }
  if (!member) {
    initRoot(tree, useEndLine);
    return true;
  }
  if (!tree.is_object()) throw DocReadError("the note's content is not a map");
  auto it = tree.find(member->key);
  if (it == tree.end() || !it->is_object()) return true;
  initRoot(*it, useEndLine);
  member->found = true;
  Json others = Json::object();
  for (auto o = tree.begin(); o != tree.end(); ++o)
    if (o.key() != member->key) others[o.key()] = std::move(o.value());
  member->others = std::move(others);
  return true;
}

bool VxeDoc::loadParsed(std::string_view text, LongIdLists *lists, bool useEndLine, StoredMember *member) {
  // Each level of lines is a map and a list; values below a line nest up to their own limit.
  constexpr size_t kDepth = 2 * (kMaxLineDepth + 2) + kMaxValueDepth;
  thread_local simdjson::dom::parser parser;
  struct Release {
    ~Release() {
      if (parser.capacity() > kKeptParserBytes) parser = simdjson::dom::parser();
    }
  } release;
  const bool large = text.size() > kKeptParserBytes;
  bool parsed = parser.capacity() >= text.size() && parser.max_depth() >= kDepth;
  if (!parsed) parsed = parserAllocate(parser, std::max(text.size(), kKeptParserBytes), kDepth, large);
  // A text with room for the padding after it is parsed where it is; a large one is copied into
  // huge pages, as the parser's own buffers are (simdjson's copy would fault in every 4 KiB).
  const bool padded = lists && lists->text.capacity() - lists->text.size() >= simdjson::SIMDJSON_PADDING;
  std::unique_ptr<char[]> copy = parsed && !padded && large ? paddedCopyHuge(text) : nullptr;
  const char *in = copy ? copy.get() : text.data();
  if (!parsed || parser.parse(in, text.size(), !padded && !copy).error() != simdjson::SUCCESS) return false;
  std::optional<TapeIn> tree = TapeIn::root(parser.doc);
  Json others = Json::object();
  if (member) {
    if (!tree->isObject()) throw DocReadError("the note's content is not a map");
    // The last of repeated keys holds, as nlohmann reads them.
    std::optional<TapeIn> found;
    JsonObjectBuilder kept;
    bool convertible = true;
    tree->eachField([&](std::string_view key, const TapeIn &value) {
      if (key == member->key) {
        found = value;
      } else if (std::optional<Json> v = value.toJson(kMaxValueDepth)) {
        kept.add(key, std::move(*v));
      } else {
        convertible = false;
      }
    });
    // Deeper than the tape conversion goes: the fallback parse takes it.
    if (!convertible) return false;
    if (!found || !found->isObject()) return true;
    tree = found;
    others = kept.take();
    if (others.is_null()) others = Json::object();
  }
  initRootWith([&](VxeSubDoc *sd) {
    LineReader<TapeIn> reader(*this, lists);
    auto fill = [&](VxeLine *l) { reader.read(l, *tree, true); };
    sd->initRootLine(lineRead(sd, fill), useEndLine, &reader.facts());
    // A list nobody took was under a key "ids" that is not a line's: the note reads as it stands.
    if (lists && !lists->allTaken()) throw DocReadError("character ids taken out of the text were left over");
  });
  if (member) {
    member->found = true;
    member->others = std::move(others);
  }
  return true;
}
