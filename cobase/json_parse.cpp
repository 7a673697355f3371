#include "cobase/json_parse.h"

#include <utility>
#include <vector>

void JsonObjectBuilder::add(std::string_view key, Json value) {
  constexpr size_t kSearched = 16;  // below this many keys a search is cheaper than a hash
  if (items_.size() < kSearched && index_.empty()) {
    for (auto &item : items_)
      if (item.first == key) return void(item.second = std::move(value));
  } else {
    if (index_.empty())
      for (size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
    auto [it, added] = index_.emplace(std::string(key), items_.size());
    if (!added) return void(items_[it->second].second = std::move(value));
  }
  items_.emplace_back(std::string(key), std::move(value));
}

Json JsonObjectBuilder::take() {
  Json obj = Json::object();
  auto &map = obj.get_ref<Json::object_t &>();
  map.reserve(items_.size());  // room first: the map's own growth would copy what it holds
  for (auto &[key, value] : items_) map.emplace_back(std::move(key), std::move(value));
  items_ = {};  // a builder whose map was taken keeps no room it does not use
  index_.clear();
  return obj;
}

namespace {

// nlohmann's parser events, each value put into the map or list open above it.
class LinearBuild {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(number_integer_t v) { return put(v); }
  bool number_unsigned(number_unsigned_t v) { return put(v); }
  bool number_float(number_float_t v, const string_t &) { return put(v); }
  bool string(string_t &v) { return put(std::move(v)); }
  bool binary(binary_t &v) { return put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open_.push_back(Open{.isMap = true}), true; }
  bool key(string_t &k) { return open_.back().key = std::move(k), true; }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open_.push_back(Open{.isMap = false, .list = Json::array()}), true; }
  bool end_array() { return close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string &, const Exception &e) {
    throw e;
  }

  Json take() { return std::move(done_); }

 private:
  struct Open {
    bool isMap;
    JsonObjectBuilder map;
    Json list;
    std::string key;  // of the value that comes next in a map
  };

  bool put(Json v) {
    if (open_.empty()) {
      done_ = std::move(v);
    } else if (Open &o = open_.back(); o.isMap) {
      o.map.add(o.key, std::move(v));
    } else {
      o.list.get_ref<Json::array_t &>().push_back(std::move(v));
    }
    return true;
  }
  bool close() {
    Open o = std::move(open_.back());
    open_.pop_back();
    return put(o.isMap ? o.map.take() : std::move(o.list));
  }

  std::vector<Open> open_;
  Json done_;
};

}  // namespace

Json jsonParseLinear(std::string_view text) {
  LinearBuild build;
  Json::sax_parse(text.begin(), text.end(), &build);
  return build.take();
}

int jsonTextDepth(std::string_view text) {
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
