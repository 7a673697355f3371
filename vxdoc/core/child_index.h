#pragma once
// A line's children with their prefix sums: the list in order (`VxeLine::children`), the
// positions and visited lines of all of them, and a counted B-tree whose leaves hold the
// children in order with the positions and visited lines each takes, and whose inner entries
// hold the totals below them. Each child keeps the leaf it sits in, so a child's index and the
// sums before it are found by climbing from that leaf, and inserting or removing a child
// rewrites one leaf and the entries above it: the cost is the tree's height (a logarithm of the
// sibling count) times the size of a node, not the sibling count.
//
// Most lines have no children: the line then holds a null pointer only, and the sums, the list
// itself and, once it has room for a tree, the tree root live in one record made when the first
// child arrives, so a parent costs one allocation. The record grows by doubling and moves
// when it does, so iterators into the list go stale on an insert as a vector's do; a reference
// to the list (`const ChildList &`) is a reference to the line's own member and stays valid
// while the line lives.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <QtGlobal>

class VxeLine;

/// The children of a line, read-only. It cannot be copied: a caller that changes the tree while
/// it walks the list takes a copy with `toVector`, and one that only reads holds a reference.
class ChildList {
 public:
  struct Node;
  using value_type = VxeLine *;
  using const_iterator = VxeLine *const *;
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using reverse_iterator = const_reverse_iterator;

  ChildList(const ChildList &) = delete;
  ChildList &operator=(const ChildList &) = delete;

  const_iterator begin() const { return rec_ ? rec_->items() : nullptr; }
  const_iterator end() const { return rec_ ? rec_->items() + rec_->size : nullptr; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  size_t size() const { return rec_ ? rec_->size : 0; }
  bool empty() const { return size() == 0; }
  VxeLine *operator[](size_t i) const {
    Q_ASSERT(i < size());
    return begin()[i];
  }
  VxeLine *front() const { return (*this)[0]; }
  VxeLine *back() const { return (*this)[size() - 1]; }
  /// A copy of the list, for a caller that changes the tree while it walks it.
  std::vector<VxeLine *> toVector() const { return {begin(), end()}; }
  /// The list of a line without children.
  static const ChildList &none();

 protected:
  ChildList() = default;
  ~ChildList() = default;

  // Lists up to this long keep no tree.
  static constexpr size_t kShort = 8;
  // The record: the sums, then `cap` child pointers of which the first `size` are used, then,
  // in a record with room for more than kShort, the tree's root.
  struct Rec {
    uint32_t size;
    uint32_t cap;
    int len;
    int cnt;
    int all;
    int unused;  // keeps the child pointers after the header aligned
    VxeLine **items() { return reinterpret_cast<VxeLine **>(this + 1); }
    VxeLine *const *items() const { return reinterpret_cast<VxeLine *const *>(this + 1); }
    Node *tree() const { return cap > kShort ? *reinterpret_cast<Node *const *>(items() + cap) : nullptr; }
    Node *&treeSlot() {
      Q_ASSERT(cap > kShort);
      return *reinterpret_cast<Node **>(items() + cap);
    }
  };
  Rec *rec_ = nullptr;
};

class ChildIndex : public ChildList {
 public:
  /// Sums over a run of children: how many, their positions (each child's length plus one for
  /// its break), their visited lines, and all their lines through children (each child with
  /// every line below it by children, folded or not: the line numbers of `lineNum`).
  struct Sums {
    int size = 0;
    int len = 0;
    int cnt = 0;
    int all = 0;
    Sums &operator+=(const Sums &o) {
      size += o.size;
      len += o.len;
      cnt += o.cnt;
      all += o.all;
      return *this;
    }
    Sums &operator-=(const Sums &o) {
      size -= o.size;
      len -= o.len;
      cnt -= o.cnt;
      all -= o.all;
      return *this;
    }
    Sums operator-() const { return {-size, -len, -cnt, -all}; }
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

  /// The children in order.
  const ChildList &list() const { return *this; }
  /// Positions of all children (each one's length plus one for its break).
  int len() const { return rec_ ? rec_->len : 0; }
  /// Visited lines of all children.
  int cnt() const { return rec_ ? rec_->cnt : 0; }
  /// Lines through children of all children (the line's descendants by children).
  int all() const { return rec_ ? rec_->all : 0; }

  /// Puts `child` (held by no index) at index `pos` (0 up to the count), taking its current
  /// length plus one and its visited lines; the child keeps the leaf it went to.
  void insert(int pos, VxeLine *child);
  /// Takes out the child at `index` (below the count) and returns it; its kept leaf is cleared.
  VxeLine *eraseAt(int index);
  /// The positions and visited lines of `child` (held here) changed by these amounts.
  void add(const VxeLine *child, int dLen, int dCnt);
  /// The lines below `child` (held here) through children changed by `dAll`.
  void addAll(const VxeLine *child, int dAll);
  /// Asks the memory that `add` for `child` (held here) writes to be fetched: the sums and the
  /// tree nodes from the child's leaf up. Changes nothing.
  void prefetchForAdd(const VxeLine *child) const;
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
  static Node kShortLeaf;

  // What one child takes: one entry, its positions with its break, its visited lines, itself
  // and its descendants by children.
  static Sums taken(const VxeLine *child);
  // The tree's root; none for a short list.
  Node *root() const { return rec_ ? rec_->tree() : nullptr; }
  // The record with room for `count` children, made or grown (it may move); `exact` grows it to
  // just that, otherwise it at least doubles, so that inserts cost amortised constant time.
  Rec &room(size_t count, bool exact);
  // The tree over the whole list is made, or dropped (the children then keep kShortLeaf).
  void treeBuild();
  void treeInsert(int pos, VxeLine *child, const Sums &d);
  void treeErase(VxeLine *child);
  void treeClear();
  void split(Node *n, bool appended);
  void mergeSparse(Node *n);
  void rootShrink();
};
