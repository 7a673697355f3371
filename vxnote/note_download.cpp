// Local copies of attached files: the path of a file, downloaded first when the copy is
// missing or of the wrong size.
#include <QFileInfo>

#include "cobase/log_bool.h"
#include "cobase/ml.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

const ClLogger &downloadLog() {
  static const ClLogger log(QStringLiteral("myNote"));
  return log;
}

// A server file key from synchronised data: its owner kind and numbers must be of their form,
// so that the local name made of them stays a plain file name in the work folder.
struct KeyParts {
  QString grpT;
  qint64 groupUid = 0;
  qint64 dataId = 0;
  qint64 size = 0;
};

KeyParts keyParts(const Json &key) {
  if (!key.is_object()) throw std::runtime_error("invalid file key");
  const Json grpT = key.value("grpT", Json());
  if (!grpT.is_string() ||
      !QStringList{"u", "g", "c", "b"}.contains(QString::fromStdString(grpT.get<std::string>())))
    throw std::runtime_error("invalid file key: grpT");
  for (const char *k : {"groupUid", "dataId"})
    if (!key.value(k, Json()).is_number_integer())
      throw std::runtime_error(std::string("invalid file key: ") + k);
  const Json size = key.value("size", Json(0));
  return KeyParts{QString::fromStdString(grpT.get<std::string>()), key["groupUid"].get<qint64>(),
                  key["dataId"].get<qint64>(), size.is_number_integer() ? size.get<qint64>() : -1};
}

bool validCopy(const QString &path, qint64 size) {
  const QFileInfo info(path);
  return info.exists() && info.size() == size;
}

void noNet(const QString &path) {
  const QFileInfo info(path);
  downloadLog().w(QStringLiteral("no net - pp:%1, exists:%2, length:%3")
                      .arg(path, logBool(info.exists()))
                      .arg(info.size()));
  throw std::runtime_error(ml("No network").toStdString());
}

QCoro::Task<> fetch(NoteEnv &env, FileGroupType kind, Json key, QString path) {
  CmdFileDownload cmd;
  cmd.groupUid = 0;
  cmd.fType = kind;
  cmd.key = std::move(key);
  const ResFileDownload reply = co_await sendCmdR(env, cmd);
  if (reply.method != QLatin1String("https"))
    throw std::runtime_error(("invalid file download method [" + reply.method + "]").toStdString());
  co_await env.download(reply.url, path);
}

}  // namespace

QCoro::Task<Note::EnsureDownloadRes> Note::ensureDownloadFile(QString strId) {
  const auto [groupUid, id] = strIdParse(strId);
  const FileGroupType kind = groupUid == 0 ? FileGroupType::user : FileGroupType::group;
  auto work = [&](Txn txn) { return loadSafeByStrId(txn, strId); };
  NoteItem::Ptr item = co_await Db::g()->trans(work);
  if (!item) throw std::runtime_error(ml("Deleted file").toStdString());
  const std::optional<QString> fkey = item->attrGetStr(FieldDefStr::fkey);
  if (!fkey) {
    if (const std::optional<QString> local = item->extraGetStrSafe(ExtraType::localPath))
      co_return EnsureDownloadRes{item, *local};
    throw std::runtime_error(ml("No local file").toStdString());
  }
  const Json key = Json::parse(fkey->toStdString());
  const KeyParts parts = keyParts(key);
  const QString path = Setting::g()->attachPath(QStringLiteral("%1.%2").arg(groupUid).arg(id));
  if (validCopy(path, parts.size)) co_return EnsureDownloadRes{item, path};
  if (!env_.connected()) noNet(path);
  co_await fetch(env_, kind, key, path);
  co_return EnsureDownloadRes{item, path};
}

QCoro::Task<QString> ensureDownloadFileKey(NoteEnv &env, Json fileKey) {
  const KeyParts parts = keyParts(fileKey);
  const QString path = Setting::g()->attachPath(
      QStringLiteral("%1.%2.%3.ddt").arg(parts.grpT).arg(parts.groupUid).arg(parts.dataId));
  if (validCopy(path, parts.size)) co_return path;
  if (!env.connected()) noNet(path);
  const FileGroupType kind = FileGroupType::fromStr(parts.grpT.toStdString());
  co_await fetch(env, kind, fileKey, path);
  co_return path;
}
