#pragma once
// The global hot key that brings the main window to the front, and its stored form
// {"key": key name, "modifiers": [modifier names]}.
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

#include "cobase/json.h"

struct HotKey {
  QString key;                             // a key-code name: "keyZ", "digit1", "f5", "space"...
  std::optional<QStringList> modifiers;    // names in order; none: no modifier list at all
  QUuid identifier = QUuid::createUuid();  // each hot key is a new registration

  /// Alt+Z.
  static HotKey defaultKey();
  /// Same key and modifiers (the identifier is not compared).
  bool sameKeys(const HotKey &other) const;
};

/// The key-code names the hot-key service knows.
bool hotkeyKeyNameKnown(const QString &name);
/// "capsLock", "shift", "control", "alt", "meta", "fn".
const QStringList &hotkeyModifierNames();

Json hotkey2map(const HotKey &hotkey);
/// Throws std::runtime_error naming what is wrong for an unknown key or modifier.
HotKey map2hotkey(const Json &map);
