#include "app/hot_key.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>

namespace {
std::optional<Qt::Key> keyCode(const QString &name) {
  static const QHash<QString, Qt::Key> named{
      {"space", Qt::Key_Space},
      {"enter", Qt::Key_Return},
      {"escape", Qt::Key_Escape},
      {"tab", Qt::Key_Tab},
      {"backspace", Qt::Key_Backspace},
      {"delete", Qt::Key_Delete},
      {"insert", Qt::Key_Insert},
      {"home", Qt::Key_Home},
      {"end", Qt::Key_End},
      {"pageUp", Qt::Key_PageUp},
      {"pageDown", Qt::Key_PageDown},
      {"arrowUp", Qt::Key_Up},
      {"arrowDown", Qt::Key_Down},
      {"arrowLeft", Qt::Key_Left},
      {"arrowRight", Qt::Key_Right},
      {"minus", Qt::Key_Minus},
      {"equal", Qt::Key_Equal},
      {"bracketLeft", Qt::Key_BracketLeft},
      {"bracketRight", Qt::Key_BracketRight},
      {"backslash", Qt::Key_Backslash},
      {"semicolon", Qt::Key_Semicolon},
      {"quote", Qt::Key_Apostrophe},
      {"backquote", Qt::Key_QuoteLeft},
      {"comma", Qt::Key_Comma},
      {"period", Qt::Key_Period},
      {"slash", Qt::Key_Slash},
  };
  if (auto it = named.find(name); it != named.end()) return *it;
  if (name.size() == 4 && name.startsWith(QLatin1String("key")) && name[3].isUpper())
    return Qt::Key(Qt::Key_A + (name[3].unicode() - 'A'));
  const bool digit = (name.size() == 6 && name.startsWith(QLatin1String("digit"))) ||
                     (name.size() == 7 && name.startsWith(QLatin1String("numpad")));
  if (digit && name.back().isDigit()) return Qt::Key(Qt::Key_0 + name.back().digitValue());
  if (name.startsWith(u'f')) {
    bool ok = false;
    const int n = name.mid(1).toInt(&ok);
    if (ok && n >= 1 && n <= 24) return Qt::Key(Qt::Key_F1 + n - 1);
  }
  return std::nullopt;
}
}  // namespace

GlobalHotKeys &GlobalHotKeys::g() {
  static GlobalHotKeys keys;
  return keys;
}

void GlobalHotKeys::unregisterAll() {
  keys_.clear();
}

std::optional<QKeyCombination> GlobalHotKeys::combination(const HotKey &key) {
  const std::optional<Qt::Key> code = keyCode(key.key);
  if (!code) return std::nullopt;
  Qt::KeyboardModifiers mods;
  for (const QString &m : key.modifiers.value_or(QStringList())) {
    if (m == QLatin1String("shift"))
      mods |= Qt::ShiftModifier;
    else if (m == QLatin1String("control"))
      mods |= Qt::ControlModifier;
    else if (m == QLatin1String("alt"))
      mods |= Qt::AltModifier;
    else if (m == QLatin1String("meta"))
      mods |= Qt::MetaModifier;
    else
      return std::nullopt;
  }
  return QKeyCombination(mods, *code);
}

bool GlobalHotKeys::registerKey(const HotKey &key, std::function<void()> pressed) {
  const std::optional<QKeyCombination> keys = combination(key);
  if (!keys) return false;
  if (!installed_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
  }
  keys_.push_back(Entry{*keys, std::move(pressed)});
  return true;
}

bool GlobalHotKeys::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress || keys_.empty() || !watched->isWidgetType()) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  if (key->isAutoRepeat()) return false;
  const Qt::KeyboardModifiers mods =
      key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QKeyCombination pressed(mods, Qt::Key(key->key()));
  for (const Entry &entry : keys_)
    if (entry.keys == pressed) {
      // Copied: the callback may register the keys again.
      const std::function<void()> callback = entry.pressed;
      callback();
      return true;
    }
  return false;
}
