// The line-map writer. One walk, without recursion, over a line and the lines below it gives
// either the stored text, appended to one buffer, or an nlohmann tree (jsonGet); the keys, their
// order and when each is written are decided here once for both.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "vxdoc/doc.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"

namespace {

// ---- stored text, byte for byte what nlohmann's dump() of the same tree gives
class TextOut {
 public:
  explicit TextOut(std::string &buf) : buf_(buf) {}

  void beginMap() { open('{'); }
  void endMap() { close('}'); }
  void beginList() { open('['); }
  void endList() { close(']'); }
  void key(std::string_view k) {
    comma();
    string(k);
    buf_ += ':';
    afterKey_ = true;
  }
  void value(const Json &v) {
    lead();
    json(v);
  }
  void value(qint64 v) {
    lead();
    number(v);
  }
  void text(const QString &s) {
    lead();
    utf16(s);
  }
  void ids(const CharIds &ids) {
    lead();
    buf_ += '[';
    for (int i = 0, n = ids.runCount(); i < n; ++i) {
      CharIds::Run r = ids.run(i);
      if (i) buf_ += ',';
      if (r.first >= 0)
        idRun(r);
      else
        for (qint64 k = 0; k < r.count; ++k) {
          if (k) buf_ += ',';
          number(r.first + k);
        }
    }
    buf_ += ']';
  }

 private:
  void comma() {
    if (!first_.back()) buf_ += ',';
    first_.back() = false;
  }
  // A value: right after its key, or the next entry of a list (or the whole text).
  void lead() {
    if (afterKey_)
      afterKey_ = false;
    else if (!first_.empty())
      comma();
  }
  void open(char c) {
    lead();
    buf_ += c;
    first_.push_back(true);
  }
  void close(char c) {
    buf_ += c;
    first_.pop_back();
  }

  // Consecutive ids, by counting up in decimal text: a note holds one id per character.
  void idRun(CharIds::Run r) {
    char digits[24];
    int len = int(std::to_chars(digits, digits + sizeof digits, r.first).ptr - digits);
    int lastLen = int(std::to_chars(digits, digits + sizeof digits, r.first + r.count - 1).ptr - digits);
    std::to_chars(digits, digits + sizeof digits, r.first);
    size_t mark = buf_.size();
    // No id is longer than the last one; each takes its comma.
    buf_.resize(mark + size_t(r.count) * size_t(lastLen + 1));
    char *o = buf_.data() + mark;
    for (qint64 k = 0; k < r.count; ++k) {
      if (k) *o++ = ',';
      o = std::copy(digits, digits + len, o);
      int d = len - 1;
      while (d >= 0 && digits[d] == '9') digits[d--] = '0';
      if (d >= 0) {
        ++digits[d];
      } else {
        std::copy_backward(digits, digits + len, digits + len + 1);
        digits[0] = '1';
        ++len;
      }
    }
    buf_.resize(size_t(o - buf_.data()));
  }

  template <class T>
  void number(T v) {
    char tmp[24];
    auto res = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, res.ptr);
  }

  // Values below a line are at most kMaxValueDepth deep (the reader and the records refuse
  // deeper ones), so this recursion stays shallow.
  void json(const Json &v) {
    switch (v.type()) {
      case Json::value_t::object: {
        buf_ += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
          if (!first) buf_ += ',';
          first = false;
          string(it.key());
          buf_ += ':';
          json(*it);
        }
        buf_ += '}';
        return;
      }
      case Json::value_t::array: {
        buf_ += '[';
        bool first = true;
        for (const Json &e : v) {
          if (!first) buf_ += ',';
          first = false;
          json(e);
        }
        buf_ += ']';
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
      case Json::value_t::number_float: {
        double d = v.get<double>();
        if (!std::isfinite(d)) {
          buf_ += "null";
          return;
        }
        // nlohmann's own shortest form ("1.0", "1e+20"), so that real numbers keep their bytes.
        char tmp[64];
        char *end = nlohmann::detail::to_chars(tmp, tmp + sizeof tmp, d);
        buf_.append(tmp, end);
        return;
      }
      case Json::value_t::boolean:
        buf_ += v.get<bool>() ? "true" : "false";
        return;
      case Json::value_t::null:
        buf_ += "null";
        return;
      default:
        buf_ += v.dump();
        return;
    }
  }

  // Writes the escape of `c` at `o` (at most six bytes); returns the end.
  static char *escapeInto(char *o, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    *o++ = '\\';
    switch (c) {
      case '"': *o++ = '"'; return o;
      case '\\': *o++ = '\\'; return o;
      case '\b': *o++ = 'b'; return o;
      case '\f': *o++ = 'f'; return o;
      case '\n': *o++ = 'n'; return o;
      case '\r': *o++ = 'r'; return o;
      case '\t': *o++ = 't'; return o;
      default:
        *o++ = 'u';
        *o++ = '0';
        *o++ = '0';
        *o++ = kHex[c >> 4];
        *o++ = kHex[c & 15];
        return o;
    }
  }
  void escaped(unsigned char c) {
    char tmp[6];
    buf_.append(tmp, escapeInto(tmp, c));
  }
  static bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

  void string(std::string_view s) {
    buf_ += '"';
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      auto c = static_cast<unsigned char>(s[i]);
      if (!needsEscape(c)) continue;
      buf_.append(s.data() + from, i - from);
      escaped(c);
      from = i + 1;
    }
    buf_.append(s.data() + from, s.size() - from);
    buf_ += '"';
  }

  // A text run, encoded straight from UTF-16; a lone half of a surrogate pair goes the way
  // QString's own conversion takes it.
  void utf16(const QString &s) {
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    qsizetype n = s.size();
    size_t mark = buf_.size();
    // No code unit takes more than six bytes (an escaped control character).
    buf_.resize(mark + 2 + size_t(n) * 6);
    char *o = buf_.data() + mark;
    *o++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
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
        if (c >= 0xDC00 || i + 1 >= n || p[i + 1] < 0xDC00 || p[i + 1] > 0xDFFF) {
          buf_.resize(mark);
          string(s.toStdString());
          return;
        }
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
    buf_.resize(size_t(o - buf_.data()));
  }

  std::string &buf_;
  std::vector<bool> first_;  // per open map or list: nothing written in it yet
  bool afterKey_ = false;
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
    // Each key is written once per map, so no search for an earlier one is needed.
    auto &items = top.get_ref<Json::object_t &>();
    items.emplace_back(std::string(key_), std::move(v));
    return items.back().second;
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
        if (line->desc_) {
          out_.key("desc");
          open(line->desc_, f.withCharId, true);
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
        if (f.withChildren && !line->children_.empty()) {
          if (f.index == 0) {
            out_.key("l");
            out_.beginList();
          }
          if (f.index < line->children_.size()) {
            bool withCharId = f.withCharId;
            open(line->children_[f.index++], withCharId, true);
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
      else
        out_.value(n.map());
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
  std::string buf;
  buf.reserve(size_t(root()->totalLength()) * 2 + size_t(root()->visitCount()) * 64 + 64);
  TextOut out(buf);
  LineWriter<TextOut>(out).write(root(), {.withCharId = withCharId, .withChildren = true});
  return buf;
}
