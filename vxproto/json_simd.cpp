#include "vxproto/json_simd.h"

#include "cobase/json_parse.h"

Json jsonOf(simdjson::dom::element e) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::OBJECT: {
      const simdjson::dom::object map = e.get_object().value_unsafe();
      JsonObjectBuilder built;
      built.reserve(map.size());
      for (const simdjson::dom::key_value_pair field : map) built.add(field.key, jsonOf(field.value));
      return built.take();
    }
    case element_type::ARRAY: {
      const simdjson::dom::array read = e.get_array().value_unsafe();
      Json list = Json::array();
      auto &items = list.get_ref<Json::array_t &>();
      items.reserve(read.size());
      for (const simdjson::dom::element item : read) items.push_back(jsonOf(item));
      return list;
    }
    case element_type::STRING:
      return std::string(e.get_string().value_unsafe());
    case element_type::INT64: {
      const int64_t v = e.get_int64().value_unsafe();
      return v < 0 ? Json(v) : Json(uint64_t(v));
    }
    case element_type::UINT64:
      return e.get_uint64().value_unsafe();
    case element_type::DOUBLE:
      return e.get_double().value_unsafe();
    case element_type::BOOL:
      return e.get_bool().value_unsafe();
    case element_type::NULL_VALUE:
      break;
  }
  return nullptr;
}

std::optional<Json> jsonParseSimd(std::string_view text) {
  // A parser's buffers grow to the largest text it read and stay: the thread keeps one for the
  // usual small texts, a page of pulled notes (megabytes) gets one of its own.
  constexpr size_t kKeptBytes = 64 * 1024;
  thread_local simdjson::dom::parser kept;
  std::optional<simdjson::dom::parser> own;
  simdjson::dom::parser &parser = text.size() < kKeptBytes ? kept : own.emplace();
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return std::nullopt;
  return jsonOf(root);
}
