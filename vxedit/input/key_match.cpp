#include "vxedit/input/key_match.h"

#include <stdexcept>

namespace {
// Removes the first occurrence of `word`; whether there was one.
bool takeWord(QStringList &words, const QString &word) {
  return words.removeOne(word);
}

const QHash<quint64, QString> &keyNames() {
  static const QHash<quint64, QString> table = [] {
    using namespace VxeKeys;
    QHash<quint64, QString> t;
    const std::pair<VxeLogicalKey, const char *> named[] = {
        {arrowUp, "up"},
        {arrowDown, "down"},
        {arrowLeft, "left"},
        {arrowRight, "right"},
        {home, "home"},
        {end, "end"},
        {pageUp, "pageUp"},
        {pageDown, "pageDown"},
        {tab, "tab"},
        {escape, "esc"},
        {enter, "enter"},
        {insert, "insert"},
        {del, "delete"},
        {backspace, "backspace"},
        {minus, "minus"},
        {underscore, "underscore"},
        {slash, "slash"},
        {backslash, "backslash"},
        {bracketLeft, "bracketLeft"},
        {bracketRight, "bracketRight"},
        {capsLock, "capsLock"},
        {comma, "comma"},
        {semicolon, "semicolon"},
        {quote, "quote"},
        {backquote, "backquote"},
        {period, "period"},
        {equal, "equal"},
        {printScreen, "printScreen"},
        {scrollLock, "scrollLock"},
        {VxeKeys::pause, "pause"},
        {fn, "fn"},
    };
    for (const auto &[k, name] : named) t.insert(k.id, QString::fromLatin1(name));
    for (int d = 0; d <= 9; ++d) t.insert(digit(d).id, QString::number(d));
    for (int n = 1; n <= 12; ++n) t.insert(function(n).id, "f" + QString::number(n));
    for (char c = 'a'; c <= 'z'; ++c) t.insert(letter(c).id, QString(QChar(c)));
    return t;
  }();
  return table;
}

bool isKeyName(const QString &word) {
  for (const QString &name : keyNames())
    if (name == word) return true;
  return false;
}

QHash<QString, std::vector<const HotKeySet *>> &globalMap() {
  static QHash<QString, std::vector<const HotKeySet *>> map;
  return map;
}

// g_globalMapKey's rows by logical key id, so that a key press finds them without its name.
QHash<quint64, const std::vector<const HotKeySet *> *> &globalMapById() {
  static QHash<quint64, const std::vector<const HotKeySet *> *> map;
  return map;
}
}  // namespace

QString HotKeySet::getKey() const {
  QStringList words = globalKey.split('+');
  for (const char *m : {"alt", "ctrl", "shift", "meta", "cmd"}) takeWord(words, QString::fromLatin1(m));
  return words.isEmpty() ? QString() : words.first();
}

HotKeySet::Combination HotKeySet::parse(const QString &globalKey) {
  QStringList words = globalKey.split('+');
  Combination c;
  c.alt = takeWord(words, "alt");
  c.ctrl = takeWord(words, "ctrl");
  c.shift = takeWord(words, "shift");
  c.meta = takeWord(words, "meta") || takeWord(words, "cmd");
  if (!words.isEmpty()) c.main = words.first();
  return c;
}

bool HotKeySet::matchModifiers(const KeyStatus &status) const {
  const Combination &c = combination_;
  return c.alt == status.alt && c.ctrl == status.ctrl && c.shift == status.shift && c.meta == status.meta;
}

bool HotKeySet::matchGlobal(const KeyStatus &status, VxeLogicalKey key) const {
  if (!matchModifiers(status)) return false;
  const std::optional<QString> name = logicalKey2str(key);
  return name && combination_.main && *name == *combination_.main;
}

bool HotKeySet::isSame(const HotKeySet &other) const {
  QStringList a = globalKey.split('+'), b = other.globalKey.split('+');
  for (const char *m : {"alt", "ctrl", "shift"})
    if (takeWord(a, QString::fromLatin1(m)) != takeWord(b, QString::fromLatin1(m))) return false;
  const bool metaA = takeWord(a, "meta") || takeWord(a, "cmd");
  const bool metaB = takeWord(b, "meta") || takeWord(b, "cmd");
  if (metaA != metaB || a.size() != b.size()) return false;
  for (const QString &w : a)
    if (!b.contains(w)) return false;
  return true;
}

void HotKeySet::checkValid() const {
  if (globalKey.isEmpty()) return;
  QStringList words = globalKey.split('+');
  for (const char *m : {"alt", "ctrl", "shift", "meta", "cmd"}) takeWord(words, QString::fromLatin1(m));
  if (words.size() != 1) throw std::runtime_error(("no shortcut key[" + globalKey + "]").toStdString());
  if (!isKeyName(words.first()))
    throw std::runtime_error(
        ("unknown the key[" + words.first() + "] in the shortcut definition[" + globalKey + "]")
            .toStdString());
}

const std::vector<HotKeySet> &g_shortcutKey() {
  using A = VxeAction;
  static const std::vector<HotKeySet> rows = {
      {"edit", A::clipCopy, "ctrl+c", "cmd+c", ""},
      {"edit", A::clipCut, "ctrl+x", "cmd+x", ""},
      {"edit", A::clipPaste, "ctrl+v", "cmd+v", ""},
      {"edit", A::clipPaste, "ctrl+shift+v", "cmd+shift+v", ""},
      {"group", A::copyGroup, "ctrl+alt+c", "cmd+alt+c", ""},
      {"group", A::cutGroup, "ctrl+alt+x", "cmd+alt+x", ""},
      {"edit", A::undo, "ctrl+z", "cmd+z", ""},
      {"edit", A::redo, "ctrl+y", "cmd+y", ""},
      {"edit", A::selectAll, "ctrl+a", "cmd+a", ""},
      {"edit", A::save, "ctrl+s", "cmd+s", ""},
      {"edit", A::separateNonGroupLine, "shift+enter", "", ""},
      {"edit", A::separateGroupLine, "ctrl+enter", "", ""},
      {"edit", A::deleteWord, "ctrl+delete", "alt+delete", ""},
      {"edit", A::deletePrevWord, "ctrl+backspace", "alt+backspace", ""},
      {"text", A::fontRed, "ctrl+alt+r", "cmd+alt+r", "f,r"},
      {"text", A::fontBlue, "ctrl+alt+b", "cmd+alt+b", "f,b"},
      {"text", A::fontGreen, "ctrl+alt+g", "cmd+alt+g", "f,g"},
      {"text", A::fontGrey, "", "", ""},
      {"text", A::fontColor, "", "", "f,f"},
      {"text", A::fontBackgroundColor, "ctrl+shift+y", "cmd+shift+y", "b,y"},
      {"text", A::fontBold, "alt+b", "", "B"},
      {"text", A::fontItalic, "", "", "I"},
      {"text", A::fontStrike, "alt+minus", "", "minus"},
      {"text", A::fontUnderline, "", "", "underscore"},
      {"text", A::superScript, "", "", "b,s"},
      {"text", A::subScript, "", "", ""},
      {"text", A::code, "", "", "b,c"},
      {"line", A::lineTag, "alt+t", "", "l,t"},
      {"line", A::separator, "alt+slash", "", "slash"},
      {"line", A::checkLine, "alt+c", "", "o,l"},
      {"group", A::levelUp, "alt+left", "cmd+up", ""},
      {"group", A::levelDown, "alt+right", "cmd+down", ""},
      {"group", A::levelUpSibling, "alt+ctrl+left", "cmd+alt+left", ""},
      {"group", A::levelDownSibling, "alt+ctrl+right", "cmd+alt+right", ""},
      {"group", A::groupMake, "alt+down", "", ""},
      {"group", A::groupClear, "alt+up", "", ""},
      {"group", A::groupUp, "ctrl+alt+up", "cmd+alt+up", ""},
      {"group", A::groupDown, "ctrl+alt+down", "cmd+alt+down", ""},
      {"group", A::foldable, "", "", ""},
      {"group", A::fold, "alt+f", "", "F"},
      {"group", A::toc, "ctrl+t", "cmd+t", "t,t"},
      {"groups", A::tree, "ctrl+shift+t", "cmd+shift+t", "b,t"},
      {"groups", A::list, "ctrl+shift+l", "cmd+shift+l", "b,l"},
      {"groups", A::bulletList, "ctrl+shift+b", "cmd+shift+b", "b,b"},
      {"groups", A::numberList, "ctrl+shift+n", "cmd+shift+n", "b,n"},
      {"groups", A::para, "ctrl+shift+p", "cmd+shift+p", "b,p"},
      {"object", A::checkInline, "alt+shift+c", "", "o,c"},
      {"object", A::insertObject, "ctrl+insert", "", "o,o"},
      {"object", A::checkChange, "alt+x", "", ""},
      {"block", A::paper, "", "", ""},
      {"block", A::grid, "", "", ""},
      {"block", A::table, "", "", ""},
      {"grid", A::merge, "", "", "m"},
      {"grid", A::grid2DivH, "ctrl+alt+h", "cmd+alt+h", "H"},
      {"grid", A::grid2DivV, "ctrl+alt+v", "cmd+alt+v", "V"},
      {"grid", A::columnAdd, "alt+insert", "", "c"},
      {"grid", A::columnDelete, "ctrl+alt+delete", "cmd+alt+delete", "C"},
      {"grid", A::rowAdd, "alt+enter", "", "r"},
      {"grid", A::rowDelete, "", "", "R"},
      {"grid", A::hAlignLeft, "", "", ""},
      {"grid", A::hAlignCenter, "", "", ""},
      {"grid", A::hAlignRight, "", "", ""},
      {"grid", A::vAlignTop, "", "", ""},
      {"grid", A::vAlignCenter, "", "", ""},
      {"grid", A::vAlignBottom, "", "", ""},
      {"grid", A::cellUp, "ctrl+alt+shift+up", "cmd+alt+shift+up", ""},
      {"grid", A::cellDown, "ctrl+alt+shift+down", "cmd+alt+shift+down", ""},
      {"grid", A::cellLeft, "ctrl+alt+shift+left", "cmd+alt+shift+left", ""},
      {"grid", A::cellRight, "ctrl+alt+shift+right", "cmd+alt+shift+right", ""},
      {"ui", A::attrDialog, "esc", "", ""},
      {"ui", A::findDialog, "ctrl+f", "cmd+f", ""},
      {"ui", A::toolbar, "alt+a", "", ""},
  };
  return rows;
}

std::optional<QString> logicalKey2str(VxeLogicalKey key) {
  const auto it = keyNames().constFind(key.id);
  if (it == keyNames().constEnd()) return std::nullopt;
  return *it;
}

const QHash<QString, std::vector<const HotKeySet *>> &g_globalMapKey() {
  return globalMap();
}

const std::vector<const HotKeySet *> *globalRowsOf(VxeLogicalKey key) {
  return globalMapById().value(key.id, nullptr);
}

void keySetInit() {
  for (const HotKeySet &row : g_shortcutKey()) {
    const QString key = row.getKey();
    if (key.isEmpty() || !isKeyName(key)) continue;
    globalMap()[key].push_back(&row);
  }
  // Built after the name map is complete: its values do not move any more.
  globalMapById().clear();
  for (auto it = keyNames().constBegin(); it != keyNames().constEnd(); ++it) {
    const auto rows = globalMap().constFind(it.value());
    if (rows != globalMap().constEnd()) globalMapById().insert(it.key(), &rows.value());
  }
}

const HotKeySet *matchKeyGet(VxeAction action) {
  for (const HotKeySet &row : g_shortcutKey())
    if (row.action == action) return &row;
  return nullptr;
}

QStringList shortcutTableCheck(const std::vector<HotKeySet> &rows) {
  QStringList failures;
  auto pair = [](const HotKeySet &a, const HotKeySet &b) {
    return QLatin1String(vxeActionName(a.action)) + " and " + QLatin1String(vxeActionName(b.action));
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const HotKeySet &row = rows[i];
    try {
      row.checkValid();
      for (size_t j = i + 1; j < rows.size(); ++j) {
        if (!row.globalKey.isEmpty() && row.isSame(rows[j]))
          throw std::runtime_error(
              ("globalKey: same definition(" + row.globalKey + ") - " + pair(row, rows[j])).toStdString());
      }
      for (size_t j = i + 1; j < rows.size(); ++j) {
        if (!row.toolKey.isEmpty() && row.toolKey == rows[j].toolKey)
          throw std::runtime_error(
              ("toolKey: same definition(" + row.toolKey + ") - " + pair(row, rows[j])).toStdString());
      }
    } catch (const std::runtime_error &e) {
      failures.append(QString::fromStdString(e.what()));
    }
  }
  return failures;
}
