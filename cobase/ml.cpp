#include "cobase/ml.h"

#include <QHash>
#include <optional>
#include <stdexcept>

#include "cobase/json.h"

namespace {

struct Translation {
  std::optional<QString> langCode;
  bool loaded = false;
  // English text -> translation of its first entry; empty when that entry has none.
  QHash<QString, QString> index;
};

Translation &state() {
  static Translation t;
  return t;
}

QString textOf(const Json &entry, const char *key) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get_ref<const std::string &>());
}

QHash<QString, QString> buildIndex(const Json &table) {
  if (!table.is_array()) throw std::runtime_error("The translation table is not a list");
  QHash<QString, QString> index;
  index.reserve(qsizetype(table.size()));
  for (const Json &entry : table) {
    if (!entry.is_object()) throw std::runtime_error("A translation table entry is not an object");
    auto ss = entry.find("ss");
    if (ss == entry.end() || !ss->is_string()) continue;
    const QString key = QString::fromStdString(ss->get_ref<const std::string &>());
    if (!index.contains(key)) index.insert(key, textOf(entry, "trans"));
  }
  return index;
}

}  // namespace

void mlInit(const QString &langCode, const QByteArray &tableJson) {
  Translation &t = state();
  t.langCode = langCode;
  Json table;
  try {
    table = Json::parse(tableJson.constBegin(), tableJson.constEnd());
  } catch (const Json::parse_error &e) {
    throw std::runtime_error(std::string("The translation table is not JSON: ") + e.what());
  }
  t.index = buildIndex(table);
  t.loaded = true;
}

QString ml(const QString &text) {
  const Translation &t = state();
  if (t.langCode == QLatin1String("en") || !t.loaded) return text;
  auto it = t.index.constFind(text);
  if (it == t.index.constEnd() || it->isEmpty()) return text;
  return *it;
}
