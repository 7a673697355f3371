#pragma once
// The store of a document's line objects: every line the document made, in creation order.
//
// Their memory comes from blocks of equal count, one block per class of line and size, so a
// loaded note costs one allocation per block, not one per line with its header and rounding.
// A freed line's slot goes back to its block's free list and is taken by the next line of that
// class. The document frees lines only when nothing can reach them any more (a failed read, a
// replaced sub-document nothing refers to, the document's end), so a slot taken again never
// holds a line that an undo entry or a record still names.
#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

class VxeLine;

class LineArena {
 public:
  LineArena() = default;
  LineArena(const LineArena &) = delete;
  LineArena &operator=(const LineArena &) = delete;
  /// Frees every line, in creation order.
  ~LineArena() { truncate(0); }

  /// A new line of class T (VxeLine or a subclass) made from `args`, owned by the arena.
  template <class T, class... A>
  T *make(A &&...args) {
    Pool &pool = poolOf(typeid(T), sizeof(T), alignof(T));
    // The entry first, so that nothing fails once the line is made.
    lines_.push_back(nullptr);
    void *slot = nullptr;
    try {
      slot = pool.take();
      T *line = ::new (slot) T(std::forward<A>(args)...);
      lines_.back() = line;
      return line;
    } catch (...) {
      if (slot) pool.give(slot);
      lines_.pop_back();
      throw;
    }
  }

  size_t size() const { return lines_.size(); }
  /// Frees the lines made after the first `count`, in creation order.
  void truncate(size_t count);
  /// Frees every line `pred` holds for, in creation order; the others keep their order.
  template <class Pred>
  void freeIf(Pred pred) {
    size_t kept = 0;
    for (VxeLine *l : lines_)
      if (pred(static_cast<const VxeLine *>(l)))
        destroy(l);
      else
        lines_[kept++] = l;
    lines_.resize(kept);
  }

 private:
  // Slots of one size in blocks that grow from 8 count to 256; a freed slot holds the link to
  // the next free one.
  class Pool {
   public:
    Pool(size_t size, size_t align);
    Pool(Pool &&) noexcept = default;
    ~Pool();
    void *take();
    void give(void *slot);

   private:
    struct Block {
      std::byte *data;
      size_t count;
    };
    size_t size_, align_;
    std::vector<Block> blocks_;
    size_t used_ = 0;  // count of the last block handed out
    void *free_ = nullptr;
  };
  Pool &poolOf(std::type_index type, size_t size, size_t align);
  // Destroys the line and gives its slot back.
  void destroy(VxeLine *line);

  // A deque, not a vector: it grows by fixed blocks, so the list costs a pointer a line, not up
  // to twice that after the vector's last doubling.
  std::deque<VxeLine *> lines_;
  std::unordered_map<std::type_index, Pool> pools_;
};
