#pragma once
// Typed access to the keys of a command. A missing key or a value of another kind is the
// client's fault and answers "badCmd", naming the key.
#include "cobase/json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vxserver {

class CmdArgs {
 public:
  explicit CmdArgs(const Json &cmd) : cmd_(cmd) {}
  int64_t integer(const char *key) const;
  bool boolean(const char *key) const;
  std::string text(const char *key) const;
  /// A text, or none when the key is missing or null.
  std::optional<std::string> optText(const char *key) const;
  /// An integer, or none when the key is missing or null.
  std::optional<int64_t> optInteger(const char *key) const;
  /// A JSON object, or none when the key is missing or null.
  std::optional<Json> optObject(const char *key) const;
  /// A list.
  const Json &list(const char *key) const;
  /// A text of at most `maxBytes` that holds a JSON object; returned as given.
  std::string jsonObjectText(const char *key, int64_t maxBytes, int maxDepth) const;
  /// The same from a key that holds either such a text or the JSON object itself (then its text).
  std::string objectOrText(const char *key, int64_t maxBytes, int maxDepth) const;

 private:
  const Json &need(const char *key) const;
  const Json &cmd_;
};

/// The two keys a command is routed by, read from its text without building it, so that a
/// large command is parsed only once its session may run it.
struct CommandHead {
  std::optional<std::string> type;     // none when missing or not a text
  std::optional<std::string> session;  // none when missing or null
  bool sessionNotText = false;
};
/// Reads the head of a request body; a text nested deeper than `maxDepth` (counted before any
/// parse), malformed, or other than a JSON object answers "badCmd".
CommandHead readCommandHead(std::string_view body, int maxDepth);
/// Parses a request body whose head was read, in time linear in its keys.
Json parseCommand(std::string_view body);
/// A stored or given JSON text parsed in time linear in its keys; a discarded value when it is
/// not JSON (as `Json::parse(text, nullptr, false)` gives).
Json readJson(std::string_view text);

}  // namespace vxserver
