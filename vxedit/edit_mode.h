#pragma once
// The small value types that travel with an editor controller: input, operation, key and
// change-source modes, the note display keys, the three-flag edit mode and the one-argument
// listener list.
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <string_view>
#include <vector>

enum class InterfaceMode { mouse, touch };
enum class VxeOperMode { group, single };
enum class VxeKeyMode { normal, mindmap };
enum class ChangeSource { local, remote };

/// "InterfaceMode.mouse" and the like: the type name, a point and the value name.
QString toString(InterfaceMode v);
QString toString(VxeOperMode v);
QString toString(VxeKeyMode v);
QString toString(ChangeSource v);

/// A note display key: a known constant, or an unknown key kept as it came (it equals none of
/// the constants). `Tag` names the key class; each class lists its constants in `Tag::keys`.
template <class Tag>
class DocKey {
 public:
  QString key;
  bool known = false;

  /// The constant of `key`, or a new unknown value holding it.
  static DocKey fromStr(const QString &key) {
    for (const char *k : Tag::keys)
      if (key == QLatin1String(k)) return DocKey{key, true};
    return DocKey{key, false};
  }
  static DocKey of(const char *key) { return fromStr(QString::fromLatin1(key)); }
  bool operator==(const DocKey &o) const { return known && o.known && key == o.key; }
};

struct DocEditModeTag {
  static constexpr const char *keys[] = {"edit", "view", "study"};
};
struct DocWidthTag {
  static constexpr const char *keys[] = {"infinite", "normal", "wide"};
};
struct DocPaddingTag {
  static constexpr const char *keys[] = {"compact", "normal"};
};
using DocEditMode = DocKey<DocEditModeTag>;
using DocWidth = DocKey<DocWidthTag>;
using DocPadding = DocKey<DocPaddingTag>;

/// The translated label of a document mode: "Edit", "View", "Study", or "Unknown value[key]".
QString docEditModeDesc(const DocEditMode &mode);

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
