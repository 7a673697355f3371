#include "app/note/note_translate.h"

#include <qcoro/qcoronetworkreply.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextDocumentFragment>
#include <memory>

#include "cobase/cl.h"
#include "cobase/coHttp.h"
#include "cobase/errormsg.h"
#include "cobase/json.h"
#include "cobase/ml.h"
#include "vxstore/setting.h"

namespace {

const ClLogger noteTranslateLog{QStringLiteral("vxeWidget")};
constexpr qint64 kAnswerMaxBytes = 4 << 20;

struct Answer {
  int status = 0;
  QByteArray body;
};

QCoro::Task<Answer> fetch(QNetworkRequest request, std::optional<QByteArray> postBody) {
  QNetworkAccessManager client;
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  std::unique_ptr<QNetworkReply> reply(postBody ? client.post(request, *postBody) : client.get(request));
  auto replyAwaiter = qCoro(reply.get());
  co_await replyAwaiter.waitForFinished();
  Answer answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.body = reply->read(kAnswerMaxBytes);
  if (answer.status == 0) throw std::runtime_error(reply->errorString().toStdString());
  co_return answer;
}

QString formValue(const QString &v) {
  return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

void requireKey(const QString &key) {
  if (key.isEmpty()) throw ErrorMsg(ml("Key for translation is not set."));
}

}  // namespace

TransEndpoints &TransEndpoints::g() {
  static TransEndpoints endpoints;
  return endpoints;
}

TransSettings TransSettings::fromSetting() {
  TransSettings s;
  if (Setting *g = Setting::g()) {
    s.engine = g->transEngine;
    s.papagoId = g->transPapagoId;
    s.papagoSecret = g->transPapagoSecret;
    s.googleKey = g->transGoogleKey;
  }
  return s;
}

bool TransSettings::hasKey() const {
  return engine == QLatin1String("papago") ? !papagoSecret.isEmpty() : !googleKey.isEmpty();
}

bool transIsKorean(const QString &text) {
  for (QChar c : text) {
    ushort u = c.unicode();
    if ((u >= 0x3131 && u <= 0x3163) || (u >= 0xAC00 && u <= 0xD7A3)) return true;
  }
  return false;
}

QCoro::Task<QString> transDo(QString text, TransSettings s, TransEndpoints e) {
  const bool korean = transIsKorean(text);
  const QString source = korean ? QStringLiteral("ko") : QStringLiteral("en");
  const QString target = korean ? QStringLiteral("en") : QStringLiteral("ko");
  QString result;
  if (s.engine == QLatin1String("papago")) {
    requireKey(s.papagoId);
    QNetworkRequest request(QUrl(e.papagoBase + QStringLiteral("/v1/papago/n2mt")));
    request.setRawHeader("Content-type", "application/x-www-form-urlencoded; charset=UTF-8");
    request.setRawHeader("X-Naver-Client-Id", s.papagoId.toUtf8());
    request.setRawHeader("X-Naver-Client-Secret", s.papagoSecret.toUtf8());
    QByteArray body = ("source=" + source + "&target=" + target + "&text=" + formValue(text)).toUtf8();
    std::optional<QByteArray> post = body;
    Answer answer = co_await fetch(request, post);
    if (answer.status < 200 || answer.status > 299)
      throw HttpError(answer.status, QString::fromUtf8(answer.body));
    Json reply = Json::parse(answer.body.toStdString());
    result = QString::fromStdString(reply.at("message").at("result").at("translatedText").get<std::string>());
  } else if (s.engine == QLatin1String("google")) {
    requireKey(s.googleKey);
    QUrl url(e.googleBase + QStringLiteral("/language/translate/v2"));
    url.setQuery(QStringLiteral("key=") + formValue(s.googleKey) + QStringLiteral("&q=") + formValue(text) +
                     QStringLiteral("&target=") + target,
                 QUrl::StrictMode);
    QNetworkRequest request(url);
    std::optional<QByteArray> noBody;
    Answer answer = co_await fetch(request, noBody);
    if (answer.status < 200 || answer.status > 299)
      throw HttpError(answer.status, QString::fromUtf8(answer.body));
    Json reply = Json::parse(answer.body.toStdString());
    QString html = QString::fromStdString(
        reply.at("data").at("translations").at(0).at("translatedText").get<std::string>());
    result = QTextDocumentFragment::fromHtml(html).toPlainText();
  } else {
    throw std::runtime_error("unknown transalator[" + s.engine.toStdString() + "]");
  }
  // The texts may be private notes: only their lengths reach the log.
  noteTranslateLog.w(
      QStringLiteral("trans(%1): %2 -> %3 characters").arg(s.engine).arg(text.size()).arg(result.size()));
  co_return result;
}
