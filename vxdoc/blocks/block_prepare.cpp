// The counted flags of block structure (block_prepare.h): which lines of a block take document
// positions, derived from the tree after a load and after every record that may change them.
#include "vxdoc/blocks/block_prepare.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid1.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/blocks/grid2_attr.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/char_op.h"
#include "vxdoc/records/doc_change.h"

using namespace grid2attr;

namespace {

// A node of a version-2 structure below its block line: it takes no positions.
bool isStructure(const VxeLine *l) {
  return !grid2TyKey(l).empty() && !hasBlock(l) && l->parent() && !grid2TyKey(l->parent()).empty();
}

// The first content line of a node: the line whose flag tells whether the node is hidden.
VxeLine *firstContent(VxeLine *node) {
  VxeLine *l = node;
  while (l && !grid2TyKey(l).empty() && l->first()) l = l->first();
  return l && l != node ? l : nullptr;
}

void hide(VxeLine *node) {
  node->lineVisit([](VxeLine *l) {
    l->setTextCounted(false);
    return true;
  });
}

// The counted flags of the structure below blocks, set by one loop over a list of tasks, the
// next on top. Preparing a table gives back the cells that its merges no longer hide, giving a
// cell back prepares the blocks inside it, and those give back cells in turn, as deep as
// tables nest inside cells: a list, not recursion, in the order the calls would take.
class CountedPass {
 public:
  enum class Kind : quint8 {
    block,    // a block line, by its kind
    node,     // a node of a version-2 structure, and the nodes below it
    hidden,   // a table's merged cells: hidden, or given back
    restore,  // a line and its subtree count again, but for the structure below it
  };

  void run(Kind kind, VxeLine *line) {
    push(kind, line, true);
    while (!todo_.empty()) {
      Task t = std::move(todo_.back());
      todo_.pop_back();
      switch (t.kind) {
        case Kind::block:
          block(t.line);
          break;
        case Kind::node:
          node(t.line, t.top);
          break;
        case Kind::hidden:
          hidden(std::move(t));
          break;
        case Kind::restore:
          restore(t.line);
          break;
      }
    }
  }

 private:
  struct Task {
    Kind kind;
    VxeLine *line;
    bool top = false;  // node: the node a preparation starts at keeps its own flag
    // hidden: the cells the merges hide, once worked out, and the next cell to look at
    std::optional<std::unordered_set<VxeLine *>> covered;
    size_t row = 0, cell = 0;
  };

  void push(Kind kind, VxeLine *line, bool top = false) {
    todo_.push_back(Task{.kind = kind, .line = line, .top = top});
  }

  // The children of `n` (the first `count` of them), the first on top.
  void pushChildren(VxeLine *n, size_t count) {
    const auto &kids = n->children();
    for (size_t i = std::min(count, kids.size()); i-- > 0;) push(Kind::node, kids[i]);
  }

  void block(VxeLine *b) {
    std::string kind = key(b, LineAttr::blk);
    if (kind == "grid2")
      push(Kind::node, b, true);
    else if (kind == "grid")
      gridPrepare(b);
    else if (kind == "paper")
      paperPrepare(b);
    else if (kind == "ms")
      msPrepare(b);
  }

  // A table's merged cells are looked at after its rows are prepared.
  void node(VxeLine *n, bool top) {
    std::string_view k = grid2TyKey(n);
    if (k.empty()) return;
    if (!top) n->setTextCounted(false);
    if (k == "t") {
      push(Kind::hidden, n);
      pushChildren(n, n->children().size());
    } else if (k == "r") {
      pushChildren(n, n->children().size());
    } else if ((k == "h" || k == "v") && n->childrenCount() > 1) {
      pushChildren(n, 2);
    }
  }

  // Which positions of the table the vertical merges hide; those hidden are taken out, those no
  // longer hidden are given back, each before the next cell is looked at. A table inside a
  // covered cell of an outer table gives nothing back: its lines stay hidden with that cell.
  void hidden(Task t) {
    VxeLine *table = t.line;
    VxeLine *root = blockGetRoot(table);
    bool shown = root && root->textCounted();
    if (!t.covered) {
      t.covered.emplace();
      int rows = table->childrenCount();
      for (int i = 0; i < rows; ++i) {
        VxeLine *row = table->children()[i];
        for (int j = 0; j < row->childrenCount(); ++j) {
          VxeLine *c = row->children()[j];
          if (grid2TyKey(c) != "c") continue;
          qint64 v = num(c, LineAttr::mergeV);
          if (v <= 1 || rows < i + v) continue;
          for (int k = 1; k < v; ++k)
            if (VxeLine *x = grid2TableCellAt(table, i + k, j)) t.covered->insert(x);
        }
      }
    }
    for (; t.row < table->children().size(); ++t.row, t.cell = 0) {
      const auto &cells = table->children()[t.row]->children();
      while (t.cell < cells.size()) {
        VxeLine *x = cells[t.cell++];
        if (t.covered->count(x)) {
          hide(x);
        } else if (VxeLine *fc = shown ? firstContent(x) : nullptr; fc && !fc->textCounted()) {
          todo_.push_back(std::move(t));
          push(Kind::restore, x);
          return;
        }
      }
    }
  }

  // The tables inside the line hide their merged cells again, then the blocks below it, outer
  // ones first.
  void restore(VxeLine *line) {
    std::vector<VxeLine *> blocks;
    line->lineVisit([&](VxeLine *l) {
      l->setTextCounted(!isStructure(l));
      if (l != line && hasBlock(l)) blocks.push_back(l);
      return true;
    });
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) push(Kind::block, *it);
    if (hasBlock(line))
      push(Kind::block, line);
    else if (!grid2TyKey(line).empty())
      push(Kind::node, line, true);
  }

  std::vector<Task> todo_;
};

}  // namespace

void grid2Prepare(VxeLine *node) {
  CountedPass().run(CountedPass::Kind::node, node);
}

void blockPrepare(VxeLine *block) {
  if (block) CountedPass().run(CountedPass::Kind::block, block);
}

void blockCountedRestore(VxeLine *line) {
  CountedPass().run(CountedPass::Kind::restore, line);
}

void blockPrepareAfter(VxeSubDoc &sd, const CharOp &op, const CharOpResult &res, const DocChange &change) {
  // Done at once, or kept for the end of the open batch.
  BlockPrepareBatch *batch = sd.blockBatch;
  auto restore = [batch](VxeLine *l) {
    if (batch)
      batch->restoreLater(l);
    else
      blockCountedRestore(l);
  };
  auto around = [batch](VxeLine *l) {
    if (!l || !l->inTree()) return;
    if (batch)
      batch->prepareLater(blockGetRoot(l));
    else
      blockPrepare(blockGetRoot(l));
  };
  switch (op.type) {
    case CharOpType::addLine:
      // A floating object stays outside the positions and outside every block's structure.
      if (res.addedLine && op.lineType != LineType::widget) {
        restore(res.addedLine);
        around(res.addedLine);
      }
      break;
    case CharOpType::childrenSet:
      for (VxeLine *parent : change.parents) {
        for (VxeLine *c : parent->children()) restore(c);
        around(parent);
      }
      break;
    case CharOpType::sepLine:
      around(res.addedLine);
      break;
    case CharOpType::delLine:
      for (VxeLine *parent : change.parents) around(parent);
      break;
    case CharOpType::giveChildren:
      if (op.ext().childrenIds)
        for (qint64 uid : *op.ext().childrenIds)
          if (VxeLine *l = sd.lineByUid(uid)) {
            restore(l);
            around(l);
          }
      break;
    case CharOpType::attrSet: {
      const std::optional<std::string> &k = op.ext().attrSet;
      VxeLine *l = op.lid ? sd.lineByUid(*op.lid) : nullptr;
      if (!l || !k) break;
      if (*k == "gridTy" || *k == "blk" || *k == "paperTy") {
        restore(l);
        around(l->parent());
      } else if (*k == "mergeV") {
        around(l);
      }
      break;
    }
    case CharOpType::attrSetFull:
    case CharOpType::lineSet:
      if (VxeLine *l = op.lid ? sd.lineByUid(*op.lid) : nullptr) {
        restore(l);
        around(l->parent());
      }
      break;
    default:
      break;
  }
}

BlockPrepareBatch::BlockPrepareBatch(VxeSubDoc &sd) : sd_(sd), outer_(sd.blockBatch == nullptr) {
  if (outer_) sd_.blockBatch = this;
}

void BlockPrepareBatch::restoreLater(VxeLine *line) {
  restores_.push_back(line);
}

void BlockPrepareBatch::prepareLater(VxeLine *block) {
  if (block && blockSet_.insert(block).second) blocks_.push_back(block);
}

BlockPrepareBatch::~BlockPrepareBatch() {
  if (!outer_) return;
  assert(sd_.blockBatch == this);
  sd_.blockBatch = nullptr;
  // A line the command took out again is restored by the record that puts it back.
  for (VxeLine *l : restores_)
    if (l->inTree()) blockCountedRestore(l);
  // Outer blocks first, as a load prepares them: an outer table gives back the cells that
  // hold the inner ones, which are then prepared in turn.
  auto depth = [](const VxeLine *l) {
    int d = 0;
    for (; l->parent(); l = l->parent()) ++d;
    return d;
  };
  std::vector<std::pair<int, VxeLine *>> order;
  for (VxeLine *b : blocks_)
    if (b->inTree()) order.emplace_back(depth(b), b);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  for (const auto &[d, b] : order) blockPrepare(b);
}

DocPrepareBatch::DocPrepareBatch(const VxeDoc &doc) {
  root_.emplace(*doc.rootSubDoc());
  for (VxeSubDoc *sd : doc.subDocs) others_.push_back(std::make_unique<BlockPrepareBatch>(*sd));
}
