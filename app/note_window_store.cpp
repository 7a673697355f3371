#include "app/note_window_store.h"

#include <QDebug>

#include "app/guarded.h"
#include "app/pi_win_mng.h"
#include "cobase/errormsg.h"
#include "vxnote/note.h"
#include "vxstore/db.h"

namespace {

/// The store, or an error for the note window to show: a save arriving while the core restarts
/// has no store to go to.
Note &noteStore() {
  Note *store = Note::g();
  if (!store || !Db::g()) throw std::runtime_error("the note store is not open");
  return *store;
}

}  // namespace

QCoro::Task<MethodReply> noteWindowStoreNote(QString sender, QString record) {
  Q_UNUSED(sender);
  qDebug().noquote() << "main save - " + record;
  RecordNote sent;
  try {
    sent = RecordNote::fromJson(Json::parse(record.toStdString()));
  } catch (const std::exception &e) {
    co_return MethodReply::error(QStringLiteral("badRecord"),
                                 QStringLiteral("not a note record: ") + errorText(e));
  }
  const QString strId = QString::number(sent.groupUid) + u'.' + QString::number(sent.id);
  try {
    Note &store = noteStore();
    auto work = [&](Txn txn) -> QCoro::Task<bool> {
      NoteItem::Ptr item = co_await store.loadSafeByStrId(txn, strId);
      if (!item) co_return false;
      item->rec.attr = sent.attr;
      item->rec.content = sent.content;
      item->rec.extra = sent.extra;
      // The maps alone: the item's loaded links stay as they are.
      item->ComNoteItem::recLoad();
      co_await item->doUpdate(txn);
      store.changedItems.add(item);
      store.changeNoti();
      co_return true;
    };
    if (!co_await Db::g()->trans(work))
      co_return MethodReply::error(QStringLiteral("noNote"), QStringLiteral("no note ") + strId);
  } catch (const std::exception &e) {
    co_return MethodReply::error(QStringLiteral("error"), errorText(e));
  }
  co_return MethodReply::success(QStringLiteral("ok"));
}

QCoro::Task<> noteWindowStoreExtra(QString noteId, QString extra) {
  const Json map = Json::parse(extra.toStdString(), nullptr, false);
  if (!map.is_object()) {
    qWarning().noquote() << "mainUpdateExtra - not a map:" << extra;
    co_return;
  }
  Note &store = noteStore();
  auto work = [&](Txn txn) -> QCoro::Task<> {
    NoteItem::Ptr item = co_await store.loadSafeByStrId(txn, noteId);
    if (!item) co_return;
    item->extra = map;
    item->extraUpdate(txn);
  };
  co_await Db::g()->trans(work);
}

void noteWindowStoreInstall(PiWinMng &winMng) {
  winMng.storeNote = noteWindowStoreNote;
  winMng.storeExtra = [](const QString &noteId, const QString &extra) {
    appSpawn(noteWindowStoreExtra(noteId, extra));
  };
}
