#include "cobase/coYaml.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <QFile>
#include <QSaveFile>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "cobase/coCollect.h"
#include "cobase/utils.h"

namespace {

void appendHex(std::string &out, const char *prefix, unsigned code, int digits) {
  static const char hex[] = "0123456789ABCDEF";
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex[(code >> shift) & 0xF];
}

// Writes `text` as a double-quoted YAML scalar that reads back unchanged. Besides the quote and the
// backslash, everything a reader would fold, strip or refuse is escaped: line breaks and other C0
// and C1 controls, DEL, the line and paragraph separators, and the byte-order mark. The escapes are
// found on the UTF-8 bytes, so other characters (and any malformed bytes) pass as they are.
void appendQuoted(std::string &out, const std::string &text) {
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = [&](size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      appendHex(out, "\\x", c, 2);
    } else if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
      appendHex(out, "\\x", next(1), 2);
      i += 1;
    } else if ((c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) ||
               (c == 0xEF && next(1) == 0xBB && next(2) == 0xBF)) {
      appendHex(out, "\\u", ((c & 0x0F) << 12) | ((next(1) & 0x3F) << 6) | (next(2) & 0x3F), 4);
      i += 2;
    } else {
      out += char(c);
    }
  }
  out += '"';
}

std::string at(const YAML::Mark &mark) {
  if (mark.is_null()) return {};
  return " at line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1);
}

[[noreturn]] void fail(const YAML::Mark &mark, const std::string &what) {
  throw std::runtime_error("YAML" + at(mark) + ": " + what);
}

// A number no real number can hold is an error, not 0 or infinity.
Json realValue(std::string_view digits, const YAML::Mark &mark) {
  double real = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), real).ec ==
      std::errc::result_out_of_range)
    fail(mark, "the number " + std::string(digits) + " is out of range");
  return real;
}

// Decimal integers beyond 64 bits are an error (a real number would change their digits unseen);
// octal and hexadecimal ones stay texts.
Json integerValue(const std::string &text, std::string_view digits, int base, const YAML::Mark &mark) {
  const char *end = digits.data() + digits.size();
  int64_t small = 0;
  if (std::from_chars(digits.data(), end, small, base).ec == std::errc()) return small;
  uint64_t big = 0;
  if (digits.front() != '-' && std::from_chars(digits.data(), end, big, base).ec == std::errc()) return big;
  if (base != 10) return text;
  fail(mark, "the number " + std::string(digits) + " is out of range");
}

// A plain scalar read by the YAML core schema.
Json plainValue(const std::string &text, const YAML::Mark &mark) {
  static const std::regex decimal("[-+]?[0-9]+");
  static const std::regex octal("0o[0-7]+");
  static const std::regex hexadecimal("0x[0-9a-fA-F]+");
  static const std::regex real("[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?");
  static const std::regex infinity("[-+]?\\.(inf|Inf|INF)");
  static const std::regex nan("\\.(nan|NaN|NAN)");
  static const std::regex null("~|null|Null|NULL");
  if (text.empty() || std::regex_match(text, null)) return nullptr;
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  std::string_view number = text;
  if (text.front() == '+') number.remove_prefix(1);
  if (std::regex_match(text, decimal)) return integerValue(text, number, 10, mark);
  if (std::regex_match(text, octal)) return integerValue(text, std::string_view(text).substr(2), 8, mark);
  if (std::regex_match(text, hexadecimal))
    return integerValue(text, std::string_view(text).substr(2), 16, mark);
  if (std::regex_match(text, real)) return realValue(number, mark);
  if (std::regex_match(text, infinity)) {
    return text.front() == '-' ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
  }
  // A JSON-like value has no "not a number"; it would be written as an absent value.
  if (std::regex_match(text, nan)) fail(mark, "\"" + text + "\" (not a number) cannot be read");
  return text;
}

Json scalarValue(const std::string &tag, const std::string &value, const YAML::Mark &mark) {
  if (tag == "!" || tag == "tag:yaml.org,2002:str") return value;  // quoted, block or tagged text
  return plainValue(value, mark);
}

std::string kindText(const Json &value) {
  if (value.is_object()) return "a map";
  if (value.is_array()) return "a list";
  if (value.is_null()) return "nothing";
  return "the scalar \"" + (value.is_string() ? value.get<std::string>() : value.dump()) + "\"";
}

// Builds the plain value of one YAML document from the parser's events, without recursion of its
// own. What is wrong with the content (a key that is not a text, a number out of range, a top level
// that is not a map) is kept and reported once the whole text has parsed, so a syntax error further
// on still has its say; what could exhaust the stack or the memory stops the parse at once.
// Aliases are copies of their anchor's value, counted against kMaxAliasValues and, by the bytes
// of their texts, against kMaxAliasBytes, so neither a few lines of aliases of aliases nor many
// aliases of one long text can fill the memory; nesting stops at kYamlMaxDepth, well before
// the parser's own recursion outgrows a small stack; map keys are found through a hash index, so
// a map of many keys builds in linear time.
class JsonBuilder : public YAML::EventHandler {
 public:
  static constexpr size_t kMaxAliasValues = 100'000;
  static constexpr size_t kMaxAliasBytes = size_t(16) << 20;

  /// The document's top-level map.
  Json take() {
    if (error_) throw std::runtime_error(*error_);
    if (!done_) fail(YAML::Mark::null_mark(), "expected a map, found nothing");
    return std::move(result_);
  }

  /// `source`: the text being parsed, which must outlive the builder.
  explicit JsonBuilder(std::string_view source) : source_(source) {}

  // One file is one map: a second document is refused before it is read.
  void OnDocumentStart(const YAML::Mark &mark) override {
    if (documents_++ > 0) fail(mark, "a second document follows the first");
  }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark &mark, YAML::anchor_t anchor) override { complete(nullptr, {}, mark, anchor); }
  void OnScalar(const YAML::Mark &mark, const std::string &tag, YAML::anchor_t anchor,
                const std::string &value) override {
    if (tag == "!" || tag == "tag:yaml.org,2002:str") checkClosed(mark);
    Json scalar;
    try {
      scalar = scalarValue(tag, value, mark);
    } catch (const std::runtime_error &e) {
      keep(e.what());
    }
    const Size size{1, sizeOf(scalar)};
    complete(std::move(scalar), size, mark, anchor);
  }
  void OnAlias(const YAML::Mark &mark, YAML::anchor_t anchor) override {
    if (anchor >= anchors_.size() || !anchors_[anchor].done) fail(mark, "an alias inside its own anchor");
    const Anchored &a = anchors_[anchor];
    aliased_.values += a.size.values;
    aliased_.bytes += a.size.bytes;
    if (aliased_.values > kMaxAliasValues)
      fail(mark, "aliases expand to more than " + std::to_string(kMaxAliasValues) + " values");
    if (aliased_.bytes > kMaxAliasBytes)
      fail(mark, "aliases expand to more than " + std::to_string(kMaxAliasBytes) + " bytes");
    complete(Json(a.value), a.size, mark, 0);
  }
  void OnSequenceStart(const YAML::Mark &mark, const std::string &, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    start(Json::array(), mark, anchor);
  }
  void OnSequenceEnd() override { end(); }
  void OnMapStart(const YAML::Mark &mark, const std::string &, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    start(Json::object(), mark, anchor);
  }
  void OnMapEnd() override { end(); }

 private:
  // What a value holds, itself included: its values, and the bytes of its texts and keys (8 for
  // any other scalar).
  struct Size {
    size_t values = 1;
    size_t bytes = 8;
  };
  static size_t sizeOf(const Json &scalar) {
    return scalar.is_string() ? scalar.get_ref<const std::string &>().size() : 8;
  }

  struct Open {
    Json value;
    YAML::Mark mark;
    YAML::anchor_t anchor;
    Size size;
    bool expectKey = true;
    std::string key;
    std::unordered_map<std::string, size_t> index;  // key -> its place in the map
  };
  struct Anchored {
    Json value;
    Size size;
    bool done = false;
  };

  // The parser takes a quoted scalar that runs to the end of the text, line break included,
  // for a whole one: its closing quote is looked for here. `mark` is where the scalar starts,
  // at its anchor or tag when it has any.
  void checkClosed(const YAML::Mark &mark) const {
    size_t i = size_t(mark.pos);
    while (i < source_.size() && (source_[i] == '&' || source_[i] == '!')) {
      while (i < source_.size() && source_[i] != ' ' && source_[i] != '\t' && source_[i] != '\n') ++i;
      while (i < source_.size() &&
             (source_[i] == ' ' || source_[i] == '\t' || source_[i] == '\n' || source_[i] == '\r'))
        ++i;
    }
    if (i >= source_.size() || (source_[i] != '"' && source_[i] != '\'')) return;  // a block scalar
    const char quote = source_[i];
    for (++i; i < source_.size(); ++i) {
      if (quote == '"' && source_[i] == '\\') {
        ++i;
      } else if (source_[i] == quote) {
        if (quote == '"' || i + 1 >= source_.size() || source_[i + 1] != '\'') return;
        ++i;  // '' is a quote inside single quotes
      }
    }
    fail(mark, "a quoted text is not closed");
  }

  // The first thing wrong with the content.
  void keep(const std::string &error) {
    if (!error_) error_ = error;
  }

  void start(Json value, const YAML::Mark &mark, YAML::anchor_t anchor) {
    if (open_.size() >= kYamlMaxDepth)
      fail(mark, "nests deeper than " + std::to_string(kYamlMaxDepth) + " levels");
    if (anchor != 0) slot(anchor).done = false;
    open_.push_back({std::move(value), mark, anchor});
  }

  void end() {
    Open top = std::move(open_.back());
    open_.pop_back();
    if (top.anchor != 0) remember(top.anchor, top.value, top.size);
    complete(std::move(top.value), top.size, top.mark, 0);
  }

  Anchored &slot(YAML::anchor_t anchor) {
    if (anchor >= anchors_.size()) anchors_.resize(anchor + 1);
    return anchors_[anchor];
  }

  void remember(YAML::anchor_t anchor, const Json &value, Size size) {
    Anchored &a = slot(anchor);
    a.value = value;
    a.size = size;
    a.done = true;
  }

  // A whole value: into its container, or the result when it is the top level.
  void complete(Json value, Size size, const YAML::Mark &mark, YAML::anchor_t anchor) {
    if (anchor != 0) remember(anchor, value, size);
    if (open_.empty()) {
      if (!value.is_object()) keep("YAML" + at(mark) + ": expected a map, found " + kindText(value));
      result_ = std::move(value);
      done_ = true;
      return;
    }
    Open &parent = open_.back();
    if (parent.value.is_object() && parent.expectKey) {
      if (value.is_string())
        parent.key = value.get<std::string>();
      else
        keep("YAML key" + at(mark) + " is " + kindText(value) + ", not a text");
      parent.size.bytes += size.bytes;
      parent.expectKey = false;
      return;
    }
    parent.size.values += size.values;
    parent.size.bytes += size.bytes;
    if (parent.value.is_array()) {
      parent.value.push_back(std::move(value));
      return;
    }
    auto &entries = parent.value.get_ref<Json::object_t &>();
    const auto [place, fresh] = parent.index.try_emplace(parent.key, entries.size());
    if (fresh)
      entries.Container::emplace_back(parent.key, std::move(value));
    else
      (entries.begin() + place->second)->second = std::move(value);  // a repeated key: the last one holds
    parent.expectKey = true;
  }

  std::string_view source_;
  int documents_ = 0;
  std::vector<Open> open_;
  std::vector<Anchored> anchors_;
  Size aliased_{0, 0};
  Json result_;
  bool done_ = false;
  std::optional<std::string> error_;
};

// The first place where a text cannot be YAML: a byte that does not belong to valid UTF-8, or a
// control character YAML allows in no text (below U+0020 but tab and the line breaks, and
// DEL): the parser would cut a plain scalar at a NUL or take the stream for another encoding.
struct TextFault {
  int line;
  std::string what;
};
std::optional<TextFault> textFault(const std::string &bytes) {
  int line = 1;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (c == '\n') ++line;
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
        std::string code = "U+00";
        appendHex(code, "", c, 2);
        return TextFault{line, "the text holds the control character " + code};
      }
      ++i;
      continue;
    }
    const TextFault invalid{line, "the text is not valid UTF-8"};
    size_t n;
    uint32_t code, least;
    if ((c & 0xE0) == 0xC0) {
      n = 1, code = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, code = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, code = c & 0x07, least = 0x10000;
    } else {
      return invalid;
    }
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= bytes.size()) return invalid;
      const auto d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80) return invalid;
      code = (code << 6) | (d & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return invalid;
    i += n + 1;
  }
  return std::nullopt;
}

void loadInto(Json &defaults, const std::string &utf8) {
  if (const std::optional<TextFault> f = textFault(utf8))
    throw std::runtime_error("YAML at line " + std::to_string(f->line) + ": " + f->what);
  std::istringstream in(utf8);
  YAML::Parser parser(in);
  JsonBuilder builder(utf8);
  try {
    // The second call reads no further than the start of a second document, which is refused.
    if (parser.HandleNextDocument(builder)) parser.HandleNextDocument(builder);
  } catch (const YAML::ParserException &e) {
    throw std::runtime_error("invalid YAML at line " + std::to_string(e.mark.line + 1) + ", column " +
                             std::to_string(e.mark.column + 1) + ": " + e.msg);
  }
  mapMergeDeep(defaults, builder.take());
}

[[noreturn]] void fileError(const QString &what, const QString &path, const QString &why) {
  throw std::runtime_error((what + " " + path + ": " + why).toStdString());
}

}  // namespace

namespace {

// A key that reads back as the same text when written bare: a letter or "_" and then letters,
// digits, "_", "-" and "."; one that the core schema reads otherwise ("true", "null") is quoted.
bool keyPlain(const std::string &key) {
  const auto word = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; };
  if (key.empty() || !(std::isalpha(static_cast<unsigned char>(key[0])) || key[0] == '_')) return false;
  for (const char c : key)
    if (static_cast<unsigned char>(c) >= 0x80 || !word(static_cast<unsigned char>(c))) return false;
  return plainValue(key, YAML::Mark::null_mark()).is_string();
}

}  // namespace

std::string YamlWriter::write(const Json &map) const {
  std::string out;
  writeInternal(out, map, 0);
  // Texts pass as they are: one that is not UTF-8 would make a file the loader refuses.
  if (std::optional<TextFault> f = textFault(out))
    throw std::runtime_error("YAML: cannot write line " + std::to_string(f->line) + ": " + f->what);
  const auto first = out.find_first_not_of(" \n");
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \n") + 1 - first);
}

void YamlWriter::writeInternal(std::string &out, const Json &value, int indent) const {
  // What the loader would refuse is not written: the file could never be read back.
  if (value.is_structured() && size_t(indent) >= kYamlMaxDepth)
    throw std::runtime_error("YAML: the value nests deeper than " + std::to_string(kYamlMaxDepth) +
                             " levels");
  if (value.is_structured()) {
    writeBlock(out, value, indent);
  } else if (value.is_string()) {
    appendQuoted(out, value.get_ref<const std::string &>());
  } else if (value.is_number_float()) {
    const double real = value.get<double>();
    if (std::isnan(real)) throw std::runtime_error("YAML: \"not a number\" cannot be written");
    if (std::isinf(real))
      out += real > 0 ? ".inf" : "-.inf";
    else
      out += realText(real).toStdString();
  } else {
    out += value.dump();
  }
}

void YamlWriter::writeBlock(std::string &out, const Json &block, int indent) const {
  // An empty block written as nothing would read back as an absent value.
  if (block.empty()) {
    out += block.is_object() ? "{}" : "[]";
    return;
  }
  out += '\n';
  for (const auto &[key, value] : block.items()) {
    out.append(size_t(step_ * indent), ' ');
    if (!block.is_object()) {
      out += "- ";
    } else {
      if (keyPlain(key))
        out += key;
      else
        appendQuoted(out, key);
      out += ": ";
    }
    writeInternal(out, value, indent + 1);
    out += '\n';
  }
}

QString yaml2str(const Json &map) {
  return QString::fromStdString(YamlWriter(2).write(map));
}

QCoro::Task<> yamlSave(Json map, QString path) {
  const QByteArray bytes = yaml2str(map).toUtf8();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    fileError("cannot write", path, file.errorString());
  }
  co_return;
}

QCoro::Task<> yamlLoadIntoFromFile(Json &defaults, QString path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fileError("cannot read", path, file.errorString());
  const QByteArray bytes = file.readAll();
  try {
    loadInto(defaults, bytes.toStdString());
  } catch (const std::runtime_error &e) {
    fileError("cannot load", path, QString::fromStdString(e.what()));
  }
  co_return;
}

QCoro::Task<> yamlLoadInto(Json &defaults, QString text) {
  // A lone surrogate would be replaced on the way to UTF-8: it is as invalid as a stray byte.
  int line = 1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') ++line;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    else if (text[i].isSurrogate())
      throw std::runtime_error("YAML at line " + std::to_string(line) + ": the text is not valid Unicode");
  }
  loadInto(defaults, text.toStdString());
  co_return;
}
