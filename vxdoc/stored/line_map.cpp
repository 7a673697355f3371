#include "vxdoc/stored/line_map.h"

#include <random>
#include <vector>

#include "vxdoc/stored/json_deep.h"

namespace {

bool contentHasText(const Json &map) {
  auto c = map.find("c");
  if (c == map.end() || !c->is_array()) return false;
  for (const Json &e : *c)
    if (e.is_string() && !e.get_ref<const std::string &>().empty()) return true;
  return false;
}

}  // namespace

Json genLineNode(qint64 uid, Json content) {
  Json j = Json::object();
  j["u"] = uid;
  j["a"] = {{"p", 1}};
  j["c"] = std::move(content);
  return j;
}

Json genTitleLineNode(Json content) {
  Json root = genLineNode(1, Json::array({""}));
  root["l"] = Json::array({genLineNode(2, std::move(content))});
  return root;
}

namespace {

// A copy of the map without the keys `dropped` names; the values copied without recursion, as
// comment and description lines nest in them.
template <class Dropped>
Json mapWithout(const Json &map, Dropped &&dropped) {
  Json out = Json::object();
  auto &items = out.get_ref<Json::object_t &>();
  items.reserve(map.size());  // growing would copy the values taken so far (json_deep.h)
  for (auto it = map.begin(); it != map.end(); ++it)
    if (!dropped(it.key())) items.emplace_back(it.key(), jsonCopy(*it));
  return out;
}

}  // namespace

Json lineMapOwn(const Json &map) {
  return mapWithout(map, [](const std::string &k) { return k == "l"; });
}

Json lineMapBare(const Json &map) {
  return mapWithout(
      map, [](const std::string &k) { return k == "l" || k == "cmts" || k == "widgets" || k == "desc"; });
}

void lineMapVisit(const Json &top, const std::function<bool(const Json &)> &visit) {
  if (!top.is_object()) return;
  std::vector<const Json *> todo{&top};
  while (!todo.empty()) {
    const Json &line = *todo.back();
    todo.pop_back();
    if (!visit(line)) return;
    auto kids = line.find("l");
    if (kids == line.end() || !kids->is_array()) continue;
    for (auto it = kids->rbegin(); it != kids->rend(); ++it)
      if (it->is_object()) todo.push_back(&*it);
  }
}

QString lineMapText(const Json &map, const std::optional<std::string> &lang) {
  if (!map.is_object()) return QString();
  auto c = map.find("c");
  if (c == map.end()) c = map.find("content");
  const Json *content = c != map.end() ? &*c : nullptr;
  if (lang) {
    auto m = map.find("ml");
    if (m != map.end() && m->is_object() && !m->empty()) {
      auto entry = m->find(*lang);
      content = entry != m->end() ? &*entry : nullptr;
    }
  }
  if (!content || !content->is_array()) return QString();
  QString out;
  for (const Json &e : *content)
    if (e.is_string() && !e.get_ref<const std::string &>().empty())
      out += QString::fromStdString(e.get_ref<const std::string &>());
  return out;
}

bool nodeIsEmpty(const Json &map, bool checkSelf) {
  bool empty = true;
  lineMapVisit(map, [&](const Json &m) {
    empty = (&m == &map && !checkSelf) || !contentHasText(m);
    return empty;
  });
  return empty;
}

bool nodeLinesIsEmpty(const Json &maps) {
  for (const Json &m : maps)
    if (contentHasText(m)) return false;
  return true;
}

QString uidGen(int n) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
  std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 61);
  QString out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out += QChar(kAlphabet[pick(gen)]);
  return out;
}
