#pragma once
// A vector that keeps its first element inside the object: a list of one element (most lines'
// content is one text run) costs no heap block. The interface is the part of std::vector the
// model uses, with the same meaning, so callers read it as a vector.
//
// Invariants: while `onHeap_` is clear the elements live in `store_` (at most one of them);
// else `store_` holds the address of the first element of a heap block, whose capacity sits in
// a header just before it; `size_` <= `capacity()`. The object is one element and 8 bytes: the
// count and 4 bytes left free for its owner's use (a [[no_unique_address]] member, as a line's
// content list is, lets the next member sit in them).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class InlineVector {
 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T &;
  using const_reference = const T &;
  using pointer = T *;
  using const_pointer = const T *;
  using iterator = T *;
  using const_iterator = const T *;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  InlineVector() = default;
  InlineVector(std::initializer_list<T> items) { append(items.begin(), items.end()); }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  InlineVector(It first, It last) {
    append(first, last);
  }
  InlineVector(const InlineVector &o) { append(o.begin(), o.end()); }
  /// The source is left empty.
  InlineVector(InlineVector &&o) noexcept { take(o); }
  InlineVector &operator=(const InlineVector &o) {
    if (this != &o) {
      InlineVector copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  InlineVector &operator=(InlineVector &&o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  InlineVector &operator=(std::initializer_list<T> items) { return *this = InlineVector(items); }
  ~InlineVector() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return onHeap_ ? head()->cap : 1; }
  T *data() { return onHeap() ? heap() : local(); }
  const T *data() const { return const_cast<InlineVector *>(this)->data(); }

  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  T &operator[](size_t i) { return data()[i]; }
  const T &operator[](size_t i) const { return data()[i]; }
  T &at(size_t i) {
    if (i >= size_) throw std::out_of_range("InlineVector::at");
    return data()[i];
  }
  const T &at(size_t i) const { return const_cast<InlineVector *>(this)->at(i); }
  T &front() { return data()[0]; }
  const T &front() const { return data()[0]; }
  T &back() { return data()[size_ - 1]; }
  const T &back() const { return data()[size_ - 1]; }

  void reserve(size_t n) {
    if (n > capacity()) regrow(n);
  }
  void clear() {
    std::destroy(begin(), end());
    size_ = 0;
  }

  template <class... A>
  T &emplace_back(A &&...args) {
    if (size_ == capacity()) {
      // Made before the elements move, so an argument that refers to one of them stays valid.
      T item(std::forward<A>(args)...);
      regrow(grown(size_ + 1));
      return *::new (data() + size_++) T(std::move(item));
    }
    return *::new (data() + size_++) T(std::forward<A>(args)...);
  }
  void push_back(const T &item) { emplace_back(item); }
  void push_back(T &&item) { emplace_back(std::move(item)); }
  void pop_back() { std::destroy_at(data() + --size_); }

  template <class... A>
  iterator emplace(const_iterator pos, A &&...args) {
    size_t at = size_t(pos - begin());
    if (at == size_) {
      emplace_back(std::forward<A>(args)...);
    } else {
      T item(std::forward<A>(args)...);
      emplace_back(std::move(back()));
      std::move_backward(begin() + at, end() - 2, end() - 1);
      (*this)[at] = std::move(item);
    }
    return begin() + at;
  }
  iterator insert(const_iterator pos, const T &item) { return emplace(pos, item); }
  iterator insert(const_iterator pos, T &&item) { return emplace(pos, std::move(item)); }
  iterator insert(const_iterator pos, std::initializer_list<T> items) {
    return insert(pos, items.begin(), items.end());
  }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  iterator insert(const_iterator pos, It first, It last) {
    size_t at = size_t(pos - begin());
    bool own = false;
    if constexpr (std::is_convertible_v<It, const T *>) {
      const T *f = first;
      own = f != last && std::less_equal<const T *>()(begin(), f) && std::less<const T *>()(f, end());
    }
    if (own ||
        !std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>) {
      // A range out of this vector would move under the insert, and a single-pass one cannot
      // be measured: either is copied out first.
      std::vector<T> copy(first, last);
      return insert(pos, copy.begin(), copy.end());
    }
    size_t n = size_t(std::distance(first, last));
    if (n == 0) return begin() + at;
    if (size_ + n > capacity()) {
      InlineVector out;
      out.regrow(grown(size_ + n));
      for (size_t i = 0; i < at; ++i) out.emplace_back(std::move((*this)[i]));
      for (; first != last; ++first) out.emplace_back(*first);
      for (size_t i = at; i < size_; ++i) out.emplace_back(std::move((*this)[i]));
      *this = std::move(out);
      return begin() + at;
    }
    // Room enough: the tail moves back by n, the range fills the gap.
    T *b = data();
    size_t tail = size_ - at;
    if (n <= tail) {
      std::uninitialized_move(b + size_ - n, b + size_, b + size_);
      std::move_backward(b + at, b + size_ - n, b + size_);
      std::copy(first, last, b + at);
    } else {
      It mid = std::next(first, std::ptrdiff_t(tail));
      std::uninitialized_copy(mid, last, b + size_);
      std::uninitialized_move(b + at, b + size_, b + at + n);
      std::copy(first, mid, b + at);
    }
    size_ += uint32_t(n);
    return begin() + at;
  }

  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    T *f = begin() + (first - begin()), *l = begin() + (last - begin());
    if (f != l) {
      T *newEnd = std::move(l, end(), f);
      std::destroy(newEnd, end());
      size_ -= uint32_t(l - f);
    }
    return f;
  }
  /// Removes every element `pred` holds for; how many went.
  template <class Pred>
  size_t eraseIf(Pred pred) {
    size_t before = size_;
    erase(std::remove_if(begin(), end(), pred), end());
    return before - size_;
  }

  void swap(InlineVector &o) noexcept {
    InlineVector t(std::move(o));
    o = std::move(*this);
    *this = std::move(t);
  }

  friend bool operator==(const InlineVector &a, const InlineVector &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // The header of a heap block, padded so that the elements after it keep their alignment.
  struct Head {
    size_t cap;
  };
  static constexpr size_t kHead = std::max(sizeof(Head), alignof(T));
  static constexpr size_t kAlign = std::max(alignof(T), alignof(Head));
  // The plain allocation unless the elements need more than it aligns to: the aligned one
  // costs about twice as much, and every keystroke's undo entry makes a few blocks.
  static void *allocate(size_t bytes) {
    if constexpr (kAlign <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      return ::operator new(bytes);
    else
      return ::operator new(bytes, std::align_val_t(kAlign));
  }
  static void deallocate(void *p) {
    if constexpr (kAlign <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      ::operator delete(p);
    else
      ::operator delete(p, std::align_val_t(kAlign));
  }

  bool onHeap() const { return onHeap_; }
  T *local() { return std::launder(reinterpret_cast<T *>(store_)); }
  T *&heap() { return *std::launder(reinterpret_cast<T **>(store_)); }
  T *heap() const { return *std::launder(reinterpret_cast<T *const *>(store_)); }
  Head *head() const { return reinterpret_cast<Head *>(reinterpret_cast<std::byte *>(heap()) - kHead); }
  size_t grown(size_t need) const { return std::max<size_t>(need, capacity() * 2); }

  template <class It>
  void append(It first, It last) {
    if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>) {
      size_t n = size_t(std::distance(first, last));
      if (size_ + n > capacity()) regrow(grown(size_ + n));
    }
    for (; first != last; ++first) emplace_back(*first);
  }

  // Moves the elements into a heap block of `n` (> 1) elements.
  void regrow(size_t n) {
    if (n > kMaxSize) throw std::length_error("InlineVector too long");
    auto *base = static_cast<std::byte *>(allocate(kHead + n * sizeof(T)));
    ::new (static_cast<void *>(base)) Head{n};
    T *block = reinterpret_cast<T *>(base + kHead);
    T *from = data();
    std::uninitialized_move(from, from + size_, block);
    std::destroy(from, from + size_);
    freeBlock();
    ::new (static_cast<void *>(store_)) T *(block);
    onHeap_ = true;
  }
  void freeBlock() {
    if (onHeap()) deallocate(head());
  }
  void release() {
    clear();
    freeBlock();
    onHeap_ = false;
  }
  // Takes the elements of `o` (this one empty, inline), leaving `o` empty and inline.
  void take(InlineVector &o) noexcept {
    if (o.onHeap()) {
      ::new (static_cast<void *>(store_)) T *(o.heap());
      onHeap_ = true;
    } else if (o.size_) {
      ::new (static_cast<void *>(store_)) T(std::move(*o.local()));
      std::destroy_at(o.local());
    }
    size_ = o.size_;
    o.size_ = 0;
    o.onHeap_ = false;
  }

  static_assert(sizeof(T) >= sizeof(T *), "the inline slot also holds the heap block's address");
  static constexpr size_t kMaxSize = INT32_MAX;
  alignas(T) alignas(T *) unsigned char store_[sizeof(T)];
  uint32_t size_ : 31 = 0;
  uint32_t onHeap_ : 1 = 0;
};
