#include "vxdoc/stored/lines2root.h"

#include <QtGlobal>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "vxdoc/stored/read_error.h"

namespace {

// The flat list as items with their parent's index (-1: none), attached in list order.
class Flat {
 public:
  explicit Flat(std::vector<Json> items) : items_(std::move(items)), parent_(items_.size(), -1) {}

  Json &attr(int k) {
    Json &a = items_[k]["a"];
    if (!a.is_object()) a = Json::object();
    return a;
  }
  // Attribute "i"; none when absent, not a whole number, or -1.
  std::optional<qint64> indent(int k) {
    const Json &a = attr(k);
    auto it = a.find("i");
    if (it == a.end() || !it->is_number_integer() || it->get<qint64>() == -1) return std::nullopt;
    return it->get<qint64>();
  }
  bool flag(int k, const char *key) {
    const Json &a = attr(k);
    auto it = a.find(key);
    return it != a.end() && it->is_number_integer() && it->get<qint64>() == 1;
  }
  void setPara(int k, bool on) { attr(k)["p"] = on ? 1 : 0; }
  int parent(int k) const { return parent_[k]; }
  void attach(int child, int to) { parent_[child] = to; }

  // Every item below its parent, children in the order attached. A child always follows its
  // parent in the list, so the items are put together from the last one back, without recursion.
  Json tree() {
    int n = int(items_.size());
    std::vector<std::vector<Json>> kids(n);
    for (int k = n - 1; k >= 0; --k) {
      tidy(k);
      if (!kids[k].empty()) {
        std::reverse(kids[k].begin(), kids[k].end());
        items_[k]["l"] = Json(std::move(kids[k]));
      }
      if (k > 0) kids[parent_[k]].push_back(std::move(items_[k]));
    }
    return std::move(items_[0]);
  }

 private:
  // Marks that only meant something in the flat form go.
  void tidy(int k) {
    Json &a = attr(k);
    for (const char *key : {"i", "p", "c"}) {
      auto it = a.find(key);
      qint64 gone = std::string(key) == "i" ? -1 : 0;
      if (it != a.end() && it->is_number_integer() && it->get<qint64>() == gone) a.erase(it);
    }
  }

  std::vector<Json> items_;
  std::vector<int> parent_;
};

}  // namespace

Json lines2root(Json lines) {
  if (!lines.is_array()) throw DocReadError("lines: not a list");
  std::vector<Json> items;
  items.reserve(lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    Json &item = lines[k];
    if (!item.is_object()) throw DocReadError("lines[" + std::to_string(k) + "]: not a line map");
    for (auto [now, old] : {std::pair{"u", "uid"}, {"a", "attr"}, {"c", "content"}})
      if (!item.contains(now) && item.contains(old)) item[now] = item[old];
    item.erase("l");
    items.push_back(std::move(item));
  }
  if (items.empty()) return Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", Json::array({""})}};

  Json &root = items[0];
  if (!root["a"].is_object()) root["a"] = Json::object();
  if (!root["c"].is_array()) root["c"] = Json::array();
  if (root["u"].is_null()) {
    if (items.size() == 1)
      root["u"] = 1;
    else
      root.erase("u");
  }
  root["a"]["p"] = 1;
  root["a"].erase("i");

  int n = int(items.size());
  Flat flat(std::move(items));
  if (n >= 3) flat.attr(1)["i"] = 0;
  int anchor = 0;  // the last line that opened a level
  int prev = 0;
  // The parent of `k`, or `k` itself for the root, which has none.
  auto above = [&](int k) { return flat.parent(k) < 0 ? k : flat.parent(k); };
  for (int k = 1; k < n; ++k) {
    std::optional<qint64> level = flat.indent(k);
    bool sits = flat.flag(k, "c");
    if (!level) {
      flat.setPara(k, false);
      flat.attach(k, flat.flag(anchor, "p") ? anchor : above(anchor));
    } else {
      flat.setPara(k, !sits);
      qint64 o = flat.indent(anchor).value_or(-1);
      if (*level == o + 1) {
        flat.attach(k, flat.flag(prev, "p") ? anchor : prev);
        anchor = k;
      } else if (*level == o) {
        flat.attach(k, above(anchor));
        anchor = k;
      } else if (*level > o + 1) {
        flat.setPara(k, true);
        flat.attach(k, 0);
        anchor = k;
      } else {
        int m = anchor;
        while (flat.parent(m) >= 0 && flat.indent(m).value_or(-1) != *level) m = flat.parent(m);
        bool found = flat.indent(m).value_or(-1) == *level;
        flat.attach(k, found && !sits ? above(m) : m);
        anchor = sits ? m : k;
      }
    }
    prev = k;
  }
  return flat.tree();
}
