#include "app/share/share_note_state.h"

#include <QPointer>

#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "vxnote/note.h"
#include "vxnote/note_env.h"
#include "vxstore/db.h"

namespace {

// The error an exception pointer holds, or a stand-in for one that is no std::exception.
const std::exception &errorOf(const std::exception_ptr &error, const std::exception &unknown) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return e;  // the pointer keeps the object alive
  } catch (...) {
    return unknown;
  }
}

QCoro::Task<> showFailure(QWidget *context, QString title, std::exception_ptr error) {
  const std::runtime_error unknown("unknown error");
  const std::exception &e = errorOf(error, unknown);
  const QString noMessage;
  co_await cuException(context, title, noMessage, e);
}

}  // namespace

SharePrompts SharePrompts::standard(QWidget *context) {
  QPointer<QWidget> over(context);
  SharePrompts p;
  p.warning = [over](QString title, QString text) -> QCoro::Task<> {
    QWidget *c = over;
    co_await cuWarning(c, title, text);
  };
  p.question = [over](QString title, QString text) -> QCoro::Task<bool> {
    QWidget *c = over;
    const bool yes = co_await cuQuestion(c, title, text);
    co_return yes;
  };
  p.failure = [over](QString title, std::exception_ptr error) -> QCoro::Task<> {
    QWidget *c = over;
    const QString shown = title;
    const std::exception_ptr e = error;
    co_await showFailure(c, shown, e);
  };
  p.toast = [](QString text) { cuToast(text); };
  return p;
}

ShareNoteState::ShareNoteState(QString strId_, SharePrompts prompts)
    : strId(std::move(strId_)), prompts_(std::move(prompts)) {}

bool ShareNoteState::sharedWithMe() const {
  const QString share = item ? item->attrGetStr(FieldDefStr::shareGsId).value_or(QString()) : QString();
  return !share.isEmpty() && !Note::g()->myShareGsId(share);
}

void ShareNoteState::changed() {
  if (onChanged) onChanged();
}

QCoro::Task<> ShareNoteState::open() {
  const QString id = strId;
  auto load = [&id](Txn txn) -> QCoro::Task<NoteItem::Ptr> {
    NoteItem::Ptr found = co_await Note::g()->loadSafeByStrId(txn, id);
    co_return found;
  };
  NoteItem::Ptr found = co_await Db::g()->trans(load);
  if (!found) throw ErrorMsg(ml("The note does not exist."));
  item = std::move(found);
  co_await statusUpdate();
}

QCoro::Task<> ShareNoteState::marksSet(QString shareGsId, QString owner) {
  if (item->attrGetStr(FieldDefStr::shareGsId).value_or(QString()) == shareGsId &&
      item->attrGetStr(FieldDefStr::ownerEmail).value_or(QString()) == owner)
    co_return;
  item->attrSetStr(FieldDefStr::shareGsId, shareGsId);
  item->attrSetStr(FieldDefStr::ownerEmail, owner);
  NoteItem::Ptr note = item;
  auto store = [&note](Txn txn) -> QCoro::Task<> { co_await note->doUpdate(txn); };
  co_await Db::g()->trans(store);
  // The synchronisation opens transactions of its own: it follows the committed change.
  const qint64 groupUid = note->rec.groupUid;
  co_await Note::g()->env().syncGroup(groupUid);
}

QCoro::Task<> ShareNoteState::statusUpdate() {
  if (sharedWithMe()) {
    ownerEmail = item->attrGetStr(FieldDefStr::ownerEmail).value_or(QString());
    changed();
    co_return;
  }
  CmdShareStatus cmd;
  cmd.gsId = item->gsId();
  const ResShareStatus reply = co_await sendCmdR(Note::g()->env(), cmd);
  const auto list = reply.attr.find("shareSet");
  sharedList.clear();  // a reply without a list shows none and leaves the note as it is
  if (list != reply.attr.end() && list->is_array()) {
    for (const Json &entry : *list)
      if (entry.is_object() && entry.value("email", Json()).is_string())
        sharedList.push_back(QString::fromStdString(entry["email"].get<std::string>()));
    // Stored only when they change: opening the dialog leaves an unchanged note as it was.
    const bool none = sharedList.empty();
    const QString share = none ? QString() : item->attrGetStr(FieldDefStr::shareGsId).value_or(QString());
    const QString owner = none ? QString() : Note::g()->env().meEmail();
    co_await marksSet(share, owner);
  }
  changed();
}

QCoro::Task<bool> ShareNoteState::add(QString text) {
  if (text.isEmpty()) {
    const QString title = ml("Sharing notes");
    const QString warning = ml("Please enter an email address to share.");
    co_await prompts_.warning(title, warning);
    co_return false;
  }
  std::exception_ptr failed;
  try {
    CmdShareSet cmd;
    cmd.gsId = item->gsId();
    cmd.act = HistoryAct::ad;
    cmd.email = text;  // as typed: the server judges the address
    co_await sendCmdR(Note::g()->env(), cmd);
    sharedList.push_back(text);
    NoteEnv &env = Note::g()->env();
    QString share = item->attrGetStr(FieldDefStr::shareGsId).value_or(QString());
    if (share.isEmpty()) share = QStringLiteral("u.%1.%2").arg(env.meUid()).arg(item->rec.id);
    const QString me = env.meEmail();
    co_await marksSet(share, me);
    co_await statusUpdate();
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed) {
    const QString title = QStringLiteral("Sharing");
    co_await prompts_.failure(title, failed);
    changed();
    co_return false;
  }
  prompts_.toast(ml("Note has been successfully shared."));
  co_return true;
}

QCoro::Task<> ShareNoteState::remove(QString email) {
  const QString title = ml("Shared email");
  const QString text = ml("Do you want to remove the email?");
  const bool yes = co_await prompts_.question(title, text);
  if (!yes) co_return;
  std::exception_ptr failed;
  try {
    CmdShareSet cmd;
    cmd.gsId = item->gsId();
    cmd.act = HistoryAct::dt;
    cmd.email = email;
    co_await sendCmdR(Note::g()->env(), cmd);
    co_await statusUpdate();
    // Even a reply without a list leaves no address here: the share is over.
    const QString none;
    if (sharedList.empty()) co_await marksSet(none, none);
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed) {
    const QString failTitle = ml("Sharing");
    co_await prompts_.failure(failTitle, failed);
  }
  changed();
}
