// The repair pass after a tree was read: the older stored forms brought to the present one
// (renamed attribute keys, older image cells, legacy blocks converted), the block structure
// prepared, the lists made and the end line put in place. It works on the loaded lines, apart
// from the reader, and makes no records: every copy of the note repairs it the same way.
//
// A repair that cannot be made fails the load with a DocReadError naming the line, and the
// document keeps the note it had. Only the conversion of a legacy block is allowed to fail on
// its own: that block is reported and stays in its stored form, the rest of the note loads.
#include <algorithm>
#include <cassert>
#include <map>
#include <string>
#include <vector>

#include "cobase/cl.h"
#include "vxdoc/blocks/block_prepare.h"
#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/items/line_items.h"
#include "vxdoc/stored/block_migrate.h"
#include "vxdoc/stored/read_error.h"

namespace {

// Older attribute keys and the keys that replaced them.
using Renames = std::initializer_list<std::pair<const char *, const char *>>;
const Renames kPaperKeys = {{"gridSz", "paperSize"},  {"gridTy", "paperTy"},    {"gridPadT", "cellPadT"},
                            {"gridPadB", "cellPadB"}, {"gridPadL", "cellPadL"}, {"gridPadR", "cellPadR"}};
const Renames kGridKeys = {{"gridSep", "gridSepV"},
                           {"gridBdTy", "blockBdTy"},
                           {"gridBdCr", "blockBdCr"},
                           {"gridBdTyDark", "blockBdTyDark"},
                           {"gridBdCrDark", "blockBdCrDark"},
                           {"gridBdRadius", "blockBdRadius"},
                           {"gridFillTy", "blockFillTy"},
                           {"gridFillCr", "blockFillCr"},
                           {"gridFillTyDark", "blockFillTyDark"},
                           {"gridFillCrDark", "blockFillCrDark"}};
const Renames kBoxFillKeys = {{"boxFillTy", "cellFillTy"},
                              {"boxFillCr", "cellFillCr"},
                              {"boxFillTyDark", "cellFillTyDark"},
                              {"boxFillCrDark", "cellFillCrDark"}};

void rename(VxeLine *line, const Renames &keys) {
  Json a = line->attr();
  bool changed = false;
  for (auto [from, to] : keys) {
    auto it = a.find(from);
    if (it == a.end()) continue;
    a[to] = std::move(*it);
    a.erase(from);
    changed = true;
  }
  if (changed) line->attrReplace(std::move(a));
}

void renameBelow(VxeLine *line, const Renames &keys) {
  line->lineVisit([&](VxeLine *l) {
    rename(l, keys);
    return true;
  });
}

// Expression markers were once called "formula". Every line of every load is looked at: the
// element's own code of its "ty" answers without reading the map.
bool isFormula(const CNode &n) {
  return n.tyIs("formula");
}

void formulaRename(VxeLine *line) {
  const Content &c = line->content();
  if (std::none_of(c.begin(), c.end(), isFormula)) return;
  Content renamed;
  renamed.reserve(c.size());
  for (const CNode &n : c) {
    if (!isFormula(n)) {
      renamed.push_back(n);
      continue;
    }
    Json map = n.map();
    map["ty"] = "expression";
    renamed.emplace_back(std::move(map));
  }
  std::vector<qint64> ids = line->ids();
  line->contentReplace(std::move(renamed), &ids);
}

// Where the line stands in the stored form, as the reader names places ("l[2].desc.l[0]").
std::string placeOf(const VxeLine *line) {
  std::string place;
  for (const VxeLine *l = line; l->parent() && !l->isSubDocRoot(); l = l->parent()) {
    std::string seg = l->parent()->desc() == l ? "desc" : "l[" + std::to_string(l->parentIndex()) + "]";
    place = place.empty() ? seg : seg + "." + place;
  }
  return place;
}

// A floating image of a grid or paper cell becomes the cell's picture, sized by its scale.
// An image that cannot be read is reported and left as it is.
void imageCellsConvert(VxeSubDoc &sd, VxeLine *line) {
  if (!line->side().widgets) return;
  for (VxeLine *w : *line->side().widgets) {
    const Json *it = w->attrFind("img");
    if (!it || !it->is_object()) continue;
    Json img = *it;
    LineItemFile file;
    try {
      file = LineItemFile::fromJson(img);
    } catch (const std::exception &e) {
      sd.doc->exceptionReport(e, QStringLiteral("image cell ") + QString::fromStdString(placeOf(w)));
      continue;
    }
    double scale = std::max(file.scale, 0.1);
    Json a = w->attr();
    a.erase("img");
    auto put = [&](const char *key, qint64 v) {
      if (v != 0)
        a[key] = v;
      else
        a.erase(key);
    };
    put("origW", file.ow);
    put("origH", file.oh);
    put("cellW", qint64(double(file.ow) * scale));
    put("cellH", qint64(double(file.oh) * scale));
    w->attrReplace(std::move(a));
    w->attrSetStr(LineAttr::imgId, QString::fromStdString(file.id));
    w->attrSetStr(LineAttr::fit, QStringLiteral("contain"));
  }
}

const ClLogger &repairLog() {
  static const ClLogger log(QStringLiteral("vxdoc"));
  return log;
}

/// A tag list that is not a list (a damaged store, another client's fault) is dropped, so the
/// line shows without tags instead of the whole note failing to open.
void dropMalformedTags(VxeLine *l) {
  const Json *cls = l->attrFind(LineAttr::cls.key);
  if (!cls || cls->is_array() || cls->is_null()) return;
  repairLog().w(
      QStringLiteral("load: line %1 had a tag list (\"cls\") that is not a list; dropped").arg(l->uid));
  l->attrErase(std::string(LineAttr::cls.key));
}

struct Collected {
  bool formulas = true;            // a line may hold "formula" markers (false: the reader met none)
  std::vector<VxeLine *> blocks;   // every block line, to prepare
  std::vector<VxeLine *> migrate;  // legacy blocks, to convert
};

// The repair of one line, in the order the older forms need it.
void lineRepair(VxeSubDoc &sd, VxeLine *l, Collected &out) {
  sd.uidCnt = std::max(sd.uidCnt, l->uid);
  l->initLine();
  // Every key looked up below has more than one letter ("blk", "cls", "toc", "qna", "tbl").
  if (!l->attrMap().hasLongKey()) {
    if (out.formulas) formulaRename(l);
    return;
  }
  std::optional<BlockType> kind = l->attrGetBlock();
  dropMalformedTags(l);
  if (out.formulas) formulaRename(l);
  // Older notes stored the first heading level as 0; the views and the typing know only 1.
  if (const Json *toc = l->attrFind(LineAttr::toc.key);
      toc && toc->is_number_integer() && toc->get<qint64>() == 0)
    l->attrSetInt(LineAttr::toc, 1);
  if (l->attrGetBool(LineAttr::qna))
    if (VxeLine *answer = l->first(); answer && !answer->isPara()) answer->setIsPara(true);
  if (l->attrFind("tbl")) {
    l->attrErase("tbl");
    l->attrSetStr(LineAttr::blk, QStringLiteral("tbl"));
    kind = BlockType::tbl;
  }
  if (!kind) return;
  out.blocks.push_back(l);
  const BlockType &b = *kind;
  VxeLine *block = l;
  if (b == BlockType::tbl && l->children().empty()) {
    l->attrSetStr(LineAttr::blk, QString());  // a table without rows is an ordinary line
    return;
  }
  if (b == BlockType::tbl) tableCorrection(l);
  if (b == BlockType::box && l->length() > 0) {
    l->attrSetStr(LineAttr::blk, QString());
    // The oldest boxes are a line with text of its own: it moves into a new box line.
    block = boxSetLegacy(l, {}, true, false);
  }
  bool grid = b == BlockType::grid;
  if (grid && l->children().empty()) {
    l->attrSetStr(LineAttr::blk, QString());
    return;
  }
  if (grid && l->first()->attr().contains("gridTy")) {
    // A version-1 grid whose rows carry a node kind is an older paper layout.
    l->attrSetStr(LineAttr::blk, QStringLiteral("paper"));
    renameBelow(l, kPaperKeys);
  }
  if (grid) rename(l, kGridKeys);
  if (grid || b == BlockType::box || b == BlockType::tbl) renameBelow(l, kBoxFillKeys);
  if (grid || b == BlockType::paper) imageCellsConvert(sd, l);
  if (b == BlockType::box || b == BlockType::code || b == BlockType::ms || b == BlockType::tbl)
    out.migrate.push_back(block);
  else if (!(grid || b == BlockType::paper || b == BlockType::grid2 || b == BlockType::mindmap))
    ClLogger("vxdoc").d("unknown block[" + QString::fromStdString(b.key) + "]");
}

// Converts a legacy block; one that cannot be converted is reported and stays as stored.
void migrateKeeping(VxeSubDoc &sd, VxeLine *block) {
  VxeLine *parent = block->parent();
  if (!parent || !block->inTree()) return;
  std::vector<VxeLine *> siblings = parent->children().toVector();
  Json stored = block->jsonGet({.withCharId = true, .withChildren = true});
  try {
    migrateBlock(block);
  } catch (const std::exception &e) {
    sd.doc->exceptionReport(e, QStringLiteral("migrateBlock ") + QString::fromStdString(placeOf(block)));
    // The block as it was stored, in its place; the half-converted lines leave the tree.
    VxeLine *back = sd.doc->lineNew(&sd, &stored);
    std::replace(siblings.begin(), siblings.end(), block, back);
    parent->childrenSet(siblings);
  }
}

const ClLogger kLog(QStringLiteral("vxdoc"));

// The ids first, first + 1, ..., last.
struct IdSpan {
  qint64 first, last;
};

// The parts of [first, last] that `taken` (disjoint spans by their first id) holds already.
std::vector<IdSpan> overlaps(const std::map<qint64, qint64> &taken, IdSpan s) {
  std::vector<IdSpan> out;
  auto it = taken.upper_bound(s.first);
  if (it != taken.begin()) --it;
  for (; it != taken.end() && it->first <= s.last; ++it)
    if (it->second >= s.first) out.push_back({std::max(it->first, s.first), std::min(it->second, s.last)});
  return out;
}

// Character ids held twice (notes of older versions have them) name one character for two, and
// a record over them is refused: every position after the first that holds an id gets a fresh
// one. The runs are compared first, so a note without repeats costs a pass over its runs (one
// that keeps nothing while they ascend, as in most notes). The fresh ids lie above every id the
// note holds (the reader counted them all). How many changed.
qint64 charIdsUnique(VxeSubDoc &sd) {
  bool ascending = true;
  qint64 last = 0;
  bool any = false;
  VxeLine::subtreeEach(sd.root, [&](VxeLine *l) {
    if (l->subDoc != &sd) return true;
    const CharIds &ids = l->ids();
    for (int i = 0, n = ids.runCount(); i < n && ascending; ++i) {
      CharIds::Run r = ids.run(i);
      ascending = !any || r.first > last;
      last = r.first + r.count - 1, any = true;
    }
    return true;
  });
  if (ascending) return 0;
  std::vector<VxeLine *> lines;
  std::vector<IdSpan> runs;
  VxeLine::subtreeEach(sd.root, [&](VxeLine *l) {
    if (l->subDoc != &sd) return true;
    lines.push_back(l);
    const CharIds &ids = l->ids();
    for (int i = 0, n = ids.runCount(); i < n; ++i) {
      CharIds::Run r = ids.run(i);
      runs.push_back({r.first, r.first + r.count - 1});
    }
    return true;
  });
  std::sort(runs.begin(), runs.end(), [](const IdSpan &a, const IdSpan &b) { return a.first < b.first; });
  bool repeats = false;
  // The furthest id reached so far: a long run may cover several that start after it.
  for (size_t i = 1, reach = 0; i < runs.size() && !repeats; ++i) {
    if (runs[reach].last < runs[i - 1].last) reach = i - 1;
    repeats = runs[i].first <= runs[reach].last;
  }
  if (!repeats) return 0;
  std::map<qint64, qint64> taken;
  qint64 changed = 0;
  for (VxeLine *l : lines) {
    std::vector<qint64> ids;
    const CharIds &held = l->ids();
    for (int i = 0, pos = 0, n = held.runCount(); i < n; ++i) {
      CharIds::Run r = held.run(i);
      IdSpan s{r.first, r.first + r.count - 1};
      std::vector<IdSpan> twice = overlaps(taken, s);
      if (!twice.empty() && ids.empty()) ids = held.toVector();
      for (const IdSpan &t : twice)
        for (qint64 id = t.first; id <= t.last; ++id, ++changed)
          ids[size_t(pos + (id - s.first))] = l->charIdGen();
      // What this run keeps is taken from now on.
      qint64 from = s.first;
      for (const IdSpan &t : twice) {
        if (from < t.first) taken.emplace(from, t.first - 1);
        from = t.last + 1;
      }
      if (from <= s.last) taken.emplace(from, s.last);
      pos += int(r.count);
    }
    if (!ids.empty()) l->contentReplace(l->content(), &ids);
  }
  return changed;
}

// Lines that repeat a uid, or characters that repeat an id, would be found in the place of
// another (typing into the second line edits the first): they are renumbered, and the log file
// says how many (no text). Running out of ids fails the load. `idsAscend`: the reader found no
// id that could repeat one before it.
void repeatsRenumber(VxeSubDoc &sd, bool idsAscend) {
  try {
    if (auto renamed = sd.correctUnique(); !renamed.empty())
      kLog.w(QStringLiteral("load: %1 lines repeated a uid and got fresh ones (the first: %2 -> %3)")
                 .arg(renamed.size())
                 .arg(renamed[0].first)
                 .arg(renamed[0].second));
    if (qint64 n = idsAscend ? 0 : charIdsUnique(sd))
      kLog.w(QStringLiteral("load: %1 character ids were repeated and got fresh ones").arg(n));
  } catch (const std::runtime_error &e) {
    throw DocReadError(e.what());
  }
}

}  // namespace

void VxeSubDoc::postRoot(const TreeReadFacts *facts) {
  // Fresh uids (renumbered lines, converted blocks) lie above every line a record may address:
  // comment, floating-object and description lines too.
  uidCnt = root->uid;
  if (facts)
    uidCnt = std::max(uidCnt, facts->highestUid);
  else
    uidMap_.forEach([&](qint64 uid, VxeLine *) { uidCnt = std::max(uidCnt, uid); });
  repeatsRenumber(*this, facts && facts->idsAscend);
  Collected found;
  found.formulas = !facts || facts->formulaMarkers;
  // A tree one reader made holds only lines of this sub-document, so the lists take the lines
  // of this walk, in its order, each once repaired: the same lines a rebuild takes, unless a
  // repair changed the tree (only a block's does) or a line without children has a
  // description line (listed, but not visited). Then the lists are made again after it.
  bool listsWalked = facts && !(root->children().empty() && root->desc());
  tocLines.clear();
  commentLines.clear();
  clsLines.clear();
  root->lineVisit([&](VxeLine *l) {
    try {
      lineRepair(*this, l, found);
      listsWalked = listsWalked && found.blocks.empty() && !(l->children().empty() && l->desc());
      if (listsWalked) listsAdd(l);
    } catch (DocReadError &e) {
      e.prependPlace(placeOf(l));
      throw;
    } catch (const std::exception &e) {
      DocReadError failure(e.what());
      failure.prependPlace(placeOf(l));
      throw failure;
    }
    return true;
  });
  for (VxeLine *b : found.migrate) migrateKeeping(*this, b);
  for (VxeLine *b : found.blocks) {
    if (!b->inTree() || !b->attrGetBlock()) continue;
    try {
      blockPrepare(b);
    } catch (const std::exception &e) {
      doc->exceptionReport(e, QStringLiteral("blockPrepare ") + QString::fromStdString(placeOf(b)));
    }
  }
  if (!listsWalked) listsRebuild();
  assert(listsCheck().empty());
  doc->listsSettled(this);
  endLineEnsure(false);
}

bool VxeSubDoc::check1() const {
  bool ok = true;
  root->lineVisit([&](VxeLine *l) {
    ok = l->isPara() || l->children().empty();
    return ok;
  });
  return ok;
}
