// Queries over a line's own content list and its inline items.
#include <algorithm>

#include "vxdoc/core/line.h"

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
  if (idx < 0 || idx >= int(content_.size())) return -1;
  int s = 0;
  for (int i = 0; i < idx; ++i) s += content_[i].isText() ? content_[i].width() : content_[i].isItem();
  return s;
}

QString VxeLine::contentStr(int from, int to) const {
  QString out;
  for (int i = std::max(from, 0); i < std::min(to, int(content_.size())); ++i)
    if (content_[i].isText()) out += content_[i].text();
  return out;
}

int VxeLine::charPosById(qint64 charId) const {
  if (charId == -1) return length();
  int at = ids_.indexOf(charId);
  return at < 0 ? int(ids_.size()) : at;
}

std::optional<std::string> VxeLine::styleGetRange(int pos, int len, const std::string &kind) const {
  const CNode *at = styleNode(pos, kind);
  std::string value = at ? at->value() : std::string();
  int last = contentIndex(pos + len - 1);
  if (last == -1) return value;
  for (int scan = pos == 0 ? 0 : contentIndex(pos);; ++scan) {
    scan = styleNextIdx(scan, kind);
    if (scan < 0 || scan > last) break;
    if (content_[scan].value() != value) return std::nullopt;
  }
  return value;
}

void VxeLine::clearText() {
  auto run = std::find_if(content_.begin(), content_.end(), [](const CNode &n) { return n.isText(); });
  if (run == content_.end()) {
    content_.emplace_back(QString());
  } else {
    *run = CNode(QString());
    content_.erase(run + 1, content_.end());
  }
  ownLenRefresh();
  charIdListAutoFill(length());
  updateMts();
}

const Json *VxeLine::fileNode(const std::string &fileId) const {
  for (const CNode &n : content_)
    if (isItemOf(n, "attach") && hasId(n.map(), fileId)) return &n.map();
  return nullptr;
}

const Json *VxeLine::fileGet(const std::string &fileId) const {
  if (const Json *n = fileNode(fileId)) return n;
  if (!side().widgets) return nullptr;
  for (const VxeLine *w : *side().widgets) {
    const Json *img = w->attr_.find("img");
    if (img && img->is_object() && hasId(*img, fileId)) return img;
  }
  return nullptr;
}

std::vector<LineItemAlarm> VxeLine::alarmsOf(const Content &c) {
  std::vector<LineItemAlarm> out;
  for (const CNode &n : c)
    if (isItemOf(n, "alarm")) out.push_back(LineItemAlarm::fromJson(n.map()));
  return out;
}

qint64 VxeLine::charIdAt(int offset) const {
  if (offset < 0 || offset >= int(ids_.size())) return -1;
  return ids_[offset];
}

qint64 VxeLine::firstCharId() const {
  return ids_.empty() ? -1 : ids_.front();
}
