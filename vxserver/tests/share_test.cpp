// Sharing a note by e-mail through the wire: the recipient's linked copy, the address list,
// modifications copied both ways, the end of a share and the refusals. Replies and pulled
// changes are read with the application's own message classes.
#include "vxproto/msg_club.h"
#include "vxproto/msg_data.h"
#include "vxserver/tests/proto_client.h"

namespace vxserver {
namespace {

using Sharing = ServerFixture;

// One signed-in user with a notice socket and what it pulled so far.
struct Party {
  Party(const QString &base, const QString &email) : client(base) {
    client.signIn(email);
    ws = std::make_unique<NoticeSocket>(base, client.session);
    EXPECT_TRUE(ws->waitOpen());
  }
  /// Adds a note to the personal group and answers its id.
  qint64 add(const Json &attr, const Json &data, qint64 pid = 0, const QString &uid = {}) {
    CmdAdd c;
    c.lastSyncId = syncId;
    c.d_pid = pid;
    c.d_uid = uid;
    c.d_type = DataType::ki;
    c.d_cts = c.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    c.d_attr = attr;
    c.d_data = data;
    const ResActAdd r = client.send(c);
    EXPECT_GT(r.syncId, 0);
    syncId = r.syncId;
    return r.dataId;
  }
  qint64 addPackage() {
    return add(Json{{"type", "kg"}, {"name", "note"}, {"unique", ""}, {"grp", true}}, Json::object());
  }
  qint64 modify(qint64 id, qint64 pid, const Json &attr, const Json &data) {
    CmdModify c;
    c.lastSyncId = syncId;
    c.d_type = DataType::ki;
    c.d_dataId = id;
    c.d_pid = pid;
    c.d_mts = QDateTime::fromSecsSinceEpoch(1'700'000'100);
    c.d_attr = attr;
    c.d_data = data;
    return syncId = client.send(c).syncId;
  }
  qint64 remove(qint64 id) {
    CmdDelete c;
    c.lastSyncId = syncId;
    c.d_type = DataType::ki;
    c.d_dataId = id;
    return syncId = client.send(c).syncId;
  }
  /// The changes of the personal group since the last pull, the end mark left out.
  std::vector<ResDataSyncItem> pull() {
    CmdDataSync c;
    c.syncId = syncId;
    std::vector<ResDataSyncItem> out = client.send(c).lstData;
    EXPECT_TRUE(!out.empty() && out.back().isEnd());
    if (!out.empty()) out.pop_back();
    if (!out.empty()) syncId = out.back().h_syncId;
    return out;
  }
  /// The next "roomDataNoti" on the socket, passing over other notices.
  std::optional<NotiGroupData> notice(int ms = 60000) {
    for (;;) {
      const std::optional<Json> f = ws->next(ms);
      if (!f) return std::nullopt;
      if (f->value("type", "") == "roomDataNoti") return NotiGroupData::fromJson(*f);
    }
  }
  Json status(const QString &gsId) {
    CmdShareStatus c;
    c.gsId = gsId;
    return client.send(c).attr;
  }
  static CmdShareSet set(const QString &gsId, HistoryAct act, const QString &email) {
    CmdShareSet c;
    c.gsId = gsId;
    c.act = act;
    c.email = email;
    return c;
  }

  ProtoClient client;
  std::unique_ptr<NoticeSocket> ws;
  qint64 syncId = 0;
};

Json plan(const std::string &text) {
  return Json{
      {"root", {{"u", 1}, {"c", Json::array({"Plan"})}, {"l", Json::array({{{"u", 2}, {"c", {text}}}})}}}};
}
const Json kPlanAttr{{"type", "kn"}, {"name", "Plan"}, {"mcls", "m"}, {"pin", true}};

QString gsIdOf(qint64 id) {
  return QStringLiteral("u.0.%1").arg(id);
}
Json attrOf(const ResDataSyncItem &i) {
  return Json::parse(i.d_attr.toStdString());
}
Json emails(std::initializer_list<const char *> list) {
  Json out = Json::array();
  for (const char *e : list) out.push_back(Json{{"email", e}});
  return Json{{"shareSet", out}};
}

// The owner A with a note, the recipient B with its note package.
struct Shared {
  explicit Shared(const QString &base) : a(base, "a@example.org"), b(base, "b@example.org") {
    pkgB = b.addPackage();
    note = a.add(kPlanAttr, plan("one"), 0, QStringLiteral("plan-uid"));
  }
  /// A shares the note with B; B's copy as B pulls it.
  ResDataSyncItem share() {
    a.client.send(Party::set(gsIdOf(note), HistoryAct::ad, QStringLiteral(" B@Example.org")));
    EXPECT_TRUE(b.notice());
    const std::vector<ResDataSyncItem> got = b.pull();
    EXPECT_EQ(got.size(), 1u);
    copy = got.empty() ? 0 : got[0].h_dataId;
    return got.empty() ? ResDataSyncItem() : got[0];
  }
  Party a, b;
  qint64 pkgB = 0, note = 0, copy = 0;
};

TEST_F(Sharing, TheRecipientGetsALinkedCopyUnderItsNotePackageAndTheOwnerSeesTheAddress) {
  Shared s(base);
  // Never shared: an empty list, which tells the owner's dialog to clear the note's marks.
  EXPECT_EQ(s.a.status(gsIdOf(s.note)), emails({}));

  const ResDataSyncItem copy = s.share();
  EXPECT_EQ(copy.h_act, "ad");
  EXPECT_EQ(copy.h_uid, "plan-uid");  // joint editing finds the note by it on both sides
  EXPECT_EQ(copy.d_pid, s.pkgB);
  EXPECT_NE(copy.h_dataId, s.note);
  EXPECT_EQ(Json::parse(copy.d_data.toStdString()), plan("one"));
  const Json attr = attrOf(copy);
  ASSERT_TRUE(copy.d_sender);
  EXPECT_EQ(attr["shareGsId"], copy.d_sender->toStdString() + "." + std::to_string(s.note));
  EXPECT_EQ(attr["ownerEmail"], "a@example.org");
  EXPECT_EQ(attr["name"], "Plan");
  EXPECT_EQ(attr["mcls"], "n");        // a note under the package, whatever it is for the owner
  EXPECT_FALSE(attr.contains("pin"));  // the owner's marks stay the owner's

  EXPECT_EQ(s.a.status(gsIdOf(s.note)), emails({"b@example.org"}));
  // The recipient sees no list and cannot share the copy further.
  EXPECT_EQ(s.b.status(gsIdOf(s.copy)), Json::object());
  ProtoClient c(base);
  c.signIn("c@example.org");
  EXPECT_EQ(s.b.client.errorOf(Party::set(gsIdOf(s.copy), HistoryAct::ad, "c@example.org")), "noRight");
}

TEST_F(Sharing, ModificationsReachEveryLinkedItemAndTheOwnersDeletionDeletesTheCopy) {
  Shared s(base);
  s.share();
  // The owner's change reaches the copy, which keeps its own place and marks.
  s.a.modify(s.note, 0, kPlanAttr, plan("two"));
  ASSERT_TRUE(s.b.notice());
  std::vector<ResDataSyncItem> got = s.b.pull();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].h_act, "md");
  EXPECT_EQ(got[0].h_dataId, s.copy);
  EXPECT_EQ(got[0].d_pid, s.pkgB);
  EXPECT_EQ(got[0].d_rev, 2);
  EXPECT_EQ(Json::parse(got[0].d_data.toStdString()), plan("two"));
  EXPECT_EQ(attrOf(got[0])["ownerEmail"], "a@example.org");
  EXPECT_EQ(attrOf(got[0])["mcls"], "n");

  // The recipient's change reaches the original, whose marks stay the owner's.
  Json bAttr = attrOf(got[0]);
  bAttr["name"] = "Plan B";
  bAttr["binItem"] = true;  // the recipient's trash is its own
  bAttr["bp"] = s.pkgB;
  s.b.modify(s.copy, s.pkgB, bAttr, plan("three"));
  ASSERT_TRUE(s.a.notice());
  got = s.a.pull();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].h_dataId, s.note);
  EXPECT_EQ(got[0].d_pid, 0);
  EXPECT_EQ(Json::parse(got[0].d_data.toStdString()), plan("three"));
  const Json aAttr = attrOf(got[0]);
  EXPECT_EQ(aAttr["name"], "Plan B");
  EXPECT_EQ(aAttr["mcls"], "m");
  EXPECT_EQ(aAttr["pin"], true);
  EXPECT_FALSE(aAttr.contains("ownerEmail"));
  EXPECT_FALSE(aAttr.contains("binItem"));
  EXPECT_FALSE(aAttr.contains("bp"));
  // The owner's client repairing its own keys copies nothing back.
  Json repaired = aAttr;
  repaired["pin"] = false;
  s.a.modify(s.note, 0, repaired, plan("three"));
  EXPECT_TRUE(s.b.pull().empty());

  // The owner deletes the note: the copy goes too and the share is over.
  s.a.remove(s.note);
  ASSERT_TRUE(s.b.notice());
  got = s.b.pull();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].h_act, "dt");
  EXPECT_EQ(got[0].h_dataId, s.copy);
  EXPECT_EQ(s.a.client.errorOf(Party::set(gsIdOf(s.note), HistoryAct::dt, "b@example.org")), "noNote");
}

// A recipient changes the document and its name through the copy; what the note is (encrypted,
// a folder, its class, who changed it) stays the owner's to say.
TEST_F(Sharing, ARecipientsEditCarriesTheDocumentAndTheNameOnly) {
  Shared s(base);
  Json bAttr = attrOf(s.share());
  bAttr["name"] = "Plan B";
  bAttr["enc"] = true;
  bAttr["grp"] = true;
  bAttr["mcls"] = "x";
  bAttr["updateEmail"] = "b@example.org";
  bAttr["icon"] = "skull";
  s.b.modify(s.copy, s.pkgB, bAttr, plan("by B"));
  ASSERT_TRUE(s.a.notice());
  const std::vector<ResDataSyncItem> got = s.a.pull();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Json::parse(got[0].d_data.toStdString()), plan("by B"));
  Json expected = kPlanAttr;
  expected["name"] = "Plan B";
  EXPECT_EQ(nlohmann::json::parse(attrOf(got[0]).dump()), nlohmann::json::parse(expected.dump()));
}

TEST_F(Sharing, StoppingAShareDeletesTheCopyAndARecipientsDeletionLeavesTheShare) {
  Shared s(base);
  s.share();
  s.a.client.send(Party::set(gsIdOf(s.note), HistoryAct::dt, QStringLiteral("b@example.org")));
  ASSERT_TRUE(s.b.notice());
  std::vector<ResDataSyncItem> got = s.b.pull();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].h_act, "dt");
  EXPECT_EQ(got[0].h_dataId, s.copy);
  EXPECT_EQ(s.a.status(gsIdOf(s.note)), emails({}));
  // Stopping again changes nothing; later changes of the note stay with the owner.
  s.a.client.send(Party::set(gsIdOf(s.note), HistoryAct::dt, QStringLiteral("b@example.org")));
  s.a.modify(s.note, 0, kPlanAttr, plan("mine"));
  EXPECT_TRUE(s.b.pull().empty());

  // Shared again, and this time the recipient deletes its copy: the owner's list drops it and
  // the original stays.
  s.share();
  s.b.remove(s.copy);
  EXPECT_EQ(s.a.status(gsIdOf(s.note)), emails({}));
  s.a.modify(s.note, 0, kPlanAttr, plan("still mine"));
  EXPECT_TRUE(s.b.pull().empty());
}

TEST_F(Sharing, ACopyWaitsForTheRecipientsNotePackage) {
  Party a(base, "a@example.org"), d(base, "d@example.org");
  const qint64 note = a.add(kPlanAttr, plan("one"), 0, QStringLiteral("plan-uid"));
  a.client.send(Party::set(gsIdOf(note), HistoryAct::ad, QStringLiteral("d@example.org")));
  EXPECT_TRUE(d.pull().empty());
  EXPECT_EQ(a.status(gsIdOf(note)), emails({"d@example.org"}));
  a.modify(note, 0, kPlanAttr, plan("two"));

  // The package arrives: the copy of the note as it is now follows it.
  const qint64 pkg = d.addPackage();
  CmdDataSync all;
  const std::vector<ResDataSyncItem> got = d.client.send(all).lstData;
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].h_dataId, pkg);
  EXPECT_EQ(got[1].h_act, "ad");
  EXPECT_EQ(got[1].h_uid, "plan-uid");
  EXPECT_EQ(got[1].d_pid, pkg);
  EXPECT_EQ(Json::parse(got[1].d_data.toStdString()), plan("two"));
}

TEST_F(Sharing, AJointEditOfTheCopyIsStoredIntoTheOriginalToo) {
  Shared s(base);
  s.share();
  // The recipient edits by the shared uid and leaves; its copy stores the edit, and the
  // original gets the same version.
  CmdJoint join;
  join.nid = QStringLiteral("plan-uid");
  join.note = Json{{"u", 1},
                   {"a", {{"p", 1}}},
                   {"c", Json::array({"Plan"})},
                   {"l", Json::array({Json{{"u", 2}, {"a", {{"p", 1}}}, {"c", Json::array({"jointly"})}}})}};
  ASSERT_TRUE(s.b.client.send(join).ok);
  // The owner joins the same edit by the same uid.
  join.note.reset();
  ASSERT_TRUE(s.a.client.send(join).ok);
  CmdJoint leave;
  leave.nid = join.nid;
  leave.join = false;
  s.a.client.send(leave);
  s.b.client.send(leave);
  const std::vector<ResDataSyncItem> copy = s.b.pull();
  const std::vector<ResDataSyncItem> original = s.a.pull();
  ASSERT_EQ(copy.size(), 1u);
  ASSERT_EQ(original.size(), 1u);
  EXPECT_EQ(copy[0].h_dataId, s.copy);
  EXPECT_EQ(original[0].h_dataId, s.note);
  EXPECT_EQ(original[0].d_data, copy[0].d_data);
  EXPECT_NE(Json::parse(original[0].d_data.toStdString()), plan("one"));
  EXPECT_NE(original[0].d_data.indexOf("jointly"), -1);
}

// A uid is no key: another user's item under the shared note's uid, or a former recipient's
// after the share ended, does not join the owner's edit.
TEST_F(Sharing, OnlyTheNoteAndItsLinkedCopiesJoinItsJointEdit) {
  Shared s(base);
  s.share();
  s.a.client.send(Party::set(gsIdOf(s.note), HistoryAct::dt, QStringLiteral("b@example.org")));
  Party c(base, "c@example.org");
  for (Party *p : {&s.b, &c}) p->add(kPlanAttr, plan("mine"), 0, QStringLiteral("plan-uid"));
  CmdJoint join;
  join.nid = QStringLiteral("plan-uid");
  join.note = Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", Json::array({"Plan"})}};
  ASSERT_TRUE(s.a.client.send(join).ok);
  join.note.reset();
  for (Party *p : {&s.b, &c}) EXPECT_EQ(p->client.errorOf(join), "noRight");
}

// The recipient's client writes its copy's attributes: without the share marks the copy is
// still the owner's note, which only the owner publishes.
TEST_F(Sharing, ARecipientCannotPublishItsCopyEvenWithTheShareMarksRemoved) {
  Shared s(base);
  Json attr = attrOf(s.share());
  attr.erase("shareGsId");
  attr.erase("ownerEmail");
  s.b.modify(s.copy, s.pkgB, attr, plan("one"));
  CmdPubStatus status;
  status.strId = QStringLiteral("0.%1").arg(s.copy);
  EXPECT_EQ(s.b.client.errorOf(status), "noRight");
  CmdPubSet set;
  set.strId = status.strId;
  set.enable = true;
  set.isEdit = true;
  EXPECT_EQ(s.b.client.errorOf(set), "noRight");
  set.strId = QStringLiteral("0.%1").arg(s.note);
  EXPECT_FALSE(s.a.client.send(set).pubKey.isEmpty());
}

// A visitor's edit of a shared note's publication reaches the recipient's copy, which would
// otherwise keep the old text and write it back over the edit with its next change.
TEST_F(Sharing, AVisitorsEditOfASharedPublicationReachesTheCopy) {
  Shared s(base);
  s.share();
  CmdPubSet set;
  set.strId = QStringLiteral("0.%1").arg(s.note);
  set.enable = true;
  set.isEdit = true;
  const QString key = s.a.client.send(set).pubKey;
  ProtoClient visitor(base);
  visitor.signIn("c@example.org");
  CmdPubPut put;
  put.key = key;
  put.cts = put.mts = QDateTime::fromSecsSinceEpoch(1'700'000'200);
  put.attr = Json{{"type", "kn"}, {"name", "Plan"}};
  put.content = plan("visited");
  visitor.send(put);
  ASSERT_TRUE(s.b.notice());
  const std::vector<ResDataSyncItem> got = s.b.pull();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].h_act, "md");
  EXPECT_EQ(got[0].h_dataId, s.copy);
  EXPECT_EQ(Json::parse(got[0].d_data.toStdString()), plan("visited"));
  EXPECT_EQ(attrOf(got[0])["ownerEmail"], "a@example.org");
}

TEST_F(Sharing, BadAddressesTheOwnersOwnAddressAndASecondShareAreRefused) {
  Shared s(base);
  s.share();
  const QString gsId = gsIdOf(s.note);
  struct Case {
    CmdShareSet cmd;
    const char *key;
  };
  const Case cases[] = {
      {Party::set(gsId, HistoryAct::ad, "not an address"), "invalidEmailToShare"},
      {Party::set(gsId, HistoryAct::ad, ""), "invalidEmailToShare"},
      {Party::set(gsId, HistoryAct::ad, "nobody@example.org"), "invalidEmailToShare"},
      {Party::set(gsId, HistoryAct::ad, "system@vellumix.invalid"), "invalidEmailToShare"},
      {Party::set(gsId, HistoryAct::ad, "A@example.org"), "cantShareNoteSelf"},
      {Party::set(gsId, HistoryAct::ad, "b@example.org"), "alreadyShared"},
      {Party::set(QStringLiteral("u.0.99999"), HistoryAct::ad, "b@example.org"), "noNote"},
      {Party::set(QStringLiteral("u.0"), HistoryAct::ad, "b@example.org"), "badCmd"},
      {Party::set(QStringLiteral("u.0.1x"), HistoryAct::ad, "b@example.org"), "badCmd"},
      {Party::set(QStringLiteral("u.4242.10000"), HistoryAct::ad, "b@example.org"), "noRight"},
  };
  for (const Case &c : cases) EXPECT_EQ(s.a.client.errorOf(c.cmd), c.key) << c.cmd.toJson().dump();
  Json badAct = Party::set(gsId, HistoryAct::ad, "b@example.org").toJson();
  badAct["act"] = "md";
  EXPECT_EQ(s.a.client.postMap(badAct).value("key", ""), "badCmd");
  // Nothing of it reached the recipient or the list.
  EXPECT_TRUE(s.b.pull().empty());
  EXPECT_EQ(s.a.status(gsId), emails({"b@example.org"}));
  // Another user's ids name the caller's own group: there is no such note of theirs.
  ProtoClient c(base);
  c.signIn("c@example.org");
  CmdShareStatus other;
  other.gsId = gsId;
  EXPECT_EQ(c.errorOf(other), "noNote");
}

}  // namespace
}  // namespace vxserver
