#pragma once
// The editor's keyboard vocabulary: the fixed shortcut table, the key names, the map from a
// key name to the rows that use it, and the textual key notation ("ctrl+alt+r", tool-key
// sequences "f,r" and "B").
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "vxedit/controller/vx_action.h"
#include "vxedit/input/key_event.h"

/// The modifiers held at the latest key event of one controller.
struct KeyStatus {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool meta = false;  // the Windows or Command key
};

/// One shortcut row.
class HotKeySet {
 public:
  HotKeySet(QString group, VxeAction action, QString globalKey, QString macKey, QString toolKey)
      : group(std::move(group)),
        action(action),
        globalKey(std::move(globalKey)),
        macKey(std::move(macKey)),
        toolKey(std::move(toolKey)),
        combination_(parse(this->globalKey)) {}

  const QString group;      // display only
  const VxeAction action;   // the command the row runs
  const QString globalKey;  // matched on key-down; "" = none
  const QString macKey;     // shown only, never matched
  const QString toolKey;    // tool-key sequence; "" = none

  /// The main key of `globalKey` ("" for an empty one). Not for a combination of modifiers only.
  QString getKey() const;
  /// The event described by `status` and `key` is this row's combination.
  bool matchGlobal(const KeyStatus &status, VxeLogicalKey key) const;
  /// The modifiers of `status` are those of this row's combination.
  bool matchModifiers(const KeyStatus &status) const;
  /// Both combinations hold the same modifiers and the same main key, in any order.
  bool isSame(const HotKeySet &other) const;
  /// Throws std::runtime_error "no shortcut key[..]" or "unknown the key[..] in the shortcut
  /// definition[..]" for a `globalKey` that does not name exactly one key besides modifiers.
  void checkValid() const;

 private:
  /// `globalKey` split once: every key that reaches the shortcut table compares these.
  struct Combination {
    bool alt = false, ctrl = false, shift = false, meta = false;
    std::optional<QString> main;  // the first word after the modifiers
  };
  static Combination parse(const QString &globalKey);
  const Combination combination_;
};

/// The 72 rows, built once; rows are shared, never copied.
const std::vector<HotKeySet> &g_shortcutKey();
/// The key name of a logical key; none for the modifier keys and keys without a name.
std::optional<QString> logicalKey2str(VxeLogicalKey key);
/// Key name -> rows whose main key it is, in table order; empty until keySetInit.
const QHash<QString, std::vector<const HotKeySet *>> &g_globalMapKey();
/// The rows of g_globalMapKey under the key's name; null when none (or before keySetInit).
const std::vector<const HotKeySet *> *globalRowsOf(VxeLogicalKey key);
/// Appends every row with a main key to g_globalMapKey (a second call appends them again,
/// which changes no match: the first matching row decides).
void keySetInit();
/// The first row of the command; null when it has none.
const HotKeySet *matchKeyGet(VxeAction action);

/// The start-up check of the table, row by row in order: each failing row gives one message
/// (its checkValid failure, "globalKey: same definition(keys) - a and b", or "toolKey: same
/// definition(seq) - a and b" naming the row and the later row with the same keys).
QStringList shortcutTableCheck(const std::vector<HotKeySet> &rows = g_shortcutKey());
