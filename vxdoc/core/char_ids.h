#pragma once
// The character ids of one line, one per character position, held as runs of consecutive ids.
// Fresh ids count up, so a line typed in order is one run however long it grows; that run is
// kept inside the object (16 bytes in all, its last four free for the owner's members), and only a line whose
// ids were interleaved with other lines' (typing in the middle, joins, pasted records) keeps a list of runs
// on the heap.
#include <QtGlobal>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

class CharIds {
 public:
  /// `count` ids `first`, `first` + 1, ... at consecutive positions.
  struct Run {
    qint64 first = 0;
    qint64 count = 0;
  };

  /// Reads the id at a position; costs a search of the runs, nothing for a single run.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = qint64;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = qint64;

    const_iterator() = default;
    const_iterator(const CharIds *ids, difference_type pos) : ids_(ids), pos_(pos) {}
    qint64 operator*() const { return (*ids_)[size_t(pos_)]; }
    qint64 operator[](difference_type n) const { return (*ids_)[size_t(pos_ + n)]; }
    const_iterator &operator++() { return ++pos_, *this; }
    const_iterator operator++(int) { return {ids_, pos_++}; }
    const_iterator &operator--() { return --pos_, *this; }
    const_iterator operator--(int) { return {ids_, pos_--}; }
    const_iterator &operator+=(difference_type n) { return pos_ += n, *this; }
    const_iterator &operator-=(difference_type n) { return pos_ -= n, *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator &a, const const_iterator &b) {
      return a.pos_ - b.pos_;
    }
    friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.pos_ == b.pos_; }
    friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.pos_ <=> b.pos_; }

   private:
    const CharIds *ids_ = nullptr;
    difference_type pos_ = 0;
  };
  using iterator = const_iterator;
  using value_type = qint64;
  using size_type = size_t;

  CharIds() = default;
  ~CharIds() { listDrop(); }
  CharIds(const CharIds &other) { *this = other; }
  CharIds &operator=(const CharIds &other);
  /// The source is left empty.
  CharIds(CharIds &&other) noexcept { *this = std::move(other); }
  CharIds &operator=(CharIds &&other) noexcept;
  CharIds(std::initializer_list<qint64> ids);
  explicit CharIds(const std::vector<qint64> &ids);
  /// `count` consecutive ids from `first`.
  static CharIds sequence(qint64 first, int count);

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  /// The id at `pos` (below the size).
  qint64 operator[](size_t pos) const;
  qint64 front() const { return (*this)[0]; }
  qint64 back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  /// The position of `id`, or -1 when the line does not hold it; costs the number of runs.
  int indexOf(qint64 id) const;
  bool contains(qint64 id) const { return indexOf(id) >= 0; }

  /// The runs in the order of their positions; no two consecutive runs continue each other.
  int runCount() const { return many_ ? int(list_->size()) : (size_ > 0 ? 1 : 0); }
  Run run(int index) const;

  // Edits; a position is clamped into [0, size].
  void push_back(qint64 id);
  void insert(int pos, const CharIds &ids);
  /// `count` consecutive ids from `first` at `pos`.
  void insertRun(int pos, qint64 first, int count);
  void erase(int pos, int count);
  /// Keeps the first `size` ids.
  void truncate(int size) { erase(size, size_ - size); }
  /// The ids at positions [from, to).
  CharIds slice(int from, int to) const;
  void clear() { *this = CharIds(); }

  std::vector<qint64> toVector() const;
  /// Heap bytes held beyond the object (for memory accounting).
  size_t heapBytes() const {
    return many_ ? sizeof(std::vector<Slot>) + list_->capacity() * sizeof(Slot) : 0;
  }
  /// Callers that need the ids one by one in a list of their own.
  operator std::vector<qint64>() const { return toVector(); }

  friend bool operator==(const CharIds &a, const CharIds &b);
  friend bool operator==(const CharIds &a, const std::vector<qint64> &b) { return a == CharIds(b); }

 private:
  // A run with the position of its first id; its count is where the next run starts.
  struct Slot {
    qint64 first = 0;
    int start = 0;
  };
  // Replaces the ids at [pos, pos + count) by `runs` (merged as they are appended).
  void splice(int pos, int count, std::span<const Run> runs);
  std::vector<Run> runList() const;
  void assignRuns(const std::vector<Run> &runs);

  // The list of runs, made from the one run the object holds (none or one); `many_` is then set.
  std::vector<Slot> &listMake();
  // Frees the list, if any; the caller sets the one run that is left.
  void listDrop();

  union {
    qint64 first_ = 0;         // the first id of the only run, while `many_` is clear
    std::vector<Slot> *list_;  // two runs or more, while `many_` is set
  };
  // A bit-field of unsigned whose values all fit an int: it reads as an int in arithmetic.
  unsigned size_ : 31 = 0;
  bool many_ : 1 = false;
};
