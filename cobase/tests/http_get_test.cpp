// Downloads over TLS and through redirects, read by our own framing: a peer is checked as Qt
// checks it, redirects are followed only where it is safe and only so far.
#include <gtest/gtest.h>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include "cobase/coHttp.h"
#include "cobase/tests/http_test_server.h"
#include "cobase/tests/tls_fixture.h"
#include "testing/run_task.h"

namespace {

QByteArray answer(const QByteArray &body) {
  return TestHttpServer::answer(200, body);
}

QByteArray redirect(int status, const QByteArray &location) {
  return "HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + location +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Trusts the test certificate (as a system's own authority would be) while a test runs.
struct TrustedTls : ::testing::Test {
  QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
  void SetUp() override {
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(QSslCertificate(kTestCertPem));
    QSslConfiguration::setDefaultConfiguration(trusting);
  }
  void TearDown() override { QSslConfiguration::setDefaultConfiguration(saved); }
};

TEST_F(TrustedTls, DownloadsOverTlsAndFollowsRedirectsToOtherServers) {
  TestHttpServer plain([](const TestHttpRequest &) { return answer("over http"); });
  TestHttpServer tls(
      [&](const TestHttpRequest &r) {
        if (r.path == "/f") return answer("over https");
        if (r.path == "/up") return redirect(302, plain.url("/g").toUtf8());
        return redirect(301, "/f");
      },
      serverTls());
  EXPECT_EQ(runTask(httpDownloadBuf(tls.url("/f"))), "over https");
  EXPECT_EQ(runTask(httpDownloadBuf(tls.url("/moved"))), "over https");
  ASSERT_EQ(tls.requests.size(), 3);
  EXPECT_EQ(tls.requests[0].headers.value("host"), "127.0.0.1:" + tls.url("").section(':', -1).toUtf8());

  // Never from an encrypted address to an unencrypted one.
  const std::string error = errorOf(httpDownloadBuf(tls.url("/up")));
  EXPECT_NE(error.find("refused the redirect"), std::string::npos) << error;
  EXPECT_TRUE(plain.requests.isEmpty());
  // The other way is fine.
  TestHttpServer up([&](const TestHttpRequest &) { return redirect(307, tls.url("/f").toUtf8()); });
  EXPECT_EQ(runTask(httpDownloadBuf(up.url("/x"))), "over https");
}

TEST(UntrustedTls, APeerWithoutATrustedCertificateFails) {
  TestHttpServer tls([](const TestHttpRequest &) { return answer("secret"); }, serverTls());
  const std::string error = errorOf(httpDownloadBuf(tls.url("/f")));
  EXPECT_NE(error, "no error");
  EXPECT_TRUE(tls.requests.isEmpty()) << error;
}

TEST(Redirects, RelativeTargetsQueriesAndTheirLimit) {
  int hops = 0;
  TestHttpServer server([&](const TestHttpRequest &r) {
    if (r.path == "/a/b") return redirect(303, "c?x=1%202");
    if (r.path == "/a/c?x=1%202") return answer("found");
    if (r.path == "/ftp") return redirect(302, "ftp://127.0.0.1/f");
    ++hops;
    return redirect(302, "/loop");
  });
  EXPECT_EQ(runTask(httpDownloadBuf(server.url("/a/b"))), "found");

  const std::string loop = errorOf(httpDownloadBuf(server.url("/loop")));
  EXPECT_NE(loop.find("more than 20 redirects"), std::string::npos) << loop;
  EXPECT_EQ(hops, 21);

  const std::string ftp = errorOf(httpDownloadBuf(server.url("/ftp")));
  EXPECT_NE(ftp.find("only http and https"), std::string::npos) << ftp;
  EXPECT_NE(errorOf(httpDownloadBuf("ftp://127.0.0.1/f")).find("only http and https"), std::string::npos);
}

TEST(Redirects, ARedirectWithoutATargetIsTheAnswer) {
  TestHttpServer server([](const TestHttpRequest &) {
    return QByteArray(
        "HTTP/1.1 302 Found\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 4\r\n\r\nnope");
  });
  try {
    runTask(httpDownloadBuf(server.url("/f")));
    ADD_FAILURE() << "no error";
  } catch (const HttpError &e) {
    EXPECT_EQ(e.code, 302);
    EXPECT_EQ(e.body, "nope");
  }
}

}  // namespace
