#pragma once
// The one JSON type of the project: insertion-ordered, as the stored formats are.
#include <nlohmann/json.hpp>

#include <string>

using Json = nlohmann::ordered_json;

// The type, its writer and its reader (for the two inputs parsed here: a string and a range of
// chars) are compiled once, in json.cpp, instead of in every source that uses them: their
// out-of-line copies were a quarter of a typical object's code. Inline members are still inlined
// where the optimizer wants them.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::detail::serializer<Json>;
extern template class nlohmann::detail::json_sax_dom_parser<Json>;
extern template class nlohmann::detail::json_sax_dom_callback_parser<Json>;
extern template class nlohmann::detail::lexer<
    Json, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;
extern template class nlohmann::detail::lexer<Json, nlohmann::detail::iterator_input_adapter<const char *>>;
extern template class nlohmann::detail::parser<
    Json, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;
extern template class nlohmann::detail::parser<Json, nlohmann::detail::iterator_input_adapter<const char *>>;
