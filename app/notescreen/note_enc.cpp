#include "app/notescreen/note_enc.h"

#include <QMenu>

#include "app/notescreen/note_screen_host.h"
#include "app/notetab/header_icon.h"
#include "app/notetab/item_action.h"
#include "app/notetab/panel_dialogs.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "vxproto/aes.h"

EncUnlock encUnlock(NoteItem &note, const QString &password) {
  note.password = password;
  try {
    note.encDecrypt();
  } catch (const std::exception &e) {
    note.password.reset();
    note.data.reset();
    // The cipher text carries no check of its own, so a wrong password passes the padding check
    // once in 256 tries and decrypts into noise that does not read as a note. The right password
    // always reads back what was written: noise is a wrong password too.
    const QString why = QString::fromUtf8(e.what());
    return why.contains(QStringLiteral("corrupted pad block")) ||
                   why.startsWith(QStringLiteral("the decrypted content"))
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

QCoro::Task<> encPopupMenu(QObject *frame, NoteScreenHost *host, QPoint globalPos) {
  QMenu menu;
  const QIcon restore =
      headerIcon(QStringLiteral("restore_from_trash"), menu.palette().color(QPalette::WindowText));
  QAction *change = menu.addAction(restore, ml("Change Password"));
  change->setData(QStringLiteral("changePw"));
  if (menu.exec(globalPos) != change) co_return;
  CuInputOptions options;
  options.pw = true;
  options.twice = true;
  options.firstDesc = ml("New password");
  options.secondDesc = ml("Confirm password");
  options.okText = ml("Change");
  const QString title = ml("Input new password");
  const QString header;
  const std::optional<QString> password =
      co_await whileAlive(frame, PanelDialogs::g().input(title, header, options));
  if (!password) co_return;
  // The note may have been locked or replaced while the dialog was open.
  NoteItem::Ptr note = host->item();
  if (!note || !note->attrGetBool(FieldDefBool::enc) || note->isLocked()) co_return;
  co_await whileAlive(frame, host->save());
  encPasswordChange(*note, *password);
  auto work = [&note](Txn txn) -> QCoro::Task<> { co_await note->doUpdate(txn); };
  const std::optional<QString> noTitle;
  if (co_await itemActionOn(noTitle, *note, work))
    PanelDialogs::g().information(ml("Change Password"), ml("The password has been successfully changed"));
}
