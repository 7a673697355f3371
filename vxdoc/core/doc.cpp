#include "vxdoc/core/doc.h"

#include <algorithm>
#include <stdexcept>

#include "cobase/cl.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/json_depth.h"
#include "vxdoc/stored/line_map.h"
#include "vxdoc/stored/read_error.h"

// Undoes what a failed read made: the lines and sub-documents created since it began and the
// character ids it raised, so a malformed map leaves the document as it was.
class VxeDoc::Rollback {
 public:
  Rollback(VxeDoc *doc, VxeSubDoc *subDoc)
      : doc_(doc),
        subDoc_(subDoc),
        lines_(doc->lines_),
        subDocs_(doc->subDocArena_.size()),
        charIdCnt_(doc->charIdCnt),
        rootSubDoc_(doc->rootSubDoc_),
        commentLines_(subDoc ? subDoc->commentLines.size() : 0) {}

  void restore() {
    if (subDoc_ && subDoc_->commentLines.size() > commentLines_) subDoc_->commentLines.resize(commentLines_);
    lines_.rollback();
    doc_->subDocArena_.resize(subDocs_);
    doc_->charIdCnt = charIdCnt_;
    doc_->rootSubDoc_ = rootSubDoc_;
  }

 private:
  VxeDoc *doc_;
  VxeSubDoc *subDoc_;
  LineArena::Mark lines_;
  size_t subDocs_;
  qint64 charIdCnt_;
  VxeSubDoc *rootSubDoc_;
  size_t commentLines_;
};

VxeDoc::VxeDoc(std::optional<QString> clubUid) : clubUid(std::move(clubUid)) {}

VxeDoc::~VxeDoc() {
  if (ReplayCheck::checkOnDrop) testCheck();
}

VxeSubDoc *VxeDoc::rootSubDoc() const {
  if (!rootSubDoc_) const_cast<VxeDoc *>(this)->replaceRootSubDoc(const_cast<VxeDoc *>(this)->makeSubDoc(0));
  return rootSubDoc_;
}

VxeLine *VxeDoc::root() const {
  return rootSubDoc()->root;
}

VxeLine *VxeDoc::lineAlloc(VxeSubDoc *subDoc) {
  return lines_.make<VxeLine>(subDoc);
}

std::unique_ptr<VxeSubDoc> VxeDoc::subDocGen(qint64 id) {
  return std::make_unique<VxeSubDoc>(id, this);
}

std::unique_ptr<VxeSubDoc> VxeDoc::makeSubDoc(qint64 id) {
  return subDocGen(id);
}

void VxeDoc::replaceRootSubDoc(std::unique_ptr<VxeSubDoc> sd) {
  rootSubDoc_ = sd.get();
  subDocArena_.push_back(std::move(sd));
}

VxeLine *VxeDoc::lineNew(VxeSubDoc *subDoc, const Json *map, std::optional<qint64> lineId, bool initChild) {
  if (map && !lineId)
    if (auto u = map->find("u"); u != map->end() && u->is_number_integer())
      if (VxeLine *kept = subDoc->lineKept(u->get<qint64>())) return lineReuse(kept, *map, initChild);
  return lineRead(subDoc, [&](VxeLine *line) { line->initJson(map, lineId, initChild); });
}

VxeLine *VxeDoc::lineRead(VxeSubDoc *subDoc, const std::function<void(VxeLine *)> &fill) {
  Rollback rollback(this, subDoc);
  struct Depth {
    int &d;
    explicit Depth(int &d) : d(++d) {}
    ~Depth() { --d; }
  } depth(readDepth_);
  try {
    if (readDepth_ > kMaxLineDepth) throw DocReadError("line maps are nested too deeply");
    VxeLine *line = lineAlloc(subDoc);
    fill(line);
    return line;
  } catch (const DocReadError &) {
    rollback.restore();
    throw;
  } catch (const std::exception &e) {
    rollback.restore();
    throw DocReadError(e.what());
  }
}

// A line that a record took out comes back as the same object, read again from its map, so
// that undo and redo cycles make no new lines and no two line objects hold one uid.
VxeLine *VxeDoc::lineReuse(VxeLine *kept, const Json &map, bool initChild) {
  Rollback rollback(this, kept->subDoc);
  auto giveBack = [&] {
    kept->childrenSet({});
    rollback.restore();
    kept->subDoc->lineKeep(kept);
  };
  try {
    kept->snapshotRestore(lineMapOwn(map));
    kept->childrenSet({});
    kept->isRemoved = false;
    kept->isFloating = false;
    kept->setTextCounted(true);
    if (initChild) kept->initChildren(map);
    return kept;
  } catch (const DocReadError &) {
    giveBack();
    throw;
  } catch (const std::exception &e) {
    giveBack();
    throw DocReadError(e.what());
  }
}

VxeSubDoc *VxeDoc::subDocAdd(VxeLine *parent, const Json &rootMap, bool useEndLine, std::optional<int> pos,
                             std::optional<int> childrenPos) {
  Rollback rollback(this, nullptr);
  try {
    auto owned = makeSubDoc(subDocIdCnt);
    VxeSubDoc *sd = owned.get();
    subDocArena_.push_back(std::move(owned));
    sd->initRoot(rootMap, useEndLine);
    parent->childrenAdd(sd->root, childrenPos.value_or(-1));
    ++subDocIdCnt;
    int at = pos ? std::clamp(*pos, 0, int(subDocs.size())) : int(subDocs.size());
    subDocs.insert(subDocs.begin() + at, sd);
    // A new tree reaches the document without a record: the twin starts again from here.
    if (!isReplayTwin_ && replayTwin()) testInit();
    return sd;
  } catch (...) {
    rollback.restore();
    throw;
  }
}

VxeSubDoc *VxeDoc::subDocGet(qint64 id) const {
  if (id == 0) return rootSubDoc();
  for (VxeSubDoc *sd : subDocs)
    if (sd->id == id) return sd;
  throw std::runtime_error("invalid subDoc ID[" + std::to_string(id) + "]");
}

VxeSubDoc *VxeDoc::subDocReplace(VxeSubDoc *old, const Json &rootMap) {
  auto i = std::find(subDocs.begin(), subDocs.end(), old);
  VxeLine *mainRoot = root();
  const auto &kids = mainRoot->children();
  auto j = std::find(kids.begin(), kids.end(), old->root);
  if (i == subDocs.end() || j == kids.end()) return old;
  int subPos = int(i - subDocs.begin()), childPos = int(j - kids.begin());
  mainRoot->childrenRemoveAt(childPos);
  subDocs.erase(i);
  try {
    return subDocAdd(mainRoot, rootMap, subPos == int(subDocs.size()), subPos, childPos);
  } catch (...) {
    subDocs.insert(subDocs.begin() + subPos, old);
    mainRoot->childrenAdd(old->root, childPos);
    throw;
  }
}

void VxeDoc::initRoot(const Json &rootMap, bool useEndLine) {
  initRootWith([&](VxeSubDoc *sd) { sd->initRoot(rootMap, useEndLine); });
}

void VxeDoc::initRootWith(const std::function<void(VxeSubDoc *)> &load) {
  Rollback rollback(this, nullptr);
  // A note that replaces the whole document starts its character ids afresh; while extra
  // sub-documents stay, their ids must not come again.
  if (subDocs.empty()) charIdCnt = 1;
  try {
    auto sd = makeSubDoc(0);
    load(sd.get());
    VxeSubDoc *old = rootSubDoc_;
    replaceRootSubDoc(std::move(sd));
    // The entries of the note before address its lines and its ids: undone on this note they
    // would change the wrong lines, and they would keep the replaced lines alive.
    history = UndoHistory();
    if (old) subDocFree(old);
    if (replayTwin()) testInit();
  } catch (...) {
    rollback.restore();
    throw;
  }
}

// The lines a load replaced go when nothing can reach them any more: no undo or redo entry
// (they hold lines) and no extra sub-document (its root hangs under one of them).
void VxeDoc::subDocFree(VxeSubDoc *old) {
  if (!undoList.empty() || !redoList.empty() || !subDocs.empty()) return;
  std::erase_if(listTouched_, [&](const VxeLine *l) { return l->subDoc == old; });
  lines_.freeIf([&](const VxeLine *l) { return l->subDoc == old; });
  std::erase_if(subDocArena_, [&](const std::unique_ptr<VxeSubDoc> &sd) { return sd.get() == old; });
}

void VxeDoc::setRoot(VxeLine *line) {
  auto sd = makeSubDoc(0);
  sd->rootTake(line);
  sd->useEndLine = false;
  replaceRootSubDoc(std::move(sd));
  rootSubDoc_->postRoot();
}

Json VxeDoc::jsonGetRoot(bool withCharId) {
  rootSubDoc()->correctUnique();
  JsonGetOpt opt;
  opt.withCharId = withCharId;
  opt.withChildren = true;
  return root()->jsonGet(opt);
}

std::vector<VxeSubDoc *> VxeDoc::allSubDocs() const {
  std::vector<VxeSubDoc *> all{rootSubDoc()};
  all.insert(all.end(), subDocs.begin(), subDocs.end());
  return all;
}

VxeLine *VxeDoc::lineByUid(qint64 uid) const {
  return rootSubDoc()->lineByUid(uid);
}

VxeLine *VxeDoc::lineLast() const {
  return root()->lineLast();
}

VxeLine *VxeDoc::topLine(VxeLine *a, VxeLine *b) {
  return a->levelIndent() < b->levelIndent() ? a : b;
}

void VxeDoc::linesSort(std::vector<VxeLine *> &lines) {
  std::vector<std::pair<int, VxeLine *>> keyed;
  keyed.reserve(lines.size());
  for (VxeLine *l : lines) keyed.emplace_back(l->lineNum(), l);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = keyed[i].second;
}

int VxeDoc::totalLength() const {
  return root()->totalLength();
}

// Descends from the root: at each line, its own text, else the child whose positions hold the
// place (found in the prefix sums), else the description line after the children.
std::optional<LinePos> VxeDoc::lineByPos(int pos) const {
  const VxeLine *l = root();
  int start = 0;      // where the line's own text starts
  qint64 before = 0;  // lines visited before it
  while (true) {
    bool visited = !l->isSubDocRoot();
    if (visited && l->textCounted() && pos <= start + l->length())
      return LinePos{const_cast<VxeLine *>(l), before, pos - start};
    if (l->children().empty() || l->isFolded()) return std::nullopt;
    int base = start + (l->textCounted() ? l->length() + 1 : 0);
    qint64 first = before + (visited ? 1 : 0);
    VxeLine::ChildAt at = l->childAt(pos - base);
    if (at.child) {
      l = at.child;
      start = base + at.before;
      before = first + at.linesBefore;
    } else if (l->desc()) {
      start = base + l->childrenLength();
      before = first + l->childrenVisitCount();
      l = l->desc();
    } else {
      return std::nullopt;
    }
  }
}

std::vector<VxeLine *> VxeDoc::linesByFileId(const std::string &fileId) const {
  std::vector<VxeLine *> out;
  root()->lineVisit([&](VxeLine *l) {
    if (l->fileGet(fileId)) out.push_back(l);
    return true;
  });
  return out;
}

bool VxeDoc::lineExistsByFileId(const std::string &fileId) const {
  bool found = false;
  root()->lineVisit([&](VxeLine *l) {
    found = l->fileGet(fileId) != nullptr;
    return !found;
  });
  return found;
}

void VxeDoc::exceptionReport(const std::exception &e, const QString &) {
  ClLogger("vxdoc").d("err: exception - " + QString::fromUtf8(e.what()));
}

std::optional<QString> VxeDoc::ovrCodeDetect(const QString &) {
  return std::nullopt;
}
