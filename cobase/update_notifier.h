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
    entries_.push_back(Entry{owner, {std::move(callback)}});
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
  /// callbacks in the order added. The table is read as it stood when the call began, so a
  /// callback that registers or unregisters changes only later notifications. A failing callback
  /// ends the notification with its error.
  void noti(const X &value) const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry &e : snapshot)
      for (const Callback &callback : e.callbacks) callback(value);
  }

  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    const void *owner;
    std::vector<Callback> callbacks;
  };
  std::vector<Entry> entries_;
};
