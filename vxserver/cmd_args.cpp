#include "vxserver/cmd_args.h"

#include "cobase/json_parse.h"
#include "vxserver/services.h"

namespace vxserver {

namespace {
[[noreturn]] void bad(const char *key, const char *what) {
  throw ApiError("badCmd", std::string("\"") + key + "\" " + what);
}
}  // namespace

const Json &CmdArgs::need(const char *key) const {
  auto it = cmd_.find(key);
  if (it == cmd_.end() || it->is_null()) bad(key, "is missing");
  return *it;
}

int64_t CmdArgs::integer(const char *key) const {
  const Json &v = need(key);
  if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)) bad(key, "is out of range");
  if (!v.is_number_integer()) bad(key, "is not an integer");
  return v.get<int64_t>();
}

bool CmdArgs::boolean(const char *key) const {
  const Json &v = need(key);
  if (!v.is_boolean()) bad(key, "is not a boolean");
  return v.get<bool>();
}

std::string CmdArgs::text(const char *key) const {
  const Json &v = need(key);
  if (!v.is_string()) bad(key, "is not a text");
  return v.get<std::string>();
}

std::optional<int64_t> CmdArgs::optInteger(const char *key) const {
  auto it = cmd_.find(key);
  if (it == cmd_.end() || it->is_null()) return std::nullopt;
  return integer(key);
}

std::optional<Json> CmdArgs::optObject(const char *key) const {
  auto it = cmd_.find(key);
  if (it == cmd_.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) bad(key, "is not a map");
  return *it;
}

const Json &CmdArgs::list(const char *key) const {
  const Json &v = need(key);
  if (!v.is_array()) bad(key, "is not a list");
  return v;
}

std::optional<std::string> CmdArgs::optText(const char *key) const {
  auto it = cmd_.find(key);
  if (it == cmd_.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) bad(key, "is not a text");
  return it->get<std::string>();
}

std::string CmdArgs::jsonObjectText(const char *key, int64_t maxBytes, int maxDepth) const {
  std::string t = text(key);
  if (int64_t(t.size()) > maxBytes) bad(key, "is too large");
  if (jsonTextDepth(t) > maxDepth) bad(key, "is nested too deep");
  // Checked without building it: the handler keeps the text as given.
  const size_t first = t.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || t[first] != '{' || !Json::accept(t))
    bad(key, "does not hold a JSON object");
  return t;
}

std::string CmdArgs::objectOrText(const char *key, int64_t maxBytes, int maxDepth) const {
  const Json &v = need(key);
  if (!v.is_object()) return jsonObjectText(key, maxBytes, maxDepth);
  std::string t = v.dump();
  if (int64_t(t.size()) > maxBytes) bad(key, "is too large");
  return t;
}

namespace {

// nlohmann's parser events, of which only the top level's "type" and "session" are kept.
class HeadScan {
 public:
  explicit HeadScan(CommandHead &head) : head_(head) {}
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return value(Kind::null); }
  bool boolean(bool) { return value(Kind::other); }
  bool number_integer(number_integer_t) { return value(Kind::other); }
  bool number_unsigned(number_unsigned_t) { return value(Kind::other); }
  bool number_float(number_float_t, const string_t &) { return value(Kind::other); }
  bool string(string_t &v) { return value(Kind::text, &v); }
  bool binary(binary_t &) { return value(Kind::other); }
  bool start_object(std::size_t) {
    if (depth_ == 0) topIsMap_ = true;
    value(Kind::other);
    return ++depth_, true;
  }
  bool key(string_t &k) {
    if (depth_ == 1) key_ = std::move(k);
    return true;
  }
  bool end_object() { return --depth_, true; }
  bool start_array(std::size_t) {
    value(Kind::other);
    return ++depth_, true;
  }
  bool end_array() { return --depth_, true; }
  template <class Exception>
  bool parse_error(std::size_t, const std::string &, const Exception &) {
    return false;
  }
  bool topIsMap() const { return topIsMap_; }

 private:
  enum class Kind { null, text, other };
  // A repeated key counts with its last value, as the parse that follows takes it.
  bool value(Kind kind, std::string *text = nullptr) {
    if (depth_ != 1) return true;
    if (key_ == "type") {
      head_.type = kind == Kind::text ? std::optional<std::string>(*text) : std::nullopt;
    } else if (key_ == "session") {
      head_.session = kind == Kind::text ? std::optional<std::string>(*text) : std::nullopt;
      head_.sessionNotText = kind == Kind::other;
    }
    return true;
  }
  CommandHead &head_;
  int depth_ = 0;
  bool topIsMap_ = false;
  std::string key_;
};

}  // namespace

CommandHead readCommandHead(std::string_view body, int maxDepth) {
  if (jsonTextDepth(body) > maxDepth) throw ApiError("badCmd", "the command is nested too deep");
  CommandHead head;
  HeadScan scan(head);
  if (!Json::sax_parse(body.begin(), body.end(), &scan) || !scan.topIsMap())
    throw ApiError("badCmd", "the command is not a JSON object");
  return head;
}

Json parseCommand(std::string_view body) {
  const Json cmd = readJson(body);
  if (!cmd.is_object()) throw ApiError("badCmd", "the command is not a JSON object");
  return cmd;
}

Json readJson(std::string_view text) {
  try {
    return jsonParseLinear(text);
  } catch (const Json::exception &) {
    return Json(Json::value_t::discarded);
  }
}

}  // namespace vxserver
