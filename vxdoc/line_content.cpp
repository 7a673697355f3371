// Queries over a line's own content list and its inline items.
#include <algorithm>

#include "vxdoc/line.h"

namespace {

bool isItemOf(const CNode &n, std::string_view itype) {
  if (!n.isItem()) return false;
  auto it = n.map().find("itype");
  return it != n.map().end() && it->is_string() && it->get_ref<const std::string &>() == itype;
}

bool hasId(const Json &m, const std::string &fileId) {
  auto it = m.find("id");
  return it != m.end() && it->is_string() && it->get_ref<const std::string &>() == fileId;
}

}  // namespace

int VxeLine::posFromNodeIdx(int idx) const {
  if (idx < 0 || idx >= int(content.size())) return -1;
  int s = 0;
  for (int i = 0; i < idx; ++i)
    s += content[i].isText() ? int(content[i].text().size()) : content[i].isItem();
  return s;
}

QString VxeLine::contentStr(int from, int to) const {
  QString out;
  for (int i = std::max(from, 0); i < std::min(to, int(content.size())); ++i)
    if (content[i].isText()) out += content[i].text();
  return out;
}

int VxeLine::charPosById(qint64 charId) const {
  if (charId == -1) return length();
  auto it = std::find(ids.begin(), ids.end(), charId);
  return int(it - ids.begin());
}

std::optional<std::string> VxeLine::styleGetRange(int pos, int len, const std::string &kind) const {
  const CNode *at = styleNode(pos, kind);
  std::string value = at ? at->value() : std::string();
  int last = contentIndex(pos + len - 1);
  if (last == -1) return value;
  for (int scan = pos == 0 ? 0 : contentIndex(pos);; ++scan) {
    scan = styleNextIdx(scan, kind);
    if (scan < 0 || scan > last) break;
    if (content[scan].value() != value) return std::nullopt;
  }
  return value;
}

void VxeLine::clearText() {
  auto run = std::find_if(content.begin(), content.end(), [](const CNode &n) { return n.isText(); });
  if (run == content.end()) {
    content.emplace_back(QString());
  } else {
    run->text().clear();
    content.erase(run + 1, content.end());
  }
  charIdListAutoFill(length());
  updateMts();
}

const Json *VxeLine::fileNode(const std::string &fileId) const {
  for (const CNode &n : content)
    if (isItemOf(n, "attach") && hasId(n.map(), fileId)) return &n.map();
  return nullptr;
}

const Json *VxeLine::fileGet(const std::string &fileId) const {
  if (const Json *n = fileNode(fileId)) return n;
  if (!widgets) return nullptr;
  for (const VxeLine *w : *widgets) {
    auto img = w->attr.find("img");
    if (img != w->attr.end() && img->is_object() && hasId(*img, fileId)) return &*img;
  }
  return nullptr;
}

std::vector<LineItemAlarm> VxeLine::alarmList() const {
  std::vector<LineItemAlarm> out;
  for (const CNode &n : content)
    if (isItemOf(n, "alarm")) out.push_back(LineItemAlarm::fromJson(n.map()));
  return out;
}
