// The counted B-tree over a line's children. Nodes are found by a scan of their parent's
// entries (a node holds at most kMax), so a node keeps no slot number that inserts before it
// would have to rewrite.
//
// A node is one allocation: its header, then one array per field (pointers, then sizes, which
// only inner nodes keep since a leaf's entry is one child, then positions and visited lines),
// so that a lookup by position reads the header and one or two cache lines of positions, not a
// header, a separate entry list and the pointers it skips. A root leaf starts small and grows
// (a line with a few children pays for a few entries); a node made by a split has room for
// every entry a node can hold.
//
// A short list has no tree: its sums are read from the children themselves by a scan, which
// touches as many lines as a leaf holds entries, and its children keep a shared marker leaf
// that says only "held here". The tree is built when the list grows past kShort and dropped
// when it shrinks to half of that, so a list at the boundary does not build it at every step.
#include "vxdoc/core/child_index.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vxdoc/core/line.h"

namespace {
// Entries per node. A split halves a node (or, for an append at the very end, leaves it full
// so that a list read in order fills its leaves); a removal merges a node that fell below a
// quarter into a neighbour with room. A node holds one entry more than kMax until it splits.
constexpr size_t kMax = 32;
constexpr size_t kCap = kMax + 1;
constexpr size_t kFirstCap = 4;
}  // namespace

struct ChildList::Node {
  using Sums = ChildIndex::Sums;
  static constexpr int kFields = 4;  // sizes, positions, visited lines, lines through children
  Node *up;
  uint16_t n;    // entries held
  uint16_t cap;  // entries it has room for
  bool leaf;

  static size_t bytesFor(size_t cap, bool leaf) {
    return sizeof(Node) + cap * (sizeof(void *) + (leaf ? kFields - 1 : kFields) * sizeof(int));
  }
  static Node *make(size_t cap, bool leaf) {
    return new (::operator new(bytesFor(cap, leaf))) Node{nullptr, 0, uint16_t(cap), leaf};
  }
  // The node's whole size.
  size_t bytes() const { return bytesFor(cap, leaf); }
  static void release(Node *n) { ::operator delete(n); }

  // A child line in a leaf, a node below otherwise.
  void **ptrs() { return reinterpret_cast<void **>(this + 1); }
  void *const *ptrs() const { return reinterpret_cast<void *const *>(this + 1); }
  // Field 0 (sizes) is kept by inner nodes only.
  int *field(int f) {
    Q_ASSERT(f >= int(leaf));
    return reinterpret_cast<int *>(ptrs() + cap) + (f - int(leaf)) * cap;
  }
  const int *field(int f) const {
    Q_ASSERT(f >= int(leaf));
    return reinterpret_cast<const int *>(ptrs() + cap) + (f - int(leaf)) * cap;
  }
  int *sizes() { return field(0); }
  const int *sizes() const { return field(0); }
  int *lens() { return field(1); }
  const int *lens() const { return field(1); }
  int *cnts() { return field(2); }
  const int *cnts() const { return field(2); }
  int *alls() { return field(3); }
  const int *alls() const { return field(3); }

  VxeLine *line(size_t k) const { return static_cast<VxeLine *>(ptrs()[k]); }
  Node *node(size_t k) const { return static_cast<Node *>(ptrs()[k]); }
  int size(size_t k) const { return leaf ? 1 : sizes()[k]; }
  Sums at(size_t k) const { return {size(k), lens()[k], cnts()[k], alls()[k]}; }
  void add(size_t k, const Sums &d) {
    if (!leaf) sizes()[k] += d.size;
    lens()[k] += d.len;
    cnts()[k] += d.cnt;
    alls()[k] += d.all;
  }
  size_t slotOf(const void *p) const {
    size_t k = 0;
    while (ptrs()[k] != p) ++k;
    Q_ASSERT(k < n);
    return k;
  }
  Sums total() const {
    Sums s;
    for (size_t k = 0; k < n; ++k) s += at(k);
    return s;
  }

  // Makes room for `count` entries at `k` (the node has the room).
  void open(size_t k, size_t count) {
    Q_ASSERT(n + count <= cap);
    std::memmove(ptrs() + k + count, ptrs() + k, (n - k) * sizeof(void *));
    for (int f = leaf; f < kFields; ++f)
      std::memmove(field(f) + k + count, field(f) + k, (n - k) * sizeof(int));
    n = uint16_t(n + count);
  }
  // Takes out `count` entries at `k`.
  void close(size_t k, size_t count) {
    std::memmove(ptrs() + k, ptrs() + k + count, (n - k - count) * sizeof(void *));
    for (int f = leaf; f < kFields; ++f)
      std::memmove(field(f) + k, field(f) + k + count, (n - k - count) * sizeof(int));
    n = uint16_t(n - count);
  }
  void set(size_t k, void *p, const Sums &s) {
    ptrs()[k] = p;
    Q_ASSERT(!leaf || s.size == 1);
    if (!leaf) sizes()[k] = s.size;
    lens()[k] = s.len;
    cnts()[k] = s.cnt;
    alls()[k] = s.all;
  }
  // Moves the entries from `from` on to `dst` at `at`; they now sit there.
  void moveTo(size_t from, Node *dst, size_t at) {
    const size_t count = n - from;
    dst->open(at, count);
    std::memcpy(dst->ptrs() + at, ptrs() + from, count * sizeof(void *));
    for (int f = leaf; f < kFields; ++f)
      std::memcpy(dst->field(f) + at, field(f) + from, count * sizeof(int));
    n = uint16_t(from);
    dst->adopt(at, at + count);
  }
  // The entries from `from` up to `to` now sit in this node.
  void adopt(size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
      if (leaf)
        line(k)->place_ = this;
      else
        node(k)->up = this;
    }
  }
  // The entries above this node change by `d`.
  void climbAdd(const Sums &d) {
    for (Node *m = this; m->up; m = m->up) m->up->add(m->up->slotOf(m), d);
  }
};

// The leaf every child of a list without a tree keeps.
ChildIndex::Node ChildIndex::kShortLeaf{nullptr, 0, 0, true};

namespace {
void freeNodes(ChildIndex::Node *root) {
  // A list, not recursion, and no child line is read: lines may be gone already.
  std::vector<ChildIndex::Node *> todo;
  if (root) todo.push_back(root);
  while (!todo.empty()) {
    ChildIndex::Node *n = todo.back();
    todo.pop_back();
    if (!n->leaf)
      for (size_t k = 0; k < n->n; ++k) todo.push_back(n->node(k));
    ChildIndex::Node::release(n);
  }
}
}  // namespace

const ChildList &ChildList::none() {
  static const ChildIndex empty;
  return empty;
}

ChildIndex::~ChildIndex() {
  if (!rec_) return;
  freeNodes(root());
  std::free(rec_);
}

ChildIndex::Sums ChildIndex::taken(const VxeLine *child) {
  return {1, child->len_ + 1, child->cnt_, 1 + child->kids_.all()};
}

ChildIndex::Rec &ChildIndex::room(size_t count, bool exact) {
  if (rec_ && rec_->cap >= count) return *rec_;
  auto slotCount = [](size_t cap) { return cap + (cap > kShort); };  // the root's slot included
  size_t cap = exact || !rec_ ? count : std::max(size_t(rec_->cap) * 2, count);
  // A count of slots that fills the record's malloc chunk (the header and 8 bytes of malloc's own
  // make a multiple of 16).
  static_assert(sizeof(Rec) % sizeof(void *) == 0, "the child pointers follow the header aligned");
  while ((sizeof(Rec) + 8 + slotCount(cap) * sizeof(void *)) % 16 != 0) ++cap;
  Node *const kept = root();
  void *mem = std::realloc(rec_, sizeof(Rec) + slotCount(cap) * sizeof(void *));
  if (!mem) throw std::bad_alloc();
  auto *r = static_cast<Rec *>(mem);
  if (!rec_) *r = Rec{0, 0, 0, 0, 0, 0};
  r->cap = uint32_t(cap);
  if (cap > kShort) r->treeSlot() = kept;
  rec_ = r;
  return *r;
}

void ChildIndex::reserve(size_t more) {
  if (more) room(size() + more, true);
}

void ChildIndex::insert(int pos, VxeLine *child) {
  Q_ASSERT(pos >= 0 && size_t(pos) <= size());
  Rec &r = room(size() + 1, false);
  const Sums d = taken(child);
  VxeLine **items = r.items();
  std::memmove(items + pos + 1, items + pos, (r.size - size_t(pos)) * sizeof(VxeLine *));
  items[pos] = child;
  ++r.size;
  r.len += d.len;
  r.cnt += d.cnt;
  r.all += d.all;
  if (root())
    treeInsert(pos, child, d);
  else if (r.size > kShort)
    treeBuild();
  else
    child->place_ = &kShortLeaf;
}

VxeLine *ChildIndex::eraseAt(int index) {
  Q_ASSERT(index >= 0 && size_t(index) < size());
  VxeLine **items = rec_->items();
  VxeLine *child = items[index];
  std::memmove(items + index, items + index + 1, (rec_->size - size_t(index) - 1) * sizeof(VxeLine *));
  --rec_->size;
  const Sums d = taken(child);
  rec_->len -= d.len;
  rec_->cnt -= d.cnt;
  rec_->all -= d.all;
  if (!root()) {
    child->place_ = nullptr;
  } else {
    treeErase(child);
    if (rec_->size <= kShort / 2) treeClear();
  }
  return child;
}

void ChildIndex::add(const VxeLine *child, int dLen, int dCnt) {
  rec_->len += dLen;
  rec_->cnt += dCnt;
  if (!root()) return;
  Node *n = child->place_;
  Q_ASSERT(n);
  const Sums d{0, dLen, dCnt};
  n->add(n->slotOf(child), d);
  n->climbAdd(d);
}

void ChildIndex::addAll(const VxeLine *child, int dAll) {
  rec_->all += dAll;
  if (!root()) return;
  Node *n = child->place_;
  Q_ASSERT(n);
  const Sums d{0, 0, 0, dAll};
  n->add(n->slotOf(child), d);
  n->climbAdd(d);
}

void ChildIndex::prefetchForAdd(const VxeLine *child) const {
  if (!rec_) return;
  __builtin_prefetch(rec_, 1);
  if (!root()) return;
  for (const Node *n = child->place_; n; n = n->up) {
    const char *bytes = reinterpret_cast<const char *>(n);
    for (size_t off = 0, size = n->bytes(); off < size; off += 64) __builtin_prefetch(bytes + off, 1);
  }
}

void ChildIndex::assign(const std::vector<VxeLine *> &list) {
  if (!rec_ && list.empty()) return;
  Rec &r = room(list.size(), true);  // first: a failure changes nothing
  treeClear();
  for (VxeLine *c : *this) c->place_ = nullptr;
  std::copy(list.begin(), list.end(), r.items());
  r.size = uint32_t(list.size());
  r.len = r.cnt = r.all = 0;
  for (VxeLine *c : list) {
    Q_ASSERT(!c->place_);
    const Sums t = taken(c);
    r.len += t.len;
    r.cnt += t.cnt;
    r.all += t.all;
    c->place_ = &kShortLeaf;
  }
  if (list.size() > kShort) treeBuild();
}

void ChildIndex::treeBuild() {
  for (size_t i = 0; i < rec_->size; ++i) {
    VxeLine *c = rec_->items()[i];
    c->place_ = nullptr;
    treeInsert(int(i), c, taken(c));
  }
}

void ChildIndex::treeClear() {
  if (!root()) return;
  freeNodes(root());
  rec_->treeSlot() = nullptr;
  for (VxeLine *c : *this) c->place_ = &kShortLeaf;
}

void ChildIndex::treeInsert(int pos, VxeLine *child, const Sums &d) {
  Q_ASSERT(!child->place_);
  Node *&root = rec_->treeSlot();
  if (!root) root = Node::make(kFirstCap, true);
  if (root->n == root->cap && root->cap < kCap) {  // a small root leaf grows
    Node *grown = Node::make(std::min<size_t>(root->cap * 2, kCap), true);
    root->moveTo(0, grown, 0);
    Node::release(root);
    root = grown;
  }
  Node *n = root;
  size_t p = size_t(pos);
  bool last = true;  // on the rightmost path so far
  while (!n->leaf) {
    size_t k = 0;
    while (k + 1 < n->n && p > size_t(n->sizes()[k])) p -= size_t(n->sizes()[k++]);
    last = last && k + 1 == n->n;
    n->add(k, d);
    n = n->node(k);
  }
  Q_ASSERT(p <= n->n);
  last = last && p == n->n;
  n->open(p, 1);
  n->set(p, child, d);
  child->place_ = n;
  if (n->n > kMax) split(n, last);
}

void ChildIndex::split(Node *n, bool appended) {
  const size_t keep = appended ? kMax : n->n / 2;
  Node *m = Node::make(kCap, n->leaf);
  m->up = n->up;
  n->moveTo(keep, m, 0);
  const Sums moved = m->total();
  Node *u = n->up;
  if (!u) {
    u = Node::make(kCap, false);
    u->open(0, 2);
    u->set(0, n, n->total());
    u->set(1, m, moved);
    n->up = m->up = u;
    rec_->treeSlot() = u;
    return;
  }
  const size_t k = u->slotOf(n);
  u->add(k, -moved);
  u->open(k + 1, 1);
  u->set(k + 1, m, moved);
  if (u->n > kMax) split(u, appended && k + 2 == u->n);
}

void ChildIndex::treeErase(VxeLine *child) {
  Node *n = child->place_;
  Q_ASSERT(n);
  const size_t k = n->slotOf(child);
  const Sums d = n->at(k);
  n->close(k, 1);
  child->place_ = nullptr;
  n->climbAdd(-d);
  mergeSparse(n);
}

void ChildIndex::mergeSparse(Node *n) {
  while (n->up && n->n < kMax / 4) {
    Node *u = n->up;
    const size_t k = u->slotOf(n);
    if (n->n == 0) {
      u->close(k, 1);
      Node::release(n);
      n = u;
      continue;
    }
    if (u->n == 1) {  // no neighbour here: the level above may have one
      n = u;
      continue;
    }
    const size_t j = k + 1 < u->n ? k + 1 : k - 1;
    Node *s = u->node(j);
    if (s->n + n->n > kMax * 3 / 4) break;
    n->moveTo(0, s, j > k ? 0 : s->n);
    u->add(j, u->at(k));
    u->close(k, 1);
    Node::release(n);
    n = u;
  }
  rootShrink();
}

void ChildIndex::rootShrink() {
  Node *&root = rec_->treeSlot();
  while (root) {
    if (root->n == 0) {
      Node::release(root);
      root = nullptr;
    } else if (!root->leaf && root->n == 1) {
      Node *c = root->node(0);
      Node::release(root);
      root = c;
      c->up = nullptr;
    } else {
      return;
    }
  }
}

ChildIndex::Sums ChildIndex::before(const VxeLine *child) const {
  Sums acc;
  if (child->place_ == &kShortLeaf) {
    for (const VxeLine *c : *this) {
      if (c == child) break;
      acc += taken(c);
    }
    return acc;
  }
  const void *p = child;
  for (const Node *n = child->place_; n; p = n, n = n->up)
    for (size_t k = 0; n->ptrs()[k] != p; ++k) acc += n->at(k);
  return acc;
}

ChildIndex::Sums ChildIndex::prefix(int index) const {
  Sums acc;
  if (rec_ && !root()) {
    for (size_t k = 0; k < rec_->size && int(k) < index; ++k) acc += taken(rec_->items()[k]);
    return acc;
  }
  for (const Node *n = root(); n && index > 0;) {
    size_t k = 0;
    for (; k < n->n && index >= n->size(k); ++k) {
      acc += n->at(k);
      index -= n->size(k);
    }
    if (n->leaf || k == n->n) break;
    n = n->node(k);
  }
  return acc;
}

ChildIndex::Found ChildIndex::findPos(int rel) const {
  rel = std::max(rel, 0);
  Found f;
  if (rec_ && !root()) {
    for (VxeLine *c : *this) {
      if (f.before.len + taken(c).len > rel) {
        f.child = c;
        return f;
      }
      f.before += taken(c);
    }
    return {};
  }
  for (const Node *n = root(); n;) {
    const int *lens = n->lens();
    size_t k = 0;
    while (k < n->n && f.before.len + lens[k] <= rel) f.before.len += lens[k++];
    if (k == n->n) return {};
    for (size_t i = 0; i < k; ++i) {
      f.before.size += n->size(i);
      f.before.cnt += n->cnts()[i];
      f.before.all += n->alls()[i];
    }
    if (n->leaf) {
      f.child = n->line(k);
      return f;
    }
    n = n->node(k);
  }
  return {};
}

std::string ChildIndex::check() const {
  const ChildList &children = list();
  Sums sums;
  for (const VxeLine *c : children) sums += taken(c);
  if (sums.len != len() || sums.cnt != cnt() || sums.all != all()) return "children sums";
  const Node *const top = root();
  if (!top) {
    if (children.size() > kShort)
      return "no child index over " + std::to_string(children.size()) + " children";
    for (size_t k = 0; k < children.size(); ++k)
      if (children[k]->place_ != &kShortLeaf)
        return "child " + std::to_string(k) + " of a short list keeps a leaf";
    return {};
  }
  if (children.size() <= kShort / 2)
    return "a child index over " + std::to_string(children.size()) + " children";
  if (top->up) return "the child index's root has a parent";
  size_t next = 0;  // the child the next leaf entry must hold
  std::vector<const Node *> todo{top};
  while (!todo.empty()) {
    const Node *n = todo.back();
    todo.pop_back();
    if (n->n == 0 || n->n > kMax || n->n > n->cap)
      return "a child index node holds " + std::to_string(n->n) + " entries";
    if (n->leaf) {
      for (size_t k = 0; k < n->n; ++k, ++next) {
        const VxeLine *c = n->line(k);
        if (next >= children.size() || children[next] != c)
          return "child index order at " + std::to_string(next);
        if (c->place_ != n) return "child " + std::to_string(next) + " keeps another leaf";
        const Sums s = n->at(k);
        if (const Sums t = taken(c); s.size != t.size || s.len != t.len || s.cnt != t.cnt || s.all != t.all)
          return "child index sums of child " + std::to_string(next);
      }
      continue;
    }
    for (size_t k = n->n; k-- > 0;) {  // pushed in reverse: the walk takes them in order
      const Node *c = n->node(k);
      if (c->up != n) return "a child index node keeps another parent";
      const Sums t = c->total(), s = n->at(k);
      if (t.size != s.size || t.len != s.len || t.cnt != s.cnt || t.all != s.all)
        return "child index inner sums";
      todo.push_back(c);
    }
  }
  return next == children.size() ? std::string()
                                 : "the child index holds " + std::to_string(next) + " of " +
                                       std::to_string(children.size()) + " children";
}
