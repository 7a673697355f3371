#include "app/publish/publish_open.h"

#include <QUrl>

#include "app/routes.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "vxnote/note.h"

QString publishSettingPath(const QString &strId) {
  return QStringLiteral("setting/publish?sid=") + QString::fromLatin1(QUrl::toPercentEncoding(strId));
}

QCoro::Task<> popupPublishSetting(QWidget *context, NoteItem::Ptr note) {
  const QString shareGsId = note->attrGetStr(FieldDefStr::shareGsId).value_or(QString());
  if (!shareGsId.isEmpty() && !Note::g()->myShareGsId(shareGsId))
    throw ErrorMsg(ml("You can't publish shared notes from other users."));
  AppNavigator *nav = AppNavigator::of(context);
  if (!nav) throw std::runtime_error("no navigator to show the publish settings on");
  const QString path = publishSettingPath(note->strId());
  const QVariant closed = co_await nav->push(path);
  (void)closed;
}
