#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "cobase/cl.h"
#include "cobase/tests/http_test_server.h"
#include "item_fixture.h"
#include "vxedit/items/preview_fetch.h"
#include "vxedit/items/url_preview.h"

namespace {

/// The console lines of the loggers while it lives.
class CapturingCl : public Cl {
 public:
  QStringList lines;

 protected:
  void writeConsole(const QByteArray &bytes) override { lines << QString::fromUtf8(bytes).trimmed(); }
};

const QByteArray kPage = R"(<html><head><meta property="og:title" content="Loopback"></head><body>)"
                         R"(<meta property="og:description" content="in the body, not read"></body></html>)";

/// A page's tags asked for and waited for (at most 5 s); "unanswered" when no answer came.
struct Asked {
  bool answered = false;
  std::optional<OgTags> tags;
};
Asked ask(const QString &url) {
  Asked out;
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(5000);
  previewPageTags(url, [&](const std::optional<OgTags> &t) {
    out.answered = true;
    out.tags = t;
    loop.quit();
  });
  if (!out.answered) loop.exec();
  return out;
}

struct PreviewFetch : ::testing::Test {
  CapturingCl log;
  void SetUp() override { previewCacheClear(); }
  void TearDown() override {
    setPreviewLimits({});
    previewCacheClear();
  }
  bool logged(const QString &part) const {
    return std::any_of(log.lines.begin(), log.lines.end(),
                       [&](const QString &l) { return l.contains(part); });
  }
};

TEST_F(PreviewFetch, ReadsOnlyTheHeadOfAPage) {
  TestHttpServer server(
      [](const TestHttpRequest &) { return TestHttpServer::answer(200, kPage, "text/html"); });
  const Asked a = ask(server.url("/p"));
  ASSERT_TRUE(a.answered);
  ASSERT_TRUE(a.tags);
  EXPECT_EQ(a.tags->at("og:title"), "Loopback");
  EXPECT_EQ(a.tags->count("og:description"), 0u);
}

TEST_F(PreviewFetch, ASlowAnswerTimesOutShowsNothingAndIsLogged) {
  setPreviewLimits({.timeoutMs = 200});
  TestHttpServer server([](const TestHttpRequest &) { return QByteArray(); });  // never answers
  const Asked a = ask(server.url("/slow"));
  EXPECT_TRUE(a.answered);
  EXPECT_FALSE(a.tags);
  EXPECT_TRUE(logged("timed out"));
}

TEST_F(PreviewFetch, AHugePageIsCutAtTheCap) {
  setPreviewLimits({.maxBytes = 64 << 10});
  // The title comes first, then a head without end far beyond the cap; the announced length is
  // what a huge page would send, never read whole.
  const QByteArray start = R"(<html><head><meta property="og:title" content="Huge">)";
  QByteArray filler(qsizetype(1) << 20, ' ');
  TestHttpServer server([&](const TestHttpRequest &) {
    return TestHttpServer::head(200, "text/html", 1LL << 30) + start + filler;
  });
  const Asked a = ask(server.url("/huge"));
  ASSERT_TRUE(a.answered);
  ASSERT_TRUE(a.tags);
  EXPECT_EQ(a.tags->at("og:title"), "Huge");
}

TEST_F(PreviewFetch, RedirectsStayOnTheWeb) {
  TestHttpServer server([&](const TestHttpRequest &r) -> QByteArray {
    if (r.path == "/file")
      return "HTTP/1.1 302 X\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n";
    if (r.path == "/ftp") return "HTTP/1.1 301 X\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n";
    if (r.path == "/moved") return "HTTP/1.1 302 X\r\nLocation: /p\r\nContent-Length: 0\r\n\r\n";
    return TestHttpServer::answer(200, kPage, "text/html");
  });
  for (const char *path : {"/file", "/ftp"}) {
    const Asked a = ask(server.url(path));
    EXPECT_TRUE(a.answered) << path;
    EXPECT_FALSE(a.tags) << path;
  }
  EXPECT_TRUE(logged("redirect to file: refused"));
  EXPECT_TRUE(logged("redirect to ftp: refused"));
  const Asked moved = ask(server.url("/moved"));  // within the web it is followed
  ASSERT_TRUE(moved.tags);
  EXPECT_EQ(moved.tags->at("og:title"), "Loopback");
}

TEST_F(PreviewFetch, AnErrorStatusShowsNothingEvenWithTags) {
  TestHttpServer server(
      [](const TestHttpRequest &) { return TestHttpServer::answer(404, kPage, "text/html"); });
  const Asked a = ask(server.url("/gone"));
  EXPECT_TRUE(a.answered);
  EXPECT_FALSE(a.tags);
  EXPECT_TRUE(logged("status 404"));
}

TEST_F(PreviewFetch, EachAddressIsRequestedOncePerSession) {
  TestHttpServer server(
      [](const TestHttpRequest &) { return TestHttpServer::answer(200, kPage, "text/html"); });
  const int before = previewRequests();
  // Two askers at once share one reading; a later one is answered from what was read.
  int answers = 0;
  previewPageTags(server.url("/once"), [&](const std::optional<OgTags> &) { ++answers; });
  EXPECT_TRUE(ask(server.url("/once")).tags);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(ask(server.url("/once")).tags);
  EXPECT_EQ(server.requests.size(), 1);
  EXPECT_EQ(previewRequests(), before + 1);
  // Addresses other than the web's are never requested.
  EXPECT_FALSE(ask("file:///etc/passwd").tags);
  EXPECT_EQ(previewRequests(), before + 1);
}

struct PreviewCards : ItemFixture {
  void SetUp() override {
    ItemFixture::SetUp();
    previewCacheClear();
  }
  void TearDown() override {
    previewCacheClear();
    ItemFixture::TearDown();
  }
};

TEST_F(PreviewCards, TwoRebuildsOfACardMakeOneRequest) {
  TestHttpServer server(
      [](const TestHttpRequest &) { return TestHttpServer::answer(200, kPage, "text/html"); });
  SimpleUrlPreview *card = nullptr;
  for (int build = 0; build < 2; ++build) {
    SimpleUrlPreview::Args a;
    a.url = server.url("/card");
    host.resize(600, 150);
    auto *root = host.setRoot(std::make_unique<RenderBox>());
    card = root->addChild(std::make_unique<SimpleUrlPreview>(a));
    host.flushLayout();
    for (int i = 0; i < 200 && !card->data(); ++i) {
      QEventLoop loop;
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
    }
    ASSERT_TRUE(card->data()) << build;
  }
  EXPECT_EQ(server.requests.size(), 1);
}

}  // namespace
