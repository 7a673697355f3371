#include "vxstore/hotkey.h"

#include <QSet>
#include <stdexcept>

namespace {

QSet<QString> keyNames() {
  QSet<QString> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.insert(QStringLiteral("key") + QLatin1Char(c));
  for (char c = '0'; c <= '9'; ++c) {
    names.insert(QStringLiteral("digit") + QLatin1Char(c));
    names.insert(QStringLiteral("numpad") + QLatin1Char(c));
  }
  for (int i = 1; i <= 24; ++i) names.insert(QStringLiteral("f%1").arg(i));
  for (const char *n : {"space",      "enter",          "escape",         "tab",          "backspace",
                        "delete",     "insert",         "home",           "end",          "pageUp",
                        "pageDown",   "arrowUp",        "arrowDown",      "arrowLeft",    "arrowRight",
                        "minus",      "equal",          "bracketLeft",    "bracketRight", "backslash",
                        "semicolon",  "quote",          "backquote",      "comma",        "period",
                        "slash",      "printScreen",    "scrollLock",     "pause",        "numLock",
                        "numpadAdd",  "numpadSubtract", "numpadMultiply", "numpadDivide", "numpadDecimal",
                        "numpadEnter"})
    names.insert(QLatin1String(n));
  return names;
}

}  // namespace

HotKey HotKey::defaultKey() {
  return HotKey{QStringLiteral("keyZ"), QStringList{QStringLiteral("alt")}};
}

bool HotKey::sameKeys(const HotKey &other) const {
  return key == other.key && modifiers == other.modifiers;
}

bool hotkeyKeyNameKnown(const QString &name) {
  static const QSet<QString> names = keyNames();
  return names.contains(name);
}

const QStringList &hotkeyModifierNames() {
  static const QStringList names{"capsLock", "shift", "control", "alt", "meta", "fn"};
  return names;
}

Json hotkey2map(const HotKey &hotkey) {
  Json mods = Json::array();
  for (const QString &m : hotkey.modifiers.value_or(QStringList())) mods.push_back(m.toStdString());
  return Json{{"key", hotkey.key.toStdString()}, {"modifiers", mods}};
}

HotKey map2hotkey(const Json &map) {
  if (!map.is_object() || !map.contains("key") || !map["key"].is_string())
    throw std::runtime_error("hot key: \"key\" is not a text");
  HotKey h;
  h.key = QString::fromStdString(map["key"].get<std::string>());
  if (!hotkeyKeyNameKnown(h.key))
    throw std::runtime_error("hot key: unknown key \"" + h.key.toStdString() + "\"");
  const auto mods = map.find("modifiers");
  if (mods != map.end() && !mods->is_null()) {
    if (!mods->is_array()) throw std::runtime_error("hot key: \"modifiers\" is not a list");
    QStringList list;
    for (const Json &m : *mods) {
      const QString name = m.is_string() ? QString::fromStdString(m.get<std::string>()) : QString();
      if (!hotkeyModifierNames().contains(name))
        throw std::runtime_error("hot key: unknown modifier " + m.dump());
      list << name;
    }
    h.modifiers = list;
  }
  return h;
}
