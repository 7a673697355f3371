#include "cobase/coYaml.h"

#include <yaml-cpp/yaml.h>

#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cstdint>
#include <limits>
#include <regex>
#include <stdexcept>

#include "cobase/coCollect.h"
#include "cobase/utils.h"

namespace {

// Aliases can make a node contain itself; deeper than this is taken for such a loop.
constexpr int kMaxDepth = 1000;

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

std::string where(const YAML::Node &node) {
  const YAML::Mark mark = node.Mark();
  if (mark.is_null()) return {};
  return " at line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1);
}

std::string kindText(const YAML::Node &node) {
  switch (node.Type()) {
    case YAML::NodeType::Map:
      return "a map";
    case YAML::NodeType::Sequence:
      return "a list";
    case YAML::NodeType::Scalar:
      return "the scalar \"" + node.Scalar() + "\"";
    default:
      return "nothing";
  }
}

// Decimal integers beyond 64 bits become real numbers; octal and hexadecimal ones stay texts.
Json integerValue(const std::string &text, std::string_view digits, int base) {
  const char *end = digits.data() + digits.size();
  int64_t small = 0;
  if (std::from_chars(digits.data(), end, small, base).ec == std::errc()) return small;
  uint64_t big = 0;
  if (digits.front() != '-' && std::from_chars(digits.data(), end, big, base).ec == std::errc()) return big;
  if (base != 10) return text;
  double real = 0;
  std::from_chars(digits.data(), end, real);
  return real;
}

// A plain scalar read by the YAML core schema. Absent values arrive as null nodes already.
Json plainValue(const std::string &text) {
  static const std::regex decimal("[-+]?[0-9]+");
  static const std::regex octal("0o[0-7]+");
  static const std::regex hexadecimal("0x[0-9a-fA-F]+");
  static const std::regex real("[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?");
  static const std::regex infinity("[-+]?\\.(inf|Inf|INF)");
  static const std::regex nan("\\.(nan|NaN|NAN)");
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  std::string_view number = text;
  if (!text.empty() && text.front() == '+') number.remove_prefix(1);
  if (std::regex_match(text, decimal)) return integerValue(text, number, 10);
  if (std::regex_match(text, octal)) return integerValue(text, std::string_view(text).substr(2), 8);
  if (std::regex_match(text, hexadecimal)) return integerValue(text, std::string_view(text).substr(2), 16);
  if (std::regex_match(text, real)) {
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
  }
  if (std::regex_match(text, infinity)) {
    return text.front() == '-' ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
  }
  if (std::regex_match(text, nan)) return std::numeric_limits<double>::quiet_NaN();
  return text;
}

Json scalarValue(const YAML::Node &node) {
  const std::string &tag = node.Tag();
  if (tag == "!" || tag == "tag:yaml.org,2002:str") return node.Scalar();  // quoted, block or tagged text
  return plainValue(node.Scalar());
}

Json convert(const YAML::Node &node, int depth);

void requireType(const YAML::Node &node, YAML::NodeType::value type, const char *expected) {
  if (node.Type() != type) {
    throw std::runtime_error(std::string("YAML") + where(node) + ": expected " + expected + ", found " +
                             kindText(node));
  }
}

Json mapOf(const YAML::Node &node, int depth) {
  requireType(node, YAML::NodeType::Map, "a map");
  Json out = Json::object();
  for (const auto &entry : node) {
    const YAML::Node &key = entry.first;
    Json text = key.IsScalar() ? scalarValue(key) : Json();
    if (!text.is_string()) {
      throw std::runtime_error("YAML key" + where(key) + " is " + kindText(key) + ", not a text");
    }
    out[text.get_ref<const std::string &>()] = convert(entry.second, depth + 1);
  }
  return out;
}

Json listOf(const YAML::Node &node, int depth) {
  requireType(node, YAML::NodeType::Sequence, "a list");
  Json out = Json::array();
  for (const auto &element : node) out.push_back(convert(element, depth + 1));
  return out;
}

Json convert(const YAML::Node &node, int depth) {
  if (depth > kMaxDepth) {
    throw std::runtime_error("YAML" + where(node) + " nests deeper than " + std::to_string(kMaxDepth) +
                             " levels (an alias inside its own anchor?)");
  }
  switch (node.Type()) {
    case YAML::NodeType::Map:
      return mapOf(node, depth);
    case YAML::NodeType::Sequence:
      return listOf(node, depth);
    case YAML::NodeType::Scalar:
      return scalarValue(node);
    default:
      return nullptr;
  }
}

YAML::Node parse(const QString &text) {
  try {
    return YAML::Load(text.toStdString());
  } catch (const YAML::ParserException &e) {
    throw std::runtime_error("invalid YAML at line " + std::to_string(e.mark.line + 1) + ", column " +
                             std::to_string(e.mark.column + 1) + ": " + e.msg);
  }
}

void loadInto(Json &defaults, const QString &text) {
  mapMergeDeep(defaults, yaml2map(parse(text)));
}

[[noreturn]] void fileError(const QString &what, const QString &path, const QString &why) {
  throw std::runtime_error((what + " " + path + ": " + why).toStdString());
}

}  // namespace

std::string YamlWriter::write(const Json &map) const {
  std::string out;
  writeInternal(out, map, 0);
  const auto first = out.find_first_not_of(" \n");
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \n") + 1 - first);
}

void YamlWriter::writeInternal(std::string &out, const Json &value, int indent) const {
  if (value.is_structured()) {
    writeBlock(out, value, indent);
  } else if (value.is_string()) {
    appendQuoted(out, value.get_ref<const std::string &>());
  } else if (value.is_number_float()) {
    out += realText(value.get<double>()).toStdString();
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
    out += block.is_object() ? key + ": " : std::string("- ");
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
  const QString text = QString::fromUtf8(file.readAll());
  try {
    loadInto(defaults, text);
  } catch (const std::runtime_error &e) {
    fileError("cannot load", path, QString::fromStdString(e.what()));
  }
  co_return;
}

QCoro::Task<> yamlLoadInto(Json &defaults, QString text) {
  loadInto(defaults, text);
  co_return;
}

Json yaml2map(const YAML::Node &node) {
  return mapOf(node, 0);
}

Json yaml2list(const YAML::Node &node) {
  return listOf(node, 0);
}
