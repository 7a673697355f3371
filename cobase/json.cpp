#include "cobase/json.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::detail::serializer<Json>;
template class nlohmann::detail::json_sax_dom_parser<Json>;
template class nlohmann::detail::json_sax_dom_callback_parser<Json>;
template class nlohmann::detail::lexer<Json,
                                       nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;
template class nlohmann::detail::lexer<Json, nlohmann::detail::iterator_input_adapter<const char *>>;
template class nlohmann::detail::parser<
    Json, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;
template class nlohmann::detail::parser<Json, nlohmann::detail::iterator_input_adapter<const char *>>;
