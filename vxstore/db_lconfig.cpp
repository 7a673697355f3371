// The local settings table `lconfig`, its typed values, the folding list and the backup file.
#include <QDir>
#include <QFile>
#include <memory>
#include <stdexcept>

#include "cobase/single.h"
#include "cobase/utils.h"
#include "vxstore/db.h"
#include "vxstore/safe_file.h"

namespace {

[[noreturn]] void badValue(const LConfigItem &key, const QString &text, const char *form) {
  throw std::runtime_error(
      QStringLiteral("%1: \"%2\" is not %3").arg(key.toString(), text, QLatin1String(form)).toStdString());
}

}  // namespace

QString Db::lconfigBackupPath() const {
  return QDir(const_cast<Db *>(this)->exAppDataPath()).filePath(QStringLiteral("lcfg.json"));
}

void Db::lconfigWriteRaw(Txn txn, const QString &key, const std::optional<QString> &value) {
  if (!value)
    txn.execute(QStringLiteral("DELETE FROM lconfig WHERE name = ?"), {key});
  else
    txn.execute(QStringLiteral("INSERT OR REPLACE INTO lconfig (name, val) VALUES (?, ?)"), {key, *value});
}

void Db::lconfigUpdateStr(Txn txn, const LConfigItem &key, const std::optional<QString> &value) {
  lconfigWriteRaw(txn, key.name(), value);
  lconfigBackup(txn);
}

void Db::lconfigUpdateLong(Txn txn, const LConfigItem &key, qint64 value) {
  lconfigUpdateStr(txn, key, QString::number(value));
}

void Db::lconfigUpdateBool(Txn txn, const LConfigItem &key, bool value) {
  lconfigUpdateStr(txn, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void Db::lconfigUpdateDouble(Txn txn, const LConfigItem &key, double value) {
  lconfigUpdateStr(txn, key, realText(value));
}

void Db::lconfigUpdateList(Txn txn, const Json &list) {
  lconfigUpdateStr(txn, LConfigItem::notesFolding, QString::fromStdString(list.dump()));
}

std::optional<QString> Db::lconfigGetStr(Txn txn, const LConfigItem &key, const std::optional<QString> &def) {
  const QList<SqlRow> rows =
      txn.query(QStringLiteral("SELECT val FROM lconfig WHERE name = ?"), {key.name()});
  if (rows.isEmpty()) return def;
  const QVariant v = rows.first().value(QStringLiteral("val"));
  return v.isNull() ? def : std::optional<QString>(v.toString());
}

qint64 Db::lconfigGetLong(Txn txn, const LConfigItem &key, qint64 def) {
  const std::optional<QString> text = lconfigGetStr(txn, key, std::nullopt);
  if (!text) return def;
  bool ok = false;
  const qint64 v = text->toLongLong(&ok);
  if (!ok) badValue(key, *text, "an integer");
  return v;
}

bool Db::lconfigGetBool(Txn txn, const LConfigItem &key, bool def) {
  const std::optional<QString> text = lconfigGetStr(txn, key, std::nullopt);
  return text ? *text == QLatin1String("1") : def;
}

double Db::lconfigGetDouble(Txn txn, const LConfigItem &key, double def) {
  const std::optional<QString> text = lconfigGetStr(txn, key, std::nullopt);
  if (!text) return def;
  bool ok = false;
  const double v = text->toDouble(&ok);
  if (!ok) badValue(key, *text, "a number");
  return v;
}

Json Db::lconfigGetList(Txn txn, const Json &def) {
  const std::optional<QString> text = lconfigGetStr(txn, LConfigItem::notesFolding, std::nullopt);
  if (!text) return Json::parse(def.dump());
  Json list = Json::parse(text->toStdString(), nullptr, false);
  if (!list.is_array()) badValue(LConfigItem::notesFolding, *text, "a JSON list");
  return list;
}

void Db::lconfigBackup(Txn txn) {
  if (Single::runType != RunType::prod) return;
  const auto keys = lconfigBackupKeys();
  Json backup = Json::array();
  for (const SqlRow &row : txn.query(QStringLiteral("SELECT name, val FROM lconfig"))) {
    const QString name = row.value(QStringLiteral("name")).toString();
    const bool kept =
        std::any_of(keys.begin(), keys.end(), [&](const char *k) { return name == QLatin1String(k); });
    if (!kept) continue;
    backup.push_back(
        Json{{"n", name.toStdString()}, {"v", row.value(QStringLiteral("val")).toString().toStdString()}});
  }
  lconfigWriteRaw(txn, LConfigItem::bkMark.name(), QStringLiteral("1"));
  // The file follows the database: it is written once the transaction has committed, with what
  // its last write left, so a rollback never leaves in it a value the database does not hold.
  QByteArray bytes = QByteArray::fromStdString(backup.dump());
  if (const std::shared_ptr<QByteArray> due = backupDue_.lock()) {
    *due = std::move(bytes);
    return;
  }
  auto due = std::make_shared<QByteArray>(std::move(bytes));
  backupDue_ = due;
  txn.afterCommit([this, due] {
    if (backupWritten_ == *due) return;
    safeFileWrite(lconfigBackupPath(), *due);
    backupWritten_ = *due;
  });
}

void Db::lconfigRestore(Txn txn) {
  if (Single::runType != RunType::prod) return;
  if (lconfigGetLong(txn, LConfigItem::bkMark, 0) == 1) return;
  const QString path = lconfigBackupPath();
  if (!QFile::exists(path)) return;
  // A damaged backup must not stop the opening: it is reported and nothing is restored.
  QList<std::pair<QString, QString>> pairs;
  try {
    const Json list = Json::parse(safeFileRead(path).toStdString());
    if (!list.is_array()) throw std::runtime_error("not a JSON list");
    for (const Json &e : list) {
      if (!e.is_object() || !e.contains("n") || !e["n"].is_string() || !e.contains("v") ||
          !e["v"].is_string())
        throw std::runtime_error("an entry is not an object with the texts \"n\" and \"v\"");
      pairs.append({QString::fromStdString(e["n"].get<std::string>()),
                    QString::fromStdString(e["v"].get<std::string>())});
    }
  } catch (const std::exception &e) {
    schemaLog.w(QStringLiteral("lconfigRestore - %1 is damaged and was not restored: %2")
                    .arg(path, QString::fromUtf8(e.what())));
    return;
  }
  for (const auto &[name, value] : pairs) lconfigWriteRaw(txn, name, value);
  lconfigWriteRaw(txn, LConfigItem::bkMark.name(), QStringLiteral("1"));
}

void Db::foldingLoad(Txn txn) {
  foldingList_.clear();
  for (const Json &id : lconfigGetList(txn, Json::array()))
    if (id.is_string()) foldingList_.append(QString::fromStdString(id.get<std::string>()));
}

QCoro::Task<> Db::foldingSet(QString id, bool folded) {
  foldingList_.removeOne(id);
  if (folded) foldingList_.append(id);
  auto work = [&](Txn txn) -> QCoro::Task<> {
    Json list = Json::array();
    for (const QString &f : foldingList_) list.push_back(f.toStdString());
    lconfigUpdateList(txn, list);
    co_return;
  };
  co_await trans(work);
}
