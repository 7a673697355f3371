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
  co_return co_await uniqueChildAdd(txn, NoteType::kn, cls, name, Json::object(), true, nullptr,
                                    QString("memoMonth add - name:"));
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
  co_return co_await uniqueChildAdd(txn, NoteType::kn, NoteClass::m, name, std::move(content), false, attrs,
                                    logLine);
}

QCoro::Task<NoteItem::Ptr> NoteItem::phaseAdd(Txn txn, QString name, Json data) {
  co_return co_await uniqueChildAdd(txn, NoteType::ph, std::nullopt, name, std::move(data), true, workAttrs,
                                    QString("phaseAdd - name:"));
}

QCoro::Task<NoteItem::Ptr> NoteItem::versionAdd(Txn txn, QString name, Json data) {
  co_return co_await uniqueChildAdd(txn, NoteType::vr, std::nullopt, name, std::move(data), true, workAttrs,
                                    QString("versionAdd - name:"));
}

QCoro::Task<NoteItem::Ptr> NoteItem::goalAdd(Txn txn, QString name, Json data) {
  co_return co_await uniqueChildAdd(txn, NoteType::gl, std::nullopt, name, std::move(data), true, nullptr,
                                    QString("goalAdd - name:"));
}

QCoro::Task<NoteItem::Ptr> NoteItem::groupAdd(Txn txn) {
  co_return co_await uniqueChildAdd(txn, NoteType::gg, std::nullopt, QString("task"), Json::object(), true,
                                    nullptr, QString("groupAdd - name:"));
}
