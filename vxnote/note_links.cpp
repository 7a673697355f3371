// Attachments, links and tags of a note item.
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRandomGenerator>

#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxnote/note_tree.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

const ExtraType kTagFold{"tagFold"};

bool isImageName(const QString &name) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  return type.isValid() && !type.isDefault() && type.name().startsWith(QLatin1String("image/"));
}

}  // namespace

QCoro::Task<NoteItem::Ptr> NoteItem::doAttachAdd(QString path) {
  Ptr me = self();
  auto work = [&](Txn txn) -> QCoro::Task<Ptr> {
    Ptr child = noteItemGen(me->rec.groupUid, me->rec.id, me->rec.uid, NoteType::fl, std::nullopt,
                            QFileInfo(path).fileName(), false);
    child->parent = me.get();
    child->extraSetInt(ExtraType::up, 1);
    const QString upload =
        Setting::g()->getUploadPath(QString::number(QRandomGenerator::global()->bounded(quint64(1) << 32)));
    QFile::remove(upload);
    if (!QFile::copy(path, upload)) throw std::runtime_error(("cannot copy the file " + path).toStdString());
    child->extraSetStr(ExtraType::localPath, upload);
    co_await child->doAdd(txn);
    co_return child;
  };
  auto result = co_await Db::g()->trans(work);
  co_return result;
}

QCoro::Task<> NoteItem::doSendFile(QString path, QString name) {
  int width = 0, height = 0;
  if (isImageName(name)) {
    const QSize size = QImageReader(path).size();
    if (size.isValid()) width = size.width(), height = size.height();
  }
  const FileGroupType kind = fType();
  const ResFileUpload reply =
      co_await Note::g()->env().fileUpload(kind, rec.groupUid, 0, path, name, width, height);
  attrSetStr(FieldDefStr::fkey, reply.key);
  Ptr me = self();
  auto work = [&](Txn txn) -> QCoro::Task<> { co_await Note::g()->dbNoteUpdate(txn, *me); };
  co_await Db::g()->trans(work);
}

QCoro::Task<> NoteItem::doFileMark() {
  if (attrGetInt(FieldDefInt::li) != -1) co_return;
  attrSetInt(FieldDefInt::li, 1);
  Ptr me = self();
  auto work = [&](Txn txn) -> QCoro::Task<> { co_await me->doUpdate(txn); };
  co_await Db::g()->trans(work);
}

QCoro::Task<bool> NoteItem::doLinkToggle(Txn txn, RecordLink link) {
  if (!itemLink.getSafe(link.ltype, link.groupUid, link.dataId)) {
    co_await doLinkAdd(txn, link);
    co_return true;
  }
  co_await doLinkRemove(txn, link);
  co_return false;
}

QCoro::Task<> NoteItem::doLinkAdd(Txn txn, RecordLink link) {
  itemLink.add(link);
  co_await doUpdate(txn);
}

QCoro::Task<> NoteItem::doLinkRemove(Txn txn, RecordLink link) {
  itemLink.remove(link);
  co_await doUpdate(txn);
}

RecordLink NoteItem::tagMake() const {
  return RecordLink(LinkType::t.code(), rec.groupUid, rec.id, DataType::ki.code(), std::nullopt);
}

const RecordLink *NoteItem::tagGetLinkSafe(const NoteItem &tag) const {
  return itemLink.getSafe(LinkType::t, tag.rec.groupUid, tag.rec.id);
}

QCoro::Task<bool> NoteItem::doTagSystemToggle(Txn txn) {
  Ptr star = co_await Note::g()->env().tagGetSystem(txn, false);
  if (!star) throw std::runtime_error("No system tag");
  RecordLink link = star->tagMake();
  const bool linked = co_await doLinkToggle(txn, std::move(link));
  co_return linked;
}

QStringList NoteItem::tagFold() const {
  QStringList out;
  if (!extra) return out;
  auto it = extra->find(kTagFold.key);
  if (it == extra->end() || !it->is_array()) return out;
  for (const Json &e : *it)
    if (e.is_string()) out << QString::fromStdString(e.get<std::string>());
  return out;
}

void NoteItem::tagFoldSet(const QStringList &ids) {
  if (!extra) extra = Json::object();
  Json list = Json::array();
  for (const QString &id : ids) list.push_back(id.toStdString());
  (*extra)[kTagFold.key] = list;
}
