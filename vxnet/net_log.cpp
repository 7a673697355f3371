#include "vxnet/net_log.h"

#include <string_view>
#include <vector>

namespace {

bool isSecretKey(std::string_view key) {
  static constexpr std::string_view keys[] = {"session", "authen", "oldPw", "newPw", "pw", "cookie"};
  for (std::string_view k : keys)
    if (k == key) return true;
  return false;
}

bool isContentKey(std::string_view key) {
  return key == "d_attr" || key == "d_data";
}

Json sizeOf(const Json &value) {
  const size_t n = value.is_string() ? value.get_ref<const std::string &>().size() : value.dump().size();
  return "[sz:" + std::to_string(n) + "]";
}

// The masked copy, made with a stack of its own (messages may nest deeper than the call stack
// allows) and without copying what is masked: a pulled page's note texts are most of it.
Json maskedCopy(const Json &message) {
  Json root = message.is_structured() ? Json(message.type()) : message;
  // Each copy's members are all in place before any of them is filled, so the pointers stay good.
  std::vector<std::pair<const Json *, Json *>> todo{{&message, &root}};
  while (!todo.empty()) {
    const auto [from, to] = todo.back();
    todo.pop_back();
    if (from->is_object()) {
      for (auto it = from->begin(); it != from->end(); ++it) {
        if (isSecretKey(it.key()) && !it->is_null())
          (*to)[it.key()] = kLogMask;
        else if (isContentKey(it.key()) && !it->is_null())
          (*to)[it.key()] = sizeOf(*it);
        else
          (*to)[it.key()] = it->is_structured() ? Json(it->type()) : *it;
      }
      for (auto it = from->begin(); it != from->end(); ++it)
        if (it->is_structured() && !isSecretKey(it.key()) && !isContentKey(it.key()))
          todo.emplace_back(&*it, &(*to)[it.key()]);
    } else if (from->is_array()) {
      for (const Json &e : *from) to->push_back(e.is_structured() ? Json(e.type()) : e);
      for (size_t i = 0; i < from->size(); ++i)
        if ((*from)[i].is_structured()) todo.emplace_back(&(*from)[i], &(*to)[i]);
    }
  }
  return root;
}

}  // namespace

QString logText(const Json &message) {
  return QString::fromStdString(maskedCopy(message).dump(-1, ' ', false, Json::error_handler_t::replace));
}
