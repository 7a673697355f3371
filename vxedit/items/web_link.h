#pragma once
// Where a web link of a line goes when the user opens it. Only web and mail addresses leave the
// editor: a link with any other scheme (file:, javascript:, a custom handler) could run or open
// something on this machine, so it is refused and the user is told why. Addresses of published
// notes open inside the application instead of the browser.
#include <QString>
#include <QUrl>
#include <functional>

struct WebLinkTarget {
  enum class Kind { browser, publish, refused };
  Kind kind = Kind::refused;
  QUrl url;            // browser: the address to open
  QString publishKey;  // publish: the text after the last "/"
  QString reason;      // refused: why, for the user (translated)
};

/// The publication pages' address prefix (ends with "/publish/"); empty: none is known.
void setWebLinkPublishPrefix(const QString &prefix);
const QString &webLinkPublishPrefix();

/// Decides where `url` goes.
WebLinkTarget webLinkTarget(const QString &url);

/// Opens addresses in the browser; the default is the desktop's (QDesktopServices). Tests replace
/// it; null restores the default.
using WebLinkLauncher = std::function<bool(const QUrl &)>;
void setWebLinkLauncher(WebLinkLauncher launcher);
bool launchInBrowser(const QUrl &url);
