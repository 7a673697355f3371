#include "app/notescreen/note_enc.h"

#include "app/notetab/item_action.h"
#include "vxproto/aes.h"

EncUnlock encUnlock(NoteItem &note, const QString &password) {
  note.password = password;
  try {
    note.encDecrypt();
  } catch (const std::exception &e) {
    note.password.reset();
    note.data.reset();
    return QString::fromUtf8(e.what()).contains(QStringLiteral("corrupted pad block"))
               ? EncUnlock::invalidPassword
               : EncUnlock::broken;
  }
  return EncUnlock::opened;
}

void encLock(NoteItem &note) {
  note.encChangeEncrypted();
}

void encPasswordChange(NoteItem &note, const QString &password) {
  Q_ASSERT(note.attrGetBool(FieldDefBool::enc) && note.password);
  note.password = password;
}

QCoro::Task<bool> encSet(NoteItem::Ptr note, std::optional<QString> password) {
  if (password)
    note->encDoEncrypt(*password);
  else
    note->encDoDecrypt();
  auto work = [&note](Txn txn) -> QCoro::Task<> { co_await note->doUpdate(txn); };
  const std::optional<QString> noTitle;
  const bool ok = co_await itemActionOn(noTitle, *note, work);
  co_return ok;
}
