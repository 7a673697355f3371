#pragma once
// The small value types that travel with an editor controller: operation, key and change-source
// modes, the three-flag edit mode and the one-argument listener list. The interface mode and a
// note's display keys, which the settings keep too, come from the packages that own them.
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "cobase/interface_mode.h"
#include "vxproto/note_display.h"

enum class VxeOperMode { group, single };
enum class VxeKeyMode { normal, mindmap };
enum class ChangeSource { local, remote };

/// "VxeOperMode.group" and the like: the type name, a point and the value name.
QString toString(VxeOperMode v);
QString toString(VxeKeyMode v);
QString toString(ChangeSource v);

/// What an editor lets the user do. Equal by the three flags.
struct VxeEditMode {
  bool canEdit = true;
  bool canSelect = true;
  bool canFormat = true;

  static VxeEditMode editable() { return {true, true, true}; }
  static VxeEditMode readOnly() { return {false, true, true}; }
  static VxeEditMode locked() { return {false, false, false}; }

  bool operator==(const VxeEditMode &o) const = default;
  /// 1000 | 100 | 10 for the flags set (bitwise, so all three give 1006).
  int hashCode() const;
  /// "VxeMode(canEdit: true, canSelect: true, canFormat: true)".
  QString toString() const;
};

/// Listeners that take one value. A listener removed while the list notifies is not called
/// if its turn has not come yet; one added meanwhile waits for the next notification.
template <class T>
class ArgNotifier {
 public:
  using Listener = std::function<void(const T &)>;
  /// The handle that removes the listener again.
  using Handle = std::shared_ptr<Listener>;

  Handle addListener(Listener fn) {
    entries_.push_back(std::make_shared<Listener>(std::move(fn)));
    return entries_.back();
  }
  void removeListener(const Handle &h) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (*it == h) {
        entries_.erase(it);
        return;
      }
  }
  bool hasListeners() const { return !entries_.empty(); }
  void notifyListeners(const T &value) {
    if (entries_.empty()) return;
    const std::vector<Handle> copy(entries_.begin(), entries_.end());
    for (const Handle &h : copy)
      if (isLinked(h)) (*h)(value);
  }

 private:
  bool isLinked(const Handle &h) const {
    for (const Handle &e : entries_)
      if (e == h) return true;
    return false;
  }
  std::list<Handle> entries_;
};
