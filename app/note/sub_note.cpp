#include "app/note/sub_note.h"

#include "cobase/ml.h"
#include "coui/cu.h"
#include "vxnote/note.h"
#include "vxstore/db.h"

QCoro::Task<NoteItem::Ptr> subNoteCreate(NoteItem *parent, QString name) {
  Q_ASSERT(parent);
  auto work = [&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    bool memo = co_await parent->isMemo(t);
    // The old flat form, one line holding the name.
    Json line = {{"u", 1}, {"a", {{"i", 0}}}, {"c", {name.toStdString()}}};
    Json data = {{"lines", {line}}};
    const NoteType &kind = memo ? NoteType::memoSub : NoteType::noteSub;
    std::optional<NoteClass> noClass;
    NoteItem::Ptr child = co_await parent->noteAdd(t, kind, noClass, name, data);
    co_await child->doAdd(t);
    co_return child;
  };
  NoteItem::Ptr child = co_await Db::g()->trans(work);
  qint64 groupUid = parent->rec.groupUid;
  co_await Note::g()->env().syncGroup(groupUid);
  co_return child;
}

QCoro::Task<NoteItem::Ptr> popupInsertChildDoc(QWidget *context, NoteItem *parent) {
  CuInputOptions options;
  options.firstDesc = ml("New note name");
  options.minLength = 0;
  options.okText = ml("Create");
  options.cancelText = ml("Cancel");
  QString title = ml("Create a sub note");
  const CuView header;
  std::optional<QString> name = co_await cuInput(context, title, header, options);
  if (!name) co_return NoteItem::Ptr();
  QString chosen = *name;
  NoteItem::Ptr child = co_await subNoteCreate(parent, chosen);
  co_return child;
}
