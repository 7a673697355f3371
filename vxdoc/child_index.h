#pragma once
// The prefix sums over a line's children: a counted B-tree whose leaves hold the children in
// order with the positions and visited lines each takes, and whose inner entries hold the
// totals below them. Each child keeps the leaf it sits in, so a child's index and the sums
// before it are found by climbing from that leaf, and inserting or removing a child rewrites
// one leaf and the entries above it: the cost is the tree's height (a logarithm of the sibling
// count) times the size of a node, not the sibling count. The children list itself stays a
// plain vector in the line (`VxeLine::children`); this only indexes it.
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

  /// Puts `child` at index `pos` (0 up to the count) taking `len` positions and `cnt` visited
  /// lines; the child (held by no index) keeps the leaf it went to.
  void insert(int pos, VxeLine *child, int len, int cnt);
  /// Takes `child` out (it must be held here); its kept leaf is cleared.
  void erase(VxeLine *child);
  /// The positions and visited lines of `child` (held here) changed by these amounts.
  void add(const VxeLine *child, int dLen, int dCnt);
  /// Holds `list` in this order, each child taking its current length plus one and its visited
  /// lines.
  void assign(const std::vector<VxeLine *> &list);
  void clear();

  /// The sums of the children before `child` (held here); `size` is its index.
  Sums before(const VxeLine *child) const;
  /// The sums of the first `index` children (at most the count).
  Sums prefix(int index) const;
  /// The first child whose positions reach past `rel` (children taking none are passed), with
  /// the sums before it; no child when `rel` lies past them all.
  Found findPos(int rel) const;

  /// Where the tree disagrees with `children` (order, kept leaves, inner totals, node sizes);
  /// empty when nowhere. The sums of each child are checked by the caller through `prefix`.
  std::string check(const std::vector<VxeLine *> &children) const;

 private:
  void split(Node *n, bool appended);
  void mergeSparse(Node *n);
  void rootShrink();

  Node *root_ = nullptr;
};
