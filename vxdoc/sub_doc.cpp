#include "vxdoc/sub_doc.h"

#include <algorithm>
#include <unordered_set>

#include "cobase/clock.h"
#include "vxdoc/doc.h"
#include "vxdoc/line.h"
#include "vxdoc/line_attr.h"

VxeSubDoc::VxeSubDoc(qint64 id, VxeDoc *doc) : doc(doc), id(id) {
  static const Json kRoot = Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""]})");
  root = doc->lineNew(this, &kRoot);
  uidCnt = 1;
  root->textCounted = false;
}

VxeSubDoc::~VxeSubDoc() = default;

VxeLine *VxeSubDoc::lineGen(const Json *map) {
  return doc->lineNew(this, map);
}

void VxeSubDoc::initRoot(const Json &rootMap, bool useEnd) {
  VxeLine *r = doc->lineNew(this, &rootMap);
  useEndLine = useEnd;
  root = r;
  root->textCounted = false;
  root->attr.erase(std::string(LineAttr::i.key));
  root->setIsPara(true);
  root->subDoc = this;
  postRoot();
}

Json VxeSubDoc::jsonGetRoot() {
  correctUnique();
  return root->jsonGet({.withChildren = true});
}

void VxeSubDoc::correctUnique() {
  std::unordered_set<qint64> met;
  root->lineVisit(
      [&](VxeLine *l) {
        if (!met.insert(l->uid).second) {
          l->uid = genUid();
          met.insert(l->uid);
        }
        return true;
      },
      {.includeRoot = true});
}

void VxeSubDoc::postRoot() {
  clsLines.clear();
  tocLines.clear();
  uidCnt = root->uid;
  root->lineVisit([&](VxeLine *l) {
    uidCnt = std::max(uidCnt, l->uid);
    l->initLine();
    if (auto cls = l->attrGetArray(); cls && !cls->empty()) clsLines.push_back(l);
    if (tocCheck(l)) tocLines.push_back(l);
    return true;
  });
}

VxeLine *VxeSubDoc::lineByUid(qint64 uid) const {
  if (root->uid == uid) return root;
  VxeLine *found = nullptr;
  root->lineVisit([&](VxeLine *l) {
    if (l->uid == uid) found = l;
    return !found;
  });
  return found;
}

VxeLine *VxeSubDoc::endLineGet() const {
  if (!useEndLine) return nullptr;
  return root->last();
}

int VxeSubDoc::lineCountEmpty() const {
  bool blank = true;
  root->lineVisit([&](VxeLine *l) {
    blank = l->text().trimmed().isEmpty();
    return blank;
  });
  return blank ? 0 : root->lineCount();
}

void VxeSubDoc::commentLineAdd(VxeLine *line) {
  if (std::find(commentLines.begin(), commentLines.end(), line) == commentLines.end())
    commentLines.push_back(line);
}

namespace {

// Whether the attribute map may put a line in the table of contents. With none of the three
// keys every value is its default and the line stays out; the heading lists are rebuilt after
// every undo step, so this is asked of every line, and most lines set none of them.
bool mayBeInToc(const Json &attr) {
  const Json::object_t *map = attr.get_ptr<const Json::object_t *>();
  if (!map) return true;
  for (const auto &kv : *map) {
    const std::string &k = kv.first;
    if (k.size() < 2) continue;  // the common one-letter keys ("p", "m", "f", "i") are none of them
    if (k == LineAttr::toc.key || k == LineAttr::alarmMark.key || k == LineAttr::lc.key) return true;
  }
  return false;
}

// The full test, apart so that the quick answer above costs no more than its own loop.
[[gnu::noinline]] bool tocAccepts(VxeLine *line) {
  qint64 toc = line->attrGetInt(LineAttr::toc);
  if (toc == 0) {
    toc = 1;
    line->attrSetInt(LineAttr::toc, 1);
  }
  if (toc >= 0) return true;
  if (line->attrGetBool(LineAttr::alarmMark)) {
    QDateTime now = CoClock::now();
    for (const LineItemAlarm &a : line->alarmList())
      if (a.at > now) return true;
  }
  return line->attrGetInt(LineAttr::lc) == 2;
}

}  // namespace

bool VxeSubDoc::tocCheck(VxeLine *line) {
  return mayBeInToc(line->attr) && tocAccepts(line);
}

bool VxeSubDoc::changeMark() {
  bool wasClean = !changeTime.has_value();
  changeTime = CoClock::now();
  return wasClean;
}
