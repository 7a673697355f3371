#pragma once
// simdjson's reading of a JSON text, built into the Json maps the rest of the code holds. It is
// a shortcut and never a judge: what simdjson refuses (an integer beyond 64 bits, a nesting past
// its limit, malformed text) is left to nlohmann's reader, which reads or refuses it as always.
#include <simdjson.h>

#include <optional>
#include <string_view>

#include "cobase/json.h"

/// A value simdjson read, built as jsonParseLinear builds it from the same text: maps through
/// JsonObjectBuilder (a repeated key keeps its first place and its last value), and a number
/// without a minus sign unsigned, as nlohmann's parser keeps one ("-0" too: the same value,
/// written back as 0). The nesting is at most simdjson's depth limit.
Json jsonOf(simdjson::dom::element e);

/// `text` as jsonParseLinear reads it, when simdjson reads it too; nothing when simdjson
/// refuses it, for nlohmann's reader to decide.
std::optional<Json> jsonParseSimd(std::string_view text);
