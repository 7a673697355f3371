#include "app/hot_key.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>

namespace {
const QHash<QString, Qt::Key> &namedKeys() {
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
  return named;
}

std::optional<Qt::Key> keyCode(const QString &name) {
  const QHash<QString, Qt::Key> &named = namedKeys();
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

// The key-code name of a key the service can register; none for modifiers and unknown keys.
std::optional<QString> keyName(Qt::Key key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return QStringLiteral("key") + QChar(u'A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return QStringLiteral("digit") + QChar(u'0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return QStringLiteral("f") + QString::number(key - Qt::Key_F1 + 1);
  const QHash<QString, Qt::Key> &named = namedKeys();
  for (auto it = named.begin(); it != named.end(); ++it)
    if (it.value() == key) return it.key();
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

QString GlobalHotKeys::text(const HotKey &key) {
  if (const std::optional<QKeyCombination> keys = combination(key))
    return QKeySequence(*keys).toString(QKeySequence::NativeText);
  return (key.modifiers.value_or(QStringList()) << key.key).join(u'+');
}

std::optional<HotKey> GlobalHotKeys::fromKeyEvent(const QKeyEvent &event) {
  const std::optional<QString> name = keyName(Qt::Key(event.key()));
  if (!name) return std::nullopt;
  HotKey out;
  out.key = *name;
  QStringList mods;
  const Qt::KeyboardModifiers held = event.modifiers();
  if (held & Qt::ShiftModifier) mods << QStringLiteral("shift");
  if (held & Qt::ControlModifier) mods << QStringLiteral("control");
  if (held & Qt::AltModifier) mods << QStringLiteral("alt");
  if (held & Qt::MetaModifier) mods << QStringLiteral("meta");
  out.modifiers = mods;
  return out;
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
