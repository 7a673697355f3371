// The line-map writer. One walk, without recursion, over a line and the lines below it gives
// either the stored text, appended to one buffer, or an nlohmann tree (jsonGet); the keys, their
// order and when each is written are decided here once for both.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/json_deep.h"

namespace {

int decimalLength(qint64 v) {
  char digits[24];
  return int(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
}

// ---- stored text, byte for byte what nlohmann's dump() of the same tree gives. It is written
// through a cursor into a buffer sized once from an estimate (and grown when that falls short),
// not appended piece by piece: a note holds one id and a few bytes of text per character.
class TextOut {
 public:
  /// Writes into `buf`, with room for `expected` bytes to begin with; `done` cuts it to the text.
  TextOut(std::string &buf, size_t expected) : buf_(buf) {
    buf_.reserve(std::max<size_t>(expected, 64));
    o_ = end_ = buf_.data();
  }
  void done() { buf_.resize(size_t(o_ - buf_.data())); }

  void beginMap() { open('{'); }
  void endMap() { close('}'); }
  void beginList() { open('['); }
  void endList() { close(']'); }
  void key(std::string_view k) {
    comma();
    string(k);
    put(':');
  }
  void value(const Json &v) {
    comma();
    json(v);
  }
  /// A value that lives until the write ends and may come again: the content maps lines share
  /// (a load makes each style marker once). Written the first time, copied from there after.
  void repeatedValue(const Json &v) {
    repeated(&v, [&] { json(v); });
  }
  /// A content map, `shared` when it outlives the write (as for repeatedValue). One read flat
  /// is written from its fields, without its nlohmann form.
  void contentMap(const CNode &n, bool shared) {
    std::string_view f = n.flatFields();
    if (f.empty()) {
      shared ? repeatedValue(n.map()) : value(n.map());
    } else if (shared) {
      repeated(f.data(), [&] { flat(f); });
    } else {
      comma();
      flat(f);
    }
  }
  void value(qint64 v) {
    comma();
    number(v);
  }
  void text(const QString &s) {
    comma();
    utf16(s);
  }
  void ids(const CharIds &ids) {
    comma();
    put('[');
    for (int i = 0, n = ids.runCount(); i < n; ++i) {
      CharIds::Run r = ids.run(i);
      if (i) put(',');
      if (r.first >= 0)
        idRun(r);
      else
        for (qint64 k = 0; k < r.count; ++k) {
          if (k) put(',');
          number(r.first + k);
        }
    }
    put(']');
  }

 private:
  // Written the first time, copied from there after; `v` names the value.
  template <class Write>
  void repeated(const void *v, Write &&write) {
    comma();
    Written &w = written_[(reinterpret_cast<uintptr_t>(v) >> 4) % written_.size()];
    if (w.value == v) {
      room(w.size);  // first: growing moves the text copied from
      std::memcpy(o_, buf_.data() + w.at, w.size);
      o_ += w.size;
      return;
    }
    size_t at = size_t(o_ - buf_.data());
    write();
    w = {v, at, size_t(o_ - buf_.data()) - at};
  }
  // The same bytes as `json` of the map the fields make.
  void flat(std::string_view fields) {
    put('{');
    bool first = true;
    FlatMapView(fields).each([&](std::string_view key, const FlatValue &v) {
      if (!first) put(',');
      first = false;
      string(key);
      put(':');
      switch (v.type) {
        case FlatValue::Type::null:
          return put("null");
        case FlatValue::Type::boolean:
          return put(v.boolean ? "true" : "false");
        case FlatValue::Type::integer:
          return number(v.integer);
        case FlatValue::Type::unsigned_:
          return number(v.unsigned_);
        case FlatValue::Type::real:
          return real(v.real);
        case FlatValue::Type::text:
          return string(v.text);
      }
    });
    put('}');
  }

  // Room for `n` more bytes at the cursor: one test in line on every write.
  void room(size_t n) {
    if (size_t(end_ - o_) < n) grow(n);
  }
  // The string is lengthened a step at a time within its room (its new bytes are cleared
  // first), so that clearing and writing meet in the cache and the unused room is never
  // touched; past the room, the room doubles. Kept out of line, so that `room` stays small.
  [[gnu::noinline]] void grow(size_t n) {
    constexpr size_t kStep = size_t(128) << 10;
    size_t used = size_t(o_ - buf_.data());
    if (used + n > buf_.capacity()) buf_.reserve(std::max(buf_.capacity() * 2, used + n));
    buf_.resize(std::min(buf_.capacity(), used + std::max(n, kStep)));
    o_ = buf_.data() + used;
    end_ = buf_.data() + buf_.size();
  }
  void put(char c) {
    room(1);
    *o_++ = c;
  }
  void put(std::string_view s) {
    room(s.size());
    std::memcpy(o_, s.data(), s.size());
    o_ += s.size();
  }

  // Before a key, or a value that is not the first of its list nor right after its key (nor
  // the whole text): the byte before tells, as no value ends in '{', '[' or ':'.
  void comma() {
    if (o_ == buf_.data()) return;
    char before = o_[-1];
    if (before != '{' && before != '[' && before != ':') put(',');
  }
  void open(char c) {
    comma();
    put(c);
  }
  void close(char c) { put(c); }

  // Consecutive ids, by counting up in decimal text: a note holds one id per character. Ten
  // ids in a row differ in their last digit only, so the rest is carried once per ten.
  void idRun(CharIds::Run r) {
    if (r.count <= 0) return;
    char digits[24] = {};  // zero after the digits
    int len = int(std::to_chars(digits, digits + sizeof digits, r.first).ptr - digits);
    // No id is longer than the last one; each takes a comma after it, and the last one the
    // whole of `digits`, which is copied at a fixed size.
    room(size_t(r.count) * size_t(decimalLength(r.first + r.count - 1) + 1) + sizeof digits);
    char *o = o_;
    for (qint64 left = r.count;;) {
      int last = digits[len - 1] - '0';
      int n = int(std::min<qint64>(left, 10 - last));
      if (std::endian::native == std::endian::little && len < 16) {
        // The id and its comma held in two words and written as they are; the last digit is
        // counted up in its byte, which never carries (it stays at most '9'). The bytes after
        // the digits are zero, and the comma goes into them.
        uint64_t lo, hi;
        std::memcpy(&lo, digits, 8);
        std::memcpy(&hi, digits + 8, 8);
        (len < 8 ? lo : hi) |= uint64_t(',') << (8 * (len % 8));
        const uint64_t one = uint64_t(1) << (8 * ((len - 1) % 8));
        const uint64_t loStep = len <= 8 ? one : 0, hiStep = len <= 8 ? 0 : one;
        for (int j = 0; j < n; ++j) {
          std::memcpy(o, &lo, 8);
          std::memcpy(o + 8, &hi, 8);
          o += len + 1;
          lo += loStep;
          hi += hiStep;
        }
      } else {
        for (int j = 0; j < n; ++j) {
          std::memcpy(o, digits, sizeof digits);
          o[len - 1] = char('0' + last + j);
          o[len] = ',';
          o += len + 1;
        }
      }
      left -= n;
      if (left == 0) break;
      // The next id after one ending in 9.
      digits[len - 1] = '0';
      int d = len - 2;
      while (d >= 0 && digits[d] == '9') digits[d--] = '0';
      if (d >= 0) {
        ++digits[d];
      } else {
        std::copy_backward(digits, digits + len, digits + len + 1);
        digits[0] = '1';
        ++len;
      }
    }
    o_ = o - 1;  // the last comma
  }

  template <class T>
  void number(T v) {
    room(24);
    o_ = std::to_chars(o_, o_ + 24, v).ptr;
  }

  // Values below a line are at most kMaxValueDepth deep (the reader and the records refuse
  // deeper ones), so this recursion stays shallow.
  void json(const Json &v) {
    switch (v.type()) {
      case Json::value_t::object: {
        put('{');
        bool first = true;
        for (const auto &[k, x] : v.get_ref<const Json::object_t &>()) {
          if (!first) put(',');
          first = false;
          string(k);
          put(':');
          json(x);
        }
        put('}');
        return;
      }
      case Json::value_t::array: {
        put('[');
        bool first = true;
        for (const Json &e : v.get_ref<const Json::array_t &>()) {
          if (!first) put(',');
          first = false;
          json(e);
        }
        put(']');
        return;
      }
      case Json::value_t::string:
        string(v.get_ref<const std::string &>());
        return;
      case Json::value_t::number_integer:
        number(v.get<qint64>());
        return;
      case Json::value_t::number_unsigned:
        number(v.get<quint64>());
        return;
      case Json::value_t::number_float:
        return real(v.get<double>());
      case Json::value_t::boolean:
        return put(v.get<bool>() ? "true" : "false");
      case Json::value_t::null:
        return put("null");
      default:
        return put(v.dump());
    }
  }

  void real(double d) {
    if (!std::isfinite(d)) return put("null");
    // nlohmann's own shortest form ("1.0", "1e+20"), so that real numbers keep their bytes.
    room(64);
    o_ = nlohmann::detail::to_chars(o_, o_ + 64, d);
  }

  // Writes the escape of `c` at `o` (at most six bytes); returns the end.
  static char *escapeInto(char *o, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    *o++ = '\\';
    switch (c) {
      case '"':
        *o++ = '"';
        return o;
      case '\\':
        *o++ = '\\';
        return o;
      case '\b':
        *o++ = 'b';
        return o;
      case '\f':
        *o++ = 'f';
        return o;
      case '\n':
        *o++ = 'n';
        return o;
      case '\r':
        *o++ = 'r';
        return o;
      case '\t':
        *o++ = 't';
        return o;
      default:
        *o++ = 'u';
        *o++ = '0';
        *o++ = '0';
        *o++ = kHex[c >> 4];
        *o++ = kHex[c & 15];
        return o;
    }
  }
  static bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

  void string(std::string_view s) {
    // No byte takes more than six (an escaped control character).
    room(2 + s.size() * 6);
    char *o = o_;
    *o++ = '"';
    for (char ch : s) {
      auto c = static_cast<unsigned char>(ch);
      if (needsEscape(c))
        o = escapeInto(o, c);
      else
        *o++ = ch;
    }
    *o++ = '"';
    o_ = o;
  }

  // Four code units at `p` written at `o` as four bytes when each is ASCII that needs no
  // escape, the most of most text; false, with nothing written, otherwise. Each unit is tested
  // in its 16-bit lane of one word: a borrow out of a lane can only mark the lane above it too,
  // so a false answer may be wrong but a true one never is.
  static bool plainAscii4(const char16_t *p, char *o) {
    if constexpr (std::endian::native != std::endian::little) return false;
    constexpr uint64_t kLanes = 0x0001000100010001, kHigh = kLanes * 0x8000;
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if (w & (kLanes * 0xFF80)) return false;  // 0x80 or above
    // Lanes where x is below k (all lanes are below 0x80 by now).
    auto below = [](uint64_t x, uint64_t k) { return (x - kLanes * k) & ~x & kHigh; };
    if (below(w, 0x20) | below(w ^ (kLanes * '"'), 1) | below(w ^ (kLanes * '\\'), 1)) return false;
    uint32_t bytes =
        uint32_t((w & 0xFF) | ((w >> 8) & 0xFF00) | ((w >> 16) & 0xFF0000) | ((w >> 24) & 0xFF000000));
    std::memcpy(o, &bytes, sizeof bytes);
    return true;
  }

  // A text run, encoded straight from UTF-16; a lone half of a surrogate pair goes the way
  // QString's own conversion takes it.
  void utf16(const QString &s) {
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    qsizetype n = s.size();
    // No code unit takes more than six bytes (an escaped control character).
    room(2 + size_t(n) * 6);
    char *o = o_;
    *o++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
      for (; i + 4 <= n && plainAscii4(p + i, o); i += 4) o += 4;
      if (i == n) break;
      char32_t c = p[i];
      if (c < 0x80) {
        if (needsEscape(static_cast<unsigned char>(c)))
          o = escapeInto(o, static_cast<unsigned char>(c));
        else
          *o++ = char(c);
        continue;
      }
      if (c < 0x800) {
        *o++ = char(0xC0 | (c >> 6));
        *o++ = char(0x80 | (c & 0x3F));
        continue;
      }
      if (c >= 0xD800 && c <= 0xDFFF) {
        if (c >= 0xDC00 || i + 1 >= n || p[i + 1] < 0xDC00 || p[i + 1] > 0xDFFF)
          return string(s.toStdString());
        c = 0x10000 + ((c - 0xD800) << 10) + (p[++i] - 0xDC00);
        *o++ = char(0xF0 | (c >> 18));
        *o++ = char(0x80 | ((c >> 12) & 0x3F));
      } else {
        *o++ = char(0xE0 | (c >> 12));
      }
      *o++ = char(0x80 | ((c >> 6) & 0x3F));
      *o++ = char(0x80 | (c & 0x3F));
    }
    *o++ = '"';
    o_ = o;
  }

  // Where a repeated value was written, in slots by its address (a later one takes the slot).
  struct Written {
    const void *value = nullptr;
    size_t at = 0, size = 0;
  };
  std::array<Written, 64> written_{};

  std::string &buf_;
  char *o_ = nullptr;    // the cursor
  char *end_ = nullptr;  // of the buffer
};

// ---- an nlohmann tree; entries are only ever added to the innermost open map or list, so the
// pointers to the open ones stay valid
class TreeOut {
 public:
  void beginMap() { stack_.push_back(&place(Json::object())); }
  void endMap() { stack_.pop_back(); }
  void beginList() { stack_.push_back(&place(Json::array())); }
  void endList() { stack_.pop_back(); }
  void key(std::string_view k) { key_ = k; }
  void value(const Json &v) { place(v); }
  void repeatedValue(const Json &v) { place(v); }
  void contentMap(const CNode &n, bool) { place(n.map()); }
  void value(qint64 v) { place(Json(v)); }
  void text(const QString &s) { place(Json(s.toStdString())); }
  void ids(const CharIds &ids) { place(Json(ids.toVector())); }
  Json take() { return std::move(root_); }

 private:
  Json &place(Json v) {
    if (stack_.empty()) return root_ = std::move(v);
    Json &top = *stack_.back();
    if (top.is_array()) {
      auto &items = top.get_ref<Json::array_t &>();
      items.push_back(std::move(v));
      return items.back();
    }
    // Each key is written once per map, so no search for an earlier one is needed; the map
    // grows without copying the description and comment lines written into it already.
    return jsonAppend(top.get_ref<Json::object_t &>(), std::string(key_), std::move(v));
  }

  Json root_;
  std::vector<Json *> stack_;
  std::string_view key_;
};

}  // namespace

template <class Out>
class LineWriter {
 public:
  explicit LineWriter(Out &out) : out_(out) {}

  void write(const VxeLine *top, const JsonGetOpt &opt) {
    open(top, opt.withCharId, opt.withChildren);
    Frame &f = frames_.back();
    f.start = opt.start;
    f.end = opt.end;
    if (opt.end && *opt.end == 0) {
      shortForm(top);
      return;
    }
    while (!frames_.empty()) step();
  }

 private:
  enum class Phase { desc, cmts, qna, widgets, content, children, close };
  struct Frame {
    const VxeLine *line;
    bool withCharId, withChildren;
    Phase phase = Phase::desc;
    size_t index = 0;
    std::optional<int> start, end;
  };

  // A line's map up to its attributes: the keys kept from the map it was read from, its uid.
  void open(const VxeLine *line, bool withCharId, bool withChildren) {
    out_.beginMap();
    if (line->side().extraKeys.is_object()) {
      bool enc = line->enciphered();
      for (auto it = line->side().extraKeys.begin(); it != line->side().extraKeys.end(); ++it) {
        if (enc && it.key() == "enc") continue;  // written in its own place below
        out_.key(it.key());
        out_.value(*it);
      }
    }
    out_.key("u");
    out_.value(line->uid);
    frames_.push_back({line, withCharId, withChildren});
  }

  // `end` 0: the uid, the paragraph flag alone and no content.
  void shortForm(const VxeLine *line) {
    Json a = Json::object();
    const Json *p = line->attr_.find("p");
    a["p"] = p ? *p : Json();
    out_.key("a");
    out_.value(a);
    out_.key("c");
    out_.value(Json::array());
    out_.endMap();
    frames_.pop_back();
  }

  // The next key of the line on top, or the next line below it.
  void step() {
    Frame &f = frames_.back();
    const VxeLine *line = f.line;
    switch (f.phase) {
      case Phase::desc:
        out_.key("a");
        out_.beginMap();
        line->attr_.forEach([&](std::string_view k, const Json &v) {
          out_.key(k);
          out_.value(v);
        });
        out_.endMap();
        f.phase = Phase::cmts;
        if (line->desc()) {
          out_.key("desc");
          open(line->desc(), f.withCharId, true);
        }
        return;
      case Phase::cmts:
        if (nextIn(f, line->side().cmts.operator->(), "cmts")) return;
        f.phase = Phase::qna;
        return;
      case Phase::qna:
        if (const auto &qna = line->side().qna) {
          out_.key("qna");
          out_.value(qna->toJson());
        }
        if (const auto &clubQna = line->side().clubQna) {
          Json states = Json::object();
          auto &items = states.get_ref<Json::object_t &>();
          for (const auto &[club, st] : *clubQna) items.emplace_back(club, st.toJson());
          out_.key("clubQna");
          out_.value(states);
        }
        f.phase = Phase::widgets;
        return;
      case Phase::widgets:
        if (nextIn(f, line->side().widgets.operator->(), "widgets")) return;
        f.phase = Phase::content;
        return;
      case Phase::content:
        content(f);
        f.phase = Phase::children;
        return;
      case Phase::children:
        if (f.withChildren && !line->children().empty()) {
          if (f.index == 0) {
            out_.key("l");
            out_.beginList();
          }
          if (f.index < line->children().size()) {
            bool withCharId = f.withCharId;
            open(line->children()[f.index++], withCharId, true);
            return;
          }
          out_.endList();
        }
        f.phase = Phase::close;
        return;
      case Phase::close:
        out_.endMap();
        frames_.pop_back();
        return;
    }
  }

  // Comment and floating-object lines: with their children, always without ids.
  bool nextIn(Frame &f, const std::vector<VxeLine *> *list, const char *key) {
    if (!list) return false;
    if (f.index == 0) {
      out_.key(key);
      out_.beginList();
    }
    if (f.index < list->size()) {
      open((*list)[f.index++], false, true);
      return true;
    }
    out_.endList();
    f.index = 0;
    return false;
  }

  void content(const Frame &f) {
    const VxeLine *line = f.line;
    if (line->enciphered()) {
      out_.key("enc");
      if (const auto &enc = line->side().enc)
        out_.text(*enc);
      else
        out_.value(Json());
      return;
    }
    int len = line->length();
    int start = f.start.value_or(0), end = f.end.value_or(len);
    bool whole = start <= 0 && end >= len;
    Content cut = whole ? Content() : line->contentCut(start, end);
    const Content &c = whole ? line->content_ : cut;
    out_.key("c");
    out_.beginList();
    for (const CNode &n : c) {
      if (n.isText())
        out_.text(n.text());
      else  // with `whole`, the line's own maps, which outlive the write
        out_.contentMap(n, whole);
    }
    out_.endList();
    if (f.withCharId && whole) {
      out_.key("ids");
      out_.ids(line->ids_);
    }
  }

  Out &out_;
  std::vector<Frame> frames_;
};

Json VxeLine::jsonGet(const JsonGetOpt &opt) const {
  TreeOut out;
  LineWriter<TreeOut>(out).write(this, opt);
  return out.take();
}

std::string VxeDoc::storedText(bool withCharId) {
  rootSubDoc()->correctUnique();
  // Room for the whole text at once, as growing the buffer copies it over: a line's keys and
  // attributes, up to three bytes per character of text and, with ids, an id of the longest
  // length and its comma per character.
  // A root without lines counts -1 positions (no line, so no gap between lines either).
  size_t idBytes = withCharId ? size_t(decimalLength(charIdCnt)) + 1 : 0;
  size_t positions = size_t(std::max(root()->totalLength(), 0));
  std::string buf;
  TextOut out(buf, positions * (3 + idBytes) + size_t(root()->visitCount()) * 128);
  LineWriter<TextOut>(out).write(root(), {.withCharId = withCharId, .withChildren = true});
  out.done();
  return buf;
}
