#pragma once
// The store of a document's line objects.
//
// Their memory comes from blocks of equal count, one block per class of line and size, so a
// loaded note costs one allocation per block, not one per line with its header and rounding.
// A freed line's slot goes back to its block's free list and is taken by the next line of that
// class. The document frees lines only when nothing can reach them any more (a failed read, a
// replaced sub-document nothing refers to, the document's end), so a slot taken again never
// holds a line that an undo entry or a record still names.
//
// The arena keeps no list of its lines: a walk over all of them reads the blocks and skips the
// free slots. Only while a `Mark` is open (a read that may still fail) does it list the lines
// made, so that the read's lines can be freed together; the list goes when the last mark does.
#include <algorithm>
#include <cstddef>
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
  /// Frees every line.
  ~LineArena();

  /// From here on, the lines made can be freed together (`rollback`), as a failed read needs.
  /// Marks nest (a line read inside another); each lives in one scope.
  class Mark {
   public:
    explicit Mark(LineArena &arena) : arena_(arena), from_(arena.made_.size()) { ++arena.marks_; }
    ~Mark() { arena_.unmark(); }
    Mark(const Mark &) = delete;
    Mark &operator=(const Mark &) = delete;
    /// Frees the lines made since the mark (and not freed already).
    void rollback() { arena_.truncate(from_); }

   private:
    LineArena &arena_;
    size_t from_;
  };

  /// A new line of class T (VxeLine or a subclass) made from `args`, owned by the arena.
  template <class T, class... A>
  T *make(A &&...args) {
    Pool &pool = poolOf(typeid(T), sizeof(T), alignof(T),
                        [](void *slot) -> VxeLine * { return static_cast<T *>(slot); });
    // The entry first, so that nothing fails once the line is made.
    if (marks_) made_.push_back(nullptr);
    void *slot = nullptr;
    try {
      slot = pool.take();
      T *line = ::new (slot) T(std::forward<A>(args)...);
      if (marks_) made_.back() = line;
      ++count_;
      return line;
    } catch (...) {
      if (slot) pool.give(slot);
      if (marks_) made_.pop_back();
      throw;
    }
  }

  /// The lines held.
  size_t size() const { return count_; }
  /// Frees every line `pred` holds for (a pure test, asked more than once of a line).
  template <class Pred>
  void freeIf(Pred pred) {
    for (VxeLine *&l : made_)  // a mark's list forgets them
      if (l && pred(static_cast<const VxeLine *>(l))) l = nullptr;
    eachLine([&](VxeLine *l) {
      if (pred(static_cast<const VxeLine *>(l))) destroy(l);
    });
  }

 private:
  // Slots of one size in blocks that grow from 8 count to 256; a freed slot holds the link to
  // the next free one.
  class Pool {
   public:
    // `line` finds the line in a slot in use.
    Pool(size_t size, size_t align, VxeLine *(*line)(void *));
    Pool(Pool &&) noexcept = default;
    ~Pool();
    void *take();
    void give(void *slot);
    // Calls `fn` with the line of each slot in use; `fn` may give its slot back.
    template <class Fn>
    void eachLine(Fn fn);

   private:
    struct Block {
      std::byte *data;
      size_t count;
    };
    // The free slots, in address order.
    std::vector<const void *> freeSorted() const;

    size_t size_, align_;
    VxeLine *(*line_)(void *);
    std::vector<Block> blocks_;
    size_t used_ = 0;  // count of the last block handed out
    void *free_ = nullptr;
  };
  Pool &poolOf(std::type_index type, size_t size, size_t align, VxeLine *(*line)(void *));
  // Destroys the line and gives its slot back.
  void destroy(VxeLine *line);
  // Calls `fn` with every line held; `fn` may destroy it.
  template <class Fn>
  void eachLine(Fn fn);
  // Frees the lines listed after the first `count` of made_.
  void truncate(size_t count);
  void unmark();

  std::unordered_map<std::type_index, Pool> pools_;
  std::pair<const std::type_index, Pool> *last_ = nullptr;  // the entry poolOf found last
  size_t count_ = 0;
  int marks_ = 0;                // marks open
  std::vector<VxeLine *> made_;  // while a mark is open: the lines made since the first, or null
                                 // for one freed since
};

template <class Fn>
void LineArena::Pool::eachLine(Fn fn) {
  const std::vector<const void *> gone = freeSorted();
  for (const Block &b : blocks_) {
    const size_t n = &b == &blocks_.back() ? used_ : b.count;
    for (size_t i = 0; i < n; ++i) {
      std::byte *slot = b.data + i * size_;
      if (!std::binary_search(gone.begin(), gone.end(), static_cast<const void *>(slot))) fn(line_(slot));
    }
  }
}

template <class Fn>
void LineArena::eachLine(Fn fn) {
  for (auto &[type, pool] : pools_) pool.eachLine(fn);
}
