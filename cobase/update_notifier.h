#pragma once
// A table of callbacks per owner with which a long-lived object (a note item, a group, the user,
// a chat room, the note store) announces that a value of one kind changed. Screens register
// when they start and unregister, by owner, when they end.
#include <functional>
#include <utility>
#include <vector>

template <class X>
class UpdateNotifier {
 public:
  using Callback = std::function<void(const X &)>;

  /// Adds `callback` at the end of `owner`'s list; a new owner goes after every other owner.
  /// Owners are compared by identity.
  void reg(const void *owner, Callback callback) {
    for (Entry &e : entries_) {
      if (e.owner == owner) {
        e.callbacks.push_back(std::move(callback));
        return;
      }
    }
    entries_.push_back(Entry{owner, ++lastSerial_, {std::move(callback)}});
  }

  /// `reg` with `state` as owner and a callback that rebuilds it (`uiRefresh`), whatever the
  /// value. The state unregisters itself before it is destroyed.
  template <class State>
  void regUi(State *state) {
    reg(state, [state](const X &) { state->uiRefresh(); });
  }

  /// Removes `owner` and all its callbacks.
  void unreg(const void *owner) {
    std::erase_if(entries_, [owner](const Entry &e) { return e.owner == owner; });
  }

  /// Calls every callback with `value`: owners in the order of their registration, each owner's
  /// callbacks in the order added. The callbacks are those registered when the call began, so one
  /// registered by a callback hears only later notifications; an owner that a callback removes
  /// hears nothing more, not even the rest of this notification, since it may be gone (a screen
  /// closed by an earlier callback). A failing callback ends the notification with its error.
  void noti(const X &value) const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry &e : snapshot)
      for (const Callback &callback : e.callbacks) {
        if (!registered(e.serial)) break;
        callback(value);
      }
  }

  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    const void *owner;
    // Tells an owner apart from a later one at the same address (removed, then registered anew
    // during one notification).
    unsigned long long serial;
    std::vector<Callback> callbacks;
  };
  bool registered(unsigned long long serial) const {
    for (const Entry &e : entries_)
      if (e.serial == serial) return true;
    return false;
  }
  std::vector<Entry> entries_;
  unsigned long long lastSerial_ = 0;
};
