#pragma once
// How link previews read the pages they show. A preview asks about an address that a note
// names, so the reading is kept small and safe: only http and https, a time limit for the whole
// reading, a cap on what is read, only the page's head parsed, no redirect to another scheme
// (nor from https to http), and one request per address for the whole session, its answer
// (failures included) kept. A failure shows nothing and is logged.
#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>

/// The Open Graph tags of a page: the first "meta" of each property, its "content" (none when
/// the element has none).
using OgTags = std::map<QString, std::optional<QString>>;

/// The tags among "og:title", "og:description", "og:site_name" and "og:image" that `html` has;
/// none when it has none of them.
std::optional<OgTags> ogTagsRead(const QByteArray &html);
/// Whether `text` is an address a preview may fetch: http or https with a host.
bool previewUrlValid(const QString &text);

struct PreviewLimits {
  int timeoutMs = 10'000;             // the whole reading, redirects included
  qint64 maxBytes = qint64(2) << 20;  // what is read of a page; the rest is not asked for
  int maxRedirects = 5;
};
/// Replaces the limits (tests); the defaults otherwise.
void setPreviewLimits(PreviewLimits limits);

/// Calls `ready` with the tags of the page at `url` once it has been read (none: nothing to
/// show), at once when it was read before in this session. An address asked about again while
/// its reading runs waits for that reading.
void previewPageTags(const QString &url, std::function<void(const std::optional<OgTags> &)> ready);
/// How many pages have been requested from the network in this session (tests).
int previewRequests();

/// Fetches a page or an image body; fails with HttpError for a status outside 200-299.
using PreviewFetcher = std::function<QCoro::Task<QByteArray>(QUrl)>;
/// Replaces how previews fetch (tests) and forgets the pages and images read; none restores the
/// network.
void setPreviewFetcher(PreviewFetcher fetcher);
/// The body at `url` through the fetcher (images), within the preview limits.
QCoro::Task<QByteArray> previewFetchBody(QUrl url);
/// Forgets the pages and images read (tests); they are read again when next asked for.
void previewCacheClear();
/// Images shown by previews, by address, for every preview of the process (cost: bytes).
QCache<QString, QImage> &previewImageCache();
