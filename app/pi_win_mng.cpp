#include "app/pi_win_mng.h"

#include "app/channel_call.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <coroutine>
#include <memory>
#include <stdexcept>

namespace {

QString describe(const QVariant &v) {
  if (v.typeId() == QMetaType::QVariantList) {
    QStringList parts;
    for (const QVariant &e : v.toList()) parts << e.toString();
    return "[" + parts.join(", ") + "]";
  }
  return v.toString();
}

// Runs without a caller waiting: the host hears the answer when the store is written. Holds no
// pointer to the window manager, which a restart of the engine may take away meanwhile.
QCoro::Task<> answerWhenStored(std::function<QCoro::Task<MethodReply>(QString, QString)> store,
                               QString sender, QString record, std::unique_ptr<MethodResult> result) {
  MethodReply reply = MethodReply::success();
  try {
    reply = co_await store(std::move(sender), std::move(record));
  } catch (const std::exception &e) {
    reply = MethodReply::error(QStringLiteral("error"), QString::fromUtf8(e.what()));
  }
  result->reply(reply);
}

int extraInt(const QVariantMap &extra, const char *key, int fallback) {
  const QVariant v = extra.value(QLatin1String(key));
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? n : fallback;
}

}  // namespace

QString PopupKnowData::toString() const {
  return QString::fromUtf8(QJsonDocument(QJsonObject{{"knowJson", knowJson}, {"isBinItem", isBinItem}})
                               .toJson(QJsonDocument::Compact));
}

PopupKnowData PopupKnowData::fromString(const QString &text) {
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  const QJsonObject o = doc.object();
  if (!doc.isObject() || !o.value("knowJson").isString() || !o.value("isBinItem").isBool())
    throw std::runtime_error("PopupKnowData: not a note window's data");
  return {o.value("knowJson").toString(), o.value("isBinItem").toBool()};
}

namespace {
PiWinMng *&winMngSlot() {
  static PiWinMng *client = nullptr;
  return client;
}
}  // namespace

PiWinMng::PiWinMng(VxMessengerHandle messenger, QObject *parent)
    : QObject(parent), messenger_(messenger), channel_(&messenger_, QStringLiteral("winMngPlugin")) {
  winMngSlot() = this;
}

PiWinMng::~PiWinMng() {
  if (winMngSlot() == this) winMngSlot() = nullptr;
}

PiWinMng *PiWinMng::g() {
  return winMngSlot();
}

void PiWinMng::initWinMng() {
  channel_.setMethodCallHandler([this](const MethodCall &c, std::unique_ptr<MethodResult> result) {
    onMethodCall(c, std::move(result));
  });
}

QCoro::Task<QVariant> PiWinMng::call(QString method, QVariant arguments) {
  return channelCall(channel_, method, std::move(arguments), method);
}

QCoro::Task<> PiWinMng::callVoid(QString method, QVariant arguments) {
  QCoro::Task<QVariant> sent = call(std::move(method), std::move(arguments));
  co_await sent;
}

QCoro::Task<QString> PiWinMng::callText(QString method, QVariant arguments) {
  QCoro::Task<QVariant> sent = call(method, std::move(arguments));
  const QVariant v = co_await sent;
  if (v.typeId() != QMetaType::QString)
    throw std::runtime_error((method + ": the answer is not a text").toStdString());
  co_return v.toString();
}

QCoro::Task<QString> PiWinMng::doWinInit() {
  // The one message whose table gives an empty list rather than no arguments.
  QCoro::Task<QString> sent = callText(QStringLiteral("winInit"), QVariantList());
  winName_ = co_await sent;
  // A copy: QCoro's co_return of a member moves out of it.
  const QString name = winName_;
  co_return name;
}

QCoro::Task<> PiWinMng::doWinInitPost(int colour) {
  return callVoid(QStringLiteral("winInitPost"), QVariantList{colour});
}

QCoro::Task<bool> PiWinMng::doWinReady() {
  QCoro::Task<QVariant> sent = call(QStringLiteral("winReady"));
  const QVariant v = co_await sent;
  if (v.typeId() != QMetaType::Bool) throw std::runtime_error("winReady: the answer is not a boolean");
  co_return v.toBool();
}

QCoro::Task<> PiWinMng::winRefresh() {
  return callVoid(QStringLiteral("winRefresh"));
}
QCoro::Task<> PiWinMng::winPinTop(bool on) {
  return callVoid(QStringLiteral("winPinTop"), QVariantList{on});
}
QCoro::Task<> PiWinMng::winSetTrans(int alpha) {
  return callVoid(QStringLiteral("winSetTrans"), QVariantList{alpha});
}
QCoro::Task<> PiWinMng::winSetTopColor(int colour) {
  return callVoid(QStringLiteral("winSetTopColor"), QVariantList{colour});
}
QCoro::Task<> PiWinMng::doWinClose() {
  return callVoid(QStringLiteral("winClose"));
}
QCoro::Task<> PiWinMng::popupBring(QString name) {
  return callVoid(QStringLiteral("popupBring"), QVariantList{name});
}
QCoro::Task<> PiWinMng::popupUpdate(QString name, QString noteJson) {
  return callVoid(QStringLiteral("popupUpdate"), QVariantList{name, noteJson});
}
QCoro::Task<> PiWinMng::popupConfig(QString config) {
  return callVoid(QStringLiteral("popupConfig"), QVariantList{config});
}
QCoro::Task<QString> PiWinMng::getConfig() {
  return callText(QStringLiteral("getConfig"));
}
QCoro::Task<QString> PiWinMng::mainKnowQuery() {
  return callText(QStringLiteral("mainKnowQuery"), QVariantList{winName_});
}
QCoro::Task<> PiWinMng::mainKnowUpdate(QString record) {
  return callVoid(QStringLiteral("mainKnowUpdate"), QVariantList{record});
}
QCoro::Task<> PiWinMng::mainUpdateExtra(QString extra) {
  return callVoid(QStringLiteral("mainUpdateExtra"), QVariantList{extra});
}

QCoro::Task<> PiWinMng::popupNew(QString name, PopupNote note) {
  for (const Popup &p : popups_) {
    if (p.noteId == note.id) {
      QCoro::Task<> bring = popupBring(p.name);
      co_await bring;
      co_return;
    }
  }
  popups_.push_back({name, note.id});
  const QString data = PopupKnowData{note.knowJson, note.isBinItem}.toString();
  const QVariantList args{name,
                          data,
                          extraInt(note.extra, "stPtX", 300),
                          extraInt(note.extra, "stPtY", 300),
                          extraInt(note.extra, "stSzW", 700),
                          extraInt(note.extra, "stSzH", 500)};
  QCoro::Task<QVariant> sent = call(QStringLiteral("popupNew"), QVariant(args));
  co_await sent;
  if (onPopupsChanged) onPopupsChanged();
}

QCoro::Task<> PiWinMng::popupClose(QString name) {
  const QVariantList args{name};
  QCoro::Task<QVariant> sent = call(QStringLiteral("popupClose"), QVariant(args));
  co_await sent;
  removePopups(name);
}

QString PiWinMng::newPopupName() const {
  // Names must differ among the open windows, or the host's searches by name would reach the
  // wrong one.
  for (;;) {
    const QString name = QStringLiteral("popup-%1").arg(QRandomGenerator::global()->bounded(1, 1000000));
    if (std::none_of(popups_.begin(), popups_.end(), [&](const Popup &p) { return p.name == name; }))
      return name;
  }
}

void PiWinMng::removePopups(const QString &name) {
  std::erase_if(popups_, [&](const Popup &p) { return p.name == name; });
}

void PiWinMng::onMethodCall(const MethodCall &c, std::unique_ptr<MethodResult> result) {
  const QString line = "piWinMng - methodCall " + c.method + " - " + describe(c.arguments);
  if (log)
    log(line);
  else
    qDebug().noquote() << line;
  const QVariantList l = c.arguments.toList();
  if (c.method == "mainKnowUpdate") {
    if (!storeNote) return result->notImplemented();
    if (l.size() != 2) return result->error("Bad arguments", "Expected 2-element list");
    answerWhenStored(storeNote, l[0].toString(), l[1].toString(), std::move(result));
    return;
  }
  if (c.method == "mainUpdateExtra") {
    if (l.size() == 2 && storeExtra)
      for (const Popup &p : popups_)
        if (p.name == l[0].toString()) {
          storeExtra(p.noteId, l[1].toString());
          break;
        }
  } else if (c.method == "popupClose") {
    const qsizetype before = qsizetype(popups_.size());
    removePopups(c.arguments.toString());
    if (qsizetype(popups_.size()) != before && onPopupsChanged) onPopupsChanged();
  } else if (c.method == "knowUpdateResult") {
    if (c.arguments.typeId() == QMetaType::QVariantList && l.size() == 2 && showSaveError)
      showSaveError("Failed to save document[code:" + l[0].toString() + ", msg:" + l[1].toString() + "]");
  } else if (c.method == "docUpdate") {
    if (eventCallback)
      eventCallback(QString::fromUtf8(
          QJsonDocument(QJsonObject{{"type", "docUpdate"}, {"jsonStr", c.arguments.toString()}})
              .toJson(QJsonDocument::Compact)));
  }
  result->success();
}
