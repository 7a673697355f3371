#include "vxnet/net_log.h"

#include <string_view>
#include <utility>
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

}  // namespace

QString logText(const Json &message, qsizetype limit) {
  // Written in document order with a stack of its own (messages may nest deeper than the call
  // stack allows), nothing copied: a pulled page is megabytes, of which the log keeps 500
  // characters. A character is at most 3 bytes of UTF-8, so that many bytes hold enough.
  const size_t enough = limit < 0 ? std::string::npos : size_t(limit) * 3;
  std::string out;
  auto put = [&](const Json &scalar) { out += scalar.dump(-1, ' ', false, Json::error_handler_t::replace); };
  struct Open {
    const Json *node;
    Json::const_iterator next;
    bool first;
  };
  std::vector<Open> open;
  auto enter = [&](const Json &value) {
    if (!value.is_structured()) return put(value);
    out += value.is_object() ? '{' : '[';
    open.push_back({&value, value.cbegin(), true});
  };
  enter(message);
  while (!open.empty() && out.size() < enough) {
    Open &top = open.back();
    if (top.next == top.node->cend()) {
      out += top.node->is_object() ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (!std::exchange(top.first, false)) out += ',';
    const Json::const_iterator it = top.next++;
    if (top.node->is_object()) {
      put(Json(it.key()));
      out += ':';
      if (!it->is_null() && isSecretKey(it.key())) {
        put(Json(kLogMask));
        continue;
      }
      if (!it->is_null() && isContentKey(it.key())) {
        put(sizeOf(*it));
        continue;
      }
    }
    enter(*it);  // `top` may move
  }
  QString text = QString::fromStdString(out);
  if (limit >= 0) text.truncate(limit);
  return text;
}
