#include "vxnet/net_log.h"

#include "vxproto/wire.h"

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

// Masks in place, with a stack of its own: messages may nest deeper than the call stack allows.
void maskInPlace(Json &root) {
  std::vector<Json *> todo{&root};
  while (!todo.empty()) {
    Json *v = todo.back();
    todo.pop_back();
    if (v->is_object()) {
      for (auto it = v->begin(); it != v->end(); ++it) {
        if (isSecretKey(it.key()) && !it->is_null())
          *it = kLogMask;
        else if (isContentKey(it.key()) && !it->is_null())
          *it = sizeOf(*it);
        else if (it->is_structured())
          todo.push_back(&*it);
      }
    } else if (v->is_array()) {
      for (Json &e : *v)
        if (e.is_structured()) todo.push_back(&e);
    }
  }
}

}  // namespace

QString logText(const Json &message) {
  Json copy = message;
  maskInPlace(copy);
  return QString::fromStdString(copy.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString logReplyText(const QString &body) {
  try {
    return logText(wireParse(body.toStdString()));
  } catch (const std::exception &) {
    return body.left(500);
  }
}
