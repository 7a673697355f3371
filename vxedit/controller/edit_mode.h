#pragma once
// The small value types that travel with an editor controller: input, operation, key and
// change-source modes, the note display keys, the three-flag edit mode and the one-argument
// listener list. Qt Core only, so the settings store keeps these keys without the editor.
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <span>
#include <vector>

#include "cobase/code_value.h"

enum class InterfaceMode { mouse, touch };
enum class VxeOperMode { group, single };
enum class VxeKeyMode { normal, mindmap };
enum class ChangeSource { local, remote };

/// "InterfaceMode.mouse" and the like: the type name, a point and the value name.
QString toString(InterfaceMode v);
QString toString(VxeOperMode v);
QString toString(VxeKeyMode v);
QString toString(ChangeSource v);

/// How a note is shown: "edit", "view" or "study" (the last two are read-only alike).
class DocEditMode : public CodeValue<DocEditMode> {
 public:
  static const DocEditMode edit, view, study;
  static std::span<const DocEditMode *const> listed();
};

/// The width of the document column: the whole view, "normal" (700 px) or "wide" (1200 px).
class DocWidth : public CodeValue<DocWidth> {
 public:
  static const DocWidth infinite, normal, wide;
  static std::span<const DocWidth *const> listed();
};

/// "normal" puts a gap of 30 px left of the document column; "compact" does not.
class DocPadding : public CodeValue<DocPadding> {
 public:
  static const DocPadding compact, normal;
  static std::span<const DocPadding *const> listed();
};

inline const DocEditMode DocEditMode::edit = make("edit", true);
inline const DocEditMode DocEditMode::view = make("view", true);
inline const DocEditMode DocEditMode::study = make("study", true);
inline const DocWidth DocWidth::infinite = make("infinite", true);
inline const DocWidth DocWidth::normal = make("normal", true);
inline const DocWidth DocWidth::wide = make("wide", true);
inline const DocPadding DocPadding::compact = make("compact", true);
inline const DocPadding DocPadding::normal = make("normal", true);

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
