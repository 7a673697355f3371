// Joint editing against the local server: this editor and another one (speaking the protocol
// with a notice socket of its own) see each other's records, and an editor whose notice socket
// dropped comes back with what it missed and loses nothing it typed meanwhile.
#include "app/note/joint_edit.h"
#include "app/note/joint_hub.h"
#include "app/note/tests/note_core_fixture.h"
#include "cobase/coHttp.h"
#include "vxnet/data.h"
#include "vxnet/net.h"
#include "vxnet/tests/local_server_suite.h"

namespace {

constexpr const char *kPw = "password-1";

// The note environment's commands go to the server through the real connection.
class NetEnv : public HookEnv {
 public:
  explicit NetEnv(Net &net) : net_(net) {}
  QCoro::Task<Json> sendCmd(Json cmd) override {
    Json reply = co_await net_.sendMapCheck(std::move(cmd));
    co_return reply;
  }

 private:
  Net &net_;
};

// Another editor: commands over HTTP, notices on a socket of its own.
class OtherEditor {
 public:
  OtherEditor(const QString &base, const QString &email) : base_(base) {
    session_ = QString::fromStdString(post(
        {{"type", "httpInit"}, {"devType", "win"}, {"appType", "P"}, {"ver", 1}, {"muid", "w"}})["session"]);
    post(
        {{"type", "reg"}, {"email", email.toStdString()}, {"authen", kPw}, {"phone", ""}, {"name", "other"}});
    post({{"type", "login"}, {"email", email.toStdString()}, {"authen", kPw}});
    QNetworkRequest request{QUrl(QString(base).replace("http://", "ws://") + "/ws")};
    request.setRawHeader("auth", session_.toUtf8());
    ws_ = runTask(wsOpen(request));
    QObject::connect(ws_.get(), &WsChannel::textMessageReceived,
                     [this](const QString &t) { frames.push_back(Json::parse(t.toStdString())); });
    ws_->startReading();
  }
  Json post(Json map) {
    map["session"] = session_.isEmpty() ? Json(nullptr) : Json(session_.toStdString());
    const QString body = runTask(conn_.httpPost(QUrl(base_ + "/cmd"), QString::fromStdString(map.dump())));
    Json reply = Json::parse(body.toStdString());
    if (reply.contains("err")) throw std::runtime_error("other editor: " + reply.dump());
    return reply;
  }
  /// The text the records of every "jointOp" notice so far added, in order.
  std::string typedByOthers() const {
    std::string out;
    for (const Json &f : frames)
      if (f.value("type", "") == "jointOp")
        for (const Json &op : f["ops"])
          if (op.value("type", "") == "add") out += op["insert"][0].get<std::string>();
    return out;
  }
  std::vector<Json> frames;

 private:
  QString base_;
  QString session_;
  HttpConn conn_;
  std::unique_ptr<WsChannel> ws_;
};

Json addAtEnd(qint64 lid, const std::string &text, qint64 firstId) {
  return Json{{"type", "add"}, {"sid", 0},         {"lid", lid},
              {"cid", -1},     {"insert", {text}}, {"charIds", {firstId}}};
}

class JointServerTest : public LocalServerSuite<NoteCoreTest> {
 protected:
  void SetUp() override {
    LocalServerSuite::SetUp();
    if (HasFatalFailure()) return;
    static int n = 0;
    const QString tag = QStringLiteral("%1.%2").arg(QCoreApplication::applicationPid()).arg(++n);
    me = "me" + tag + "@example.org";
    data = std::make_unique<Data>();
    net = std::make_unique<Net>();
    runTask(net->init());
    runTask(net->initPost());
    runTask(net->doHttpInit());
    runTask(net->sendCmdR(CmdReg{.email = me, .authen = kPw, .phone = "", .name = "me"}));
    runTask(net->sendCmdR(CmdLogin{.email = me, .authen = kPw}));
    runTask(net->wsInitMy());
    ASSERT_TRUE(net->connected());
    hub = std::make_unique<JointHub>(*net);
    netEnv = std::make_unique<NetEnv>(*net);

    // The other editor's room holds the note; this editor is invited into it.
    other = std::make_unique<OtherEditor>(server_->base, "other" + tag + "@example.org");
    const qint64 gid = other->post({{"type", "chatRoomMake"}, {"name", "room"}, {"friends", ""}})["groupUid"];
    other->post(
        {{"type", "chatRoomInvite"}, {"groupUid", gid}, {"userType", "u"}, {"userEmail", me.toStdString()}});
    CmdAdd add;
    add.d_groupUid = gid;
    add.d_uid = "jn" + tag;
    add.d_type = DataType::ki;
    add.d_cts = add.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    add.d_attr = Json{{"type", "kn"}, {"name", "shared"}};
    add.d_data = rootData("shared", {"one"});
    other->post(add.toJson());
    nid = add.d_uid;
    const Json started = other->post({{"type", "joint"},
                                      {"nid", nid.toStdString()},
                                      {"note", rootData("shared", {"one"})["root"]},
                                      {"join", true}});
    otherIds = started["charIdStart"];

    NoteItem::Ptr item = storedNote("shared", {"stale copy"});
    item->rec.uid = nid;
    item->extraSetInt(ExtraType::up, 0);  // pulled from the server
    item->attr["shareGsId"] = QStringLiteral("g.%1.10000").arg(gid).toStdString();
    note = &open(item);
    note->joint = std::make_unique<JointEdit>(*note, *netEnv, JointEdit::defaultFrames());
    runTask(note->joint->join());
  }
  void TearDown() override {
    datas.clear();
    other.reset();
    hub.reset();
    netEnv.reset();
    net.reset();
    data.reset();
    LocalServerSuite::TearDown();
  }
  void otherTypes(const std::string &text) {
    other->post({{"type", "jointOp"}, {"nid", nid.toStdString()}, {"ops", {addAtEnd(2, text, otherIds++)}}});
  }
  QString me;
  QString nid;
  qint64 otherIds = 0;
  std::unique_ptr<Data> data;
  std::unique_ptr<Net> net;
  std::unique_ptr<JointHub> hub;
  std::unique_ptr<NetEnv> netEnv;
  std::unique_ptr<OtherEditor> other;
  NoteData *note = nullptr;
};

TEST_F(JointServerTest, TwoEditorsOfOneNoteSeeEachOthersSteps) {
  // The server's copy replaced the stored one, and each knows the other.
  EXPECT_TRUE(bodyText(*note).contains("one"));
  EXPECT_FALSE(bodyText(*note).contains("stale"));
  ASSERT_TRUE(waitFor([&] { return note->joint->participants().size() == 1; })) << cl.console.toStdString();

  type(*note, 3, "M");
  ASSERT_TRUE(waitFor([&] { return other->typedByOthers() == "M"; })) << other->typedByOthers();
  otherTypes("O");
  ASSERT_TRUE(waitFor([&] { return bodyText(*note).contains("oneMO"); })) << bodyText(*note).toStdString();
  // The server holds what both did.
  const Json copy =
      other->post({{"type", "joint"}, {"nid", nid.toStdString()}, {"note", nullptr}, {"join", true}});
  EXPECT_NE(copy["note"].dump().find("oneMO"), std::string::npos) << copy.dump();
}

TEST_F(JointServerTest, AnEditorWhoseSocketDroppedGetsWhatItMissedAndLosesNothing) {
  ASSERT_TRUE(waitFor([&] { return note->joint->participants().size() == 1; }));
  runTask(net->wsClose());  // the connection drops; it reopens 5 s later (on the test clock)
  ASSERT_FALSE(net->connected());
  ASSERT_TRUE(waitFor([&] {
    for (const Json &f : other->frames)
      if (f.value("type", "") == "jointInfo" && f["lst"].empty()) return true;
    return false;
  }));
  otherTypes("O");      // missed by the editor that is away
  type(*note, 3, "M");  // typed while away: kept
  EXPECT_TRUE(waitFor([&] { return note->joint->unsent() > 0; }));
  CoClock::advance(HttpConn::kReconnectDelayMs);  // the socket's reconnect comes due
  ASSERT_TRUE(waitFor([&] { return net->connected(); }));
  const auto both = [&] {
    const QString line = bodyText(*note).split('\n').value(0);
    return line.contains('O') && line.contains('M');
  };
  ASSERT_TRUE(waitFor(both)) << bodyText(*note).toStdString();
  EXPECT_EQ(note->joint->unsent(), 0u);
  EXPECT_EQ(other->typedByOthers(), "M");
  // Both go on editing.
  otherTypes("P");
  ASSERT_TRUE(waitFor([&] { return bodyText(*note).contains('P'); })) << bodyText(*note).toStdString();
}

// The commands and the notice socket travel apart: a peer's record can reach this editor after
// the copy a rejoin took, which holds it already. It is applied once (a deletion applied again
// would take the characters before it too); later ones still apply.
TEST_F(JointServerTest, ARecordTheRejoinsCopyHoldsAlreadyIsNotAppliedAgain) {
  ASSERT_TRUE(waitFor([&] { return note->joint->participants().size() == 1; }));
  std::vector<Json> late;  // the notices held back, as a slow socket would
  net->notiReg(QString::fromLatin1(NotiJointAct::kType), [&late](const Json &n) -> QCoro::Task<> {
    late.push_back(n);
    co_return;
  });
  const Json deleteLast{{"type", "del"}, {"sid", 0}, {"lid", 2}, {"cid", -1}, {"delCnt", 1}};
  other->post({{"type", "jointOp"}, {"nid", nid.toStdString()}, {"ops", {deleteLast}}});
  ASSERT_TRUE(waitFor([&] { return late.size() == 1; }));
  runTask(note->joint->rejoin());
  const auto firstLine = [&] { return bodyText(*note).split('\n').value(0); };
  ASSERT_EQ(firstLine(), "on");

  runTask(hub->opNotice(late[0]));  // the held notice comes after the copy
  ASSERT_TRUE(waitFor([&] { return note->joint->batch().pending() == 0; }));
  EXPECT_EQ(firstLine(), "on");

  JointHub *h = hub.get();
  net->notiReg(QString::fromLatin1(NotiJointAct::kType), [h](const Json &n) { return h->opNotice(n); });
  otherTypes("Y");
  ASSERT_TRUE(waitFor([&] { return firstLine() == "onY"; })) << firstLine().toStdString();
}

}  // namespace
