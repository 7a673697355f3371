#pragma once
// The waits of a coroutine that works for an object (a dialog, a panel, a screen, a note's
// data): the coroutine goes on only with what its wait produced while the objects it names
// lived. Otherwise the wait ends it with `DisposedError`, which unwinds it without a line after
// the wait touching those objects, and which the guarded zone (`appSpawn`) only logs.
//
// - `co_await whileAlive(owner, task)` hands back the task's result while `owner` lives. A task
//   that failed after the owner went ends the same way, so no handler of the failure touches the
//   owner either. The task runs up to its first wait before the helper takes the owner: what the
//   task does before it first waits is the caller's to keep safe.
// - `co_await whileAlive(owner, sender, &Sender::signal)` waits for the sender's signal and hands
//   back its arguments (none: nothing; one: that value; more: a tuple). The wait ends at once,
//   with `DisposedError`, when the sender is destroyed before it signals or the owner before the
//   coroutine goes on; the owner may be the sender itself. A wait on a signal is thus always
//   resumed, and its coroutine's frames freed: a plain signal wait would never resume once its
//   sender went.
// - `co_await whileAlive(sender, &Sender::signal)` is the same wait without an owner: the
//   signal's arguments count once they came, also when the sender goes right after (a dialog's
//   close value, a run's end).
//
// The coroutine resumes from the event loop, never inside the sender's emit. A coroutine that
// must act when its owner went (release what it made meanwhile) checks for itself.
#include <qcoro/qcorotask.h>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "cobase/errormsg.h"

template <typename T>
QCoro::Task<T> whileAlive(const QObject *owner, QCoro::Task<T> task) {
  const QPointer<const QObject> alive(owner);
  const char *gone = "the owner of the wait went meanwhile";
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      if (!alive) throw DisposedError(gone);
    } else {
      T result = co_await std::move(task);
      if (!alive) throw DisposedError(gone);
      co_return result;
    }
  } catch (...) {
    if (!alive) throw DisposedError(gone);
    throw;
  }
}

namespace while_alive_detail {

/// What a signal with these parameters hands to its waiter.
template <typename... Args>
struct SignalValue {
  using type = std::tuple<std::decay_t<Args>...>;
};
template <>
struct SignalValue<> {
  using type = void;
};
template <typename Arg>
struct SignalValue<Arg> {
  using type = std::decay_t<Arg>;
};

/// The awaiter behind the signal waits. Every connection has the awaiter's own relay object as
/// its context and the queued resumption goes through it: when the coroutine's frame goes first,
/// nothing of the wait is left to fire.
template <typename Value, typename Sender, typename Signal>
class SignalWait {
 public:
  SignalWait(const QObject *owner, Sender *sender, Signal signal)
      : owner_(owner), hasOwner_(owner != nullptr), sender_(sender), signal_(signal) {}
  // Moved only before it is awaited (the coroutine machinery may move it in): its connections,
  // which point at it, are made when the wait starts.
  SignalWait(SignalWait &&) = default;
  SignalWait &operator=(SignalWait &&) = delete;
  ~SignalWait() { disconnectAll(); }

  bool await_ready() const noexcept { return !sender_; }

  void await_suspend(std::coroutine_handle<> waiter) {
    waiter_ = waiter;
    relay_ = std::make_unique<QObject>();
    Sender *sender = sender_.data();
    connections_.push_back(QObject::connect(sender, signal_, relay_.get(), [this](const auto &...args) {
      value_.emplace(args...);
      end();
    }));
    connections_.push_back(QObject::connect(sender, &QObject::destroyed, relay_.get(), [this] { end(); }));
    if (hasOwner_ && owner_.data() != sender)
      connections_.push_back(
          QObject::connect(owner_.data(), &QObject::destroyed, relay_.get(), [this] { end(); }));
  }

  Value await_resume() {
    // This runs inside the relay's own event: it goes once the event is done.
    if (relay_) relay_.release()->deleteLater();
    if (hasOwner_ && !owner_) throw DisposedError("the owner of the wait went meanwhile");
    if (!value_) throw DisposedError("the object waited on went before it signalled");
    if constexpr (std::is_void_v<Value>)
      return;
    else
      return std::move(*value_);
  }

 private:
  using Stored = std::conditional_t<std::is_void_v<Value>, std::monostate, Value>;

  void disconnectAll() {
    for (const QMetaObject::Connection &c : connections_) QObject::disconnect(c);
    connections_.clear();
  }
  void end() {
    disconnectAll();
    QMetaObject::invokeMethod(
        relay_.get(), [waiter = waiter_] { waiter.resume(); }, Qt::QueuedConnection);
  }

  QPointer<const QObject> owner_;
  bool hasOwner_;
  QPointer<Sender> sender_;
  Signal signal_;
  std::unique_ptr<QObject> relay_;  // deleted with a frame that never resumed, and its resumption
  std::vector<QMetaObject::Connection> connections_;
  std::coroutine_handle<> waiter_;
  std::optional<Stored> value_;
};

}  // namespace while_alive_detail

template <typename Sender, typename Base, typename... Args>
requires std::is_base_of_v<Base, Sender> && std::is_base_of_v<QObject, Base>
    QCoro::Task<typename while_alive_detail::SignalValue<Args...>::type> whileAlive(
        const QObject *owner, Sender *sender, void (Base::*signal)(Args...)) {
  using Value = typename while_alive_detail::SignalValue<Args...>::type;
  if constexpr (std::is_void_v<Value>)
    co_await while_alive_detail::SignalWait<Value, Sender, decltype(signal)>(owner, sender, signal);
  else
    co_return co_await while_alive_detail::SignalWait<Value, Sender, decltype(signal)>(owner, sender, signal);
}

template <typename Sender, typename Base, typename... Args>
requires std::is_base_of_v<Base, Sender> && std::is_base_of_v<QObject, Base>
    QCoro::Task<typename while_alive_detail::SignalValue<Args...>::type> whileAlive(
        Sender *sender, void (Base::*signal)(Args...)) {
  return whileAlive(nullptr, sender, signal);
}
