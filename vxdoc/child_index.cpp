// The counted B-tree over a line's children. Nodes are found by a scan of their parent's
// entries (a node holds at most kMax, one or two cache lines of pointers and sums), so a node
// keeps no slot number that inserts before it would have to rewrite.
#include "vxdoc/child_index.h"

#include <QtGlobal>
#include <algorithm>

#include "vxdoc/line.h"

namespace {
// Entries per node. A split halves a node (or, for an append at the very end, leaves it full
// so that a list read in order fills its leaves); a removal merges a node that fell below a
// quarter into a neighbour with room.
constexpr size_t kMax = 32;
}  // namespace

struct ChildIndex::Node {
  struct Entry {
    void *p;  // a child line in a leaf, a node below otherwise
    Sums s;
  };
  Node *up = nullptr;
  bool leaf = true;
  std::vector<Entry> e;

  VxeLine *line(size_t k) const { return static_cast<VxeLine *>(e[k].p); }
  Node *node(size_t k) const { return static_cast<Node *>(e[k].p); }
  size_t slotOf(const void *p) const {
    size_t k = 0;
    while (e[k].p != p) ++k;
    Q_ASSERT(k < e.size());
    return k;
  }
  Sums total() const {
    Sums s;
    for (const Entry &x : e) s += x.s;
    return s;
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
    for (Node *n = this; n->up; n = n->up) n->up->e[n->up->slotOf(n)].s += d;
  }
};

namespace {
void freeNodes(ChildIndex::Node *root) {
  // A list, not recursion, and no child line is read: lines may be gone already.
  std::vector<ChildIndex::Node *> todo;
  if (root) todo.push_back(root);
  while (!todo.empty()) {
    ChildIndex::Node *n = todo.back();
    todo.pop_back();
    if (!n->leaf)
      for (size_t k = 0; k < n->e.size(); ++k) todo.push_back(n->node(k));
    delete n;
  }
}
}  // namespace

ChildIndex::~ChildIndex() {
  freeNodes(root_);
}

void ChildIndex::clear() {
  std::vector<Node *> todo;
  if (root_) todo.push_back(root_);
  while (!todo.empty()) {
    Node *n = todo.back();
    todo.pop_back();
    for (size_t k = 0; k < n->e.size(); ++k) {
      if (n->leaf)
        n->line(k)->place_ = nullptr;
      else
        todo.push_back(n->node(k));
    }
  }
  freeNodes(root_);
  root_ = nullptr;
}

void ChildIndex::insert(int pos, VxeLine *child, int len, int cnt) {
  Q_ASSERT(!child->place_);
  if (!root_) root_ = new Node;
  const Sums d{1, len, cnt};
  Node *n = root_;
  int p = pos;
  bool last = true;  // on the rightmost path so far
  while (!n->leaf) {
    size_t k = 0;
    while (k + 1 < n->e.size() && p > n->e[k].s.size) p -= n->e[k++].s.size;
    last = last && k + 1 == n->e.size();
    n->e[k].s += d;
    n = n->node(k);
  }
  Q_ASSERT(p >= 0 && p <= int(n->e.size()));
  last = last && p == int(n->e.size());
  n->e.insert(n->e.begin() + p, Node::Entry{child, d});
  child->place_ = n;
  if (n->e.size() > kMax) split(n, last);
}

void ChildIndex::split(Node *n, bool appended) {
  const size_t keep = appended ? kMax : n->e.size() / 2;
  Node *m = new Node;
  m->leaf = n->leaf;
  m->up = n->up;
  m->e.reserve(kMax + 1);
  m->e.assign(n->e.begin() + ptrdiff_t(keep), n->e.end());
  n->e.resize(keep);
  m->adopt(0, m->e.size());
  const Sums moved = m->total();
  Node *u = n->up;
  if (!u) {
    u = new Node;
    u->leaf = false;
    u->e.reserve(kMax + 1);
    u->e = {{n, n->total()}, {m, moved}};
    n->up = m->up = u;
    root_ = u;
    return;
  }
  const size_t k = u->slotOf(n);
  u->e[k].s -= moved;
  u->e.insert(u->e.begin() + ptrdiff_t(k) + 1, Node::Entry{m, moved});
  if (u->e.size() > kMax) split(u, appended && k + 2 == u->e.size());
}

void ChildIndex::erase(VxeLine *child) {
  Node *n = child->place_;
  Q_ASSERT(n);
  const size_t k = n->slotOf(child);
  const Sums d = n->e[k].s;
  n->e.erase(n->e.begin() + ptrdiff_t(k));
  child->place_ = nullptr;
  n->climbAdd({-d.size, -d.len, -d.cnt});
  mergeSparse(n);
}

void ChildIndex::mergeSparse(Node *n) {
  while (n->up && n->e.size() < kMax / 4) {
    Node *u = n->up;
    const size_t k = u->slotOf(n);
    if (n->e.empty()) {
      u->e.erase(u->e.begin() + ptrdiff_t(k));
      delete n;
      n = u;
      continue;
    }
    if (u->e.size() == 1) {  // no neighbour here: the level above may have one
      n = u;
      continue;
    }
    const size_t j = k + 1 < u->e.size() ? k + 1 : k - 1;
    Node *s = u->node(j);
    if (s->e.size() + n->e.size() > kMax * 3 / 4) break;
    const size_t moved = n->e.size();
    if (j > k) {
      s->e.insert(s->e.begin(), n->e.begin(), n->e.end());
      s->adopt(0, moved);
    } else {
      s->e.insert(s->e.end(), n->e.begin(), n->e.end());
      s->adopt(s->e.size() - moved, s->e.size());
    }
    u->e[j].s += u->e[k].s;
    u->e.erase(u->e.begin() + ptrdiff_t(k));
    delete n;
    n = u;
  }
  rootShrink();
}

void ChildIndex::rootShrink() {
  while (root_) {
    if (root_->e.empty()) {
      delete root_;
      root_ = nullptr;
    } else if (!root_->leaf && root_->e.size() == 1) {
      Node *c = root_->node(0);
      delete root_;
      root_ = c;
      c->up = nullptr;
    } else {
      return;
    }
  }
}

void ChildIndex::add(const VxeLine *child, int dLen, int dCnt) {
  Node *n = child->place_;
  Q_ASSERT(n);
  const Sums d{0, dLen, dCnt};
  n->e[n->slotOf(child)].s += d;
  n->climbAdd(d);
}

void ChildIndex::assign(const std::vector<VxeLine *> &list) {
  clear();
  for (size_t i = 0; i < list.size(); ++i) insert(int(i), list[i], list[i]->len_ + 1, list[i]->cnt_);
}

ChildIndex::Sums ChildIndex::before(const VxeLine *child) const {
  Sums acc;
  const void *p = child;
  for (const Node *n = child->place_; n; p = n, n = n->up)
    for (const Node::Entry &x : n->e) {
      if (x.p == p) break;
      acc += x.s;
    }
  return acc;
}

ChildIndex::Sums ChildIndex::prefix(int index) const {
  Sums acc;
  for (const Node *n = root_; n && index > 0;) {
    size_t k = 0;
    for (; k < n->e.size() && index >= n->e[k].s.size; ++k) {
      acc += n->e[k].s;
      index -= n->e[k].s.size;
    }
    if (n->leaf || k == n->e.size()) break;
    n = n->node(k);
  }
  return acc;
}

ChildIndex::Found ChildIndex::findPos(int rel) const {
  rel = std::max(rel, 0);
  Found f;
  for (const Node *n = root_; n;) {
    size_t k = 0;
    while (k < n->e.size() && f.before.len + n->e[k].s.len <= rel) f.before += n->e[k++].s;
    if (k == n->e.size()) return {};
    if (n->leaf) {
      f.child = n->line(k);
      return f;
    }
    n = n->node(k);
  }
  return {};
}

std::string ChildIndex::check(const std::vector<VxeLine *> &children) const {
  if (!root_) return children.empty() ? std::string() : "no child index over " + std::to_string(children.size()) + " children";
  if (root_->up) return "the child index's root has a parent";
  size_t next = 0;  // the child the next leaf entry must hold
  std::vector<const Node *> todo{root_};
  while (!todo.empty()) {
    const Node *n = todo.back();
    todo.pop_back();
    if (n->e.empty() || n->e.size() > kMax) return "a child index node holds " + std::to_string(n->e.size()) + " entries";
    if (n->leaf) {
      for (size_t k = 0; k < n->e.size(); ++k, ++next) {
        const VxeLine *c = n->line(k);
        if (next >= children.size() || children[next] != c) return "child index order at " + std::to_string(next);
        if (c->place_ != n) return "child " + std::to_string(next) + " keeps another leaf";
        const Sums &s = n->e[k].s;
        if (s.size != 1 || s.len != c->len_ + 1 || s.cnt != c->cnt_) return "child index sums of child " + std::to_string(next);
      }
      continue;
    }
    for (size_t k = n->e.size(); k-- > 0;) {  // pushed in reverse: the walk takes them in order
      const Node *c = n->node(k);
      if (c->up != n) return "a child index node keeps another parent";
      const Sums t = c->total(), &s = n->e[k].s;
      if (t.size != s.size || t.len != s.len || t.cnt != s.cnt) return "child index inner sums";
      todo.push_back(c);
    }
  }
  return next == children.size() ? std::string() : "the child index holds " + std::to_string(next) + " of " + std::to_string(children.size()) + " children";
}
