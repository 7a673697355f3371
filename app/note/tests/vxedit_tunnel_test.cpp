#include <QUrlQuery>

#include "app/guarded.h"
#include "app/note/note_translate.h"
#include "app/note/vxedit_tunnel.h"
#include "cobase/coHttp.h"
#include "cobase/errormsg.h"
#include "cobase/tests/http_test_server.h"
#include "note_core_fixture.h"

namespace {

using TunnelTest = NoteCoreTest;

TransEndpoints at(const TestHttpServer &server) {
  return TransEndpoints{server.url(""), server.url("")};
}

TEST_F(TunnelTest, KoreanTextGoesToEnglishAndBack) {
  struct Case {
    const char *text;
    bool korean;
  };
  const Case cases[] = {
      {"abc 한 def", true}, {"plain latin", false}, {"a | b", false}, {"ㄱ", true}, {"ㅣ", true}};
  for (const Case &c : cases) EXPECT_EQ(transIsKorean(QString::fromUtf8(c.text)), c.korean) << c.text;
}

TEST_F(TunnelTest, PapagoGetsOneTextParameterAndLogsNoText) {
  TestHttpServer server([](const TestHttpRequest &) {
    return TestHttpServer::answer(200, R"({"message":{"result":{"translatedText":"번역"}}})",
                                  "application/json");
  });
  TransSettings s{"papago", "id1", "secret1", ""};
  QString out = runTask(transDo("a&b=c secret words", s, at(server)));
  EXPECT_EQ(out, QString::fromUtf8("번역"));
  ASSERT_EQ(server.requests.size(), 1);
  const TestHttpRequest &req = server.requests[0];
  EXPECT_EQ(req.path, "/v1/papago/n2mt");
  EXPECT_EQ(req.headers.value("x-naver-client-id"), "id1");
  EXPECT_EQ(req.headers.value("x-naver-client-secret"), "secret1");
  QUrlQuery form(QString::fromUtf8(req.body));
  EXPECT_EQ(form.queryItemValue("source"), "en");
  EXPECT_EQ(form.queryItemValue("target"), "ko");
  EXPECT_EQ(form.queryItemValue("text", QUrl::FullyDecoded), "a&b=c secret words");
  QString logged = cl.lines.join('\n');
  EXPECT_TRUE(logged.contains("trans(papago): 18 -> 2 characters")) << logged.toStdString();
  EXPECT_FALSE(logged.contains("secret words"));
}

TEST_F(TunnelTest, GoogleAnswerIsReadAsHtml) {
  TestHttpServer server([](const TestHttpRequest &) {
    return TestHttpServer::answer(200, R"({"data":{"translations":[{"translatedText":"Tom &amp; Jerry"}]}})",
                                  "application/json");
  });
  TransSettings s{"google", "", "", "k1"};
  EXPECT_EQ(runTask(transDo(QString::fromUtf8("톰과 제리"), s, at(server))), "Tom & Jerry");
  ASSERT_EQ(server.requests.size(), 1);
  EXPECT_TRUE(server.requests[0].path.startsWith("/language/translate/v2?key=k1&q="));
  EXPECT_TRUE(server.requests[0].path.endsWith("&target=en"));
}

TEST_F(TunnelTest, TranslationFailures) {
  TestHttpServer server([](const TestHttpRequest &) { return TestHttpServer::answer(403, "denied"); });
  EXPECT_EQ(errorOf(transDo("x", TransSettings{"google", "", "", ""}, at(server))),
            "Key for translation is not set.");
  EXPECT_EQ(errorOf(transDo("x", TransSettings{"papago", "", "s", ""}, at(server))),
            "Key for translation is not set.");
  EXPECT_TRUE(server.requests.isEmpty());
  EXPECT_EQ(errorOf(transDo("x", TransSettings{"deepl", "", "", ""}, at(server))),
            "unknown transalator[deepl]");
  try {
    runTask(transDo("x", TransSettings{"papago", "i", "s", ""}, at(server)));
    FAIL();
  } catch (const HttpError &e) {
    EXPECT_EQ(e.code, 403);
    EXPECT_EQ(e.body, "denied");
  }
}

TEST_F(TunnelTest, PublishedNamesAreCachedInOrder) {
  VxeditTunnel tunnel;
  EXPECT_FALSE(tunnel.pubDocNameCache("k", "u.0.1"));
  env.replies.push_back(Json{{"name", "First"}});
  EXPECT_EQ(runTask(tunnel.pubDocName("k", "u.0.1")), "First");
  EXPECT_EQ(env.sent.back()["type"], "pubDocName");
  ASSERT_TRUE(tunnel.pubDocNameCache("k", "u.0.1"));
  EXPECT_EQ(tunnel.pubDocNameCache("k", "u.0.1")->name, "First");
  EXPECT_FALSE(tunnel.pubDocNameCache("other", "u.0.1"));
}

TEST_F(TunnelTest, NamesOfFilesAndLinkedNotes) {
  VxeditTunnel tunnel;
  NoteItem::Ptr item = storedNote("Linked", {"l1", "l2"});
  EXPECT_EQ(tunnel.docName(item->gsId()), "Linked");
  // Ids the store never gives its own rows (they stay below 10,000), so never the note's.
  EXPECT_FALSE(tunnel.docName("u.0.424242"));
  EXPECT_EQ(runTask(tunnel.fileNameGet(item->strId())), "Linked");
  EXPECT_EQ(errorOf(tunnel.fileNameGet("0.424242")), "Deleted File");
  struct PopupHost : NoteHost {
    QString winName() const override { return "popup1"; }
  };
  NoteHost::install(std::make_unique<PopupHost>());
  EXPECT_EQ(errorOf(tunnel.fileNameGet(item->strId())), "Not implemented");
  EXPECT_EQ(tunnel.docName(item->gsId()), "< DocLink(not supported on popups) >");
}

TEST_F(TunnelTest, FavouriteIconsAreKeptLocally) {
  VxeditTunnel tunnel;
  EXPECT_EQ(runTask(tunnel.iconFavoriteGet()), "");
  runTask(tunnel.iconFavoriteSet("a,b"));
  EXPECT_EQ(runTask(tunnel.iconFavoriteGet()), "a,b");
}

// The editor's own tasks (a settings row's colour pick) end in the application's guarded zone.
TEST_F(TunnelTest, TheEditorsTasksRunInTheGuardedZone) {
  QStringList reported;
  const GuardedHandler before =
      appSetGuardedHandler([&](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
  VxeditTunnel tunnel;
  tunnel.spawn([]() -> QCoro::Task<> {
    throw std::runtime_error("the pick failed");
    co_return;
  }());
  appSetGuardedHandler(before);
  EXPECT_EQ(reported, QStringList{"the pick failed"});
}

}  // namespace
