#include "vxserver/cmd_args.h"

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
  if (jsonDepth(t) > maxDepth) bad(key, "is nested too deep");
  const Json doc = Json::parse(t, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) bad(key, "does not hold a JSON object");
  return t;
}

std::string CmdArgs::objectOrText(const char *key, int64_t maxBytes, int maxDepth) const {
  const Json &v = need(key);
  if (!v.is_object()) return jsonObjectText(key, maxBytes, maxDepth);
  std::string t = v.dump();
  if (int64_t(t.size()) > maxBytes) bad(key, "is too large");
  return t;
}

int jsonDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) deepest = depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

Json parseCommand(std::string_view body, int maxDepth) {
  if (jsonDepth(body) > maxDepth) throw ApiError("badCmd", "the command is nested too deep");
  Json cmd = Json::parse(body, nullptr, false);
  if (cmd.is_discarded() || !cmd.is_object()) throw ApiError("badCmd", "the command is not a JSON object");
  return cmd;
}

}  // namespace vxserver
