#include "vxedit/items/web_link.h"

#include <QDesktopServices>

#include "cobase/ml.h"

namespace {
QString publishPrefix;
WebLinkLauncher launcher;
}  // namespace

void setWebLinkPublishPrefix(const QString &prefix) {
  publishPrefix = prefix;
}

const QString &webLinkPublishPrefix() {
  return publishPrefix;
}

WebLinkTarget webLinkTarget(const QString &url) {
  const QString text = url.trimmed();
  const QUrl parsed(text, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  const bool web = (scheme == "http" || scheme == "https") && !parsed.host().isEmpty();
  const bool mail = scheme == "mailto" && !parsed.path().isEmpty();
  if (!parsed.isValid() || !(web || mail)) {
    WebLinkTarget t;
    t.reason = ml("Only web (http, https) and mail (mailto) addresses can be opened from a link.");
    return t;
  }
  if (!publishPrefix.isEmpty() && text.startsWith(publishPrefix)) {
    WebLinkTarget t{WebLinkTarget::Kind::publish};
    t.publishKey = text.mid(text.lastIndexOf('/') + 1);
    return t;
  }
  return {WebLinkTarget::Kind::browser, parsed};
}

void setWebLinkLauncher(WebLinkLauncher l) {
  launcher = std::move(l);
}

bool launchInBrowser(const QUrl &url) {
  return launcher ? launcher(url) : QDesktopServices::openUrl(url);
}
