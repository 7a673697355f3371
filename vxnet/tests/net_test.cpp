// The server connection against the local server: the list of servers, the probe, sessions,
// commands and their errors, the pre-send check and what the log shows.
#include <QTcpServer>

#include "cobase/tests/http_test_server.h"
#include "net_fixture.h"
#include "vxnet/net_log.h"
#include "vxproto/wire.h"

namespace {

using NetConnTest = NetTest;

TEST_F(NetConnTest, TheRunTypeAndSwitchesChooseTheListedServers) {
  struct Case {
    RunType runType;
    const char *settingYml;
    QStringList names;
  };
  const Case cases[] = {
      {RunType::unittest, nullptr, {"auto"}},
      {RunType::autotest, nullptr, {"auto"}},
      {RunType::prod, nullptr, {"prod"}},
      {RunType::prod, "mode:\n  devServer: true\n", {"dev"}},
      {RunType::prod, "mode:\n  dev: true\n", {"local", "prod"}},
      {RunType::prod, "mode:\n  dev: true\n  devServer: true\n", {"local", "dev"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.names.join(",").toStdString());
    QFile::remove(dataFile("setting.yml"));
    if (c.settingYml) writeFile(dataFile("setting.yml"), c.settingYml);
    Single::runType = c.runType;
    start(false);
    startClient();
    QStringList names;
    for (const Server &s : net->servers) names << s.name;
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(NetConnTest, TheProbeSkipsWhatDoesNotAnswerAndAnUnansweringLocalCostsHalfASecond) {
  QTcpServer silent;  // accepts and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  TestHttpServer notFound([](const TestHttpRequest &) { return TestHttpServer::answer(404, "no"); });
  TestHttpServer noContent([](const TestHttpRequest &) { return TestHttpServer::answer(204, ""); });
  startClient();
  net->servers = {{"local", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())},
                  {"dev", notFound.url("")},
                  {"prod", noContent.url("")},
                  {"auto", server().base}};
  QElapsedTimer t;
  t.start();
  runTask(net->initPost());
  EXPECT_LT(t.elapsed(), 2000);
  ASSERT_TRUE(net->current);
  EXPECT_EQ(net->current->name, "prod");
  EXPECT_EQ(setting->cfgInit().serverName, "prod");  // the open database was "auto"'s
  EXPECT_EQ(notFound.requests.size(), 1);
  EXPECT_EQ(notFound.requests[0].path, "/cmd");
}

TEST_F(NetConnTest, NoServerAnsweringIsServerDownAndKeepsAnEarlierChoice) {
  TestHttpServer down([](const TestHttpRequest &) { return TestHttpServer::answer(503, "down"); });
  startClient();
  net->servers = {{"auto", down.url("")}};
  EXPECT_EQ(errorOf(net->initPost()), "Server is down.");
  net->current = Server{"auto", server().base};
  runTask(net->initPost());
  EXPECT_EQ(net->current->base, server().base);
}

TEST_F(NetConnTest, TheSessionTravelsWithEveryCommandAfterHttpInit) {
  std::vector<Json> bodies;
  TestHttpServer fake([&](const TestHttpRequest &r) {
    if (r.method == "GET") return TestHttpServer::answer(200, "ok");
    bodies.push_back(Json::parse(r.body.toStdString()));
    return TestHttpServer::answer(200, R"({"session":"s-1","cookie":"c"})", "application/json");
  });
  startClient();
  net->servers = {{"auto", fake.url("")}};
  runTask(net->initPost());
  runTask(net->doHttpInit());
  runTask(net->sendCmdR(CmdLogin{.email = "a@b.c", .authen = "pw"}));
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]["type"], "httpInit");
  EXPECT_TRUE(bodies[0]["session"].is_null());
  EXPECT_EQ(bodies[0]["ver"], 21125);
  EXPECT_EQ(bodies[0]["devType"], "win");
  EXPECT_EQ(bodies[0]["appType"], "P");
  EXPECT_EQ(bodies[1]["session"], "s-1");
  EXPECT_EQ(*net->session, "s-1");
}

TEST_F(NetConnTest, ErrorRepliesBecomeResErrorsWithTheTextOfTheirCode) {
  connect();
  try {
    runTask(net->sendCmdR(CmdLogin{.email = freshEmail(), .authen = "password-1"}));
    FAIL() << "no error";
  } catch (const ResError &e) {
    EXPECT_EQ(e.code, "noUser");
    EXPECT_EQ(e.toString(), "The account you entered does not exist.");
  }
  struct Case {
    Json reply;
    QString text;
  };
  const Case cases[] = {
      {{{"err", "locked"}, {"extra", "inputPw"}}, "This note is locked with a password."},
      {{{"err", "locked"}, {"key", nullptr}, {"extra", "inputPw"}}, "This note is locked with a password."},
      {{{"err", "boom"}}, "Exception: boom"},
      {{{"err", "boom"}, {"key", "someOtherCode"}}, "Exception: boom"},
  };
  for (const Case &c : cases) EXPECT_EQ(ResError::fromReply(c.reply).toString(), c.text) << c.reply.dump();
}

TEST_F(NetConnTest, ACommandWithoutAServerFailsBeforeSending) {
  startClient();
  EXPECT_EQ(errorOf(net->sendCmd(CmdHttpInit{})), "no server is chosen");
}

TEST_F(NetConnTest, ThePreSendCheckRefusesLocalIdsAndBadNoteAttributes) {
  struct Case {
    const char *type;
    qint64 dataId;
    qint64 pid;
    Json attr;
    std::string error;  // empty: passes
  };
  const Json link = {{"type", "t"}, {"gid", 0}, {"did", 10001}, {"dt", "ki"}};
  const Case cases[] = {
      {"ki", 9999, 5, Json::object(), "d_dataId < 10000"},
      {"ki", 10000, 0, Json::object(), ""},
      {"ki", 10000, 5, Json::object(), "d_pid is < 10000"},
      {"ki", 10000, 0, {{"type", "ki"}}, "invalid ktype[ki]"},
      {"ki", 10000, 0, {{"links", {link}}}, ""},
      {"ki", 10000, 0, {{"links", {{{"type", "zz"}, {"dt", "ki"}}}}}, "invalid links.type[zz]"},
      {"ki", 10000, 0, {{"links", {{{"type", "t"}, {"dt", "qq"}}}}}, "invalid links.type[qq]"},
      {"ki", 9999, 0, {{"type", "ki"}}, "invalid ktype[ki]"},  // the last failing check is told
      {"cfg", 10000, 0, {{"type", "ki"}, {"links", {{{"type", "zz"}}}}}, ""},
  };
  for (const Case &c : cases) {
    CmdModify cmd;
    cmd.d_type = DataType::fromStr(c.type);
    cmd.d_dataId = c.dataId;
    cmd.d_pid = c.pid;
    cmd.d_attr = c.attr;
    cmd.d_data = {{"text", "secret note text"}};
    cmd.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    Json map = cmd.toJson();
    std::string error;
    try {
      netCheckCmd(map);
    } catch (const std::exception &e) {
      error = e.what();
    }
    SCOPED_TRACE(c.attr.dump());
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(map, cmd.toJson());  // sent as it was made, its content in place
    } else {
      EXPECT_EQ(error.rfind("cmdModify: invalid cmd[err:" + c.error + ", map:", 0), 0u) << error;
      EXPECT_EQ(error.find("secret note text"), std::string::npos);
      EXPECT_EQ(map["d_data"], "...skipped[sz:27]...");
    }
  }
  // Other commands pass whatever they hold.
  Json other = {{"type", "actAd"}, {"d_dataId", 5}};
  EXPECT_NO_THROW(netCheckCmd(other));
}

TEST_F(NetConnTest, TheLogMasksSecretsAtAnyDepthAndLeavesNoteTextOut) {
  const Json request = {
      {"email", "a@b.c"},
      {"authen", "pw-1"},
      {"nested", {{"list", {{{"cookie", "c-1"}, {"oldPw", "o"}, {"newPw", "n"}, {"pw", "p"}}}}}},
      {"d_attr", R"({"name":"my secret title"})"},
      {"d_data", R"({"root":"my secret body"})"},
      {"session", "s-1"}};
  const QString text = logText(request);
  for (const char *secret : {"pw-1", "c-1", "\"o\"", "\"n\"", "\"p\"", "s-1", "secret"})
    EXPECT_FALSE(text.contains(secret)) << secret << " in " << text.toStdString();
  EXPECT_TRUE(text.contains("a@b.c"));
  EXPECT_EQ(logText(wireParse(R"({"lstData":[{"d_data":"a secret"}],"cookie":"c-2"})")),
            R"({"lstData":[{"d_data":"[sz:8]"}],"cookie":"***"})");
  // The head of a long reply is the head of its whole text, cut anywhere, also within
  // characters that take several bytes, and a secret past the cut stays masked.
  Json page = {{"lstData", Json::array()}, {"null", nullptr}};
  for (int i = 0; i < 40; ++i)
    page["lstData"].push_back(
        {{"h_syncId", i}, {"name", "노트 \xF0\x9F\x93\x9D " + std::to_string(i)}, {"d_data", "x"}});
  page["session"] = "s-2";
  const QString whole = logText(page);
  ASSERT_TRUE(whole.contains("\"session\":\"***\""));
  for (qsizetype limit : {0, 1, 2, 17, 18, 19, 500, 100'000})
    EXPECT_EQ(logText(page, limit), whole.left(limit)) << limit;
  // And what the connection writes: a real login and its reply.
  const QString email = freshEmail();
  signUp(email, "password-xyz");
  runTask(
      net->sendCmdR(CmdLoginCookie{.email = email, .cookie = *setting->cfgInit().curServer().loginCookie}));
  QCoreApplication::processEvents();
  const QString console = cl.console;
  EXPECT_TRUE(console.contains("loginCookie"));
  EXPECT_FALSE(console.contains("password-xyz"));
  EXPECT_FALSE(console.contains(*setting->cfgInit().curServer().loginCookie));
  EXPECT_FALSE(console.contains(*net->session));
}

}  // namespace
