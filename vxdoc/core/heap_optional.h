#pragma once
// An optional value kept on the heap: one pointer wide while empty.
//
// Lines carry several members that most lines never use (comments, floating objects, study
// states, enciphered text); keeping them behind a pointer keeps a loaded line small. The
// interface is the part of std::optional those members need, so they read like optionals.
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

template <class T>
class HeapOptional {
 public:
  HeapOptional() = default;
  HeapOptional(std::nullopt_t) {}
  HeapOptional(const HeapOptional &o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  HeapOptional(HeapOptional &&) noexcept = default;
  HeapOptional &operator=(const HeapOptional &o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  HeapOptional &operator=(HeapOptional &&) noexcept = default;
  HeapOptional &operator=(std::nullopt_t) {
    p_.reset();
    return *this;
  }
  template <class U>
  requires(!std::is_same_v<std::decay_t<U>, HeapOptional> &&
           !std::is_same_v<std::decay_t<U>, std::nullopt_t>) HeapOptional &
  operator=(U &&v) {
    if (p_)
      *p_ = std::forward<U>(v);
    else
      p_ = std::make_unique<T>(std::forward<U>(v));
    return *this;
  }

  template <class... A>
  T &emplace(A &&...args) {
    p_ = std::make_unique<T>(std::forward<A>(args)...);
    return *p_;
  }
  void reset() { p_.reset(); }

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T &operator*() { return *p_; }
  const T &operator*() const { return *p_; }
  T *operator->() { return p_.get(); }
  const T *operator->() const { return p_.get(); }
  T &value() {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }
  const T &value() const {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }

  friend bool operator==(const HeapOptional &a, const HeapOptional &b) {
    return a.p_ ? b.p_ && *a.p_ == *b.p_ : !b.p_;
  }
  friend bool operator==(const HeapOptional &a, std::nullopt_t) { return !a.p_; }

 private:
  std::unique_ptr<T> p_;
};
