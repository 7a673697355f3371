// The creators of the fixed structural items: memo folders, day memos and work items.
#include "vxnote/note.h"
#include "vxnote/note_tree.h"

QCoro::Task<NoteItem::Ptr> NoteItem::uniqueChildAdd(Txn txn, const NoteType &kind,
                                                    std::optional<NoteClass> cls, QString name, Json data,
                                                    bool isGroup,
                                                    const std::function<void(NoteItem &)> &attrs,
                                                    const QString &logLine) {
  Ptr child = noteItemGen(rec.groupUid, rec.id, rec.uid, kind, cls, name, isGroup);
  child->parent = this;
  child->attrSetStr(FieldDefStr::unique, QString());
  if (attrs) attrs(*child);
  child->data = std::move(data);
  logger.w(logLine + name);
  co_await child->doAdd(txn);
  co_return child;
}

namespace {

void workAttrs(NoteItem &i) {
  i.attrSetInt(FieldDefInt::allocMin, 0);
  i.attrSetInt(FieldDefInt::expectMin, 0);
  i.attrSetStr(FieldDefStr::status, QString("open"));
}

}  // namespace

QCoro::Task<NoteItem::Ptr> NoteItem::memoMonthAdd(Txn txn, QString name, NoteClass cls) {
  Json content = Json::object();
  const std::function<void(NoteItem &)> noAttrs;
  const QString logLine = QString("memoMonth add - name:");
  NoteItem::Ptr added =
      co_await uniqueChildAdd(txn, NoteType::kn, cls, name, std::move(content), true, noAttrs, logLine);
  co_return added;
}

QCoro::Task<NoteItem::Ptr> NoteItem::memoDayGetSafe(Txn txn, QDate date, bool create) {
  const QString name = dayMemoName(date);
  if (!children) throw std::logic_error("memoDayGetSafe: children not loaded");
  for (const auto &c : *children)
    if (c->getName() == name) co_return std::static_pointer_cast<NoteItem>(c);
  if (!create) co_return {};
  Json content = Json::object();
  content["root"] = ComNoteItem::genRootWith2(name, QString());
  const std::function<void(NoteItem &)> attrs = [](NoteItem &i) {
    i.attrSetBool(FieldDefBool::daymemo, true);
    i.attrSetBool(FieldDefBool::non, true);
  };
  const QString logLine = QString("memoDay add - name:");
  NoteItem::Ptr added = co_await uniqueChildAdd(txn, NoteType::kn, NoteClass::m, name, std::move(content),
                                                false, attrs, logLine);
  co_return added;
}

QCoro::Task<NoteItem::Ptr> NoteItem::phaseAdd(Txn txn, QString name, Json data) {
  const std::function<void(NoteItem &)> attrs = workAttrs;
  const QString logLine = QString("phaseAdd - name:");
  NoteItem::Ptr added =
      co_await uniqueChildAdd(txn, NoteType::ph, std::nullopt, name, std::move(data), true, attrs, logLine);
  co_return added;
}

QCoro::Task<NoteItem::Ptr> NoteItem::versionAdd(Txn txn, QString name, Json data) {
  const std::function<void(NoteItem &)> attrs = workAttrs;
  const QString logLine = QString("versionAdd - name:");
  NoteItem::Ptr added =
      co_await uniqueChildAdd(txn, NoteType::vr, std::nullopt, name, std::move(data), true, attrs, logLine);
  co_return added;
}

QCoro::Task<NoteItem::Ptr> NoteItem::goalAdd(Txn txn, QString name, Json data) {
  const std::function<void(NoteItem &)> noAttrs;
  const QString logLine = QString("goalAdd - name:");
  NoteItem::Ptr added =
      co_await uniqueChildAdd(txn, NoteType::gl, std::nullopt, name, std::move(data), true, noAttrs, logLine);
  co_return added;
}

QCoro::Task<NoteItem::Ptr> NoteItem::groupAdd(Txn txn) {
  QString name = QString("task");
  Json content = Json::object();
  const std::function<void(NoteItem &)> noAttrs;
  const QString logLine = QString("groupAdd - name:");
  NoteItem::Ptr added = co_await uniqueChildAdd(txn, NoteType::gg, std::nullopt, std::move(name),
                                                std::move(content), true, noAttrs, logLine);
  co_return added;
}
