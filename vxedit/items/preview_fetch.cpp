#include "vxedit/items/preview_fetch.h"

#include <gumbo.h>

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

#include "cobase/cl.h"
#include "cobase/coHttp.h"

namespace {

ClLogger &logger() {
  static ClLogger l("urlPreview");
  return l;
}

constexpr std::array<const char *, 4> kTags = {"og:title", "og:description", "og:site_name", "og:image"};

PreviewLimits &limits() {
  static PreviewLimits l;
  return l;
}

PreviewFetcher &fetcher() {
  static PreviewFetcher f;
  return f;
}

int &requestCount() {
  static int n = 0;
  return n;
}

void collectMeta(GumboNode *node, OgTags &out) {
  // An explicit stack: a page's nesting depth is not ours to trust.
  std::vector<GumboNode *> stack{node};
  while (!stack.empty()) {
    GumboNode *n = stack.back();
    stack.pop_back();
    if (n->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement &e = n->v.element;
    if (e.tag == GUMBO_TAG_META) {
      const GumboAttribute *prop = gumbo_get_attribute(&e.attributes, "property");
      if (prop) {
        const QString key = QString::fromUtf8(prop->value);
        const bool wanted = std::find(kTags.begin(), kTags.end(), key.toStdString()) != kTags.end();
        if (wanted && !out.count(key)) {  // the first element of each property
          const GumboAttribute *content = gumbo_get_attribute(&e.attributes, "content");
          out[key] = content ? std::optional<QString>(QString::fromUtf8(content->value)) : std::nullopt;
        }
      }
    }
    // children in document order: pushed last to first
    for (unsigned i = e.children.length; i-- > 0;)
      stack.push_back(static_cast<GumboNode *>(e.children.data[i]));
  }
}

/// Where the head of `html` ends (its closing tag, or the start of the body), or -1.
qsizetype headEnd(const QByteArray &html) {
  const QByteArray lower = html.toLower();
  const qsizetype close = lower.indexOf("</head");
  const qsizetype body = lower.indexOf("<body");
  if (close < 0) return body;
  return body < 0 ? close : std::min(close, body);
}

/// One page read once: its tags when read, and the callers waiting for them.
struct Page {
  bool done = false;
  std::optional<OgTags> tags;
  std::vector<std::function<void(const std::optional<OgTags> &)>> waiters;

  void finish(std::optional<OgTags> t) {
    done = true;
    tags = std::move(t);
    const auto ready = std::move(waiters);
    waiters.clear();
    for (const auto &w : ready) w(tags);
  }
};

QHash<QString, std::shared_ptr<Page>> &pages() {
  static QHash<QString, std::shared_ptr<Page>> p;
  return p;
}

QNetworkAccessManager &network() {
  // Kept to the end of the process: previews of every editor share its connections.
  static QNetworkAccessManager *const nam = new QNetworkAccessManager;
  return *nam;
}

/// Reads the head of one page within the limits, following allowed redirects, and calls `done`
/// with what it read (none on any failure, which it logs). Deletes itself when done.
class HeadRead : public QObject {
 public:
  HeadRead(QUrl url, std::function<void(std::optional<QByteArray>)> done)
      : first_(url), done_(std::move(done)) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { fail(QStringLiteral("timed out")); });
    deadline_.start(limits().timeoutMs);
    request(url);
  }

 private:
  void request(const QUrl &url) {
    at_ = url;
    body_.clear();
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/5.0 (link preview)"));
    req.setRawHeader("Accept", "text/html");
    ++requestCount();
    reply_ = network().get(req);
    connect(reply_, &QNetworkReply::readyRead, this, [this] { onData(); });
    connect(reply_, &QNetworkReply::finished, this, [this] { onFinished(); });
  }

  int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

  void onData() {
    if (status() != 200) return;  // a redirect's or an error's body is not read
    body_ += reply_->read(limits().maxBytes - body_.size());
    const qsizetype end = headEnd(body_);
    if (end >= 0)
      succeed(body_.left(end));
    else if (body_.size() >= limits().maxBytes)
      succeed(body_);  // a head this long is cut where the cap stops it
  }

  void onFinished() {
    if (!reply_) return;
    const int code = status();
    if (code >= 300 && code < 400 && reply_->hasRawHeader("Location")) {
      const QUrl next = at_.resolved(QUrl::fromEncoded(reply_->rawHeader("Location")));
      if (++redirects_ > limits().maxRedirects) return fail(QStringLiteral("too many redirects"));
      if (!previewUrlValid(next.toString()) || (at_.scheme() == u"https" && next.scheme() != u"https"))
        return fail(QStringLiteral("redirect to ") + next.scheme() + QStringLiteral(": refused"));
      dropReply();
      return request(next);
    }
    if (reply_->error() != QNetworkReply::NoError && code == 0) return fail(reply_->errorString());
    if (code != 200) return fail(QStringLiteral("status ") + QString::number(code));
    body_ += reply_->read(limits().maxBytes - body_.size());
    const qsizetype end = headEnd(body_);
    succeed(end >= 0 ? body_.left(end) : body_);
  }

  void dropReply() {
    if (!reply_) return;
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
    reply_ = nullptr;
  }

  void succeed(QByteArray head) { end(std::move(head)); }
  void fail(const QString &why) {
    logger().w(QStringLiteral("preview of ") + first_.toString() + QStringLiteral(" failed - ") + why);
    end(std::nullopt);
  }
  void end(std::optional<QByteArray> result) {
    if (ended_) return;
    ended_ = true;
    deadline_.stop();
    dropReply();
    done_(std::move(result));
    deleteLater();
  }

  QUrl first_, at_;
  std::function<void(std::optional<QByteArray>)> done_;
  QPointer<QNetworkReply> reply_;
  QByteArray body_;
  QTimer deadline_;
  int redirects_ = 0;
  bool ended_ = false;
};

/// Reads the page through the test fetcher instead of the network.
QCoro::Task<> readThroughFetcher(QUrl url, std::shared_ptr<Page> page) {
  std::optional<OgTags> tags;
  try {
    const QByteArray body = co_await fetcher()(url);
    tags = ogTagsRead(body.left(std::min(body.size(), qsizetype(limits().maxBytes))));
  } catch (const std::exception &e) {
    logger().w(QStringLiteral("preview of ") + url.toString() + QStringLiteral(" failed - ") +
               QString::fromUtf8(e.what()));
  }
  page->finish(std::move(tags));
}

}  // namespace

std::optional<OgTags> ogTagsRead(const QByteArray &html) {
  GumboOutput *out = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
  OgTags tags;
  collectMeta(out->root, tags);
  gumbo_destroy_output(&kGumboDefaultOptions, out);
  if (tags.empty()) return std::nullopt;
  return tags;
}

bool previewUrlValid(const QString &text) {
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

void setPreviewLimits(PreviewLimits l) {
  limits() = l;
}

int previewRequests() {
  return requestCount();
}

void previewPageTags(const QString &url, std::function<void(const std::optional<OgTags> &)> ready) {
  if (!previewUrlValid(url)) {
    ready(std::nullopt);
    return;
  }
  std::shared_ptr<Page> &slot = pages()[url];
  if (slot) {
    if (slot->done)
      ready(slot->tags);
    else
      slot->waiters.push_back(std::move(ready));
    return;
  }
  slot = std::make_shared<Page>();
  const std::shared_ptr<Page> page = slot;
  page->waiters.push_back(std::move(ready));
  if (fetcher()) {
    readThroughFetcher(QUrl(url), page);
    return;
  }
  new HeadRead(QUrl(url), [page](std::optional<QByteArray> head) {
    page->finish(head ? ogTagsRead(*head) : std::nullopt);
  });
}

void setPreviewFetcher(PreviewFetcher f) {
  fetcher() = std::move(f);
  previewCacheClear();
}

void previewCacheClear() {
  pages().clear();
  previewImageCache().clear();
}

QCache<QString, QImage> &previewImageCache() {
  static QCache<QString, QImage> cache(64 << 20);
  return cache;
}

QCoro::Task<QByteArray> previewFetchBody(QUrl url) {
  if (fetcher()) {
    QByteArray body = co_await fetcher()(url);
    co_return body;
  }
  const PreviewLimits &l = limits();
  QString address = url.toString();
  const HttpLimits httpLimits{l.maxBytes, l.timeoutMs, l.timeoutMs};
  QByteArray body = co_await httpDownloadBuf(std::move(address), httpLimits);
  co_return body;
}
