#pragma once
// A line's children with their prefix sums: the list in order (`VxeLine::children`), the
// positions and visited lines of all of them, and a counted B-tree whose leaves hold the
// children in order with the positions and visited lines each takes, and whose inner entries
// hold the totals below them. Each child keeps the leaf it sits in, so a child's index and the
// sums before it are found by climbing from that leaf, and inserting or removing a child
// rewrites one leaf and the entries above it: the cost is the tree's height (a logarithm of the
// sibling count) times the size of a node, not the sibling count.
//
// Most lines have no children: the line then holds a null pointer only, and the list, sums and
// tree live in one record made when the first child arrives. The record stays until the line
// goes, so a reference to `list()` taken from a line with children stays valid.
#include <string>
#include <vector>

class VxeLine;

class ChildIndex {
 public:
  struct Node;
  /// Sums over a run of children: how many, their positions (each child's length plus one for
  /// its break) and their visited lines.
  struct Sums {
    int size = 0;
    int len = 0;
    int cnt = 0;
    Sums &operator+=(const Sums &o) {
      size += o.size;
      len += o.len;
      cnt += o.cnt;
      return *this;
    }
    Sums &operator-=(const Sums &o) {
      size -= o.size;
      len -= o.len;
      cnt -= o.cnt;
      return *this;
    }
  };
  /// A child found by position, with the sums of the children before it.
  struct Found {
    VxeLine *child = nullptr;
    Sums before;
  };

  ChildIndex() = default;
  ~ChildIndex();
  ChildIndex(const ChildIndex &) = delete;
  ChildIndex &operator=(const ChildIndex &) = delete;

  /// The children in order; a shared empty list for a line that never had any.
  const std::vector<VxeLine *> &list() const { return rec_ ? rec_->list : kNone; }
  /// Positions of all children (each one's length plus one for its break).
  int len() const { return rec_ ? rec_->len : 0; }
  /// Visited lines of all children.
  int cnt() const { return rec_ ? rec_->cnt : 0; }

  /// Puts `child` (held by no index) at index `pos` (0 up to the count), taking its current
  /// length plus one and its visited lines; the child keeps the leaf it went to.
  void insert(int pos, VxeLine *child);
  /// Takes out the child at `index` (below the count) and returns it; its kept leaf is cleared.
  VxeLine *eraseAt(int index);
  /// The positions and visited lines of `child` (held here) changed by these amounts.
  void add(const VxeLine *child, int dLen, int dCnt);
  /// Holds `list` in this order instead, each child (held by no other index) taking its current
  /// length plus one and its visited lines; the children held before keep no leaf.
  void assign(const std::vector<VxeLine *> &list);
  /// Room for `more` children beyond the count.
  void reserve(size_t more);

  /// The sums of the children before `child` (held here); `size` is its index.
  Sums before(const VxeLine *child) const;
  /// The sums of the first `index` children (at most the count).
  Sums prefix(int index) const;
  /// The first child whose positions reach past `rel` (children taking none are passed), with
  /// the sums before it; no child when `rel` lies past them all.
  Found findPos(int rel) const;

  /// Where the tree disagrees with the list (order, kept leaves, inner totals, node sizes, the
  /// sums of all children); empty when nowhere. The sums before each child are checked by the
  /// caller through `prefix`.
  std::string check() const;

 private:
  struct Rec {
    std::vector<VxeLine *> list;
    int len = 0;
    int cnt = 0;
    Node *root = nullptr;
  };
  static const std::vector<VxeLine *> kNone;
  static Node kShortLeaf;

  // What one child takes: one entry, its positions with its break, its visited lines.
  static Sums taken(const VxeLine *child);
  Rec &rec();
  // The tree over the whole list is made, or dropped (the children then keep kShortLeaf).
  void treeBuild();
  void treeInsert(int pos, VxeLine *child, const Sums &d);
  void treeErase(VxeLine *child);
  void treeClear();
  void split(Node *n, bool appended);
  void mergeSparse(Node *n);
  void rootShrink();

  Rec *rec_ = nullptr;
};
